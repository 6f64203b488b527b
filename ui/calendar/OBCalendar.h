// TOBCalendar: the month calendar of the start desktop. One Gregorian month as
// a 7 x 6 grid of day cells under a row of weekday names, a title line with the
// month (and the lunar year name) and two month-navigation buttons. Each day
// cell shows its number, optionally the lunar day or solar term, a "今天" mark,
// the festivals of that day and the day's calendar messages (income, expenses,
// due loans, notes) as lines of a name and a value.
//
// The control reads no database: the host hands it the message list (keys
// "yyyy-mm-dd" for a day, "S" + "mm-dd" for a solar festival, "M" + "mm-dd"
// for a lunar one, each with lines "name=value") and calls refresh().
//
// The unit also holds the two gradient painters used here and by the start
// desktop, and TMouseimage, a picture that reports the mouse entering and
// leaving it.
#pragma once
#include <QColor>
#include <QDate>
#include <QImage>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QToolButton;
class QDragMoveEvent;
class QDropEvent;

namespace ui {

// Vertical (direction 0: first colour at the top, 1: at the bottom) or
// horizontal (2: first colour at the left, 3: at the right) gradient of at most
// `bands` bands; fewer than 2 bands fill with the first colour.
void FillGradient(QPainter& canvas, const QRect& rect, const QColor& first, int bands, int direction,
                  const QColor& second);

// Decorative blend from the first to the second colour in 256 steps, painted
// off-screen at the rectangle's size and then copied. Styles: 0 strips left to
// right, 1 top to bottom, 2 concentric ellipses, 3 concentric rectangles,
// 4 mirrored from top and bottom, 5 mirrored from left and right, 6-9 diagonal
// from the top-left, top-right, bottom-left, bottom-right corner, 10 pyramid,
// 11 triangles from left and right, 12 triangles from top and bottom.
void PaintBlend(QPainter& canvas, int style, const QColor& first, const QRect& rect, const QColor& second);

enum class TOBCalcStyle { csWindows, csCool };

// The colour set of the control.
struct TOBColorDef {
    QColor buttonFace;           // captions of the navigation buttons
    QColor window;               // day-cell background
    QColor emptyCell;            // cells without a day
    QColor gradientEnd;          // end of the header gradient
    QColor selectedGradientEnd;  // end of the selected cell's gradient
    QColor text;
};

// One entry of the message list: a key and its lines "name=value".
struct TOBMessageEntry {
    QString key;
    QStringList lines;
};

struct TOBMessageLine {
    QString name;
    QString value;
    friend bool operator==(const TOBMessageLine&, const TOBMessageLine&) = default;
};

// Everything a day cell draws, in drawing order.
struct TOBCellContent {
    int day = -1;                  // -1: a cell without a day (or the header row)
    QString dayText;               // the day number
    QString lunarText;             // lunar day or solar term; empty when not shown
    bool today = false;            // the "今天" mark
    QStringList festivals;         // side by side after the day number
    QList<TOBMessageLine> lines;   // the day's messages, top to bottom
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
struct TOBCellLayout {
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
TOBCellLayout LayoutDayCell(const QSize& cell, const QFont& font, bool showLunar, const TOBCellContent& content);

// Raised after the built-in painting of a cell. For a day cell the canvas is
// the cell's cached bitmap and rect is (0, 0, width, height); for a cell
// without a day (day -1) it is the grid itself and the cell's grid rectangle,
// and setting handled keeps the cell from being filled.
using TOBCustomDrawCellEvent =
    std::function<void(QPainter& canvas, int x, int y, int day, const QRect& rect, bool selected, bool& handled)>;

class TOBCalendar;

// The 7 x 7 owner-drawn day grid inside the control.
class TOBGrid : public QWidget {
    Q_OBJECT
public:
    explicit TOBGrid(TOBCalendar* owner);

    int columnWidth() const { return m_columnWidth; }
    int rowHeight(int row) const { return row == 0 ? m_headerHeight : m_rowHeight; }
    void setSizes(int columnWidth, int headerHeight, int rowHeight);
    QRect cellRect(int col, int row) const;
    // The cell under a grid position, or (-1, -1).
    QPoint cellAt(const QPoint& pos) const;

signals:
    void dragOver(QDragMoveEvent* event);
    void dragDrop(QDropEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TOBCalendar* m_owner;
    int m_columnWidth = 0;
    int m_headerHeight = 0;
    int m_rowHeight = 0;
    QPoint m_pressPos;
    bool m_pressed = false;
};

class TOBCalendar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QDate Date READ date WRITE setDate NOTIFY dateChanged)
    Q_PROPERTY(bool ShowCHCal READ showCHCal WRITE setShowCHCal)
    Q_PROPERTY(QColor SkinSta READ skinSta WRITE setSkinSta)
    Q_PROPERTY(QColor SkinEnd READ skinEnd WRITE setSkinEnd)

public:
    explicit TOBCalendar(QWidget* parent = nullptr);
    ~TOBCalendar() override;

    // The current date. Setting a day of the shown month only moves the
    // selection; another month refills the grid. Until loaded() or a user
    // action, the first assignment of a day outside the shown month (the value
    // a host restores from its settings) shows today instead.
    QDate date() const { return m_date; }
    void setDate(const QDate& value);

    bool showCHCal() const { return m_showCHCal; }
    void setShowCHCal(bool on);
    TOBCalcStyle calcStyle() const { return m_calcStyle; }
    void setCalcStyle(TOBCalcStyle style);
    QColor skinSta() const { return m_skinSta; }
    void setSkinSta(const QColor& colour);
    QColor skinEnd() const { return m_skinEnd; }
    void setSkinEnd(const QColor& colour);
    const TOBColorDef& colors() const { return m_colors; }
    void setColors(const TOBColorDef& colors);

    // The host's "form is loaded" step: layout, today as the date, title and
    // buttons, today selected. Ends the one-time replacement of a restored date.
    void loaded();
    // Rewrites title and buttons, resets the draw buffer and repaints.
    void refresh();

    // The message list. The entries are copied; setMessages refreshes.
    const QList<TOBMessageEntry>& messages() const { return m_messages; }
    void setMessages(const QList<TOBMessageEntry>& entries);
    void clearMessages();
    void addMessage(const QString& key, const QStringList& lines);

    void setOnCustomDrawCell(TOBCustomDrawCellEvent handler) { m_onCustomDrawCell = std::move(handler); }
    void setPopupMenu(QMenu* menu) { m_popupMenu = menu; }
    QMenu* popupMenu() const { return m_popupMenu; }
    // Dragging a day out of the grid (with the selected cell's picture).
    void setDragEnabled(bool on) { m_dragEnabled = on; }
    bool dragEnabled() const { return m_dragEnabled; }
    // Accepting drops on the grid (dragOver / dragDrop are raised).
    void setCellDropsEnabled(bool on);

    // The month navigation buttons' actions.
    void showPreviousMonth();
    void showNextMonth();
    // The user's selection of a cell: only rows 1-6 with a day can be chosen.
    bool selectCell(int col, int row);

    // Grid state, for hosts and tests.
    TOBGrid* grid();   // laid out for the current size
    QString cellText(int col, int row) const;
    QPoint currentCell() const { return m_current; }
    QString titleText() const;
    QString previousButtonText() const;
    QString nextButtonText() const;
    // What a cell draws, the same data the painting uses.
    TOBCellContent cellContent(int col, int row) const;
    // Where a day cell draws it (cells without a day: an empty layout).
    TOBCellLayout cellLayout(int col, int row);
    // The cell's picture as painted (through the draw buffer).
    QImage cellImage(int col, int row, bool selected);
    // The drag picture: the selected-state bitmap of the current cell with
    // fuchsia as the transparent colour.
    QPixmap dragImage();
    void resetDrawBuffer();

signals:
    void dateChanged();
    void monthChanged();
    void doubleClicked();
    void dragOver(QDragMoveEvent* event);
    void dragDrop(QDropEvent* event);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TOBGrid;

    void fillGrid();
    void selectCurrentDay();
    void writeTitle();
    void layoutChildren();
    void ensureLayout();
    void applyWindowsColours();
    void styleButtons();
    void assignDate(const QDate& value);
    void moveMonth(int months);
    const QImage& bufferedCell(int col, int row, bool selected);
    void paintDayCell(QImage& image, int col, int row, bool selected);
    void paintCell(QPainter& painter, int col, int row);
    void startDrag();

    QDate m_date;
    bool m_replaceFirstOtherMonth = true;   // the one-time flag
    bool m_showCHCal = false;
    TOBCalcStyle m_calcStyle = TOBCalcStyle::csWindows;
    QColor m_skinSta;
    QColor m_skinEnd;
    TOBColorDef m_colors;

    TOBGrid* m_grid = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    std::array<std::array<QString, 7>, 7> m_cells;   // [row][col]
    QPoint m_current{-1, -1};
    QSize m_laidOutSize;

    // TOBDrawBuffer: one bitmap per cell (index col + 7 * row) for the normal
    // and one for the selected state.
    std::array<QImage, 49> m_normalBuffer;
    std::array<QImage, 49> m_selectedBuffer;

    QList<TOBMessageEntry> m_messages;
    TOBCustomDrawCellEvent m_onCustomDrawCell;
    QPointer<QMenu> m_popupMenu;
    bool m_dragEnabled = false;
};

// A picture that raises mouseEntered / mouseLeft when the mouse enters or
// leaves it, and passes on moves, presses and releases with their positions.
// The host paints on canvas() and calls update().
class TMouseimage : public QWidget {
    Q_OBJECT
public:
    explicit TMouseimage(QWidget* parent = nullptr);

    QImage& canvas() { return m_image; }
    const QImage& image() const { return m_image; }
    void setImage(const QImage& image);
    bool stretch() const { return m_stretch; }
    void setStretch(bool on);
    bool isMouseInside() const { return m_inside; }

signals:
    void mouseEntered();
    void mouseLeft();
    void mouseMoved(const QPoint& pos);
    void mousePressed(const QPoint& pos, Qt::MouseButton button);
    void mouseReleased(const QPoint& pos, Qt::MouseButton button);
    void clicked(const QPoint& pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
    bool m_stretch = false;
    bool m_inside = false;
    bool m_pressedInside = false;
};

} // namespace ui
