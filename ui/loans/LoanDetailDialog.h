// The detail of one document of the receivables window ("查询明细"): a loan,
// an open item or a prepayment, followed by every repayment or offset booked
// against it, with the sum (what is still owed) and the number of lines under
// the grid. Read-only; Esc closes it.
#pragma once
#include "engine/loans/ReceivablesQuery.h"

#include <QDialog>
#include <QString>

namespace engine {
class Session;
}

namespace ui {

class DataGrid;
class GridModel;

class LoanDetailDialog : public QDialog {
    Q_OBJECT
public:
    enum Column { ColRecordId, ColType, ColSummary, ColAmount, ColAccount, ColDate, ColPaydate, ColPerson, ColRemark };

    LoanDetailDialog(const engine::LoanDetailRows& rows, QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    GridModel* model() const { return m_model; }

private:
    DataGrid* m_grid = nullptr;
    GridModel* m_model = nullptr;
};

// Opens the detail of recordId modally when there is anything to show;
// returns whether it opened. A detail that cannot be read says why.
bool ShowLoanDetail(engine::Session& session, const QString& recordId, QWidget* parent = nullptr);

} // namespace ui
