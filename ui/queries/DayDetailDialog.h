// The detail of one day ("查询明细"): the lines of a day behind a daily
// summary's column or a calendar day, or the loans and open items falling due
// on a day, under the heading "<day> 明细", with the sum and the number of lines
// under the grid. Read-only; Esc closes it.
#pragma once
#include "engine/queries/DailySummary.h"

#include <QDialog>
#include <QString>

class QLabel;

namespace engine {
class Session;
}

namespace ui {

class DataGrid;
class GridModel;

class DayDetailDialog : public QDialog {
    Q_OBJECT
public:
    enum Column { ColRecordId, ColRtype, ColDate, ColType, ColAmount, ColPerson, ColAccount, ColRemark, ColLinkman };

    // day: "yyyy-mm-dd".
    DayDetailDialog(const QString& day, const std::vector<engine::DayLine>& lines, QWidget* parent = nullptr);

    QLabel* heading() const { return m_heading; }
    DataGrid* grid() const { return m_grid; }
    GridModel* model() const { return m_model; }

private:
    QLabel* m_heading = nullptr;
    DataGrid* m_grid = nullptr;
    GridModel* m_model = nullptr;
};

// The lines of one day of a kind (prefix "XFH%", "SRH%", "BCK%", ...) of every
// account, for the person (a userid or "%") as tied. dayText may be written
// without leading zeros ("2009-3-15"). Shows the detail modally and returns
// true when there are lines; shows nothing and returns false when there are
// none. A day or kind that cannot be read says why and returns false.
bool ShowDayLines(engine::Session& session, const QString& dayText, const QString& personKey, engine::PersonTie tie,
                  const QString& prefix, QWidget* parent = nullptr);

// The same for what falls due on a day: prefix "JCH%" or "JRH%" (open loans,
// with the amount still outstanding) or "YSH%" or "YFH%" (open receivables and
// payables).
bool ShowDayDueItems(engine::Session& session, const QString& dayText, const QString& personKey, const QString& prefix,
                     QWidget* parent = nullptr);

} // namespace ui
