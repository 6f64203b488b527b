// The per-person analysis ("收支比例分析"): for a range of days, each
// person's income total and share above, each person's expense total and
// share below, each list with its sums under it and a pie of the shares
// beside it. Export and print name the list they act on. Read-only; it shows
// everybody.
#pragma once
#include "ui/kit/ListWindowFrame.h"

class QDateEdit;

namespace engine {
class Session;
}

namespace ui {

class ChartPanel;

class PersonSharesWindow : public ListWindowFrame {
    Q_OBJECT
public:
    enum Column { ColName, ColAmount, ColPercent, ColumnCount };

    // Toolbar actions by object name: "TBRefresh", "TBCalc", "TBExport"
    // ("PMExportUpper" 导出收入比列, "PMExportLower" 导出支出比例), "TBPrint"
    // ("PMPrintUpper", "PMPrintLower"), "TBClose". Dates: "DEStart", "DEEnd".
    explicit PersonSharesWindow(engine::Session& session, QWidget* parent = nullptr);

    QDateEdit* startBox() const { return m_start; }
    QDateEdit* endBox() const { return m_end; }
    ChartPanel* incomePie() const { return m_incomePie; }
    ChartPanel* expensePie() const { return m_expensePie; }

protected:
    std::vector<QVariantList> loadRows() override;
    std::vector<QVariantList> loadLowerRows() override { return m_expenseRows; }

private:
    void buildFilters();

    engine::Session& m_session;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    ChartPanel* m_incomePie = nullptr;
    ChartPanel* m_expensePie = nullptr;
    std::vector<QVariantList> m_expenseRows;
};

// "Fszperson".
QString PersonSharesWindowName();

} // namespace ui
