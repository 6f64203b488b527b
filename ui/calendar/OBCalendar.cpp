/*
 * Draws a month calendar as a title band with two month buttons above a 7 x 7 grid: a weekday row
 * and day cells with optional lunar text, festivals and per-day message lines. TOBCalendar owns
 * the title label, the buttons and a TOBGrid; layoutChildren sets the grid's cell sizes, and
 * TOBGrid's paint event hands each cell to paintCell. paintCell copies cached per-cell images,
 * which bufferedCell rebuilds through cellContent, LayoutDayCell and paintDayCell after
 * resetDrawBuffer drops them on any month, colour, message or size change. Grid input comes back
 * as selectCell and startDrag. FillGradient and PaintBlend are free painters, and TMouseimage is
 * an image widget that reports mouse events.
 */
#include "ui/calendar/OBCalendar.h"

#include "engine/calendar/CHcalfunc.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegularExpression>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace ui {

// ---------------------------------------------------------------------------
// Gradient painters

namespace {

// Example: red 0 to 255 over 4 steps gives 0, 85, 170 and 255 at steps 0 to 3; steps must be at
// least 2, which both callers ensure.
QColor blendStep(const QColor& from, const QColor& to, int step, int steps)
{
    // start + i * (end - start) / (steps - 1), per RGB component.
    auto part = [&](int a, int b) { return a + step * (b - a) / (steps - 1); };
    return QColor(part(from.red(), to.red()), part(from.green(), to.green()), part(from.blue(), to.blue()));
}

} // namespace

// Directions 0 and 1 run top to bottom, and 2 and 3 left to right; 0 and 2 start with first at the
// top or left, while 1 and 3 start with second. Fewer than two bands is a plain fill with first.
void FillGradient(QPainter& canvas, const QRect& rect, const QColor& first, int bands, int direction,
                  const QColor& second)
{
    if (rect.width() <= 0 || rect.height() <= 0) return;
    if (bands < 2) {
        canvas.fillRect(rect, first);
        return;
    }
    const bool vertical = direction == 0 || direction == 1;
    const bool forward = direction == 0 || direction == 2;
    const QColor& from = forward ? first : second;
    const QColor& to = forward ? second : first;
    const int extent = vertical ? rect.height() : rect.width();
    // The band count never exceeds the extent, so every band is at least one pixel; example: 4
    // bands on a 10-pixel extent give bands of 2 pixels and 2 pixels left over.
    const int count = std::max(2, std::min(bands, extent));
    const int band = extent / count;
    for (int i = 0; i < count; ++i) {
        const QColor colour = blendStep(from, to, i, count);
        if (vertical)
            canvas.fillRect(QRect(rect.left(), rect.top() + i * band, rect.width(), band), colour);
        else
            canvas.fillRect(QRect(rect.left() + i * band, rect.top(), band, rect.height()), colour);
    }
    const int used = count * band;
    // The rounding remainder, 2 pixels in the example above, takes the end colour.
    if (used < extent) {
        if (vertical)
            canvas.fillRect(QRect(rect.left(), rect.top() + used, rect.width(), extent - used), to);
        else
            canvas.fillRect(QRect(rect.left() + used, rect.top(), extent - used, rect.height()), to);
    }
}

// Draws 256 steps from first towards second into an off-screen image. Styles 0 and 1 lay strips
// left to right or top to bottom, and 4 and 5 lay strips from both edges inwards. The other styles
// draw shapes that shrink step by step, so the colours nearest second end up innermost. Style
// values outside 0 to 12 fill with first.
void PaintBlend(QPainter& canvas, int style, const QColor& first, const QRect& rect, const QColor& second)
{
    if (rect.width() <= 0 || rect.height() <= 0) return;
    if (style < 0 || style > 12) {
        canvas.fillRect(rect, first);
        return;
    }
    const int w = rect.width();
    const int h = rect.height();
    QImage image(w, h, QImage::Format_RGB32);
    // Pixels that no shape reaches keep first.
    image.fill(first);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    auto colour = [&](int i) { return blendStep(first, second, i, 256); };
    // Fraction i/256 of a length, so that step 0 covers everything.
    auto part = [](int length, int i) { return length * i / 256; };

    for (int i = 0; i < 256; ++i) {
        p.setBrush(colour(i));
        switch (style) {
        // Each strip is one pixel wider than its share, so rounding leaves no gap; example: for w
        // 512, strip i starts at x 2i and is 3 pixels wide, overlapping the next one by a pixel.
        case 0: p.fillRect(QRect(part(w, i), 0, part(w, i + 1) - part(w, i) + 1, h), colour(i)); break;
        case 1: p.fillRect(QRect(0, part(h, i), w, part(h, i + 1) - part(h, i) + 1), colour(i)); break;
        case 2: {
            // Ellipses from one that encloses the rectangle down to the centre.
            const double rx = w * 0.7072 * (256 - i) / 256.0;
            const double ry = h * 0.7072 * (256 - i) / 256.0;
            p.drawEllipse(QRectF(w / 2.0 - rx, h / 2.0 - ry, 2 * rx, 2 * ry));
            break;
        }
        // Rectangles are inset by half the step's fraction on each side, so they nest towards the
        // centre, which ends in second.
        case 3: p.drawRect(QRect(part(w, i) / 2, part(h, i) / 2, w - part(w, i), h - part(h, i))); break;
        case 4: {
            // Two strips per step, one moving down from the top and its mirror moving up from the
            // bottom, meet in the middle.
            const int top = part(h / 2 + 1, i);
            const int next = part(h / 2 + 1, i + 1);
            p.fillRect(QRect(0, top, w, next - top + 1), colour(i));
            p.fillRect(QRect(0, h - next - 1, w, next - top + 1), colour(i));
            break;
        }
        case 5: {
            const int left = part(w / 2 + 1, i);
            const int next = part(w / 2 + 1, i + 1);
            p.fillRect(QRect(left, 0, next - left + 1, h), colour(i));
            p.fillRect(QRect(w - next - 1, 0, next - left + 1, h), colour(i));
            break;
        }
        case 6: case 7: case 8: case 9: {
            // Triangles shrinking into one corner: a diagonal blend that ends
            // in the opposite corner.
            const int lx = 2 * w - part(2 * w, i);
            const int ly = 2 * h - part(2 * h, i);
            // Style 6 shrinks into the bottom-right corner, 7 into the bottom-left, 8 into the
            // top-right and 9 into the top-left; that corner ends in second.
            const int cx = (style == 7 || style == 9) ? 0 : w;
            const int cy = (style == 8 || style == 9) ? 0 : h;
            const int sx = cx == 0 ? 1 : -1;
            const int sy = cy == 0 ? 1 : -1;
            p.drawPolygon(QPolygon({QPoint(cx, cy), QPoint(cx + sx * lx, cy), QPoint(cx, cy + sy * ly)}));
            break;
        }
        case 10: {
            // Pyramid: four triangles from the edges meet in the centre.
            const int dx = w - part(w, i);
            const int dy = h - part(h, i);
            const QPoint c(w / 2, h / 2);
            p.drawPolygon(QPolygon({QPoint(c.x(), c.y() - dy), QPoint(c.x() + dx, c.y()), QPoint(c.x(), c.y() + dy),
                                    QPoint(c.x() - dx, c.y())}));
            break;
        }
        case 11: {
            // Triangles with their bases on the left and right edges, shrinking
            // towards the centre.
            const int reach = part(w / 2 + 1, i);
            p.drawPolygon(QPolygon({QPoint(reach, 0), QPoint(w / 2, h / 2), QPoint(reach, h)}));
            p.drawPolygon(QPolygon({QPoint(w - reach, 0), QPoint(w / 2, h / 2), QPoint(w - reach, h)}));
            break;
        }
        case 12: {
            const int reach = part(h / 2 + 1, i);
            p.drawPolygon(QPolygon({QPoint(0, reach), QPoint(w / 2, h / 2), QPoint(w, reach)}));
            p.drawPolygon(QPolygon({QPoint(0, h - reach), QPoint(w / 2, h / 2), QPoint(w, h - reach)}));
            break;
        }
        default: break;
        }
    }
    p.end();
    // The finished image is drawn unscaled at rect's top-left.
    canvas.drawImage(rect.topLeft(), image);
}

// ---------------------------------------------------------------------------
// Helpers of the calendar

namespace {

const QColor kEmptyCell(245, 245, 245);
const QColor kSelectedEnd(242, 247, 251);
const QColor kSilver(192, 192, 192);
const QColor kFuchsia(255, 0, 255);
// Height in pixels of the title band above the grid.
constexpr int kGridTop = 30;

// Sunday comes first, matching fillGrid, where column 0 is Sunday.
const char* const kWeekdays[7] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};

// Point-sized fonts change by points directly, and pixel-sized ones by points * 4/3 pixels;
// example: -2 points gives -2 pixels, since integer division truncates -8/3. The size never drops
// below 1.
QFont resized(const QFont& font, int points)
{
    QFont f = font;
    if (f.pointSizeF() > 0)
        f.setPointSizeF(std::max(1.0, f.pointSizeF() + points));
    else if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, f.pixelSize() + points * 4 / 3));
    return f;
}

QFont todayFont(const QFont& base)
{
    QFont f = resized(base, 2);
    // The families are tried in order, ending with the base font's own family.
    f.setFamilies({QStringLiteral("华文新魏"), QStringLiteral("STXinwei"), QStringLiteral("Noto Serif CJK SC"),
                   base.family()});
    return f;
}

bool sameMonth(const QDate& a, const QDate& b) { return a.year() == b.year() && a.month() == b.month(); }

// Month and day of a festival key "Smm-dd" / "Mmm-dd".
bool festivalMonthDay(const QString& key, int& month, int& day)
{
    static const QRegularExpression pattern(QStringLiteral("^[SM](\\d{2})-(\\d{2})$"));
    const auto match = pattern.match(key);
    if (!match.hasMatch()) return false;
    month = match.captured(1).toInt();
    day = match.captured(2).toInt();
    return true;
}

// A message key read as a date, as the program's date format reads it.
QDate keyDate(const QString& key)
{
    // Leading and trailing spaces are allowed, and month and day may have one digit; an impossible
    // day gives an invalid QDate.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    const auto match = pattern.match(key);
    if (!match.hasMatch()) return {};
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

// Splits at the first '=' into name and value; a line without '=' is all name, with an empty
// value.
TOBMessageLine splitLine(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return {line, {}};
    return {line.left(eq), line.mid(eq + 1)};
}

constexpr int kPad = 2;        // from the cell's left and right edges
constexpr int kTop = 1;        // above the top line
constexpr int kGap = 2;        // between texts
constexpr int kMinPixels = 6;  // no text gets smaller than this

QFont withPixels(const QFont& font, int pixels)
{
    QFont f = font;
    f.setPixelSize(std::max(kMinPixels, pixels));
    return f;
}

// The ink box of text drawn with its baseline starting at (0, 0).
QRect inkOf(const QFont& font, const QString& text)
{
    return QFontMetrics(font).tightBoundingRect(text);
}

// The glyphs of lunar days, months and solar terms, for the lunar line's height.
const QString& lunarSample()
{
    static const QString sample = QStringLiteral("正二三四五六七八九十冬腊闰月初廿小大寒暑雨露霜雪清明谷满芒至分");
    return sample;
}

// Places text so that its ink box starts at topLeft; returns the box and sets
// the baseline origin to draw at.
QRect placeInk(const QFont& font, const QString& text, QPoint topLeft, QPoint& origin)
{
    const QRect ink = inkOf(font, text);
    // Example: an ink box starting at (1, -9), placed at (2, 1), gives the origin (1, 10).
    origin = topLeft - ink.topLeft();
    return QRect(topLeft, ink.size());
}

// The largest font not above font's size whose ink of text is at most width
// wide and height high.
QFont fitted(QFont font, const QString& text, int width, int height)
{
    for (;;) {
        const QRect ink = inkOf(font, text);
        // Stops at the minimum size even when the text still overflows, so the loop always ends;
        // the font must be pixel-sized, as withPixels makes it at every call site.
        if ((ink.width() <= width && ink.height() <= height) || font.pixelSize() <= kMinPixels) return font;
        font.setPixelSize(font.pixelSize() - 1);
    }
}

} // namespace

// Computes fonts, ink boxes and drawing origins for one day cell without painting. The number goes
// top left and the 今天 mark top right, with the optional lunar line under them and the festivals
// between number and mark; linesTop gives where message lines begin. An empty cell size gives a
// default layout.
TOBCellLayout LayoutDayCell(const QSize& cell, const QFont& font, bool showLunar, const TOBCellContent& content)
{
    TOBCellLayout layout;
    const int w = cell.width();
    const int h = cell.height();
    if (w <= 0 || h <= 0) return layout;
    // Starting sizes: the number at the widget font's pixel size, small texts two points smaller,
    // and the mark at the today font's size.
    const int numberPixels = QFontInfo(font).pixelSize();
    const int smallPixels = QFontInfo(resized(font, -2)).pixelSize();
    const QFont markBase = todayFont(font);
    const int markPixels = QFontInfo(markBase).pixelSize();
    // Sizes are measured on a wide two-digit number, so every cell of the same size gets the same
    // fonts whatever its day.
    const QString widestDay = QStringLiteral("30");
    const QString mark = QStringLiteral("今天");

    // The largest scale at which the number and the mark stand side by side on
    // the top line and the lunar line fits under them; the mark gives way first.
    QFont numberFont, smallFont, markFont;
    int line = 0;
    // Shrinks all fonts together in 5 % steps; example: a 16-pixel number font tries 16, 15 and 14
    // (16 * 0.9 = 14.4) and so on, until both lines fit or the number reaches kMinPixels.
    for (double scale = 1.0;; scale -= 0.05) {
        numberFont = withPixels(font, int(numberPixels * scale));
        smallFont = withPixels(font, int(smallPixels * scale));
        const QRect number = inkOf(numberFont, widestDay);
        const int room = w - 2 * kPad - number.width() - kGap;
        markFont = withPixels(markBase, int(markPixels * scale));
        // The mark shrinks alone first, but never below the number's size; only then does the
        // whole scale drop.
        while (markFont.pixelSize() > numberFont.pixelSize() && inkOf(markFont, mark).width() > room)
            markFont.setPixelSize(markFont.pixelSize() - 1);
        line = std::max(number.height(), inkOf(markFont, mark).height());
        const int lunar = showLunar ? kGap + inkOf(smallFont, lunarSample()).height() : 0;
        // The extra 1 keeps one pixel row free at the bottom of the cell.
        const bool fits = inkOf(markFont, mark).width() <= room && kTop + line + lunar + 1 <= h;
        if (fits || numberFont.pixelSize() <= kMinPixels) break;
    }
    layout.numberFont = numberFont;
    layout.smallFont = smallFont;
    layout.markFont = markFont;
    layout.lunarFont = smallFont;

    if (!content.dayText.isEmpty())
        layout.number = placeInk(numberFont, content.dayText, QPoint(kPad, kTop), layout.numberOrigin);
    int right = w - kPad;   // the top line ends here (before the mark)
    if (content.today) {
        const QRect ink = inkOf(markFont, mark);
        // The mark hugs the right edge, one pixel plus half the padding inside it.
        layout.today = placeInk(markFont, mark, QPoint(w - 1 - kPad / 2 - ink.width(), kTop), layout.todayOrigin);
        right = layout.today.left() - kGap;
    }
    int bottom = kTop + line;
    if (showLunar) {
        const int top = bottom + kGap;
        if (!content.lunarText.isEmpty()) {
            // A long lunar text ("十一月廿三") shrinks to the cell's width.
            layout.lunarFont = fitted(smallFont, content.lunarText, w - 2 * kPad, std::max(1, h - 1 - top));
            layout.lunar = placeInk(layout.lunarFont, content.lunarText, QPoint(kPad, top), layout.lunarOrigin);
        }
        // The lunar line's height comes from the sample glyphs at the small font, not from the
        // fitted font, so message lines start at the same y in every cell of one size.
        bottom = top + inkOf(smallFont, lunarSample()).height();
    }

    // Festivals on the top line after the number, as long as there is room.
    int x = (layout.number.isEmpty() ? kPad : layout.number.right() + 1) + 2 * kGap;
    // The largest size up to the small font whose glyphs stay within the top line's height; the
    // width limit is large enough never to matter.
    const QFont festivalFont = fitted(smallFont, lunarSample(), 1 << 20, line);
    layout.festivalFont = festivalFont;
    for (const QString& name : content.festivals) {
        const int room = right - x;
        const QString shown = QFontMetrics(festivalFont).elidedText(name, Qt::ElideRight, room);
        // Stops at the first festival that has no room; later ones are dropped even when they are
        // shorter.
        if (shown.isEmpty() || shown == QStringLiteral("…") || inkOf(festivalFont, shown).width() > room) break;
        QPoint origin;
        QRect box = placeInk(festivalFont, shown, QPoint(x, kTop), origin);
        layout.festivals << shown;
        layout.festivalRects << box;
        layout.festivalOrigins << origin;
        // Six pixels separate one festival from the next.
        x = box.right() + 1 + 6;
    }
    layout.linesTop = bottom + kGap;
    return layout;
}

// ---------------------------------------------------------------------------
// TOBGrid

TOBGrid::TOBGrid(TOBCalendar* owner) : QWidget(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("Grid"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TOBGrid::setSizes(int columnWidth, int headerHeight, int rowHeight)
{
    m_columnWidth = std::max(0, columnWidth);
    m_headerHeight = std::max(0, headerHeight);
    m_rowHeight = std::max(0, rowHeight);
}

QRect TOBGrid::cellRect(int col, int row) const
{
    if (col < 0 || col > 6 || row < 0 || row > 6) return {};
    // One pixel of grid line follows every column and row.
    const int x = col * (m_columnWidth + 1);
    const int y = row == 0 ? 0 : m_headerHeight + 1 + (row - 1) * (m_rowHeight + 1);
    return QRect(x, y, m_columnWidth, rowHeight(row));
}

QPoint TOBGrid::cellAt(const QPoint& pos) const
{
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col)
            if (cellRect(col, row).contains(pos)) return {col, row};
    return {-1, -1};
}

void TOBGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Grid lines and whatever the columns leave free.
    p.fillRect(rect(), m_owner->m_colors.window);
    p.setPen(kSilver);
    for (int col = 0; col < 7; ++col) {
        const QRect r = cellRect(col, 0);
        p.drawLine(r.right() + 1, 0, r.right() + 1, height());
    }
    for (int row = 0; row < 7; ++row) {
        const QRect r = cellRect(0, row);
        p.drawLine(0, r.bottom() + 1, width(), r.bottom() + 1);
    }
    // Cells are painted after the lines, each only within its own rectangle, so the lines stay
    // visible.
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col) m_owner->paintCell(p, col, row);
}

void TOBGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_pressPos = event->position().toPoint();
    const QPoint cell = cellAt(m_pressPos);
    if (cell.x() >= 0) m_owner->selectCell(cell.x(), cell.y());
}

void TOBGrid::mouseMoveEvent(QMouseEvent* event)
{
    // A press starts at most one drag, and only while the calendar has dragging enabled.
    if (m_pressed && (event->buttons() & Qt::LeftButton) && m_owner->m_dragEnabled
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressed = false;
        m_owner->startDrag();
    }
}

void TOBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) emit m_owner->doubleClicked();
}

void TOBGrid::keyPressEvent(QKeyEvent* event)
{
    // Arrows move from the calendar's current cell; selectCell refuses targets off the day rows or
    // on empty cells, and the selection then stays where it was.
    QPoint target = m_owner->m_current;
    switch (event->key()) {
    case Qt::Key_Left: target.rx() -= 1; break;
    case Qt::Key_Right: target.rx() += 1; break;
    case Qt::Key_Up: target.ry() -= 1; break;
    case Qt::Key_Down: target.ry() += 1; break;
    default: QWidget::keyPressEvent(event); return;
    }
    m_owner->selectCell(target.x(), target.y());
}

void TOBGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // The popup does not block and opens at the pointer's screen position.
    if (m_owner->m_popupMenu) m_owner->m_popupMenu->popup(event->globalPos());
}

void TOBGrid::dragEnterEvent(QDragEnterEvent* event)
{
    emit dragOver(event);
}

void TOBGrid::dragMoveEvent(QDragMoveEvent* event)
{
    emit dragOver(event);
}

void TOBGrid::dropEvent(QDropEvent* event)
{
    emit dragDrop(event);
}

// ---------------------------------------------------------------------------
// TOBCalendar

TOBCalendar::TOBCalendar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OBCalendar"));
    setAutoFillBackground(true);
    // The start desktop's default skin (blue theme).
    m_skinSta = QColor(122, 150, 223);
    m_skinEnd = QColor(199, 218, 235);

    m_grid = new TOBGrid(this);
    // The calendar re-emits the grid's drag signals as its own.
    connect(m_grid, &TOBGrid::dragOver, this, &TOBCalendar::dragOver);
    connect(m_grid, &TOBGrid::dragDrop, this, &TOBCalendar::dragDrop);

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
    connect(m_previous, &QToolButton::clicked, this, &TOBCalendar::showPreviousMonth);
    connect(m_next, &QToolButton::clicked, this, &TOBCalendar::showNextMonth);

    // Row 0 of m_cells holds the weekday names; fillGrid writes only rows 1 to 6.
    for (int col = 0; col < 7; ++col) m_cells[0][static_cast<std::size_t>(col)] = QString::fromUtf8(kWeekdays[col]);
    // Set before setCalcStyle, because its refresh writes the title from m_date.
    m_date = QDate::currentDate();
    // Applies the colours and button sheets, which needs the title label and both buttons made
    // above.
    setCalcStyle(TOBCalcStyle::csWindows);
    fillGrid();
    selectCurrentDay();
    writeTitle();
    // A widget that is not yet shown may get no resize event here, so the layout runs explicitly
    // next.
    resize(329, 225);
    layoutChildren();
}

TOBCalendar::~TOBCalendar() = default;

void TOBCalendar::setDate(const QDate& value)
{
    if (!value.isValid()) return;
    QDate date = value;
    if (m_replaceFirstOtherMonth && !sameMonth(date, m_date)) {
        // A restored date of another month: today instead, once.
        date = QDate::currentDate();
        m_replaceFirstOtherMonth = false;
    }
    assignDate(date);
    emit dateChanged();
}

void TOBCalendar::assignDate(const QDate& value)
{
    // Refills the grid, drops the cached images and rewrites the title only when the month
    // changes; the selected cell is updated every time. Nothing is emitted here, so the callers
    // emit.
    const bool otherMonth = !sameMonth(value, m_date);
    m_date = value;
    if (otherMonth) {
        fillGrid();
        resetDrawBuffer();
        writeTitle();
    }
    selectCurrentDay();
}

void TOBCalendar::setShowCHCal(bool on)
{
    // An unchanged value leaves nothing to redraw.
    if (m_showCHCal == on) return;
    m_showCHCal = on;
    refresh();
}

void TOBCalendar::setCalcStyle(TOBCalcStyle style)
{
    m_calcStyle = style;
    // Only csWindows derives colours from the skin and the system palette; other styles keep the
    // colours given to setColors.
    if (style == TOBCalcStyle::csWindows) applyWindowsColours();
    refresh();
}

void TOBCalendar::setSkinSta(const QColor& colour)
{
    m_skinSta = colour;
    if (m_calcStyle == TOBCalcStyle::csWindows) applyWindowsColours();
    refresh();
}

void TOBCalendar::setSkinEnd(const QColor& colour)
{
    m_skinEnd = colour;
    if (m_calcStyle == TOBCalcStyle::csWindows) applyWindowsColours();
    refresh();
}

void TOBCalendar::setColors(const TOBColorDef& colors)
{
    m_colors = colors;
    styleButtons();
    refresh();
}

void TOBCalendar::applyWindowsColours()
{
    // The calendar's window colour is the skin start, which the title band and the month buttons
    // sit on.
    QPalette own = palette();
    own.setColor(QPalette::Window, m_skinSta);
    setPalette(own);
    QPalette title = m_title->palette();
    title.setColor(QPalette::WindowText, Qt::white);
    m_title->setPalette(title);

    // Cell and text colours come from the application palette, while the gradient end follows the
    // skin end.
    const QPalette system = QApplication::palette();
    m_colors.buttonFace = system.color(QPalette::Button);
    m_colors.window = system.color(QPalette::Base);
    m_colors.emptyCell = kEmptyCell;
    m_colors.gradientEnd = m_skinEnd;
    m_colors.selectedGradientEnd = kSelectedEnd;
    m_colors.text = system.color(QPalette::WindowText);
    styleButtons();
}

void TOBCalendar::styleButtons()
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

// Restarts on today: lays out again, ends the one-shot replacement of a restored month, and emits
// dateChanged even when the date did not change.
void TOBCalendar::loaded()
{
    layoutChildren();
    m_replaceFirstOtherMonth = false;
    assignDate(QDate::currentDate());
    writeTitle();
    emit dateChanged();
}

// Rewrites the title and drops every cached cell image before repainting, so changed colours,
// fonts or messages show.
void TOBCalendar::refresh()
{
    writeTitle();
    resetDrawBuffer();
    update();
    m_grid->update();
}

void TOBCalendar::setMessages(const QList<TOBMessageEntry>& entries)
{
    m_messages = entries;
    refresh();
}

// Unlike setMessages, clearMessages and addMessage do not refresh; call refresh() after a batch of
// them.
void TOBCalendar::clearMessages()
{
    m_messages.clear();
}

void TOBCalendar::addMessage(const QString& key, const QStringList& lines)
{
    m_messages.append(TOBMessageEntry{key, lines});
}

void TOBCalendar::setCellDropsEnabled(bool on)
{
    // Drops are accepted by the grid only, where the dragOver and dragDrop signals come from.
    m_grid->setAcceptDrops(on);
}

void TOBCalendar::showPreviousMonth()
{
    moveMonth(-1);
}

void TOBCalendar::showNextMonth()
{
    moveMonth(1);
}

void TOBCalendar::moveMonth(int months)
{
    // A user's navigation: the restored-date replacement is over.
    m_replaceFirstOtherMonth = false;
    // Example: the 31st, moved one month into a 30-day month, becomes the 30th.
    m_date = m_date.addMonths(months);   // same day, clipped to the month's end
    fillGrid();
    resetDrawBuffer();
    selectCurrentDay();
    writeTitle();
    emit monthChanged();
}

bool TOBCalendar::selectCell(int col, int row)
{
    // Only day rows 1 to 6 count; the weekday row and out-of-range cells give false.
    if (col < 0 || col > 6 || row < 1 || row > 6) return false;
    const QString text = cellText(col, row);
    if (text.isEmpty()) return false;
    m_replaceFirstOtherMonth = false;
    // Cell texts are numbers written by fillGrid, so this is a valid day of m_date's month.
    const QDate day(m_date.year(), m_date.month(), text.toInt());
    assignDate(day);
    emit dateChanged();
    return true;
}

QString TOBCalendar::cellText(int col, int row) const
{
    if (col < 0 || col > 6 || row < 0 || row > 6) return {};
    return m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void TOBCalendar::fillGrid()
{
    const QDate first(m_date.year(), m_date.month(), 1);
    const int w = first.dayOfWeek() % 7 + 1;   // 1 = Sunday ... 7 = Saturday
    const int days = first.daysInMonth();
    for (int row = 1; row <= 6; ++row)
        for (int col = 0; col <= 6; ++col) {
            const int k = 7 * (row - 1) + col;
            // Example: a month beginning on a Wednesday has w = 4 (Qt numbers Wednesday 3); cell k
            // = 3, in row 1 column 3, holds day 3 + 2 - 4 = 1, and the three cells before it stay
            // empty.
            const int day = k + 2 - w;
            QString& cell = m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
            // Cells after the last day stay empty too; six rows are always enough, since the
            // leading empties plus the days come to at most 6 + 31 = 37 of 42 cells.
            cell = (k < w - 1 || day > days) ? QString() : QString::number(day);
        }
}

void TOBCalendar::selectCurrentDay()
{
    // Finds the cell that shows m_date's day; if none does, m_current is left unchanged.
    const QString day = QString::number(m_date.day());
    for (int row = 1; row <= 6; ++row)
        for (int col = 0; col <= 6; ++col)
            if (cellText(col, row) == day) {
                m_current = {col, row};
                m_grid->update();
                return;
            }
}

QString TOBCalendar::titleText() const
{
    QString title = m_date.toString(QStringLiteral("yyyy年MM月"));
    if (m_showCHCal) title += QStringLiteral("  ") + QString::fromStdString(engine::LunarYearText(m_date.year()));
    return title;
}

QString TOBCalendar::previousButtonText() const
{
    // January shows ←12月 and December's next button shows 1月→; the year is not shown.
    const int month = m_date.month() == 1 ? 12 : m_date.month() - 1;
    return QStringLiteral("←") + QString::number(month) + QStringLiteral("月");
}

QString TOBCalendar::nextButtonText() const
{
    const int month = m_date.month() == 12 ? 1 : m_date.month() + 1;
    return QString::number(month) + QStringLiteral("月") + QStringLiteral("→");
}

void TOBCalendar::writeTitle()
{
    m_title->setText(titleText());
    m_previous->setText(previousButtonText());
    m_next->setText(nextButtonText());
}

void TOBCalendar::layoutChildren()
{
    // Remembered so that ensureLayout can tell whether the layout still matches the size.
    m_laidOutSize = size();
    const QRect area = contentsRect();
    const int width = area.width();
    const int titleHeight = std::max(QFontMetrics(m_title->font()).height() + 2, 16);
    m_title->setGeometry(area.left() + 10, area.top() + 8, std::max(0, width - 30), titleHeight);
    m_previous->setGeometry(area.left(), area.top() + 2, 45, 26);
    m_next->setGeometry(area.left() + width - 50, area.top() + 2, 45, 26);
    // The title's rectangle overlaps both buttons, so they are raised to stay clickable above it.
    m_previous->raise();
    m_next->raise();

    const int gridWidth = width;
    const int gridHeight = std::max(0, area.height() - kGridTop);
    m_grid->setGeometry(area.left(), area.top() + kGridTop, gridWidth, gridHeight);
    // The six one-pixel grid lines are taken off before dividing; example: at the starting 329 x
    // 225 with no contents margins, the grid is 329 x 195, giving columns of 46, a header of 15
    // and rows of 29.
    const int columnWidth = (gridWidth - 6) / 7;
    const int headerHeight = (gridHeight - 6) / 12;
    const int rowHeight = (gridHeight - headerHeight - 6) / 6;
    m_grid->setSizes(columnWidth, headerHeight, rowHeight);
    // New cell sizes make the cached images stale.
    resetDrawBuffer();
    update();
    m_grid->update();
}

void TOBCalendar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void TOBCalendar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The title stays bold in the new font, and the cells are laid out again because their fonts
    // follow the widget's.
    if (event->type() == QEvent::FontChange) {
        QFont titleFont = font();
        titleFont.setBold(true);
        m_title->setFont(titleFont);
        layoutChildren();
    }
}

void TOBCalendar::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Flat bevel around the control.
    QPainter p(this);
    // A frame one shade darker than the skin start.
    p.setPen(m_skinSta.darker(130));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TOBCalendar::resetDrawBuffer()
{
    // A 1 x 1 image does not match any larger cell size, so bufferedCell repaints each such cell
    // on its next use.
    for (auto& image : m_normalBuffer) image = QImage(1, 1, QImage::Format_RGB888);
    for (auto& image : m_selectedBuffer) image = QImage(1, 1, QImage::Format_RGB888);
}

// Collects what a day cell shows: day number, lunar text, today flag, festivals and message lines.
// Header rows and empty cells give a default content.
TOBCellContent TOBCalendar::cellContent(int col, int row) const
{
    TOBCellContent content;
    if (row < 1 || row > 6) return content;
    const QString text = cellText(col, row);
    if (text.isEmpty()) return content;
    content.day = text.toInt();
    content.dayText = text;
    const QDate day(m_date.year(), m_date.month(), content.day);
    if (m_showCHCal) content.lunarText = QString::fromStdString(engine::LunarDayText(day.year(), day.month(), day.day()));
    const QDate today = QDate::currentDate();
    content.today = sameMonth(m_date, today) && day == today;

    std::optional<engine::CivilDate> lunar;
    bool lunarLooked = false;
    for (const auto& entry : m_messages) {
        const QString& key = entry.key;
        // Six-character keys are festivals: S with a month and day of the solar calendar, and M
        // with one of the lunar calendar.
        if (key.size() == 6) {
            int month = 0;
            int dayOfMonth = 0;
            if (key.startsWith(QLatin1Char('S'))) {
                // A solar festival needs its month and day to equal the cell's; its name is the
                // name part of the entry's first line.
                if (festivalMonthDay(key, month, dayOfMonth) && month == day.month() && dayOfMonth == day.day()
                    && !entry.lines.isEmpty())
                    content.festivals << splitLine(entry.lines.first()).name;
            } else if (key.startsWith(QLatin1Char('M'))) {
                // Lunar festivals need the lunar calendar switched on and are skipped while it is
                // hidden.
                if (!m_showCHCal || !festivalMonthDay(key, month, dayOfMonth)) continue;
                // The lunar date is computed at most once per cell, and only when an M key comes
                // up.
                if (!lunarLooked) {
                    lunar = engine::LunarDateOf(day.year(), day.month(), day.day());
                    lunarLooked = true;
                }
                if (lunar && lunar->month == month && lunar->day == dayOfMonth && !entry.lines.isEmpty())
                    content.festivals << splitLine(entry.lines.first()).name;
            }
            // Other keys of six characters are no dates: ignored.
            continue;
        }
        // Any other key is read as a date; every line of an entry with the cell's date becomes a
        // name/value line of the cell.
        const QDate keyDay = keyDate(key);
        if (keyDay.isValid() && keyDay == day)
            for (const auto& line : entry.lines) content.lines << splitLine(line);
    }
    return content;
}

TOBCellLayout TOBCalendar::cellLayout(int col, int row)
{
    // Lays out first, so that cellRect has the current sizes.
    ensureLayout();
    const TOBCellContent content = cellContent(col, row);
    if (content.day < 0) return {};
    return LayoutDayCell(m_grid->cellRect(col, row).size(), font(), m_showCHCal, content);
}

const QImage& TOBCalendar::bufferedCell(int col, int row, bool selected)
{
    // One cached image per cell and per selected state, indexed row by row.
    const auto index = static_cast<std::size_t>(col + 7 * row);
    QImage& image = (selected ? m_selectedBuffer : m_normalBuffer)[index];
    const QSize size = m_grid->cellRect(col, row).size();
    // An image of the right size is reused as it is, and an empty cell size keeps whatever image
    // is there.
    if (image.size() != size && !size.isEmpty()) {
        image = QImage(size, QImage::Format_RGB888);
        if (row == 0) {
            QPainter p(&image);
            const QRect r(QPoint(0, 0), size);
            // One band per pixel row gives a smooth top-to-bottom gradient from the skin start to
            // the gradient end.
            FillGradient(p, r, m_skinSta, r.height(), 0, m_colors.gradientEnd);
            // The weekday name centred by its ink, smaller where the row is low.
            const QString name = cellText(col, 0);
            // The weekday font starts at the widget font's pixel size and shrinks until the name
            // fits within the padding and leaves 2 pixels of height spare.
            const QFont header = fitted(withPixels(font(), QFontInfo(font()).pixelSize()), name,
                                        r.width() - 2 * kPad, r.height() - 2);
            QPoint origin;
            const QRect ink = inkOf(header, name);
            // Centred by its ink; an odd leftover height puts the extra pixel above, e.g. 5 spare
            // rows give 3 above and 2 below.
            placeInk(header, name, QPoint((r.width() - ink.width()) / 2, (r.height() - ink.height() + 1) / 2), origin);
            p.setFont(header);
            p.setPen(Qt::white);
            p.drawText(origin, name);
            p.setPen(kSilver);
            // A silver line on the header's top edge.
            p.drawLine(0, 0, r.width() - 1, 0);
        } else {
            paintDayCell(image, col, row, selected);
        }
    }
    return image;
}

void TOBCalendar::paintDayCell(QImage& image, int col, int row, bool selected)
{
    const TOBCellContent content = cellContent(col, row);
    QPainter p(&image);
    const QRect r = image.rect();
    const int w = r.width();
    // A selected cell gets a gradient from the gradient end to the selected end colour; other
    // cells get a plain window fill.
    if (selected)
        FillGradient(p, r, m_colors.gradientEnd, r.height(), 0, m_colors.selectedGradientEnd);
    else
        p.fillRect(r, m_colors.window);

    const TOBCellLayout layout = LayoutDayCell(r.size(), font(), m_showCHCal, content);
    const QFontMetrics smallMetrics(layout.smallFont);

    p.setFont(layout.numberFont);
    p.setPen(Qt::black);
    p.drawText(layout.numberOrigin, content.dayText);

    if (!layout.lunar.isEmpty()) {
        p.setFont(layout.lunarFont);
        p.drawText(layout.lunarOrigin, content.lunarText);
    }

    if (!layout.today.isEmpty()) {
        p.setFont(layout.markFont);
        p.setPen(Qt::blue);
        p.drawText(layout.todayOrigin, QStringLiteral("今天"));
    }

    p.setPen(Qt::red);
    p.setFont(layout.festivalFont);
    for (int i = 0; i < layout.festivals.size(); ++i) p.drawText(layout.festivalOrigins[i], layout.festivals[i]);

    p.setFont(layout.smallFont);
    p.setPen(Qt::blue);
    int y = layout.linesTop;
    for (const auto& line : content.lines) {
        // The name sits at the left and the value is right-aligned 5 pixels from the right edge;
        // each line is ruled underneath, and the next one starts 2 pixels below the rule.
        p.drawText(QPoint(3, y + smallMetrics.ascent()), line.name);
        p.drawText(QPoint(w - 5 - smallMetrics.horizontalAdvance(line.value), y + smallMetrics.ascent()), line.value);
        const int ruleY = y + smallMetrics.height();
        p.drawLine(2, ruleY, w - 3, ruleY);
        y = ruleY + 2;
    }

    if (m_onCustomDrawCell) {
        bool handled = false;
        // The callback draws last, over the finished cell and into the cached image; its handled
        // flag is not read here.
        m_onCustomDrawCell(p, col, row, content.day, r, selected, handled);
    }
}

void TOBCalendar::paintCell(QPainter& painter, int col, int row)
{
    const QRect r = m_grid->cellRect(col, row);
    if (r.isEmpty()) return;
    // Header and day cells come from the image cache, so a repaint only copies pixels.
    if (row == 0 || !cellText(col, row).isEmpty()) {
        // The selected image is used only for the current day cell; header cells never use it.
        const bool selected = row > 0 && m_current == QPoint(col, row);
        painter.drawImage(r.topLeft(), bufferedCell(col, row, selected));
        return;
    }
    bool handled = false;
    // Empty cells are not cached: the callback gets day -1 and a handled flag, and unless it sets
    // the flag the cell takes the empty-cell colour.
    if (m_onCustomDrawCell) m_onCustomDrawCell(painter, col, row, -1, r, false, handled);
    if (!handled) painter.fillRect(r, m_colors.emptyCell);
}

TOBGrid* TOBCalendar::grid()
{
    ensureLayout();
    return m_grid;
}

void TOBCalendar::ensureLayout()
{
    // A hidden widget gets its resize event only when shown; anything that
    // needs the cell sizes before that lays out here.
    if (m_laidOutSize != size()) layoutChildren();
}

QImage TOBCalendar::cellImage(int col, int row, bool selected)
{
    ensureLayout();
    if (col < 0 || col > 6 || row < 0 || row > 6) return {};
    // Empty day cells have no cached image, so one is painted fresh; the translation moves the
    // cell's grid position to the image's origin.
    if (row > 0 && cellText(col, row).isEmpty()) {
        QImage image(m_grid->cellRect(col, row).size(), QImage::Format_RGB888);
        if (image.isNull()) return image;
        QPainter p(&image);
        p.translate(-m_grid->cellRect(col, row).topLeft());
        paintCell(p, col, row);
        return image;
    }
    return bufferedCell(col, row, selected);
}

QPixmap TOBCalendar::dragImage()
{
    ensureLayout();
    if (m_current.x() < 0) return {};
    QPixmap pixmap = QPixmap::fromImage(bufferedCell(m_current.x(), m_current.y(), true));
    // Pixels of exactly this colour become transparent in the drag picture.
    pixmap.setMask(pixmap.createMaskFromColor(kFuchsia));
    return pixmap;
}

void TOBCalendar::startDrag()
{
    if (m_current.x() < 0) return;
    // The drag carries the selected date as yyyy-MM-dd text; exec blocks until the drop ends.
    auto* drag = new QDrag(m_grid);
    auto* mime = new QMimeData;
    mime->setText(m_date.toString(QStringLiteral("yyyy-MM-dd")));
    drag->setMimeData(mime);
    const QPixmap picture = dragImage();
    drag->setPixmap(picture);
    // The pointer holds the picture at its centre.
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

// ---------------------------------------------------------------------------
// TMouseimage

TMouseimage::TMouseimage(QWidget* parent) : QWidget(parent)
{
    // Tracking is on, so mouseMoved is emitted without any button pressed.
    setMouseTracking(true);
}

void TMouseimage::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void TMouseimage::setStretch(bool on)
{
    m_stretch = on;
    update();
}

void TMouseimage::paintEvent(QPaintEvent*)
{
    if (m_image.isNull()) return;
    QPainter p(this);
    // Stretch scales the image to the widget; otherwise it is drawn at its own size from the
    // top-left.
    if (m_stretch)
        p.drawImage(rect(), m_image);
    else
        p.drawImage(QPoint(0, 0), m_image);
}

void TMouseimage::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_inside = true;
    emit mouseEntered();
}

void TMouseimage::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_inside = false;
    emit mouseLeft();
}

void TMouseimage::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(event->position().toPoint());
}

void TMouseimage::mousePressEvent(QMouseEvent* event)
{
    m_pressedInside = true;
    emit mousePressed(event->position().toPoint(), event->button());
}

void TMouseimage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    emit mouseReleased(pos, event->button());
    // clicked needs a press in this widget and a left-button release inside its rectangle; the
    // flag is set by a press of any button and cleared on every release.
    if (m_pressedInside && rect().contains(pos) && event->button() == Qt::LeftButton) emit clicked(pos);
    m_pressedInside = false;
}

} // namespace ui
