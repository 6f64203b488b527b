// The 7 x 7 owner-drawn grid of the month calendar: the weekday row and six
// rows of day cells, one pixel of grid line after every column and row. It
// hands mouse, key, context-menu and drag events to its calendar, which paints
// the cells.
#pragma once
#include <QPoint>
#include <QRect>
#include <QWidget>

class QDragMoveEvent;
class QDropEvent;

namespace ui {

class MonthCalendar;

class MonthDayGrid : public QWidget {
    Q_OBJECT
public:
    explicit MonthDayGrid(MonthCalendar* owner);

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
    MonthCalendar* m_owner;
    int m_columnWidth = 0;
    int m_headerHeight = 0;
    int m_rowHeight = 0;
    QPoint m_pressPos;
    bool m_pressed = false;
};

} // namespace ui
