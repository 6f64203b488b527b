// The cells of the month calendar: what a day cell shows, where its texts go
// at a given cell size and font, and the painting of day and weekday cells into
// the calendar's cached cell bitmaps. Which festivals and messages a day has is
// decided by the engine (engine/calendar/CalendarKeys.h); here they are only
// placed and drawn.
#pragma once
#include <QColor>
#include <QFont>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;

namespace ui {

// The colour set of the month calendar.
struct CalendarColours {
    QColor buttonFace;           // captions of the navigation buttons
    QColor window;               // day-cell background
    QColor emptyCell;            // cells without a day
    QColor gradientEnd;          // end of the header gradient
    QColor selectedGradientEnd;  // end of the selected cell's gradient
    QColor text;
};

// One of a day's message lines: a name and a value.
struct DayMessageLine {
    QString name;
    QString value;
    friend bool operator==(const DayMessageLine&, const DayMessageLine&) = default;
};

// Everything a day cell draws, in drawing order.
struct DayCellContent {
    int day = -1;                  // -1: a cell without a day (or the header row)
    QString dayText;               // the day number
    QString lunarText;             // lunar day or solar term; empty when not shown
    bool today = false;            // the "今天" mark
    QStringList festivals;         // side by side after the day number
    QList<DayMessageLine> lines;   // the day's messages, top to bottom
};

// Where a day cell's texts go, from the cell's size and the control's font:
// each text's ink box (the pixels it covers, in cell coordinates), the point
// its baseline starts at, and its font. The day number and the "今天" mark
// share the top line, the lunar line lies under them, the festivals fill the
// top line between number and mark, and the message lines start at linesTop.
// The fonts are the control's (the number), two points smaller (lunar line,
// festivals, messages) and two points larger (the mark); where the texts would
// not fit beside and under each other (a small control such as one of the
// default size 329 x 225) they shrink together, the mark first.
struct DayCellLayout {
    QFont numberFont;
    QFont lunarFont;    // may be smaller than smallFont for a long lunar text
    QFont markFont;
    QFont smallFont;    // message lines
    QFont festivalFont; // smallFont, or smaller to stay on the top line
    QRect number;
    QPoint numberOrigin;
    QRect lunar;        // empty without the lunar line
    QPoint lunarOrigin;
    QRect today;        // empty without the mark
    QPoint todayOrigin;
    QStringList festivals;          // as drawn (a name without room is shortened)
    QList<QRect> festivalRects;
    QList<QPoint> festivalOrigins;
    int linesTop = 0;
};
DayCellLayout LayoutDayCell(const QSize& cell, const QFont& font, bool showLunar, const DayCellContent& content);

// Paints a day cell over `cell` (its whole bitmap): the background (for the
// selected cell a gradient from gradientEnd to selectedGradientEnd), the day
// number, lunar line, today mark, festivals in red and message lines in blue.
void PaintDayCell(QPainter& canvas, const QRect& cell, const QFont& font, bool showLunar, const DayCellContent& content,
                  bool selected, const CalendarColours& colours);

// Paints a weekday cell: a gradient from top to bottom, the name in white
// centred by its ink (smaller where the row is low) and a silver top edge.
void PaintWeekdayCell(QPainter& canvas, const QRect& cell, const QFont& font, const QString& name, const QColor& top,
                      const QColor& bottom);

} // namespace ui
