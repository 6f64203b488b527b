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
#include <QVBoxLayout>
#include <exception>

namespace ui {

ListWindowFrame::ListWindowFrame(std::vector<GridColumn> columns, int idColumn, int focusColumn, QWidget* parent)
    : QWidget(parent), m_idColumn(idColumn), m_focusColumn(focusColumn)
{
    m_toolBar = NewFormToolBar(this);
    m_model = new GridModel(std::move(columns), this);
    m_model->setReadOnly(true);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_grid, 1);
    setFocusProxy(m_grid);
}

QAction* ListWindowFrame::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

void ListWindowFrame::showTitlePanel()
{
    m_title = new QLabel(windowTitle(), this);
    m_title->setObjectName(QStringLiteral("LTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("楷体_GB2312"));
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setContentsMargins(0, 8, 0, 8);
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_title);
}

void ListWindowFrame::setFooterSums(int labelColumn, const QString& label, const std::vector<int>& sumColumns)
{
    m_grid->setFooterText(labelColumn, label);
    for (int column : sumColumns) m_grid->setFooterSum(column);
}

void ListWindowFrame::addHeader(QWidget* header)
{
    auto* box = static_cast<QVBoxLayout*>(layout());
    QWidget* gridArea = m_grid->parentWidget() == this ? static_cast<QWidget*>(m_grid) : m_grid->parentWidget();
    box->insertWidget(box->indexOf(gridArea), header);
}

void ListWindowFrame::setSidePanel(QWidget* panel, int width)
{
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    delete layout()->replaceWidget(m_grid, splitter);
    splitter->addWidget(panel);
    splitter->addWidget(m_grid);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({width, qMax(width, this->width() - width)});
}

void ListWindowFrame::setGridEditable(bool editable)
{
    m_model->setReadOnly(!editable);
    m_grid->setSelectionBehavior(editable ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                     : QAbstractItemView::NoEditTriggers);
}

QAction* ListWindowFrame::addToolAction(const QString& caption, const QIcon& icon, const QString& objectName,
                                        std::function<void()> run)
{
    QAction* a = AddFormAction(m_toolBar, this, caption, icon, objectName);
    if (run) connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return a;
}

QAction* ListWindowFrame::addExportAction(const QIcon& icon)
{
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
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [open] { open(); });
}

void ListWindowFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_reloadOnShow) reloadAndSelect(currentId());
}

void ListWindowFrame::reload()
{
    std::vector<QVariantList> rows;
    try {
        rows = loadRows();
    } catch (const std::exception& e) {
        MessageService::information(this, QString::fromStdString(e.what()));
    }
    m_model->setRows(rows);
    if (m_model->rowCount() > 0 && !m_grid->currentIndex().isValid()) m_grid->setCurrentIndex(m_model->index(0, m_focusColumn));
}

void ListWindowFrame::selectRow(int row)
{
    m_grid->setCurrentIndex(m_model->index(row, m_focusColumn));
    m_grid->selectRow(row);
}

bool ListWindowFrame::selectId(const QString& id)
{
    if (id.isEmpty()) return false;
    const int row = m_model->findRow(m_idColumn, id);
    if (row < 0) return false;
    selectRow(row);
    return true;
}

QString ListWindowFrame::currentId() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid()) return {};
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
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(qMin(row, m_model->rowCount() - 1), m_focusColumn));
}

void ListWindowFrame::exportList()
{
    ExportGridToFile(this, m_grid, windowTitle());
}

void ListWindowFrame::printList()
{
    PreviewGrid(this, m_grid, windowTitle(), m_printHeading ? m_printHeading() : QString(), m_printOrientation,
                m_grid->hasFooter() ? m_grid->footerTexts() : QStringList());
}

} // namespace ui
