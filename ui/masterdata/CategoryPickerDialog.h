// CategoryPickerDialog and SelectCategory: the modal picker with which the entry
// sheets choose a detail category (a leaf) of the income or expense tree.
#pragma once
#include "engine/masterdata/CategoryTree.h"

#include <QDialog>

namespace engine {
class Session;
}

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace engine {
class Database;
}

namespace ui {

class CategoryPickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit CategoryPickerDialog(engine::CategoryKind kind, QWidget* parent = nullptr);

    // Loads the tree; false when it is empty (the picker is then not shown).
    // Throws engine::Error when the database cannot be read.
    bool load(engine::Database& db);

    QTreeWidget* treeView() const { return m_view; }
    QPushButton* selectButton() const { return m_select; }
    // The category chosen, valid after the dialog was accepted.
    const engine::CategoryChoice& choice() const { return m_choice; }
    // Selects the node whose caption is caption; false when there is none.
    bool selectCaption(const QString& caption);
    // The search typed so far: selects the first detail item (else the first
    // category) whose caption contains it. Typing into the tree appends to it,
    // Backspace takes the last character back.
    void setSearchText(const QString& text);
    const QString& searchText() const { return m_search; }

    // "选择(&S)" and Enter: a leaf closes the picker with OK; a node with
    // children says "请选择此分类的明细项！" and the picker stays open.
    bool confirmCurrent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addItem(const engine::CategoryNode* node, QTreeWidgetItem* parentItem);
    void onDoubleClicked(QTreeWidgetItem* item);

    engine::CategoryKind m_kind;
    engine::CategoryTree m_tree;
    engine::CategoryChoice m_choice;
    QTreeWidget* m_view = nullptr;
    QPushButton* m_select = nullptr;
    QLabel* m_searchLabel = nullptr;
    QString m_search;
};

// Shows the picker of the given tree. True with the chosen leaf's id, caption,
// margin rate and stock id; false when the user closes the picker without a
// choice, or when the tree is empty: then "请先维护...分类树，再进行选择！" is shown
// and the tree's maintenance window is opened. search: text typed so far (the
// picker opens at the first category that contains it).
bool SelectCategory(engine::Session& session, engine::CategoryKind kind, engine::CategoryChoice& choice,
                    QWidget* parent = nullptr, const QString& search = QString());
// The same with the kind named "Consume" or "Earning" (any letter case).
bool SelectCategory(engine::Session& session, const QString& kind, engine::CategoryChoice& choice,
                    QWidget* parent = nullptr);

} // namespace ui
