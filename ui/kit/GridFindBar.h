// GridFindBar: the small find bar of a DataGrid (Ctrl+F). It floats over the top
// right corner of the grid: a text field, "查找下一个", a status ("未找到") and a
// close button. Enter and F3 find the next match, Escape closes and gives the
// focus back to the grid.
#pragma once
#include <QFrame>

class QLabel;
class QLineEdit;
class QToolButton;

namespace ui {

class DataGrid;

class GridFindBar : public QFrame {
    Q_OBJECT
public:
    explicit GridFindBar(DataGrid* grid);

    QLineEdit* edit() const { return m_edit; }
    QString status() const;
    // Opens the bar with the text selected, ready for typing.
    void open();
    // Searches from after the current cell; shows "未找到" when nothing matches.
    bool findNext();
    void place();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    DataGrid* m_grid;
    QLineEdit* m_edit;
    QToolButton* m_next;
    QLabel* m_status;
};

} // namespace ui
