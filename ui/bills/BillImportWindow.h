// BillImportWindow: the window "导入账单" (FBillImport) in which a household
// brings the bill of Alipay, WeChat Pay or a bank card into the ledger. The
// user opens a bill file; the engine recognises its layout and plans every
// row (engine/bills/BillImport.h): posted or not and why, with a category,
// an account and a person. The grid shows that plan; the user checks or
// unchecks rows, chooses categories (and whether the choice is remembered
// for the counterparty or a keyword of the goods text), accounts and people,
// decides how a refunded payment is taken, and posts. Every decision is an
// engine call on the plan; the grid is only redrawn from it.
#pragma once
#include "engine/bills/BillImport.h"
#include "ui/kit/ListWindowFrame.h"

#include <optional>

class QComboBox;
class QLabel;

namespace engine {
class Session;
}

namespace ui {

class BillImportWindow : public ListWindowFrame {
    Q_OBJECT
public:
    enum Column {
        ColCheck, ColDate, ColDirection, ColAmount, ColCounterparty, ColGoods, ColCategory, ColAccount, ColPerson,
        ColReason, ColIndex, ColumnCount
    };

    explicit BillImportWindow(engine::Session& session, QWidget* parent = nullptr);

    // Reads and plans a bill (what "打开账单…" does after the file dialog).
    // False, after saying why, when the file is no bill that can be read.
    bool openBill(const QString& path);

    const engine::BillImportPlan& plan() const { return m_plan; }
    bool hasPlan() const { return m_bill.has_value(); }
    // The row of the grid that shows the plan's row index; -1 when none.
    int gridRowOf(std::size_t index) const;
    QLabel* sourceLabel() const { return m_source; }
    QLabel* countsLabel() const { return m_counts; }
    QComboBox* accountBox() const { return m_account; }
    QComboBox* personBox() const { return m_person; }

    // The counts of a plan or of a posting ("将导入 3 笔；已导入过 1 笔，...").
    static QString CountsText(const engine::BillImportCounts& counts, const QString& postedWord);

protected:
    std::vector<QVariantList> loadRows() override;

private:
    void chooseFile();
    void plan();
    void setAllChecked(bool checked);
    void post();
    // Redraws the rows from the plan; in place when the rows stay the same.
    void showPlan();
    void onCellChanged(const QModelIndex& index);
    void chooseCategory(int gridRow, const QString& typed, std::optional<engine::BillRuleField> field);
    void showRowMenu(const QPoint& position);
    std::size_t planIndex(int gridRow) const;
    QVariantList rowOf(std::size_t index) const;
    void buildHeader();
    void fillLists();
    // A new default account or person: the plan is made again, after asking
    // when that drops choices the user made; box goes back to previous on No.
    void defaultsChanged(QComboBox* box, int& previous);

    engine::Session& m_session;
    std::optional<engine::BillFile> m_bill;
    engine::BillImportPlan m_plan;
    std::vector<engine::NamedId> m_banks;
    std::vector<engine::NamedId> m_people;
    bool m_drawing = false;   // the grid is being redrawn from the plan, not edited
    bool m_choicesMade = false;   // the user changed the plan since it was made
    int m_accountIndex = -1;
    int m_personIndex = -1;
    QLabel* m_file = nullptr;
    QLabel* m_source = nullptr;
    QLabel* m_counts = nullptr;
    QComboBox* m_account = nullptr;
    QComboBox* m_person = nullptr;
};

} // namespace ui
