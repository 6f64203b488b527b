// A list whose items the user drags with the mouse, inside the list or onto a
// partner list of the same dialog. The list only reports where the drag goes;
// the dialog decides what moves (a limit on the receiving list, which items).
#pragma once
#include <QListWidget>
#include <functional>

class QMimeData;

namespace ui {

class DragList : public QListWidget {
    Q_OBJECT
public:
    explicit DragList(const QString& objectName, QWidget* parent = nullptr);

    // What a drag started in this list carries: the list's name, so that the
    // receiving list knows where the items come from.
    QMimeData* dragData() const;

    // from: the list the drag started in (this one or a partner of the same
    // window); row: the row under the mouse, count() below the last item.
    using DragHandler = std::function<void(DragList* from, int row)>;
    // While the drag moves over this list (optional).
    void onDragMove(DragHandler handler) { m_onMove = std::move(handler); }
    // When the drag is dropped on this list.
    void onDrop(DragHandler handler) { m_onDrop = std::move(handler); }

    // Moves the current item (the last one clicked) to row; false when there
    // is nothing to move or it is there already.
    bool moveCurrentTo(int row);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The list a drag of this window started in, or nullptr for anything else.
    DragList* sourceOf(const QMimeData* data) const;
    int rowAt(const QPoint& pos) const;

    DragHandler m_onMove;
    DragHandler m_onDrop;
};

} // namespace ui
