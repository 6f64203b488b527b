// "导航栏设置": which commands the start desktop shows as buttons, in which
// order, and whether the desktop opens with the main window. The added
// functions (at most ten) are on the right, the remaining registered commands
// on the left; arrows and drag and drop move them across, dragging inside a
// list reorders it.
#pragma once
#include <QDialog>

class QCheckBox;
class QPushButton;
class QToolButton;

namespace engine { class Session; }

namespace ui {

class DragList;

class NavigationSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit NavigationSettingsDialog(engine::Session& session, QWidget* parent = nullptr);

    DragList* addedList() const { return m_added; }
    DragList* availableList() const { return m_available; }
    QCheckBox* showCheck() const { return m_show; }
    QToolButton* addButton() const { return m_addButton; }
    QToolButton* removeButton() const { return m_removeButton; }
    QPushButton* applyButton() const { return m_apply; }

private:
    // Moves the selected items of from (from the bottom up) that the other
    // list lacks to its end; the added list takes no more than ten.
    void moveSelected(DragList* from, DragList* to);
    void dropped(DragList* target, DragList* from, int row);
    void apply();

    engine::Session& m_session;
    DragList* m_available;
    DragList* m_added;
    QCheckBox* m_show;
    QToolButton* m_addButton;
    QToolButton* m_removeButton;
    QPushButton* m_apply;
};

} // namespace ui
