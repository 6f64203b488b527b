// GridDelegate: draws and edits the cells of a DataGrid by the column types of
// its model: editors per type, parsing and refusal of typed values, the row
// colours, and the drop-down or ellipsis button drawn in the current cell.
#pragma once
#include <QStyledItemDelegate>

namespace ui {

class DataGrid;

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(DataGrid* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The button area at the right of a cell with a drop-down or ellipsis.
    static QRect buttonRect(const QRect& cell);
    // The column has a button (pick list, money, date, ellipsis).
    bool hasButton(const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    DataGrid* m_grid;
};

} // namespace ui
