// DocumentPickerDialog and SelectDocuments: the modal picker ("单据提取") with
// which the repayment sheet chooses open loans. It lists the loans of one kind
// that still owe something and that the user may repay (the user's own, or
// everybody's for an administrator); Ctrl chooses several, Ctrl+F searches,
// a double click or OK takes the choice.
#pragma once
#include "engine/loans/LoanSheets.h"
#include "engine/store/Money.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QPushButton;

namespace engine {
class Session;
}

namespace ui {

class DataGrid;
class GridModel;

class DocumentPickerDialog : public QDialog {
    Q_OBJECT
public:
    // Model columns; the loan's description and recorder ride along hidden.
    enum Column {
        ColRecordId, ColRdate, ColRecordType, ColRmoney, ColBankId, ColUserId, ColCustomer, ColLinkman, ColRemark,
        ColumnCount
    };

    explicit DocumentPickerDialog(QWidget* parent = nullptr);

    // Shows these loans (their outstanding amounts as stored).
    void setLoans(const std::vector<engine::OpenLoan>& loans);

    DataGrid* grid() const { return m_grid; }
    QPushButton* okButton() const { return m_ok; }
    // Valid after the dialog was accepted: the chosen numbers (the current
    // row alone, or every selected row in the order it was selected) and the
    // sum of their outstanding amounts.
    const QStringList& chosenIds() const { return m_ids; }
    engine::Money chosenTotal() const { return m_total; }

private:
    void takeChoice();

    DataGrid* m_grid = nullptr;
    GridModel* m_model = nullptr;
    QPushButton* m_ok = nullptr;
    QStringList m_ids;
    engine::Money m_total;
};

// The open loans of prefix ("JRH" borrowed, "JCH" lent) in the picker. True
// with the chosen record numbers and the sum of what they still owe; false
// when the user cancels, and at once, without showing anything, when there is
// no such loan.
bool SelectDocuments(engine::Session& session, const QString& prefix, QStringList& ids, engine::Money& total,
                     QWidget* parent = nullptr);

} // namespace ui
