/*
 * Builds the shared body of modal list dialogs: a read-only grid over its own model with whole-row
 * single selection, a vertical layout that takes panels above and below the grid, and a bottom
 * button row. Subclasses call setRows, addAbove, addBelow and addButton from their constructors.
 * The row action runs on a double click, or on an unmodified Enter that eventFilter intercepts.
 * The current-row callback follows the selection model, and setRows also calls it directly,
 * because a reset that keeps the same row raises no change.
 */
#include "ui/kit/ListDialogFrame.h"

#include "ui/kit/DataGrid.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GridModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

ListDialogFrame::ListDialogFrame(std::vector<GridColumn> columns, QWidget* parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(ProgramFont());

    m_model = new GridModel(std::move(columns), this);
    m_model->setReadOnly(true);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setTitleSorting(false);
    // With the filter installed, eventFilter sees the grid's key presses before the grid handles
    // them.
    m_grid->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && m_rowAction) m_rowAction();
    });
    // Connected after setModel, because setModel gives the grid a new selection model and a
    // connection made earlier would be left on the old one.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_rowChanged) m_rowChanged(current.isValid() ? current.row() : -1);
            });

    m_buttons = new QHBoxLayout;
    // The stretch comes first, so the buttons added later sit at the right end.
    m_buttons->addStretch(1);
    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(m_grid, 1);
    m_layout->addLayout(m_buttons);
    setFocusProxy(m_grid);
}

int ListDialogFrame::currentRow() const
{
    const QModelIndex index = m_grid->currentIndex();
    // Gives -1 for an empty model even when a stale index is still current.
    return index.isValid() && m_model->rowCount() > 0 ? index.row() : -1;
}

QPushButton* ListDialogFrame::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

void ListDialogFrame::setRows(const std::vector<QVariantList>& rows, int current)
{
    m_model->setRows(rows);
    if (rows.empty()) {
        if (m_rowChanged) m_rowChanged(-1);
        return;
    }
    // The row is clamped into range: with 5 rows, current 9 becomes 4 and -2 becomes 0.
    current = std::clamp(current, 0, static_cast<int>(rows.size()) - 1);
    int column = 0;
    while (column < m_model->columnCount() && m_grid->isColumnHidden(column)) ++column;
    m_grid->setCurrentIndex(m_model->index(current, std::min(column, m_model->columnCount() - 1)));
    // A reset that keeps the same current row raises no change.
    if (m_rowChanged) m_rowChanged(currentRow());
}

void ListDialogFrame::addAbove(QWidget* widget)
{
    // The counter gives each above-widget the next slot: the first goes to 0 and the second to 1.
    // They stay above the grid in the order they were added.
    m_layout->insertWidget(m_aboveCount++, widget);
}

void ListDialogFrame::addBelow(QWidget* widget, int stretch)
{
    // The last layout item is the button row, so below-widgets go between the grid and the
    // buttons, in the order they were added.
    m_layout->insertWidget(m_layout->count() - 1, widget, stretch);
}

QPushButton* ListDialogFrame::addButton(const QString& caption, const QString& objectName, std::function<void()> run,
                                        bool isDefault)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(objectName);
    // Auto-default is off, so a button does not become the default just by taking focus; only the
    // one marked isDefault answers Enter.
    b->setAutoDefault(false);
    if (isDefault) b->setDefault(true);
    connect(b, &QPushButton::clicked, this, [run = std::move(run)] { run(); });
    m_buttons->addWidget(b);
    return b;
}

void ListDialogFrame::addBesideButtons(QWidget* widget)
{
    m_buttons->insertWidget(0, widget);
}

void ListDialogFrame::fitToColumns(int height)
{
    // The width adds up the row header, both frame edges and the vertical scroll bar; the loop
    // then adds each visible column's width.
    int width = m_grid->verticalHeader()->sizeHint().width() + 2 * m_grid->frameWidth() +
                m_grid->verticalScrollBar()->sizeHint().width();
    for (int c : m_grid->visibleColumns()) width += m_grid->columnWidth(c);
    // When the dialog has no screen yet, a 1280x800 area is assumed.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // Adds 24 pixels of margin and caps both sides at 90% of the screen. On a 1920-wide screen, a
    // 2000-pixel list gets 1728.
    resize(std::min(width + 24, screen.width() * 9 / 10), std::min(height, screen.height() * 9 / 10));
}

bool ListDialogFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only an unmodified Return or Enter, with a row current and an action set, is consumed;
        // any other key goes on to the grid.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier &&
            currentRow() >= 0 && m_rowAction) {
            m_rowAction();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace ui
