// The daily summary window ("每日收入汇总" / "每日支出汇总"): one month as a
// single row with a column per day ("1日" ... up to the month's last day)
// holding the day's total of income or expenses over every account, and the
// line chart of the days ("每日收支曲线") under it. The filters are the year,
// the month, the person (with the rights rule) and how a line is tied to the
// person: as the line's own person or as the holder of its account (the
// default). Any change lists the month afresh. A double click on a day, or
// "查看明细", opens that day's lines. Read-only.
#pragma once
#include "engine/queries/DailySummary.h"
#include "ui/kit/ListWindowFrame.h"

class QComboBox;
class QRadioButton;

namespace engine {
class Session;
}

namespace ui {

class ChartPanel;

class DailySummaryWindow : public ListWindowFrame {
    Q_OBJECT
public:
    // Column 0 is the hidden id of the one row; column d is day d (1..31); the
    // days past the month's last day are hidden.
    static constexpr int ColId = 0;
    static constexpr int MaxDays = 31;

    // Toolbar actions by object name: "TBRefresh", "TBCalc", "TBDetail",
    // "TBExport", "TBPrint", "TBClose". Filters: "CBYear", "CBMonth",
    // "CBPerson", "RBLinePerson", "RBAccountHolder". The chart: "DayChart".
    DailySummaryWindow(engine::Session& session, engine::DailyKind kind, QWidget* parent = nullptr);

    engine::DailyKind kind() const { return m_kind; }
    QComboBox* yearBox() const { return m_year; }
    QComboBox* monthBox() const { return m_month; }
    QComboBox* personBox() const { return m_person; }
    QRadioButton* linePersonButton() const { return m_byLinePerson; }
    QRadioButton* accountHolderButton() const { return m_byHolder; }
    ChartPanel* chart() const { return m_chart; }
    // The number of days shown (the month's).
    int dayCount() const { return static_cast<int>(m_days.size()); }

protected:
    std::vector<QVariantList> loadRows() override;

private:
    void buildFilters();
    void runSummary();
    void showDays();
    void showDetail();
    engine::PersonTie tie() const;

    engine::Session& m_session;
    engine::DailyKind m_kind;
    QComboBox* m_year = nullptr;
    QComboBox* m_month = nullptr;
    QComboBox* m_person = nullptr;
    QRadioButton* m_byLinePerson = nullptr;
    QRadioButton* m_byHolder = nullptr;
    ChartPanel* m_chart = nullptr;
    std::vector<engine::Money> m_days;
};

// "Fdayxf1" / "Fdayxf2".
QString DailySummaryWindowName(engine::DailyKind kind);

} // namespace ui
