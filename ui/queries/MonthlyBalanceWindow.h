// The monthly balance window ("每月结余表"): for one year, one row per month
// with its income, expenses, transfers and balance and their sums under the
// grid, for everybody or one person (tied to the lines as their own person or
// as their account's holder); beside the grid a bar chart of income against
// expenses and a line chart of the balances. A double click or "查看明细"
// opens the month's flow of the current column's kind. Read-only.
#pragma once
#include "engine/queries/MonthlyBalance.h"
#include "ui/kit/ListWindowFrame.h"

class QComboBox;
class QRadioButton;
class QSpinBox;

namespace engine {
class Session;
}

namespace ui {

class ChartPanel;

class MonthlyBalanceWindow : public ListWindowFrame {
    Q_OBJECT
public:
    enum Column { ColMonth, ColIncome, ColExpense, ColTransfer, ColBalance, ColumnCount };

    // Toolbar actions by object name: "TBRefresh", "TBCalc", "TBDetail",
    // "TBExport", "TBPrint", "TBClose". Filters: "SEYear", "CBPerson",
    // "RBLinePerson", "RBHolder", "CBAccount" (hidden: every account counts).
    explicit MonthlyBalanceWindow(engine::Session& session, QWidget* parent = nullptr);

    QSpinBox* yearBox() const { return m_year; }
    QComboBox* personBox() const { return m_person; }
    ChartPanel* barChart() const { return m_bars; }
    ChartPanel* lineChart() const { return m_line; }

protected:
    std::vector<QVariantList> loadRows() override;

private:
    void buildFilters();
    void showDetail();

    engine::Session& m_session;
    QSpinBox* m_year = nullptr;
    QComboBox* m_person = nullptr;
    QComboBox* m_account = nullptr;
    QRadioButton* m_linePerson = nullptr;
    QRadioButton* m_holder = nullptr;
    ChartPanel* m_bars = nullptr;
    ChartPanel* m_line = nullptr;
};

// "Fbalance".
QString MonthlyBalanceWindowName();

// The month rows of the flow: the kinds of line behind a column ("SRH" and
// "XFH" for the balance, "SRH" for the income, "XFH" for the expenses); empty
// for the month and transfer columns, which open nothing.
QStringList MonthlyDetailKinds(int column);

} // namespace ui
