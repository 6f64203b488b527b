/*
 * Builds a list window: a toolbar above a read-only, whole-row grid with its own model, which
 * subclasses extend with a title, headers, panels, splitters, a second tabbed page and toolbar
 * actions. Rows come from loadRows (and from loadLowerRows once a lower page exists) through
 * fillGrid, which turns a thrown exception into a message and an empty list. The layout helpers
 * locate the grid's slot through gridArea or the grid's parent, so they can still run after the
 * grid has moved into a splitter. m_activeGrid records which page the user last entered; the plain
 * page action runs on it, and the menu entries name a page explicitly. reloadAndSelect and
 * selectId find rows by the text in the id column.
 */
#include "ui/kit/ListWindowFrame.h"

#include "ui/kit/CalculatorLauncher.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/ExportGridToFile.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridPrinter.h"
#include "ui/kit/MessageService.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace ui {

namespace {

// A read-only list grid over its own model; the cursor marks whole rows.
DataGrid* newListGrid(QWidget* parent, std::vector<GridColumn> columns, const QString& name, GridModel*& model)
{
    // The model takes the parent widget as its QObject parent, so it is deleted together with the
    // window.
    model = new GridModel(std::move(columns), parent);
    model->setReadOnly(true);
    auto* grid = new DataGrid(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited until setGridEditable turns editing on.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

// Fills a grid with the rows of load; a list that cannot be read says why
// and stays empty. The first row becomes current when none is.
void fillGrid(QWidget* parent, DataGrid* grid, GridModel* model, int focusColumn,
              const std::function<std::vector<QVariantList>()>& load)
{
    std::vector<QVariantList> rows;
    try {
        // If load throws, the message is shown and rows stays empty, so setRows clears the list.
        rows = load();
    } catch (const std::exception& e) {
        MessageService::information(parent, QString::fromStdString(e.what()));
    }
    model->setRows(rows);
    // The first row becomes current only when the grid has no valid current index, so a cursor
    // that is still valid is not moved.
    if (model->rowCount() > 0 && !grid->currentIndex().isValid()) grid->setCurrentIndex(model->index(0, focusColumn));
}

} // namespace

ListWindowFrame::ListWindowFrame(std::vector<GridColumn> columns, int idColumn, int focusColumn, QWidget* parent)
    : QWidget(parent), m_idColumn(idColumn), m_focusColumn(focusColumn)
{
    m_toolBar = NewFormToolBar(this);
    // m_model is filled in through the reference parameter of newListGrid.
    m_grid = newListGrid(this, std::move(columns), QStringLiteral("DBGrid1"), m_model);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_grid, 1);
    setFocusProxy(m_grid);
    // Stays the main grid until addLowerPage adds a second page.
    m_activeGrid = m_grid;
}

QAction* ListWindowFrame::action(const QString& name) const
{
    // findChild searches every descendant, so this also finds actions inside menus, and returns
    // null when no object has that name.
    return findChild<QAction*>(name);
}

void ListWindowFrame::showTitlePanel()
{
    m_title = new QLabel(windowTitle(), this);
    m_title->setObjectName(QStringLiteral("LTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    // The title font's pixel size and weight are set here rather than inherited from the window.
    QFont titleFont(QStringLiteral("楷体_GB2312"));
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setContentsMargins(0, 8, 0, 8);
    // Index 1 is just below the toolbar, which sits at index 0.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_title);
}

void ListWindowFrame::setFooterSums(int labelColumn, const QString& label, const std::vector<int>& sumColumns)
{
    m_grid->setFooterText(labelColumn, label);
    for (int column : sumColumns) m_grid->setFooterSum(column);
}

QWidget* ListWindowFrame::gridArea() const
{
    // This is the grid itself when it sits directly in this window; otherwise it is the grid's
    // parent widget, such as the splitter that setSidePanel creates.
    return m_grid->parentWidget() == this ? static_cast<QWidget*>(m_grid) : m_grid->parentWidget();
}

void ListWindowFrame::addHeader(QWidget* header)
{
    auto* box = static_cast<QVBoxLayout*>(layout());
    // Inserting at the grid area's index pushes the grid down, so headers stack between the
    // toolbar and the grid in the order they were added.
    box->insertWidget(box->indexOf(gridArea()), header);
}

void ListWindowFrame::addPanelBelowGrid(QWidget* panel)
{
    auto* box = static_cast<QVBoxLayout*>(layout());
    const int at = box->indexOf(gridArea());
    // The grid area's stretch drops to 0 and the panel gets stretch 1, so the panel takes the
    // extra height.
    box->setStretch(at, 0);
    box->insertWidget(at + 1, panel, 1);
}

void ListWindowFrame::setSidePanel(QWidget* panel, int width)
{
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    // replaceWidget hands back the grid's old layout item, which is deleted here; addWidget below
    // then moves the grid into the splitter.
    delete layout()->replaceWidget(m_grid, splitter);
    splitter->addWidget(panel);
    splitter->addWidget(m_grid);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // The panel gets the requested width and the grid gets the rest, but at least the same amount.
    // Width 200 in a 900-wide window gives {200, 700}; in a 300-wide window it gives {200, 200}.
    splitter->setSizes({width, qMax(width, this->width() - width)});
}

void ListWindowFrame::addPanelBeside(DataGrid* grid, QWidget* panel, int width)
{
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(grid->objectName() + QStringLiteral("Beside"));
    splitter->setChildrenCollapsible(false);
    // A page of a two-page list holds its grid in a tab of its own.
    QTabWidget* page = nullptr;
    // Walks up from the grid until it finds a tab widget or reaches this window.
    for (QWidget* w = grid->parentWidget(); w && w != this && !page; w = w->parentWidget())
        page = qobject_cast<QTabWidget*>(w);
    if (page) {
        // The page's first tab is swapped for the splitter under the same caption.
        const QString caption = page->tabText(0);
        page->removeTab(0);
        page->addTab(splitter, caption);
    } else {
        delete layout()->replaceWidget(grid, splitter);
        // Without stretch 1, the splitter would not take the height the grid had.
        static_cast<QVBoxLayout*>(layout())->setStretchFactor(splitter, 1);
    }
    splitter->addWidget(grid);
    splitter->addWidget(panel);
    grid->show();   // a page taken out of its tab stays hidden otherwise
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    // The panel gets the width given and the grid gets the remainder, at least the same width.
    splitter->setSizes({qMax(width, this->width() - width), width});
}

void ListWindowFrame::surroundGrid(const std::function<QWidget*(DataGrid*)>& build)
{
    // When the grid already sits in a splitter, the built widget takes the grid's splitter
    // position and stretch; otherwise it takes the grid's layout slot with stretch 1.
    if (auto* splitter = qobject_cast<QSplitter*>(m_grid->parentWidget())) {
        const int index = splitter->indexOf(m_grid);
        splitter->insertWidget(index, build(m_grid));
        splitter->setStretchFactor(index, 1);
        return;
    }
    auto* box = static_cast<QVBoxLayout*>(layout());
    const int index = box->indexOf(m_grid);
    QWidget* area = build(m_grid);
    box->insertWidget(index, area, 1);
}

void ListWindowFrame::setGridEditable(bool editable)
{
    m_model->setReadOnly(!editable);
    // When editable, single cells are selected and editing starts on a double click, the edit key,
    // any typed key, or a click on a selected cell.
    m_grid->setSelectionBehavior(editable ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                     : QAbstractItemView::NoEditTriggers);
}

QAction* ListWindowFrame::addToolAction(const QString& caption, const QIcon& icon, const QString& objectName,
                                        std::function<void()> run)
{
    QAction* a = AddFormAction(m_toolBar, this, caption, icon, objectName);
    // A null run leaves the action unconnected, so a subclass can connect it later.
    if (run) connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return a;
}

QAction* ListWindowFrame::addExportAction(const QIcon& icon)
{
    // The object names used here let action() find these buttons later.
    return addToolAction(QStringLiteral("导出到Excel(&E)"), icon, QStringLiteral("TBExport"), [this] { exportList(); });
}

QAction* ListWindowFrame::addPrintAction(const QIcon& icon, QPageLayout::Orientation orientation)
{
    m_printOrientation = orientation;
    return addToolAction(QStringLiteral("打印(&P)"), icon, QStringLiteral("TBPrint"), [this] { printList(); });
}

QAction* ListWindowFrame::addCalculatorAction(const QIcon& icon)
{
    return addToolAction(QStringLiteral("计算器(&Q)"), icon, QStringLiteral("TBCalc"), [this] { LaunchCalculator(this); });
}

QAction* ListWindowFrame::addCloseAction(const QIcon& icon)
{
    m_toolBar->addSeparator();
    // A separator keeps the close button apart from the other actions.
    return addToolAction(QStringLiteral("关闭(&C)"), icon, QStringLiteral("TBClose"), [this] { CloseForm(this); });
}

void ListWindowFrame::setRecordActions(std::function<void()> open, std::function<void()> add)
{
    m_popup = new QMenu(this);
    QAction* change = m_popup->addAction(QStringLiteral("修改记录"));
    change->setObjectName(QStringLiteral("PMChange"));
    QAction* addAction = m_popup->addAction(QStringLiteral("增加记录"));
    addAction->setObjectName(QStringLiteral("PMAdd"));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_grid->viewport()->mapToGlobal(pos)); });
    connect(change, &QAction::triggered, this, [open] { open(); });
    connect(addAction, &QAction::triggered, this, [add] { add(); });
    // A double click anywhere in the grid runs open, the same as the menu's change entry.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [open] { open(); });
}

void ListWindowFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Reloads each time the window is shown, if m_reloadOnShow is set, and keeps the cursor on the
    // record with the same id.
    if (m_reloadOnShow) reloadAndSelect(currentId());
}

void ListWindowFrame::reload()
{
    fillGrid(this, m_grid, m_model, m_focusColumn, [this] { return loadRows(); });
    // The lower page reloads only once addLowerPage has created its model.
    if (m_lowerModel) fillGrid(this, m_lowerGrid, m_lowerModel, m_focusColumn, [this] { return loadLowerRows(); });
}

void ListWindowFrame::selectRow(int row)
{
    m_grid->setCurrentIndex(m_model->index(row, m_focusColumn));
    // setCurrentIndex moves the cursor and selectRow highlights the whole row.
    m_grid->selectRow(row);
}

bool ListWindowFrame::selectId(const QString& id)
{
    if (id.isEmpty()) return false;
    // A negative row means no row holds this id, and the cursor stays where it was.
    const int row = m_model->findRow(m_idColumn, id);
    if (row < 0) return false;
    selectRow(row);
    return true;
}

QString ListWindowFrame::currentId() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid()) return {};
    // Surrounding spaces are trimmed from the id text before it is returned.
    return m_model->text(current.row(), m_idColumn).trimmed();
}

void ListWindowFrame::reloadAndSelect(const QString& id)
{
    reload();
    selectId(id);
}

void ListWindowFrame::reloadAfterRemoving(int row)
{
    reload();
    // The cursor stays at the removed row's position, clamped to the new last row: removing row 9
    // of 10 leaves row 8 current.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(qMin(row, m_model->rowCount() - 1), m_focusColumn));
}

void ListWindowFrame::exportList()
{
    ExportGridToFile(this, m_grid, windowTitle());
}

void ListWindowFrame::printList()
{
    // The heading callback is optional, and footer texts are passed only when the grid has a
    // footer.
    PreviewGrid(this, m_grid, windowTitle(), m_printHeading ? m_printHeading() : QString(), m_printOrientation,
                m_grid->hasFooter() ? m_grid->footerTexts() : QStringList());
}

// ------------------------------------------------------- two-page lists

void ListWindowFrame::addLowerPage(std::vector<GridColumn> columns, const QString& upperCaption,
                                   const QString& lowerCaption)
{
    m_lowerGrid = newListGrid(this, std::move(columns), QStringLiteral("DBGrid2"), m_lowerModel);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Pages"));
    splitter->setChildrenCollapsible(false);
    // Each page is a tab widget holding a single tab with its grid, and the pages are stacked top
    // to bottom in a vertical splitter.
    auto page = [splitter](DataGrid* grid, const QString& caption, const char* name) {
        auto* tabs = new QTabWidget(splitter);
        tabs->setObjectName(QString::fromLatin1(name));
        tabs->addTab(grid, caption);
        splitter->addWidget(tabs);
    };
    // The old layout item is deleted and the splitter takes the grid's slot; page() then moves the
    // grid into its tab.
    delete layout()->replaceWidget(m_grid, splitter);
    page(m_grid, upperCaption, "UpperPage");
    page(m_lowerGrid, lowerCaption, "LowerPage");
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(splitter, 1);
    // The page the user works in: entered by the keyboard or clicked into
    // (a click also counts while the window is not active yet).
    for (DataGrid* grid : {m_grid, m_lowerGrid}) {
        // Focus covers keyboard entry, and pressed covers a click made while the window is not yet
        // active.
        OnFocusIn(grid, [this, grid] { m_activeGrid = grid; });
        connect(grid, &QAbstractItemView::pressed, this, [this, grid] { m_activeGrid = grid; });
    }
}

QAction* ListWindowFrame::addPagesAction(const QString& caption, const QIcon& icon, const QString& objectName,
                                         const QString& upperText, const QString& lowerText,
                                         const std::function<void(DataGrid*)>& run)
{
    // Clicking the button runs on the page the user works in; the menu entries below choose a page
    // explicitly.
    QAction* button = addToolAction(caption, icon, objectName, [this, run] { run(m_activeGrid); });
    auto* menu = new QMenu(this);
    QAction* upper = menu->addAction(upperText);
    // Menu object names are chosen by whether this is the export button; any other name gets the
    // print names.
    upper->setObjectName(objectName == QLatin1String("TBExport") ? QStringLiteral("PMExportUpper")
                                                                 : QStringLiteral("PMPrintUpper"));
    QAction* lower = menu->addAction(lowerText);
    lower->setObjectName(objectName == QLatin1String("TBExport") ? QStringLiteral("PMExportLower")
                                                                 : QStringLiteral("PMPrintLower"));
    connect(upper, &QAction::triggered, this, [this, run] { run(m_grid); });
    // Falls back to the main grid when no lower page exists.
    connect(lower, &QAction::triggered, this, [this, run] { run(m_lowerGrid ? m_lowerGrid : m_grid); });
    button->setMenu(menu);
    // With MenuButtonPopup, a click runs the button's action and the arrow opens the page menu.
    if (auto* tool = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(button)))
        tool->setPopupMode(QToolButton::MenuButtonPopup);
    return button;
}

QAction* ListWindowFrame::addPagesExportAction(const QIcon& icon, const QString& upperText, const QString& lowerText)
{
    return addPagesAction(QStringLiteral("导出到Excel(&E)"), icon, QStringLiteral("TBExport"), upperText, lowerText,
                          [this](DataGrid* grid) { exportGrid(grid); });
}

QAction* ListWindowFrame::addPagesPrintAction(const QIcon& icon, const QString& upperText, const QString& lowerText,
                                              QPageLayout::Orientation orientation)
{
    m_printOrientation = orientation;
    return addPagesAction(QStringLiteral("打印(&P)"), icon, QStringLiteral("TBPrint"), upperText, lowerText,
                          [this](DataGrid* grid) { printGrid(grid); });
}

void ListWindowFrame::exportGrid(DataGrid* grid)
{
    ExportGridToFile(this, grid, windowTitle());
}

void ListWindowFrame::printGrid(DataGrid* grid)
{
    PreviewGrid(this, grid, windowTitle(), m_printHeading ? m_printHeading() : QString(), m_printOrientation,
                grid->hasFooter() ? grid->footerTexts() : QStringList());
}

// Puts the totals label in one footer column and a sum in each listed column, then tints the
// footer.
void SetTotalsFooter(DataGrid* grid, int labelColumn, const std::vector<int>& sumColumns)
{
    grid->setFooterText(labelColumn, QStringLiteral("合计:"));
    for (int column : sumColumns) grid->setFooterSum(column);
    QWidget* footer = grid->footerWidget();
    QPalette palette = footer->palette();
    // The footer's button color is replaced with the tooltip background color taken from its own
    // palette.
    palette.setColor(QPalette::Button, palette.color(QPalette::ToolTipBase));
    footer->setPalette(palette);
}

} // namespace ui
