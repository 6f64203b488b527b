// The month calendar of the start desktop. One Gregorian month as a 7 x 6 grid
// of day cells under a row of weekday names, a title line with the month (and
// the lunar year name) and two month-navigation buttons. Each day cell shows
// its number, optionally the lunar day or solar term, a "今天" mark, the
// festivals of that day and the day's calendar messages (income, expenses, due
// loans, notes) as lines of a name and a value.
//
// The control reads no database: the host hands it the message list (keys
// "yyyy-mm-dd" for a day, "S" + "mm-dd" for a solar festival, "M" + "mm-dd"
// for a lunar one, each with lines "name=value") and calls refresh(). Which
// entries belong on a day is the engine's rule (engine/calendar/CalendarKeys.h);
// the control lays the cells out and paints them.
#pragma once
#include "engine/calendar/CalendarKeys.h"
#include "ui/calendar/DayCellPainter.h"
#include "ui/calendar/MonthDayGrid.h"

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
#include <vector>

class QLabel;
class QToolButton;
class QDragMoveEvent;
class QDropEvent;

namespace ui {

// System: the colour set follows the system palette and the skin colours;
// Custom: the host sets it with setColors.
enum class CalendarColourStyle { System, Custom };

// One entry of the message list: a key and its lines "name=value".
struct CalendarMessageEntry {
    QString key;
    QStringList lines;
};

// Raised after the built-in painting of a cell. For a day cell the canvas is
// the cell's cached bitmap and rect is (0, 0, width, height); for a cell
// without a day (day -1) it is the grid itself and the cell's grid rectangle,
// and setting handled keeps the cell from being filled.
using CustomDrawCellHandler =
    std::function<void(QPainter& canvas, int x, int y, int day, const QRect& rect, bool selected, bool& handled)>;

class MonthCalendar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QDate Date READ date WRITE setDate NOTIFY dateChanged)
    Q_PROPERTY(bool ShowCHCal READ showCHCal WRITE setShowCHCal)
    Q_PROPERTY(QColor SkinSta READ skinSta WRITE setSkinSta)
    Q_PROPERTY(QColor SkinEnd READ skinEnd WRITE setSkinEnd)

public:
    explicit MonthCalendar(QWidget* parent = nullptr);
    ~MonthCalendar() override;

    // The current date. Setting a day of the shown month only moves the
    // selection; another month refills the grid. Until loaded() or a user
    // action, the first assignment of a day outside the shown month (the value
    // a host restores from its settings) shows today instead.
    QDate date() const { return m_date; }
    void setDate(const QDate& value);

    bool showCHCal() const { return m_showCHCal; }
    void setShowCHCal(bool on);
    CalendarColourStyle colourStyle() const { return m_colourStyle; }
    void setColourStyle(CalendarColourStyle style);
    QColor skinSta() const { return m_skinSta; }
    void setSkinSta(const QColor& colour);
    QColor skinEnd() const { return m_skinEnd; }
    void setSkinEnd(const QColor& colour);
    const CalendarColours& colors() const { return m_colors; }
    void setColors(const CalendarColours& colors);

    // The host's "form is loaded" step: layout, today as the date, title and
    // buttons, today selected. Ends the one-time replacement of a restored date.
    void loaded();
    // Rewrites title and buttons, resets the draw buffer and repaints.
    void refresh();

    // The message list. The entries are copied; setMessages refreshes.
    const QList<CalendarMessageEntry>& messages() const { return m_messages; }
    void setMessages(const QList<CalendarMessageEntry>& entries);
    void clearMessages();
    void addMessage(const QString& key, const QStringList& lines);

    void setOnCustomDrawCell(CustomDrawCellHandler handler) { m_onCustomDrawCell = std::move(handler); }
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
    MonthDayGrid* grid();   // laid out for the current size
    QString cellText(int col, int row) const;
    QPoint currentCell() const { return m_current; }
    QString titleText() const;
    QString previousButtonText() const;
    QString nextButtonText() const;
    // What a cell draws, the same data the painting uses.
    DayCellContent cellContent(int col, int row) const;
    // Where a day cell draws it (cells without a day: an empty layout).
    DayCellLayout cellLayout(int col, int row);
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
    friend class MonthDayGrid;

    void fillGrid();
    void selectCurrentDay();
    void writeTitle();
    void layoutChildren();
    void ensureLayout();
    void applySystemColours();
    void styleButtons();
    void assignDate(const QDate& value);
    void moveMonth(int months);
    const QImage& bufferedCell(int col, int row, bool selected);
    void paintCell(QPainter& painter, int col, int row);
    void startDrag();

    QDate m_date;
    bool m_replaceFirstOtherMonth = true;   // the one-time flag
    bool m_showCHCal = false;
    CalendarColourStyle m_colourStyle = CalendarColourStyle::System;
    QColor m_skinSta;
    QColor m_skinEnd;
    CalendarColours m_colors;

    MonthDayGrid* m_grid = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    std::array<std::array<QString, 7>, 7> m_cells;   // [row][col]
    QPoint m_current{-1, -1};
    QSize m_laidOutSize;

    // The draw buffer: one bitmap per cell (index col + 7 * row) for the normal
    // and one for the selected state.
    std::array<QImage, 49> m_normalBuffer;
    std::array<QImage, 49> m_selectedBuffer;

    QList<CalendarMessageEntry> m_messages;
    std::vector<engine::CalendarMessage> m_keyedMessages;   // the same, as the engine reads them
    CustomDrawCellHandler m_onCustomDrawCell;
    QPointer<QMenu> m_popupMenu;
    bool m_dragEnabled = false;
};

} // namespace ui
