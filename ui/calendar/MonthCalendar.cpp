/*
 * Keeps the shown month as a 7 x 7 text table in which row 0 holds weekday names and rows 1-6 hold
 * day numbers or are empty. fillGrid rebuilds the table whenever the month changes, and m_current
 * tracks the selected cell. Each cell with text is painted once into a per-cell bitmap of the draw
 * buffer and reused until resetDrawBuffer shrinks the bitmaps to 1 x 1, which makes the next paint
 * rebuild them at the grid's cell size. Colour, message and lunar setters end in refresh, which
 * resets the buffer and repaints. Messages are kept twice: as given and converted for
 * engine::MarksOfDay.
 */
#include "ui/calendar/MonthCalendar.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace ui {

namespace {

// kFuchsia marks the transparent pixels of the drag picture.
const QColor kEmptyCell(245, 245, 245);
const QColor kSelectedEnd(242, 247, 251);
const QColor kFuchsia(255, 0, 255);
// The grid starts 30 pixels below the contents top, under the title band where the buttons occupy
// y 2 to 28.
constexpr int kGridTop = 30;

// Index 0 is Sunday, matching column 0 as fillGrid numbers the days.
const char* const kWeekdays[7] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};

bool sameMonth(const QDate& a, const QDate& b) { return a.year() == b.year() && a.month() == b.month(); }

// Converts with toStdString, so the engine receives UTF-8 text.
engine::CalendarMessage keyedMessage(const QString& key, const QStringList& lines)
{
    engine::CalendarMessage message{key.toStdString(), {}};
    message.lines.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& line : lines) message.lines.push_back(line.toStdString());
    return message;
}

} // namespace

MonthCalendar::MonthCalendar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OBCalendar"));
    setAutoFillBackground(true);
    // The start desktop's default skin (blue theme).
    m_skinSta = QColor(122, 150, 223);
    m_skinEnd = QColor(199, 218, 235);

    m_grid = new MonthDayGrid(this);
    connect(m_grid, &MonthDayGrid::dragOver, this, &MonthCalendar::dragOver);
    connect(m_grid, &MonthDayGrid::dragDrop, this, &MonthCalendar::dragDrop);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("Title"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);

    auto makeButton = [this](const char* name, const char* hint) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QString::fromUtf8(hint));
        QFont f = button->font();
        f.setBold(true);
        f.setPointSize(9);
        button->setFont(f);
        button->resize(45, 26);
        return button;
    };
    m_previous = makeButton("PreviousMonth", "显示上月");
    m_next = makeButton("NextMonth", "显示下月");
    connect(m_previous, &QToolButton::clicked, this, &MonthCalendar::showPreviousMonth);
    connect(m_next, &QToolButton::clicked, this, &MonthCalendar::showNextMonth);

    // Row 0 is written only here; fillGrid rewrites rows 1-6 alone.
    for (int col = 0; col < 7; ++col) m_cells[0][static_cast<std::size_t>(col)] = QString::fromUtf8(kWeekdays[col]);
    m_date = QDate::currentDate();
    // m_date must already be set, because setColourStyle ends in refresh, which writes the title
    // from it.
    setColourStyle(CalendarColourStyle::System);
    fillGrid();
    selectCurrentDay();
    writeTitle();
    resize(329, 225);
    // Laid out explicitly because a widget that is not shown receives no resize event.
    layoutChildren();
}

MonthCalendar::~MonthCalendar() = default;

void MonthCalendar::setDate(const QDate& value)
{
    if (!value.isValid()) return;
    QDate date = value;
    // For example, if the shown month is the current one and a host restores a day from a past
    // month, today is assigned instead and the flag clears. A later date of that past month is
    // then accepted.
    if (m_replaceFirstOtherMonth && !sameMonth(date, m_date)) {
        // A restored date of another month: today instead, once.
        date = QDate::currentDate();
        m_replaceFirstOtherMonth = false;
    }
    assignDate(date);
    // dateChanged is emitted even when the value equals the current date.
    emit dateChanged();
}

void MonthCalendar::assignDate(const QDate& value)
{
    // The comparison uses the old m_date, before it is overwritten.
    const bool otherMonth = !sameMonth(value, m_date);
    m_date = value;
    if (otherMonth) {
        fillGrid();
        resetDrawBuffer();
        writeTitle();
    }
    // Must follow fillGrid, because it looks the day up in the cell texts.
    selectCurrentDay();
}

void MonthCalendar::setShowCHCal(bool on)
{
    if (m_showCHCal == on) return;
    m_showCHCal = on;
    refresh();
}

void MonthCalendar::setColourStyle(CalendarColourStyle style)
{
    m_colourStyle = style;
    // Custom leaves m_colors as setColors set them; System overwrites them from the palette.
    if (style == CalendarColourStyle::System) applySystemColours();
    refresh();
}

void MonthCalendar::setSkinSta(const QColor& colour)
{
    m_skinSta = colour;
    // The system colour set derives from the skin: gradientEnd is m_skinEnd and the background is
    // m_skinSta, so a skin change must re-derive it.
    if (m_colourStyle == CalendarColourStyle::System) applySystemColours();
    refresh();
}

void MonthCalendar::setSkinEnd(const QColor& colour)
{
    m_skinEnd = colour;
    if (m_colourStyle == CalendarColourStyle::System) applySystemColours();
    refresh();
}

void MonthCalendar::setColors(const CalendarColours& colors)
{
    m_colors = colors;
    styleButtons();
    refresh();
}

void MonthCalendar::applySystemColours()
{
    QPalette own = palette();
    // With auto-fill on, the Window role paints the whole control, title band included, in the
    // start skin colour, under a white title.
    own.setColor(QPalette::Window, m_skinSta);
    setPalette(own);
    QPalette title = m_title->palette();
    title.setColor(QPalette::WindowText, Qt::white);
    m_title->setPalette(title);

    const QPalette system = QApplication::palette();
    m_colors.buttonFace = system.color(QPalette::Button);
    m_colors.window = system.color(QPalette::Base);
    m_colors.emptyCell = kEmptyCell;
    m_colors.gradientEnd = m_skinEnd;
    m_colors.selectedGradientEnd = kSelectedEnd;
    m_colors.text = system.color(QPalette::WindowText);
    styleButtons();
}

void MonthCalendar::styleButtons()
{
    // Flat buttons on the title band: captions in the button-face colour, a
    // light frame only under the mouse.
    const QString sheet = QStringLiteral(
                              "QToolButton { border: 1px solid transparent; background: transparent; color: %1; }"
                              "QToolButton:hover { border: 1px solid rgba(255, 255, 255, 110);"
                              " background: rgba(255, 255, 255, 40); }"
                              "QToolButton:pressed { background: rgba(0, 0, 0, 40); }")
                              .arg(m_colors.buttonFace.name());
    m_previous->setStyleSheet(sheet);
    m_next->setStyleSheet(sheet);
}

void MonthCalendar::loaded()
{
    layoutChildren();
    // The flag is cleared before assignDate so that today is taken as given.
    m_replaceFirstOtherMonth = false;
    assignDate(QDate::currentDate());
    writeTitle();
    emit dateChanged();
}

void MonthCalendar::refresh()
{
    writeTitle();
    resetDrawBuffer();
    update();
    m_grid->update();
}

void MonthCalendar::setMessages(const QList<CalendarMessageEntry>& entries)
{
    m_messages = entries;
    // Both lists are rebuilt together so that entry i of each describes the same message.
    m_keyedMessages.clear();
    m_keyedMessages.reserve(static_cast<std::size_t>(entries.size()));
    for (const auto& entry : entries) m_keyedMessages.push_back(keyedMessage(entry.key, entry.lines));
    refresh();
}

void MonthCalendar::clearMessages()
{
    // Neither this nor addMessage refreshes; the host calls refresh() after a batch, or the
    // buffered cells keep their old marks.
    m_messages.clear();
    m_keyedMessages.clear();
}

void MonthCalendar::addMessage(const QString& key, const QStringList& lines)
{
    m_messages.append(CalendarMessageEntry{key, lines});
    m_keyedMessages.push_back(keyedMessage(key, lines));
}

void MonthCalendar::setCellDropsEnabled(bool on)
{
    // Drops are accepted on the grid only, not on the title band.
    m_grid->setAcceptDrops(on);
}

void MonthCalendar::showPreviousMonth()
{
    moveMonth(-1);
}

void MonthCalendar::showNextMonth()
{
    moveMonth(1);
}

void MonthCalendar::moveMonth(int months)
{
    // A user's navigation: the restored-date replacement is over.
    m_replaceFirstOtherMonth = false;
    m_date = m_date.addMonths(months);   // same day, clipped to the month's end
    fillGrid();
    resetDrawBuffer();
    selectCurrentDay();
    writeTitle();
    // Only monthChanged is emitted here, although m_date changes too.
    emit monthChanged();
}

bool MonthCalendar::selectCell(int col, int row)
{
    // Rows 1-6 only, because row 0 holds the weekday names.
    if (col < 0 || col > 6 || row < 1 || row > 6) return false;
    const QString text = cellText(col, row);
    if (text.isEmpty()) return false;
    m_replaceFirstOtherMonth = false;
    // The cell's text is its day number in the shown month.
    const QDate day(m_date.year(), m_date.month(), text.toInt());
    assignDate(day);
    emit dateChanged();
    return true;
}

QString MonthCalendar::cellText(int col, int row) const
{
    // Row 0 is allowed here and returns a weekday name.
    if (col < 0 || col > 6 || row < 0 || row > 6) return {};
    return m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void MonthCalendar::fillGrid()
{
    const QDate first(m_date.year(), m_date.month(), 1);
    // For example, a month starting on a Wednesday has dayOfWeek 3 and w = 4, so k = 3 (row 1,
    // column 3) gets day 3 + 2 - 4 = 1.
    const int w = first.dayOfWeek() % 7 + 1;   // 1 = Sunday ... 7 = Saturday
    const int days = first.daysInMonth();
    for (int row = 1; row <= 6; ++row)
        for (int col = 0; col <= 6; ++col) {
            const int k = 7 * (row - 1) + col;
            const int day = k + 2 - w;
            QString& cell = m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
            // Cells before the first day and after the last stay empty. Six rows always suffice: a
            // 31-day month starting on Saturday ends at k = 36 of 41.
            cell = (k < w - 1 || day > days) ? QString() : QString::number(day);
        }
}

void MonthCalendar::selectCurrentDay()
{
    const QString day = QString::number(m_date.day());
    for (int row = 1; row <= 6; ++row)
        for (int col = 0; col <= 6; ++col)
            if (cellText(col, row) == day) {
                // If no cell matches, m_current keeps its previous value.
                m_current = {col, row};
                m_grid->update();
                return;
            }
}

QString MonthCalendar::titleText() const
{
    QString title = m_date.toString(QStringLiteral("yyyy年MM月"));
    // The lunar year name is appended only when the lunar calendar is shown.
    if (m_showCHCal) title += QStringLiteral("  ") + QString::fromStdString(engine::LunarYearText(m_date.year()));
    return title;
}

QString MonthCalendar::previousButtonText() const
{
    // January's previous month wraps to 12; nextButtonText wraps December to 1.
    const int month = m_date.month() == 1 ? 12 : m_date.month() - 1;
    return QStringLiteral("←") + QString::number(month) + QStringLiteral("月");
}

QString MonthCalendar::nextButtonText() const
{
    const int month = m_date.month() == 12 ? 1 : m_date.month() + 1;
    return QString::number(month) + QStringLiteral("月") + QStringLiteral("→");
}

void MonthCalendar::writeTitle()
{
    m_title->setText(titleText());
    m_previous->setText(previousButtonText());
    m_next->setText(nextButtonText());
}

void MonthCalendar::layoutChildren()
{
    // The size is recorded so that ensureLayout can tell when a layout is stale.
    m_laidOutSize = size();
    const QRect area = contentsRect();
    const int width = area.width();
    // The title is at least 16 pixels high, otherwise one font line plus 2.
    const int titleHeight = std::max(QFontMetrics(m_title->font()).height() + 2, 16);
    m_title->setGeometry(area.left() + 10, area.top() + 8, std::max(0, width - 30), titleHeight);
    m_previous->setGeometry(area.left(), area.top() + 2, 45, 26);
    // The buttons sit at both edges over the title label, which spans under them, and are raised
    // so that they stay clickable.
    m_next->setGeometry(area.left() + width - 50, area.top() + 2, 45, 26);
    m_previous->raise();
    m_next->raise();

    const int gridWidth = width;
    const int gridHeight = std::max(0, area.height() - kGridTop);
    m_grid->setGeometry(area.left(), area.top() + kGridTop, gridWidth, gridHeight);
    // For a 329 x 225 contents area: columns (329 - 6) / 7 = 46, header (195 - 6) / 12 = 15, rows
    // (195 - 15 - 6) / 6 = 29.
    const int columnWidth = (gridWidth - 6) / 7;
    const int headerHeight = (gridHeight - 6) / 12;
    const int rowHeight = (gridHeight - headerHeight - 6) / 6;
    m_grid->setSizes(columnWidth, headerHeight, rowHeight);
    // The cell sizes may have changed, so the buffered bitmaps are discarded.
    resetDrawBuffer();
    update();
    m_grid->update();
}

void MonthCalendar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void MonthCalendar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The title follows the widget font in bold, and the layout is redone because the title height
    // derives from that font.
    if (event->type() == QEvent::FontChange) {
        QFont titleFont = font();
        titleFont.setBold(true);
        m_title->setFont(titleFont);
        layoutChildren();
    }
}

void MonthCalendar::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Flat bevel around the control.
    QPainter p(this);
    // Draws a one-pixel frame one shade darker than the start skin.
    p.setPen(m_skinSta.darker(130));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MonthCalendar::resetDrawBuffer()
{
    // The 1 x 1 placeholder differs from any real cell size, so bufferedCell repaints the cell on
    // its next use.
    for (auto& image : m_normalBuffer) image = QImage(1, 1, QImage::Format_RGB888);
    for (auto& image : m_selectedBuffer) image = QImage(1, 1, QImage::Format_RGB888);
}

DayCellContent MonthCalendar::cellContent(int col, int row) const
{
    DayCellContent content;
    // Weekday rows and empty cells return the default content, which cellLayout treats as no day.
    if (row < 1 || row > 6) return content;
    const QString text = cellText(col, row);
    if (text.isEmpty()) return content;
    content.day = text.toInt();
    content.dayText = text;
    const QDate day(m_date.year(), m_date.month(), content.day);
    if (m_showCHCal) content.lunarText = QString::fromStdString(engine::LunarDayText(day.year(), day.month(), day.day()));
    const QDate today = QDate::currentDate();
    // The today mark requires both the shown month to be the current month and the day to equal
    // today.
    content.today = sameMonth(m_date, today) && day == today;

    // Festivals and message lines come from the engine's reading of the converted message list,
    // with lunar keys considered according to m_showCHCal.
    const engine::DayMarks marks = engine::MarksOfDay(m_keyedMessages, {day.year(), day.month(), day.day()}, m_showCHCal);
    for (const auto& name : marks.festivals) content.festivals << QString::fromStdString(name);
    for (const auto& line : marks.lines)
        content.lines << DayMessageLine{QString::fromStdString(line.name), QString::fromStdString(line.value)};
    return content;
}

DayCellLayout MonthCalendar::cellLayout(int col, int row)
{
    ensureLayout();
    const DayCellContent content = cellContent(col, row);
    if (content.day < 0) return {};
    return LayoutDayCell(m_grid->cellRect(col, row).size(), font(), m_showCHCal, content);
}

const QImage& MonthCalendar::bufferedCell(int col, int row, bool selected)
{
    // The buffer index runs 0-48 over the 7 x 7 cells, row-major.
    const auto index = static_cast<std::size_t>(col + 7 * row);
    QImage& image = (selected ? m_selectedBuffer : m_normalBuffer)[index];
    const QSize size = m_grid->cellRect(col, row).size();
    // A bitmap is rebuilt only when its size differs from the cell's and the cell is not empty.
    // The custom handler runs only on rebuild, so what it draws is cached with the cell.
    if (image.size() != size && !size.isEmpty()) {
        image = QImage(size, QImage::Format_RGB888);
        QPainter p(&image);
        const QRect r(QPoint(0, 0), size);
        if (row == 0) {
            // The weekday row is painted as a gradient from the start skin to the colour set's
            // gradient end.
            PaintWeekdayCell(p, r, font(), cellText(col, 0), m_skinSta, m_colors.gradientEnd);
        } else {
            const DayCellContent content = cellContent(col, row);
            PaintDayCell(p, r, font(), m_showCHCal, content, selected, m_colors);
            if (m_onCustomDrawCell) {
                bool handled = false;
                // The handled flag is ignored for day cells, because the built-in painting has
                // already run.
                m_onCustomDrawCell(p, col, row, content.day, r, selected, handled);
            }
        }
    }
    return image;
}

void MonthCalendar::paintCell(QPainter& painter, int col, int row)
{
    const QRect r = m_grid->cellRect(col, row);
    if (r.isEmpty()) return;
    if (row == 0 || !cellText(col, row).isEmpty()) {
        // Only a day row at m_current uses the selected bitmap; weekday cells are always normal.
        const bool selected = row > 0 && m_current == QPoint(col, row);
        painter.drawImage(r.topLeft(), bufferedCell(col, row, selected));
        return;
    }
    bool handled = false;
    // Cells without a day are not buffered. The handler sees day -1 in grid coordinates and can
    // set handled to suppress the empty-cell fill.
    if (m_onCustomDrawCell) m_onCustomDrawCell(painter, col, row, -1, r, false, handled);
    if (!handled) painter.fillRect(r, m_colors.emptyCell);
}

MonthDayGrid* MonthCalendar::grid()
{
    ensureLayout();
    return m_grid;
}

void MonthCalendar::ensureLayout()
{
    // A hidden widget gets its resize event only when shown; anything that
    // needs the cell sizes before that lays out here.
    if (m_laidOutSize != size()) layoutChildren();
}

QImage MonthCalendar::cellImage(int col, int row, bool selected)
{
    ensureLayout();
    if (col < 0 || col > 6 || row < 0 || row > 6) return {};
    // Empty day cells are painted into a fresh image, translated so that the cell's grid rectangle
    // lands at (0, 0).
    if (row > 0 && cellText(col, row).isEmpty()) {
        QImage image(m_grid->cellRect(col, row).size(), QImage::Format_RGB888);
        // A zero-sized cell yields a null image, which is returned unpainted.
        if (image.isNull()) return image;
        QPainter p(&image);
        p.translate(-m_grid->cellRect(col, row).topLeft());
        paintCell(p, col, row);
        return image;
    }
    return bufferedCell(col, row, selected);
}

QPixmap MonthCalendar::dragImage()
{
    ensureLayout();
    // With no cell selected yet, the result is an empty pixmap.
    if (m_current.x() < 0) return {};
    QPixmap pixmap = QPixmap::fromImage(bufferedCell(m_current.x(), m_current.y(), true));
    // Fuchsia pixels of the selected bitmap become transparent in the drag picture.
    pixmap.setMask(pixmap.createMaskFromColor(kFuchsia));
    return pixmap;
}

void MonthCalendar::startDrag()
{
    if (m_current.x() < 0) return;
    auto* drag = new QDrag(m_grid);
    auto* mime = new QMimeData;
    // The drag carries the current date as "yyyy-MM-dd" text.
    mime->setText(m_date.toString(QStringLiteral("yyyy-MM-dd")));
    drag->setMimeData(mime);
    const QPixmap picture = dragImage();
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    // exec blocks until the drag ends; the QDrag is a child of the grid, and Qt's QDrag takes
    // ownership of the mime data.
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}
} // namespace ui
