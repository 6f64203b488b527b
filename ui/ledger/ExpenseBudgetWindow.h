// The expense budget window in its two modes. Budget sheet ("支出预算单"): next
// month's plan per expense category and person, made new or copied from a
// stored month, typed (planned amount, overrun action, remark), saved or
// deleted. Budget query ("预算支出查询"): planned and used amounts of any stored
// month, read-only, with export and print. Both narrow the rows by the
// category chosen in the tree on the left and by the person; a row that used
// more than planned is drawn in the overrun colour.
#pragma once
#include "engine/masterdata/CategoryTree.h"
#include "ui/kit/ListWindowFrame.h"

#include <QColor>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace engine {
class Session;
}

namespace ui {

class CategoryTreeView;

class ExpenseBudgetWindow : public ListWindowFrame {
    Q_OBJECT
public:
    enum class Mode { Sheet = 1, Query = 2 };
    enum Column {
        ColMonth, ColCaption, ColUserName, ColBdgJe, ColUseJe, ColAction, ColRemark,
        ColBdgType, ColCode, ColBdgMan, ColUserId, ColKey, ColumnCount
    };
    static inline const QColor OverrunColour{240, 220, 230};

    // Toolbar actions by object name: sheet "TBSave", "TBNew", "TBDelete",
    // "TBCite"; query "TBRefresh", "TBExport", "TBPrint"; both "TBCalc",
    // "TBClose". Header: the month box "Edit1", the month button "BMonth"
    // (query), the person box "ComboBoxUser"; the tree "TreeView1".
    ExpenseBudgetWindow(engine::Session& session, Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    QLineEdit* monthBox() const { return m_month; }
    QComboBox* personBox() const { return m_person; }
    CategoryTreeView* treeView() const { return m_tree; }
    // Whether the row is shown under the current tree node and person.
    bool isRowShown(int row) const;

protected:
    std::vector<QVariantList> loadRows() override;

private:
    void buildHeader();
    void fillPeople();
    void fillTree();
    // Lists the month in the box and sets the sheet's buttons by what it has.
    void load();
    void applyFilter();

    void saveBudget();
    void newBudget();
    void deleteBudget();
    void copyBudget();
    void chooseMonth();

    engine::Session& m_session;
    Mode m_mode;
    engine::CategoryTree m_categories;
    QLineEdit* m_month = nullptr;
    QPushButton* m_monthButton = nullptr;
    QComboBox* m_person = nullptr;
    CategoryTreeView* m_tree = nullptr;
    QAction* m_new = nullptr;
    QAction* m_delete = nullptr;
};

} // namespace ui
