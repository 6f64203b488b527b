// The statistics window of one kind ("收入统计分析" / "支出统计分析"): the
// category tree on the left; in the middle the breakdown of the selected node
// (grid 1, its shares in the pie on the right) and, under the check box
// "跨类统计", the months of grid 1's current row (grid 2, in the bars on the
// right). Every change of the node, the dates, the person, the account or the
// check box runs the breakdown again. A double click on either grid shows the
// lines booked on grid 1's current category; a category without lines of its
// own is selected in the tree instead, one level deeper. Export and print
// take grid 1. Read-only.
#pragma once
#include "engine/masterdata/CategoryTree.h"
#include "engine/queries/CategoryStatistics.h"
#include "ui/kit/ListWindowFrame.h"

class QCheckBox;
class QComboBox;
class QDateEdit;

namespace engine {
class Session;
}

namespace ui {

class CategoryTreeView;
class ChartPanel;

class StatisticsWindow : public ListWindowFrame {
    Q_OBJECT
public:
    enum Column { ColTypeId, ColCaption, ColCode, ColAmount, ColPercent, ColumnCount };
    enum MonthColumn { ColMonth, ColMonthAmount };

    // Toolbar actions by object name: "TBRefresh", "TBCalc", "TBExport",
    // "TBPrint", "TBClose". Filters: "DTStart", "DTEnd", "CBPerson",
    // "CBAccount"; the check box "CBAcross"; grids "DBGrid1" and "DBGrid2";
    // charts "PieChart" and "BarChart"; the tree "TreeView1".
    StatisticsWindow(engine::Session& session, engine::StatisticsKind kind, QWidget* parent = nullptr);

    engine::StatisticsKind kind() const { return m_kind; }
    CategoryTreeView* tree() const { return m_treeView; }
    DataGrid* monthGrid() const { return m_monthGrid; }
    GridModel* monthModel() const { return m_monthModel; }
    ChartPanel* pieChart() const { return m_pie; }
    ChartPanel* barChart() const { return m_bars; }
    QDateEdit* startDate() const { return m_start; }
    QDateEdit* endDate() const { return m_end; }
    QComboBox* personBox() const { return m_person; }
    QComboBox* accountBox() const { return m_account; }
    QCheckBox* acrossBox() const { return m_across; }
    // The filter of the current choices, as the queries get it.
    engine::StatisticsFilter currentFilter() const;

protected:
    std::vector<QVariantList> loadRows() override;

private:
    void buildFilters();
    void buildTree();
    QWidget* buildGridArea(DataGrid* breakdownGrid);
    // The breakdown of the selected node, its pie, and the months of its
    // first row.
    void runBreakdown();
    // The months of grid 1's current row and their bars.
    void runMonths();
    void openDetail();
    QString printHeading() const;

    engine::Session& m_session;
    engine::StatisticsKind m_kind;
    engine::CategoryTree m_categories;
    CategoryTreeView* m_treeView = nullptr;
    DataGrid* m_monthGrid = nullptr;
    GridModel* m_monthModel = nullptr;
    ChartPanel* m_pie = nullptr;
    ChartPanel* m_bars = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QComboBox* m_person = nullptr;
    QComboBox* m_account = nullptr;
    QCheckBox* m_across = nullptr;
    engine::CategoryBreakdown m_breakdown;
    bool m_filling = false;   // grid 1 is being filled: its row changes run no months
};

// "FQuery_1" / "FQuery_2".
QString StatisticsWindowName(engine::StatisticsKind kind);

} // namespace ui
