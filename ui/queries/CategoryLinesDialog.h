// The detail behind a row of the statistics ("查询明细"): the income or
// expense lines booked on one category over the window's dates, person and
// account, under a blue heading that names the category and the dates, with
// the number of lines and their sum under the grid. "打印" prints the grid
// through a preview, "导出Exce" exports it; Esc closes the dialog. Read-only.
#pragma once
#include "engine/queries/CategoryStatistics.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace engine {
class Session;
}

namespace ui {

class DataGrid;
class GridModel;

class CategoryLinesDialog : public QDialog {
    Q_OBJECT
public:
    enum Column { ColRtype, ColDate, ColType, ColAmount, ColAccount, ColPerson, ColRemark, ColLinkman, ColumnCount };

    // from and to: the window's dates as "yyyy-mm-dd". The heading, the
    // titles and the kind follow the first line's record number.
    CategoryLinesDialog(const std::vector<engine::CategoryLine>& lines, const QString& caption, const QString& from,
                        const QString& to, QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    GridModel* model() const { return m_model; }
    QLabel* heading() const { return m_heading; }

private:
    DataGrid* m_grid = nullptr;
    GridModel* m_model = nullptr;
    QLabel* m_heading = nullptr;
};

// Opens the detail of the category typeId (shown as caption) for filter,
// modally, when it has lines of its own; returns whether it opened. A detail
// that cannot be read says why.
bool ShowCategoryLines(engine::Session& session, const engine::StatisticsFilter& filter, const QString& typeId,
                       const QString& caption, QWidget* parent = nullptr);

} // namespace ui
