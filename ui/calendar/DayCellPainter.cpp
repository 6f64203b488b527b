#include "ui/calendar/DayCellPainter.h"

#include "ui/calendar/Gradients.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace ui {

namespace {

const QColor kSilver(192, 192, 192);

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
    f.setFamilies({QStringLiteral("华文新魏"), QStringLiteral("STXinwei"), QStringLiteral("Noto Serif CJK SC"),
                   base.family()});
    return f;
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
    origin = topLeft - ink.topLeft();
    return QRect(topLeft, ink.size());
}

// The largest font not above font's size whose ink of text is at most width
// wide and height high.
QFont fitted(QFont font, const QString& text, int width, int height)
{
    for (;;) {
        const QRect ink = inkOf(font, text);
        if ((ink.width() <= width && ink.height() <= height) || font.pixelSize() <= kMinPixels) return font;
        font.setPixelSize(font.pixelSize() - 1);
    }
}

} // namespace

DayCellLayout LayoutDayCell(const QSize& cell, const QFont& font, bool showLunar, const DayCellContent& content)
{
    DayCellLayout layout;
    const int w = cell.width();
    const int h = cell.height();
    if (w <= 0 || h <= 0) return layout;
    const int numberPixels = QFontInfo(font).pixelSize();
    const int smallPixels = QFontInfo(resized(font, -2)).pixelSize();
    const QFont markBase = todayFont(font);
    const int markPixels = QFontInfo(markBase).pixelSize();
    const QString widestDay = QStringLiteral("30");
    const QString mark = QStringLiteral("今天");

    // The largest scale at which the number and the mark stand side by side on
    // the top line and the lunar line fits under them; the mark gives way first.
    QFont numberFont, smallFont, markFont;
    int line = 0;
    for (double scale = 1.0;; scale -= 0.05) {
        numberFont = withPixels(font, int(numberPixels * scale));
        smallFont = withPixels(font, int(smallPixels * scale));
        const QRect number = inkOf(numberFont, widestDay);
        const int room = w - 2 * kPad - number.width() - kGap;
        markFont = withPixels(markBase, int(markPixels * scale));
        while (markFont.pixelSize() > numberFont.pixelSize() && inkOf(markFont, mark).width() > room)
            markFont.setPixelSize(markFont.pixelSize() - 1);
        line = std::max(number.height(), inkOf(markFont, mark).height());
        const int lunar = showLunar ? kGap + inkOf(smallFont, lunarSample()).height() : 0;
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
        bottom = top + inkOf(smallFont, lunarSample()).height();
    }

    // Festivals on the top line after the number, as long as there is room.
    int x = (layout.number.isEmpty() ? kPad : layout.number.right() + 1) + 2 * kGap;
    const QFont festivalFont = fitted(smallFont, lunarSample(), 1 << 20, line);
    layout.festivalFont = festivalFont;
    for (const QString& name : content.festivals) {
        const int room = right - x;
        const QString shown = QFontMetrics(festivalFont).elidedText(name, Qt::ElideRight, room);
        if (shown.isEmpty() || shown == QStringLiteral("…") || inkOf(festivalFont, shown).width() > room) break;
        QPoint origin;
        QRect box = placeInk(festivalFont, shown, QPoint(x, kTop), origin);
        layout.festivals << shown;
        layout.festivalRects << box;
        layout.festivalOrigins << origin;
        x = box.right() + 1 + 6;
    }
    layout.linesTop = bottom + kGap;
    return layout;
}

void PaintDayCell(QPainter& p, const QRect& r, const QFont& font, bool showLunar, const DayCellContent& content,
                  bool selected, const CalendarColours& colours)
{
    const int w = r.width();
    if (selected)
        FillGradient(p, r, colours.gradientEnd, r.height(), 0, colours.selectedGradientEnd);
    else
        p.fillRect(r, colours.window);

    const DayCellLayout layout = LayoutDayCell(r.size(), font, showLunar, content);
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
        p.drawText(QPoint(3, y + smallMetrics.ascent()), line.name);
        p.drawText(QPoint(w - 5 - smallMetrics.horizontalAdvance(line.value), y + smallMetrics.ascent()), line.value);
        const int ruleY = y + smallMetrics.height();
        p.drawLine(2, ruleY, w - 3, ruleY);
        y = ruleY + 2;
    }
}

void PaintWeekdayCell(QPainter& p, const QRect& r, const QFont& font, const QString& name, const QColor& top,
                      const QColor& bottom)
{
    FillGradient(p, r, top, r.height(), 0, bottom);
    const QFont header = fitted(withPixels(font, QFontInfo(font).pixelSize()), name, r.width() - 2 * kPad, r.height() - 2);
    QPoint origin;
    const QRect ink = inkOf(header, name);
    placeInk(header, name, QPoint((r.width() - ink.width()) / 2, (r.height() - ink.height() + 1) / 2), origin);
    p.setFont(header);
    p.setPen(Qt::white);
    p.drawText(origin, name);
    p.setPen(kSilver);
    p.drawLine(0, 0, r.width() - 1, 0);
}

} // namespace ui
