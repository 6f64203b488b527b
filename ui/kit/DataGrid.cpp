/*
 * Builds the program's editable table on QTableView: fixed-height rows in a CJK font, with a
 * footer row painted over the bottom of the viewport and column settings read from the model's
 * header roles. A row-leave guard is consulted before the cursor keys, a mouse click, Enter or a
 * search move to another row. Enter walks to the next editable cell or asks for a new row, and
 * ellipsis columns emit a signal instead of editing. Refused values have their message shown only
 * after the editor closes. Footer texts are cached: model, header and footer-setting changes only
 * call markFooterDirty, and footerTexts recomputes them when next asked, usually by the footer's
 * paint.
 */
#include "ui/kit/DataGrid.h"

#include "ui/kit/GridDelegate.h"
#include "ui/kit/GridEditors.h"
#include "ui/kit/GridFindBar.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>

namespace ui {

// ---------------------------------------------------------------------------
// Fonts

void EnsureCjkFontSubstitutes()
{
    // Runs once per process, and only once an application object exists.
    static bool done = false;
    if (done || !qApp) return;
    done = true;
    const QStringList installed = QFontDatabase::families();
    auto has = [&](const QString& family) { return installed.contains(family, Qt::CaseInsensitive); };
    const QStringList song = {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                              QStringLiteral("Source Han Serif SC"), QStringLiteral("AR PL UMing CN"),
                              QStringLiteral("WenQuanYi Zen Hei")};
    const QStringList kai = {QStringLiteral("AR PL UKai CN"), QStringLiteral("Noto Serif CJK SC"),
                             QStringLiteral("Noto Sans CJK SC")};
    const QStringList hei = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                             QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Serif CJK SC")};
    const std::pair<QString, const QStringList*> names[] = {
        {QStringLiteral("宋体"), &song}, {QStringLiteral("SimSun"), &song}, {QStringLiteral("新宋体"), &song},
        {QStringLiteral("楷体_GB2312"), &kai}, {QStringLiteral("楷体"), &kai}, {QStringLiteral("黑体"), &hei},
        {QStringLiteral("SimHei"), &hei},
    };
    // For each listed family name, the candidates of its list that are installed become its
    // substitutes, in list order; a name with no candidate installed is left alone.
    for (const auto& [name, wanted] : names) {
        // A real font of that name, or a mapping made elsewhere, wins.
        if (has(name) || !QFont::substitutes(name).isEmpty()) continue;
        QStringList present;
        for (const QString& f : *wanted)
            if (has(f)) present << f;
        if (!present.isEmpty()) QFont::insertSubstitutions(name, present);
    }
}

QFont GridFont()
{
    EnsureCjkFontSubstitutes();
    // Every grid asks for the same named family at 12 points; EnsureCjkFontSubstitutes has mapped
    // it to an installed font where one of its candidates exists.
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(12);
    return f;
}

// ---------------------------------------------------------------------------
// Footer: one row of texts under the grid, drawn over the bottom of the
// viewport; the grid lets the rows scroll past it by the footer's height.

class GridFooter : public QWidget {
public:
    explicit GridFooter(DataGrid* grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("gridFooter"));
        setAutoFillBackground(false);
    }

protected:
    // The footer lies over the viewport: the wheel still scrolls the rows.
    void wheelEvent(QWheelEvent* event) override { QCoreApplication::sendEvent(m_grid->viewport(), event); }

    // Paints a button-coloured band with a top line, then one cell per shown column at the
    // header's current position and width. Moved, resized or scrolled columns therefore stay lined
    // up with the rows above.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette pal = palette();
        const QColor back = pal.color(QPalette::Button);
        p.fillRect(rect(), back);
        const QColor line = pal.color(QPalette::Mid);
        p.setPen(line);
        p.drawLine(0, 0, width() - 1, 0);

        // The footer also spans the row titles, so this offset (the viewport's left inside the
        // footer) is where the column positions start.
        const int left = m_grid->viewport()->geometry().left() - geometry().left();
        const QStringList texts = m_grid->footerTexts();
        QHeaderView* header = m_grid->horizontalHeader();
        // Clipping keeps columns scrolled to the left from painting under the row-title area.
        p.setClipRect(QRect(left, 0, width() - left, height()));
        for (int logical : m_grid->visibleColumns()) {
            const int x = left + header->sectionViewportPosition(logical);
            const int w = header->sectionSize(logical);
            // Columns scrolled fully out of view are skipped.
            if (x + w < left || x > width()) continue;
            const QRect cell(x, 1, w, height() - 1);
            p.setPen(line);
            p.drawLine(cell.right(), 1, cell.right(), height() - 1);
            const QString text = texts.value(logical);
            if (text.isEmpty()) continue;
            const ColumnType type = m_grid->columnType(logical);
            // Money and integer columns align right, except when their footer is fixed text.
            const bool right = (type == ColumnType::Money || type == ColumnType::Integer) &&
                               m_grid->footerKind(logical) != DataGrid::FooterKind::Text;
            const QRect textRect = cell.adjusted(4, 0, -5, 0);
            p.setPen(pal.color(QPalette::ButtonText));
            p.drawText(textRect, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                       fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
        }
        // Under the row titles: a plain panel with its border.
        p.setClipping(false);
        // The row-title area gets only its right border line.
        if (left > 0) {
            p.setPen(line);
            p.drawLine(left - 1, 1, left - 1, height() - 1);
        }
    }

private:
    DataGrid* m_grid;
};

// ---------------------------------------------------------------------------

DataGrid::DataGrid(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("dataGrid"));
    setFont(GridFont());
    m_delegate = new GridDelegate(this);
    setItemDelegate(m_delegate);
    // Any typed key starts editing; edit() diverts that for ellipsis columns.
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed | SelectedClicked);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    // The footer lies over the bottom of the viewport; pixel scrolling lets the
    // last row scroll above it.
    setVerticalScrollMode(ScrollPerPixel);
    // Horizontal pixel scrolling keeps the footer cells, which follow sectionViewportPosition,
    // moving smoothly with the columns.
    setHorizontalScrollMode(ScrollPerPixel);
    setWordWrap(false);

    const QFontMetrics fm(font());
    QHeaderView* vh = verticalHeader();
    // Rows have a fixed height of one text line plus 6 pixels; footerHeight uses the same value.
    vh->setMinimumSectionSize(fm.height() + 2);
    vh->setDefaultSectionSize(fm.height() + 6);
    vh->setSectionResizeMode(QHeaderView::Fixed);
    vh->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QHeaderView* hh = horizontalHeader();
    // Columns can be dragged to new places, which is why footer painting, navigation and search
    // walk visual order through visibleColumns.
    hh->setSectionsMovable(true);
    hh->setSectionsClickable(true);
    hh->setHighlightSections(false);
    hh->setDefaultAlignment(Qt::AlignCenter);
    // A column can never be narrower than three digits.
    hh->setMinimumSectionSize(fm.horizontalAdvance(QLatin1Char('0')) * 3);
    // The indicator appears only once sortByTitle has sorted.
    hh->setSortIndicatorShown(false);

    m_footerWidget = new GridFooter(this);
    // It stays hidden until layoutFooter finds a footer set.
    m_footerWidget->hide();
    // The headers and scroll bars are children: they are destroyed, and may
    // still signal, after ~DataGrid has run. Their connections hang on
    // m_alive, which dies with the DataGrid part of the object.
    auto repaintFooter = [this] { m_footerWidget->update(); };
    connect(hh, &QHeaderView::sectionResized, &m_alive, repaintFooter);
    connect(hh, &QHeaderView::sectionMoved, &m_alive, repaintFooter);
    connect(hh, &QHeaderView::geometriesChanged, &m_alive, repaintFooter);
    // A change in the column count changes which texts exist, not only where they are drawn, so
    // the cache is marked dirty.
    connect(hh, &QHeaderView::sectionCountChanged, &m_alive, [this] { markFooterDirty(); });
    connect(hh, &QHeaderView::sectionClicked, &m_alive, [this](int section) { onHeaderClicked(section); });
    // Hiding a row resizes its section to 0: the shown rows change.
    connect(vh, &QHeaderView::sectionResized, &m_alive, [this] { markFooterDirty(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, &m_alive, repaintFooter);

    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    // The platform's find key sequence opens the find bar while focus is in the grid or its
    // children.
    connect(find, &QShortcut::activated, this, &DataGrid::showFindBar);
    auto* next = new QShortcut(QKeySequence::FindNext, this);
    next->setContext(Qt::WidgetWithChildrenShortcut);
    connect(next, &QShortcut::activated, this, [this] {
        // Find-next searches again when the bar already holds text; otherwise it opens the bar.
        if (m_findBar && !m_findBar->edit()->text().isEmpty()) m_findBar->findNext();
        else showFindBar();
    });
}

DataGrid::~DataGrid() = default;

void DataGrid::setModel(QAbstractItemModel* model)
{
    // Connections to the previous model are dropped first, so its later signals no longer dirty
    // this grid's footer.
    for (const auto& c : m_modelConnections) disconnect(c);
    m_modelConnections.clear();
    QTableView::setModel(model);
    // A new model starts unsorted.
    m_sortColumn = -1;
    horizontalHeader()->setSortIndicatorShown(false);
    if (model) {
        auto dirty = [this] { markFooterDirty(); };
        // Any change to data, rows, layout or headers may change sums and counts, so each one
        // marks the footer dirty. The reset pair also saves and restores the current cell.
        m_modelConnections << connect(model, &QAbstractItemModel::dataChanged, &m_alive, dirty)
                           << connect(model, &QAbstractItemModel::rowsInserted, &m_alive, dirty)
                           << connect(model, &QAbstractItemModel::rowsRemoved, &m_alive, dirty)
                           << connect(model, &QAbstractItemModel::layoutChanged, &m_alive, dirty)
                           << connect(model, &QAbstractItemModel::headerDataChanged, &m_alive, dirty)
                           << connect(model, &QAbstractItemModel::modelAboutToBeReset, &m_alive,
                                      [this] { onModelAboutToBeReset(); })
                           << connect(model, &QAbstractItemModel::modelReset, &m_alive, [this] { onModelReset(); });
    }
    // Hidden columns and widths come from the new model's header roles.
    applyColumnSettings();
    markFooterDirty();
}

GridModel* DataGrid::gridModel() const { return qobject_cast<GridModel*>(model()); }

// ---- columns ---------------------------------------------------------------

QVariant DataGrid::columnHeader(int column, int role) const
{
    // Every column setting comes from the model's horizontal header data under the grid roles;
    // with no model, every lookup is invalid.
    return model() ? model()->headerData(column, Qt::Horizontal, role) : QVariant();
}

ColumnType DataGrid::columnType(int column) const
{
    const QVariant v = columnHeader(column, GridRole::ColumnType);
    // Without a ColumnType role, a column is treated as text.
    return v.isValid() ? static_cast<ColumnType>(v.toInt()) : ColumnType::Text;
}

QStringList DataGrid::pickList(int column) const { return columnHeader(column, GridRole::PickList).toStringList(); }

bool DataGrid::isEllipsisColumn(int column) const { return columnHeader(column, GridRole::Ellipsis).toBool(); }

bool DataGrid::isCellEditable(const QModelIndex& index) const
{
    if (!index.isValid() || editTriggers() == NoEditTriggers) return false;
    // A cell is editable when the grid allows editing at all and the model marks it editable or
    // checkable.
    return index.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
}

bool DataGrid::isColumnEditable(int row, int column) const
{
    // Hidden columns never count, so Enter and new rows skip them.
    return model() && !isColumnHidden(column) && isCellEditable(model()->index(row, column));
}

void DataGrid::setColumnWidthChars(int column, int chars)
{
    // The width is remembered per column, so applyColumnSettings keeps it over the model's
    // WidthChars role on the next setModel.
    m_widthChars[column] = chars;
    const QFontMetrics fm(font());
    const int titleWidth = fm.horizontalAdvance(columnHeader(column, Qt::DisplayRole).toString()) + 24;
    // The width fits chars digit widths plus 10 pixels, but never less than the title plus 24.
    // With '0' 8 pixels wide, 10 chars give 90 pixels unless the title is wider than 66 pixels.
    setColumnWidth(column, std::max(chars * fm.horizontalAdvance(QLatin1Char('0')) + 10, titleWidth));
}

void DataGrid::applyColumnSettings()
{
    if (!model()) return;
    const QFontMetrics fm(font());
    for (int c = 0; c < model()->columnCount(); ++c) {
        setColumnHidden(c, columnHeader(c, GridRole::Hidden).toBool());
        auto it = m_widthChars.find(c);
        // A width set through setColumnWidthChars wins over the model's WidthChars role. With
        // neither, the column gets the default section size or its title's width, whichever is
        // larger.
        const int chars = it != m_widthChars.end() ? it->second : columnHeader(c, GridRole::WidthChars).toInt();
        if (chars > 0) {
            setColumnWidthChars(c, chars);
        } else {
            const int titleWidth = fm.horizontalAdvance(columnHeader(c, Qt::DisplayRole).toString()) + 24;
            setColumnWidth(c, std::max(horizontalHeader()->defaultSectionSize(), titleWidth));
        }
    }
}

QList<int> DataGrid::visibleColumns() const
{
    QList<int> out;
    const QHeaderView* h = horizontalHeader();
    // Walks visual positions but collects logical indexes, so the list is in on-screen order even
    // after columns have been dragged.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical)) out << logical;
    }
    return out;
}

QList<int> DataGrid::visibleRows() const
{
    QList<int> out;
    const QHeaderView* h = verticalHeader();
    for (int v = 0; v < h->count(); ++v) {
        // Rows hidden by a filter are left out; the order is the vertical header's visual order.
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical)) out << logical;
    }
    return out;
}

// ---- footer ------------------------------------------------------------------

void DataGrid::setFooterText(int column, const QString& text)
{
    // Setting any footer kind replaces the previous one of that column.
    m_footer[column] = {FooterKind::Text, text, {}};
    markFooterDirty();
    // updateGeometries lets the scroll range and the footer widget follow whether any footer is
    // set now.
    updateGeometries();
}

void DataGrid::setFooterSum(int column)
{
    m_footer[column] = {FooterKind::Sum, {}, {}};
    markFooterDirty();
    updateGeometries();
}

void DataGrid::setFooterCount(int column)
{
    m_footer[column] = {FooterKind::Count, {}, {}};
    markFooterDirty();
    updateGeometries();
}

void DataGrid::setFooterFunction(int column, std::function<QString()> text)
{
    // The function runs on every recomputation, that is after any change that dirties the footer.
    m_footer[column] = {FooterKind::Custom, {}, std::move(text)};
    markFooterDirty();
    updateGeometries();
}

void DataGrid::clearFooter()
{
    m_footer.clear();
    markFooterDirty();
    updateGeometries();
}

DataGrid::FooterKind DataGrid::footerKind(int column) const
{
    auto it = m_footer.find(column);
    return it == m_footer.end() ? FooterKind::None : it->second.kind;
}

// Only flags the cache and schedules a repaint. The texts are recomputed when footerTexts is next
// called, so a burst of model signals costs one computation.
void DataGrid::markFooterDirty()
{
    m_footerDirty = true;
    if (m_footerWidget) m_footerWidget->update();
}

void DataGrid::refreshFooter()
{
    markFooterDirty();
    // Recomputes right away instead of at the next paint.
    footerTexts();
}

QString DataGrid::computeFooter(int column) const
{
    auto it = m_footer.find(column);
    if (it == m_footer.end() || !model()) return {};
    const FooterSpec& spec = it->second;
    switch (spec.kind) {
    case FooterKind::None: return {};
    case FooterKind::Text: return spec.text;
    case FooterKind::Custom: return spec.function ? spec.function() : QString();
    case FooterKind::Count: {
        // Counts only the rows not hidden, so a filtered grid shows the count of what is on
        // screen.
        int n = 0;
        for (int r = 0; r < model()->rowCount(); ++r)
            if (!isRowHidden(r)) ++n;
        return QString::number(n);
    }
    case FooterKind::Sum: {
        // Amounts add up exactly in ten-thousandths; plain numbers of other
        // models are rounded to that resolution as they are added.
        engine::Money sum;
        const QAbstractItemModel* m = model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (isRowHidden(r)) continue;
            const QVariant v = m->index(r, column).data(Qt::EditRole);
            if (!v.isValid()) continue;
            // Money values add as they are; texts are parsed as amounts and skipped when they do
            // not parse; other values go through double; invalid data is skipped.
            if (v.metaType() == QMetaType::fromType<engine::Money>()) {
                sum += v.value<engine::Money>();
            } else if (v.metaType().id() == QMetaType::QString) {
                if (const auto parsed = engine::Money::parse(v.toString().toStdString())) sum += *parsed;
            } else {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (ok) sum += engine::Money::fromDouble(d);
            }
        }
        return FormatMoney(sum);
    }
    }
    return {};
}

QStringList DataGrid::footerTexts() const
{
    const int columns = model() ? model()->columnCount() : 0;
    // The cache is also rebuilt when its size differs from the column count, as when columns come
    // or go.
    if (m_footerDirty || m_footerCache.size() != columns) {
        m_footerCache.clear();
        for (int c = 0; c < columns; ++c) m_footerCache << computeFooter(c);
        m_footerDirty = false;
    }
    QStringList out = m_footerCache;
    // Hidden columns get empty texts but keep their slots, so the list stays indexed by logical
    // column.
    for (int c = 0; c < out.size(); ++c)
        if (isColumnHidden(c)) out[c].clear();
    return out;
}

QString DataGrid::footerText(int column) const { return footerTexts().value(column); }

QStringList DataGrid::visibleFooterTexts() const
{
    const QStringList all = footerTexts();
    QStringList out;
    // In on-screen order, one text per shown column.
    for (int c : visibleColumns()) out << all.value(c);
    return out;
}

QWidget* DataGrid::footerWidget() const { return m_footerWidget; }

// The footer is one row tall.
int DataGrid::footerHeight() const { return verticalHeader()->defaultSectionSize(); }

void DataGrid::layoutFooter()
{
    if (!m_footerWidget) return;
    if (!hasFooter()) {
        m_footerWidget->hide();
        return;
    }
    const int fh = footerHeight();
    const QRect vg = viewport()->geometry();
    // The footer starts at the grid's left edge inside the frame, under the row titles, and ends
    // with the viewport, leaving the vertical scroll bar uncovered.
    const int left = vg.left() - viewportMargins().left();
    // It covers the last footerHeight pixels of the viewport; updateGeometries adds that much to
    // the scroll range.
    m_footerWidget->setGeometry(left, vg.bottom() + 1 - fh, vg.right() + 1 - left, fh);
    m_footerWidget->show();
    // The footer is raised above the viewport, then the find bar above the footer.
    m_footerWidget->raise();
    if (m_findBar) m_findBar->raise();
    m_footerWidget->update();
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (hasFooter() && verticalScrollMode() == ScrollPerPixel) {
        // Room to scroll the last row above the footer.
        QScrollBar* vs = verticalScrollBar();
        // For example, 30 rows of 20 pixels, a 20-pixel footer and a 400-pixel viewport give 600 +
        // 20 - 400 = 220, so the last row can scroll clear of the footer.
        const int max = std::max(0, verticalHeader()->length() + footerHeight() - viewport()->height());
        // The range is set only when it differs from the current one.
        if (vs->maximum() != max) vs->setRange(0, max);
        vs->setSingleStep(verticalHeader()->defaultSectionSize());
    }
    layoutFooter();
    // While the find bar is shown, it is placed again on every geometry change.
    if (m_findBar && m_findBar->isVisible()) m_findBar->place();
}

void DataGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    if (!hasFooter() || !index.isValid() || verticalScrollMode() != ScrollPerPixel) return;
    // A row under the footer is not visible: scroll it above.
    const QRect r = visualRect(index);
    // For example, in a 400-pixel viewport with a 20-pixel footer the limit is 379; a row ending
    // at 390 scrolls the view down by 11 pixels.
    const int limit = viewport()->height() - footerHeight() - 1;
    if (r.bottom() > limit) {
        QScrollBar* vs = verticalScrollBar();
        vs->setValue(vs->value() + r.bottom() - limit);
    }
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Horizontal scrolling moves the columns, so the footer cells must repaint; vertical scrolling
    // leaves them in place.
    if (dx && m_footerWidget) m_footerWidget->update();
}

// ---- row colours -------------------------------------------------------------

void DataGrid::setRowBackground(RowColour colour)
{
    m_background = std::move(colour);
    // rowBackground calls the function per row, so a viewport repaint shows the new colours.
    viewport()->update();
}

void DataGrid::setRowForeground(RowColour colour)
{
    m_foreground = std::move(colour);
    viewport()->update();
}

// With no function set, the result is an invalid QColor.
QColor DataGrid::rowBackground(int row) const { return m_background ? m_background(row) : QColor(); }

QColor DataGrid::rowForeground(int row) const { return m_foreground ? m_foreground(row) : QColor(); }

// ---- leaving rows ------------------------------------------------------------

void DataGrid::setRowLeaveGuard(std::function<bool(int row)> guard) { m_leaveGuard = std::move(guard); }

bool DataGrid::allowLeave(int fromRow)
{
    // With no guard, or no current row, leaving is allowed.
    if (!m_leaveGuard || fromRow < 0) return true;
    if (m_inGuard) return false;   // the guard's own message box moved the focus
    m_inGuard = true;
    // m_inGuard is set while the guard runs, so a cursor move the guard itself causes is refused
    // instead of calling the guard again.
    const bool ok = m_leaveGuard(fromRow);
    m_inGuard = false;
    return ok;
}

void DataGrid::setPickListReader(int column, PickListReader read)
{
    // An empty function removes the reader, and the column's pick list applies again.
    if (read) m_pickReaders[column] = std::move(read);
    else m_pickReaders.erase(column);
}

void DataGrid::setButtonAlwaysShown(int column, bool shown)
{
    if (shown) m_buttonColumns.insert(column);
    else m_buttonColumns.erase(column);
    viewport()->update();
}

std::optional<QString> DataGrid::readPickListText(int column, const QString& typed) const
{
    // A column's reader decides alone. Otherwise the text is trimmed and must be empty or an entry
    // of the pick list: with list {A, B}, " B " gives "B" and "C" gives nullopt.
    if (auto it = m_pickReaders.find(column); it != m_pickReaders.end()) return it->second(typed);
    const QString trimmed = typed.trimmed();
    if (!trimmed.isEmpty() && !pickList(column).contains(trimmed)) return std::nullopt;
    return trimmed;
}

bool DataGrid::canLeaveCurrentRow()
{
    // An open editor is committed first so that the guard sees the typed value, and any refusal
    // this causes is shown before the guard runs.
    if (QWidget* editor = activeEditor()) commitData(editor);
    flushRefusal();
    return allowLeave(currentIndex().row());
}

QModelIndex DataGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex target = QTableView::moveCursor(action, modifiers);
    const QModelIndex current = currentIndex();
    // Moves within the row are never guarded; a refused move keeps the current cell.
    if (target.isValid() && current.isValid() && target.row() != current.row() && !allowLeave(current.row()))
        return current;
    return target;
}

void DataGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex target = indexAt(event->position().toPoint());
    const QModelIndex current = currentIndex();
    // A click on another row that the guard refuses is swallowed, so neither the selection nor the
    // editor changes.
    if (target.isValid() && current.isValid() && target.row() != current.row() && !allowLeave(current.row())) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

// ---- editing -------------------------------------------------------------------

QWidget* DataGrid::activeEditor() const
{
    // m_editor is returned only while the view is in EditingState.
    if (!m_editor || state() != EditingState) return nullptr;
    return m_editor;
}

bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Ellipsis columns never get an inline editor from double-click, F2-style keys or typing; a
    // click on an already selected cell still reaches the base class.
    if (index.isValid() && isEllipsisColumn(index.column()) &&
        (trigger == DoubleClicked || trigger == EditKeyPressed || trigger == AnyKeyPressed)) {
        // A read-only ellipsis cell neither edits nor emits.
        if (!isCellEditable(index)) return false;
        QString typed;
        if (trigger == AnyKeyPressed && event && event->type() == QEvent::KeyPress) {
            // Only a typed character opens the picker, not a bare modifier.
            typed = static_cast<QKeyEvent*>(event)->text().trimmed();
            if (typed.isEmpty()) return false;
        } else if (trigger == AnyKeyPressed && event && event->type() == QEvent::InputMethod) {
            // Text of an input method (Chinese characters) opens it as well.
            typed = static_cast<QInputMethodEvent*>(event)->commitString().trimmed();
            if (typed.isEmpty()) return false;
        }
        // The typed text goes with it: the picker starts searching for it.
        emit ellipsisClicked(index.row(), index.column(), typed);
        // Returns false because no inline editor was opened in the cell.
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

bool DataGrid::openCellPopup(const QModelIndex& index)
{
    if (!index.isValid() || !isCellEditable(index)) return false;
    if (currentIndex() != index) setCurrentIndex(index);
    if (isEllipsisColumn(index.column())) {
        emit ellipsisClicked(index.row(), index.column());
        return true;
    }
    // AllEditTriggers forces an editor regardless of the grid's own triggers.
    if (!QTableView::edit(index, AllEditTriggers, nullptr)) return false;
    QWidget* editor = activeEditor();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // The list is opened on the next event-loop turn, after the editor has been placed and
        // shown.
        QTimer::singleShot(0, combo, [combo] { combo->showPopup(); });
    } else if (auto* drop = qobject_cast<DropDownEdit*>(editor)) {
        QTimer::singleShot(0, drop, [drop] { drop->showPopup(); });
    }
    // True only if an editor is now open.
    return editor != nullptr;
}

void DataGrid::refuseValue(const QModelIndex& index, const QString& message, bool quiet)
{
    // A quiet refusal only emits valueRefused. Any other refusal queues the message, which
    // flushRefusal shows once the editor has closed, and makes closeEditor keep the cursor on the
    // refused cell.
    m_refusedIndex = index;
    emit valueRefused(index.row(), index.column(), message);
    if (quiet) return;
    m_pendingRefusal = message;
    m_refusalPending = true;
}

void DataGrid::flushRefusal()
{
    // Each queued message is shown once; further calls do nothing until the next refusal.
    if (!m_refusalPending) return;
    m_refusalPending = false;
    const QString message = m_pendingRefusal;
    m_pendingRefusal.clear();
    MessageService::information(this, message);
}

void DataGrid::commitData(QWidget* editor)
{
    QTableView::commitData(editor);
    // The message waits until the editor is closed (closeEditor follows in the
    // same turn); a message box over an open editor would commit it again.
    if (m_refusalPending) QTimer::singleShot(0, this, [this] { flushRefusal(); });
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Only the grid's own visible editor counts as open.
    const bool open = editor && editor == m_editor && editor->isVisible();
    if (m_refusalPending && open) {
        // A refused value: stay in the cell, the old value kept.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (m_refusedIndex.isValid()) setCurrentIndex(m_refusedIndex);
        flushRefusal();
        setFocus();
        return;
    }
    if (hint == QAbstractItemDelegate::SubmitModelCache && open) {
        // Enter in an editor: store, then go on to the next cell.
        QTableView::closeEditor(editor, hint);
        // Enter that submitted an editor moves on, just as Enter outside an editor does.
        moveToNextEditableCell();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

int DataGrid::firstEditableColumn(int row) const
{
    // Columns are tried in on-screen order; the result is -1 when the row has no editable column.
    for (int c : visibleColumns())
        if (isColumnEditable(row, c)) return c;
    return -1;
}

bool DataGrid::requestNewRow(int preferredColumn)
{
    if (!model()) return false;
    const int before = model()->rowCount();
    // The grid does not add rows itself: a receiver of newRowRequested must append one before the
    // emit returns, because the row count is checked right after it.
    emit newRowRequested();
    if (model()->rowCount() <= before) return false;
    // The new line: the last shown row (a window appends at the end).
    const QList<int> rows = visibleRows();
    if (rows.isEmpty()) return false;
    const int row = rows.last();
    // preferredColumn keeps the cursor in the same column when that column is editable in the new
    // row, as with the Down key.
    const int column = preferredColumn >= 0 && isColumnEditable(row, preferredColumn) ? preferredColumn
                                                                                      : firstEditableColumn(row);
    if (column < 0) return false;
    setCurrentIndex(model()->index(row, column));
    scrollTo(currentIndex());
    return true;
}

bool DataGrid::moveToNextEditableCell()
{
    if (!model()) return false;
    const QList<int> columns = visibleColumns();
    if (columns.isEmpty()) return false;
    const QList<int> rows = visibleRows();
    // A grid with no shown rows asks for its first one.
    if (rows.isEmpty()) return requestNewRow(-1);
    QModelIndex current = currentIndex();
    if (!current.isValid()) current = model()->index(rows.first(), columns.first());
    // This is -1 when the current column is hidden, so the loop below starts at the first shown
    // column.
    const int colPos = columns.indexOf(current.column());

    // The rest of this row.
    for (int i = colPos + 1; i < columns.size(); ++i) {
        if (isColumnEditable(current.row(), columns[i])) {
            setCurrentIndex(model()->index(current.row(), columns[i]));
            return true;
        }
    }
    // The next shown row, or a new one from the window after the last.
    int nextRow = -1;
    const int pos = rows.indexOf(current.row());
    if (pos >= 0) {
        if (pos + 1 < rows.size()) nextRow = rows[pos + 1];
    } else {
        // The current row was hidden (filtered out): the next shown one below it.
        const int from = verticalHeader()->visualIndex(current.row());
        for (int r : rows)
            if (verticalHeader()->visualIndex(r) > from) {
                nextRow = r;
                break;
            }
    }
    // At the end of the grid, when the current row has no editable cell, Enter does nothing and no
    // new row is requested.
    if (nextRow < 0 && firstEditableColumn(current.row()) < 0) return false;   // a grid without editable cells
    // Only moves to another row are guarded; moves within the row above were not.
    if (!allowLeave(current.row())) return false;
    if (nextRow < 0) return requestNewRow(-1);
    const int c = firstEditableColumn(nextRow);
    if (c < 0) return false;
    setCurrentIndex(model()->index(nextRow, c));
    scrollTo(currentIndex());
    return true;
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    // Enter outside an editor walks to the next editable cell. With Ctrl or Alt, or when no move
    // happens, the key goes to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (moveToNextEditableCell()) {
            event->accept();
            return;
        }
    }
    // With m_appendOnDown, Down on the last shown row, or in an empty grid, asks for a new row
    // once the leave guard agrees, keeping the current column when it is editable there.
    if (m_appendOnDown && event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier &&
        state() != EditingState && model()) {
        const QList<int> rows = visibleRows();
        const QModelIndex current = currentIndex();
        if (rows.isEmpty() || (current.isValid() && current.row() == rows.last())) {
            if (current.isValid() && !allowLeave(current.row())) {
                event->accept();
                return;
            }
            requestNewRow(current.isValid() ? current.column() : -1);
            event->accept();
            return;
        }
    }
    // F4 or Alt+Down opens the cell's picker or drop-down, if it has one, without first typing
    // into it.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        if (state() != EditingState && openCellPopup(currentIndex())) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

// ---- sorting -------------------------------------------------------------------

void DataGrid::setTitleSorting(bool enabled)
{
    m_titleSorting = enabled;
    if (!enabled) horizontalHeader()->setSortIndicatorShown(false);
}

void DataGrid::onHeaderClicked(int section)
{
    if (m_titleSorting) sortByTitle(section);
}

void DataGrid::sortByTitle(int column)
{
    if (!model() || column < 0 || column >= model()->columnCount()) return;
    // Clicking the same title again toggles between ascending and descending; a different column
    // starts ascending.
    const Qt::SortOrder order = (column == m_sortColumn && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder
                                                                                              : Qt::AscendingOrder;
    // An open editor is committed and closed first, so its value is sorted with the rest and no
    // editor is left on a row that moves.
    if (QWidget* editor = activeEditor()) {
        commitData(editor);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        flushRefusal();
    }
    m_sortColumn = column;
    m_sortOrder = order;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, order);
    model()->sort(column, order);
    if (currentIndex().isValid()) scrollTo(currentIndex());
}

// ---- find ------------------------------------------------------------------------

bool DataGrid::findText(const QString& text, bool includeCurrent)
{
    if (!model() || text.isEmpty()) return false;
    const QList<int> rows = visibleRows();
    const QList<int> columns = visibleColumns();
    if (rows.isEmpty() || columns.isEmpty()) return false;
    const QModelIndex current = currentIndex();
    // The search starts at the current cell's place in on-screen order, or at the first cell when
    // there is no current cell or its row or column is hidden.
    int r0 = current.isValid() ? std::max<int>(0, rows.indexOf(current.row())) : 0;
    int c0 = current.isValid() ? std::max<int>(0, columns.indexOf(current.column())) : 0;
    const qsizetype cells = static_cast<qsizetype>(rows.size()) * columns.size();
    const qsizetype start = static_cast<qsizetype>(r0) * columns.size() + c0;
    // Walks all cells row by row, wrapping at the end; step starts at 1 to skip the current cell
    // unless includeCurrent is set. With 3 rows by 2 columns and the cursor at the second row's
    // first cell, start is 2 and the cells visited are 3, 4, 5, 0, 1, 2.
    for (qsizetype step = includeCurrent || !current.isValid() ? 0 : 1; step <= cells; ++step) {
        const qsizetype at = (start + step) % cells;
        const int row = rows[static_cast<int>(at / columns.size())];
        const int col = columns[static_cast<int>(at % columns.size())];
        const QModelIndex idx = model()->index(row, col);
        // Matches are case-insensitive substrings of the shown text.
        if (!idx.data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive)) continue;
        // A match in another row still needs the leave guard, and a refusal ends the search.
        if (current.isValid() && row != current.row() && !allowLeave(current.row())) return false;
        setCurrentIndex(idx);
        scrollTo(idx);
        return true;
    }
    return false;
}

void DataGrid::showFindBar()
{
    // The bar is created on first use and kept for later.
    if (!m_findBar) m_findBar = new GridFindBar(this);
    m_findBar->open();
}

QWidget* DataGrid::findBar() const { return m_findBar; }

// ---- model resets ------------------------------------------------------------------

void DataGrid::onModelAboutToBeReset()
{
    // The cell is remembered by row and column numbers, since model indexes do not survive the
    // reset.
    m_savedRow = currentIndex().row();
    m_savedColumn = currentIndex().column();
}

void DataGrid::onModelReset()
{
    markFooterDirty();
    // New rows come in their own order.
    m_sortColumn = -1;
    horizontalHeader()->setSortIndicatorShown(false);
    if (!model() || m_savedRow < 0) return;
    const int rows = model()->rowCount();
    if (rows == 0) return;
    // The cursor returns to the same row number, or to the last row when fewer remain: saved row 9
    // in a model that now has 5 rows gives row 4.
    const int row = std::min(m_savedRow, rows - 1);
    int column = m_savedColumn;
    // A column that no longer exists or is hidden falls back to the first shown column.
    if (column < 0 || column >= model()->columnCount() || isColumnHidden(column)) {
        const QList<int> cols = visibleColumns();
        if (cols.isEmpty()) return;
        column = cols.first();
    }
    setCurrentIndex(model()->index(row, column));
    m_savedRow = -1;
}

} // namespace ui
