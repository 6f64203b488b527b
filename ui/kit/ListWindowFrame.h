// ListWindowFrame: what every list window is made of. A toolbar (pictures
// above captions, Alt+letter inside the window), an optional large title, and
// a read-only grid of records with optional footer sums; a hidden id column
// identifies each record, so that after a reload the window goes back to the
// record the user was on. The frame carries the export, print, calculator and
// close actions and the detail hook (double click, "修改记录" of the pop-up).
// A list window supplies its columns, its rows and its own actions.
//
// A window may also have a second list: the frame's grid becomes the upper
// page and a lower page with a grid of its own lies under it, each under its
// caption. Export and print then offer either page from the buttons' menus;
// the button itself takes the page the user worked in last.
#pragma once
#include "ui/kit/GridColumn.h"

#include <QPageLayout>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QIcon;
class QLabel;
class QMenu;
class QToolBar;

namespace ui {

class DataGrid;
class GridModel;

class ListWindowFrame : public QWidget {
    Q_OBJECT
public:
    DataGrid* grid() const { return m_grid; }
    GridModel* model() const { return m_model; }
    // The large title ("LTitle"), or nullptr when the window shows none.
    QLabel* titleLabel() const { return m_title; }
    // A toolbar or pop-up action by object name ("TBExport", "PMChange", ...).
    QAction* action(const QString& name) const;
    QMenu* popupMenu() const { return m_popup; }

    // Lists the records afresh. A list that cannot be read says why and stays
    // empty.
    void reload();
    // Selects the row of the record with that id; false when it is not listed.
    bool selectId(const QString& id);
    // The id of the current row; empty when there is none.
    QString currentId() const;
    // Reloads and goes back to the record with that id.
    void reloadAndSelect(const QString& id);
    // Reloads after the record of row went away: the row at the same place
    // (or the last row) becomes current.
    void reloadAfterRemoving(int row);

    void exportList();
    void printList();

    // The lower page's grid and rows; nullptr for a window of one list.
    DataGrid* lowerGrid() const { return m_lowerGrid; }
    GridModel* lowerModel() const { return m_lowerModel; }
    // The grid the user worked in last (entered or clicked): the upper one
    // until the lower one was.
    DataGrid* activeGrid() const { return m_activeGrid; }
    void exportGrid(DataGrid* grid);
    void printGrid(DataGrid* grid);

protected:
    // columns: the grid's columns; idColumn: the hidden column holding each
    // record's id; focusColumn: the column the cursor rests on.
    ListWindowFrame(std::vector<GridColumn> columns, int idColumn, int focusColumn, QWidget* parent = nullptr);

    // The rows in the order of the columns. May throw; the frame shows the
    // reason.
    virtual std::vector<QVariantList> loadRows() = 0;

    // Shows the window title as the large title under the toolbar.
    void showTitlePanel();
    // A footer under the grid: label under labelColumn, the sum under each of
    // sumColumns.
    void setFooterSums(int labelColumn, const QString& label, const std::vector<int>& sumColumns);
    // Splits the list into an upper page (the frame's grid) and a lower page
    // with a grid of these columns, whose rows come from loadLowerRows(). A
    // header (addHeader) goes in first, above both pages.
    void addLowerPage(std::vector<GridColumn> columns, const QString& upperCaption, const QString& lowerCaption);
    // The lower page's rows, asked for after loadRows() by every reload. May
    // throw; the frame shows the reason.
    virtual std::vector<QVariantList> loadLowerRows() { return {}; }
    // Export and print buttons whose menus offer the upper and the lower page
    // ("PMExportUpper", "PMExportLower", "PMPrintUpper", "PMPrintLower").
    QAction* addPagesExportAction(const QIcon& icon, const QString& upperText, const QString& lowerText);
    QAction* addPagesPrintAction(const QIcon& icon, const QString& upperText, const QString& lowerText,
                                 QPageLayout::Orientation orientation = QPageLayout::Landscape);
    // Lists afresh each time the window is shown, staying on the same record.
    void setReloadOnShow(bool on) { m_reloadOnShow = on; }

    // For windows that are more than a list. A row of fields above the grid
    // (under the toolbar and the title).
    void addHeader(QWidget* header);
    // A panel left of the grid (a tree that narrows the rows), in a splitter.
    void setSidePanel(QWidget* panel, int width);
    // A panel right of a grid (charts of its rows), in a splitter with it; the
    // panel starts at about width pixels. For either page of a two-page list
    // the panel goes into that page, beside its grid.
    void addPanelBeside(DataGrid* grid, QWidget* panel, int width);
    // For windows that arrange more around the list (a second grid, charts):
    // build gets the grid, puts it into a widget of its own making and returns
    // that widget, which then takes the grid's place (beside the side panel,
    // under the header). Call it after addHeader and setSidePanel; the side
    // panel's splitter ("Splitter1") then needs its sizes set again.
    void surroundGrid(const std::function<QWidget*(DataGrid* grid)>& build);
    // The grid takes typed values in the columns not marked read-only; rows
    // are still neither added nor deleted by the grid.
    void setGridEditable(bool editable);
    // The text printed above the grid, asked for at each print.
    void setPrintHeading(std::function<QString()> heading) { m_printHeading = std::move(heading); }
    // A panel under the grid (a chart) that takes the room the grid leaves;
    // the grid keeps the height it asks for.
    void addPanelBelowGrid(QWidget* panel);

    // Toolbar buttons, in the order they are added.
    QAction* addToolAction(const QString& caption, const QIcon& icon, const QString& objectName,
                           std::function<void()> run);
    QAction* addExportAction(const QIcon& icon);
    QAction* addPrintAction(const QIcon& icon, QPageLayout::Orientation orientation = QPageLayout::Landscape);
    QAction* addCalculatorAction(const QIcon& icon);
    // A separator, then "关闭(&C)".
    QAction* addCloseAction(const QIcon& icon);
    // The detail hook: double click and the pop-up's "修改记录" ("PMChange")
    // open the current record; "增加记录" ("PMAdd") adds one.
    void setRecordActions(std::function<void()> open, std::function<void()> add);

    void showEvent(QShowEvent* event) override;

private:
    void selectRow(int row);
    // The grid, or the pages or splitter it was put into.
    QWidget* gridArea() const;
    QAction* addPagesAction(const QString& caption, const QIcon& icon, const QString& objectName,
                            const QString& upperText, const QString& lowerText,
                            const std::function<void(DataGrid*)>& run);

    int m_idColumn;
    int m_focusColumn;
    bool m_reloadOnShow = false;
    QPageLayout::Orientation m_printOrientation = QPageLayout::Landscape;
    DataGrid* m_grid = nullptr;
    GridModel* m_model = nullptr;
    DataGrid* m_activeGrid = nullptr;
    DataGrid* m_lowerGrid = nullptr;
    GridModel* m_lowerModel = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_title = nullptr;
    QMenu* m_popup = nullptr;
    std::function<QString()> m_printHeading;
};

// The footer of a query's grid: "合计:" under labelColumn and the sum under
// each of sumColumns, on the information colour, apart from the rows.
void SetTotalsFooter(DataGrid* grid, int labelColumn, const std::vector<int>& sumColumns);

} // namespace ui
