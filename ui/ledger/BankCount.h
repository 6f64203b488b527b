// TFBankCount: the bank transfer sheet ("银行转账单"). One sheet holds the
// transfers of one day; each line moves an amount from one of the household's
// accounts to another. Saving hands the lines to engine::PostTransferSheet,
// which stores each line as a pair of BCK ledger lines and moves both
// balances; a day loaded with 修改 is replaced as a whole (or only the one pair
// the sheet was opened for), and every saved pair gets two new numbers.
//
// The window keeps the lists it offers (accounts and people, names carrying
// their ids), the sheet's state (Modifying, LoadedDate, RecordIdFilter) and
// the grid; the rules, the checks and the writing are the engine's.
#pragma once
#include "engine/ledger/BankCount.h"

#include <QString>
#include <QWidget>
#include <vector>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QToolBar;

namespace ui {

class DataGrid;
class GridModel;

class TFBankCount : public QWidget {
    Q_OBJECT
public:
    // Model columns; the hidden ones carry ids and the loaded description.
    enum Column {
        ColFromBank, ColToBank, ColFromBankId, ColToBankId, ColRecordType, ColRmoney, ColRdate, ColUserId,
        ColCustomer, ColRemark, ColCustomerId, ColumnCount
    };

    explicit TFBankCount(QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    GridModel* model() const { return m_model; }
    QDateEdit* dateEdit() const { return m_date; }
    QComboBox* personBox() const { return m_person; }
    // Toolbar actions by object name: "ToolButton1" 保存, "ToolButton6" 修改,
    // "ToolButton4" 删除行, "ToolButton8" 新增行, "ToolButton5" 计算器,
    // "ToolButton3" 关闭.
    QAction* action(const QString& name) const;

    bool isModifying() const { return m_modifying; }
    QString loadedDate() const { return m_loadedDate; }
    QString recordIdFilter() const { return m_recordIdFilter; }
    void setRecordIdFilter(const QString& recordId) { m_recordIdFilter = recordId.trimmed(); }
    // Header values.
    void setHeaderDate(const QDate& date);
    // Selects a person of the box by name; false when the name is not listed.
    bool selectPerson(const QString& name);
    // Account names of the pick lists, in list order.
    QStringList accountNames() const;

    // A new empty sheet dated today (warns when fewer than two accounts exist).
    void resetSheet();
    // 修改: loads the transfers of the header date (only the pair of
    // RecordIdFilter when set). True when any was found.
    bool loadForModification();
    // 保存: checks and posts the sheet; true when it was written (the sheet is
    // then new again).
    bool saveSheet();
    // 删除行: asks, then removes the current line.
    void deleteCurrentLine();
    // 新增行: a Down key for the grid (appends on the last line).
    void newLine();

    // The sheet as the engine sees it (rows that are entirely empty are left out).
    engine::TransferSheet gatherSheet() const;
    // Lines were typed, changed or removed since the sheet was last started,
    // loaded or saved.
    bool hasUnsavedChanges() const { return m_unsaved; }

signals:
    // The sheet was posted into the ledger (and starts anew).
    void posted();

protected:
    // Closing with unsaved transfers asks first.
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_unsaved = false;
    void buildGrid();
    void loadLists();
    bool checkRow(int row);
    void dropRowLater(int row);
    void onCellEdited(int row, int column);
    void fillLineDefaults(int row);
    QString accountId(const QString& name) const;
    QString personId(const QString& name) const;
    void closeWindow();

    std::vector<engine::NamedId> m_accounts;
    std::vector<engine::NamedId> m_people;
    bool m_modifying = false;
    QString m_loadedDate;
    QString m_recordIdFilter;
    bool m_filling = false;

    QToolBar* m_toolBar = nullptr;
    QLabel* m_title = nullptr;
    QDateEdit* m_date = nullptr;
    QComboBox* m_person = nullptr;
    DataGrid* m_grid = nullptr;
    GridModel* m_model = nullptr;
};

// The sheet for one stored transfer, opened by the flow list: a separate modal
// window dated dateText ("yyyy-mm-dd") with the person selected, loaded for
// the pair that recordId (either line of it) belongs to, 修改 disabled.
// Returns 1 when the window has been closed.
int ShowBankCountForEdit(const QString& dateText, const QString& personName, const QString& recordId,
                         QWidget* parent = nullptr);

} // namespace ui
