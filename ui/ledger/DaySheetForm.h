// DaySheetForm: the day sheet on which a household member enters what was
// spent (TFConsume) or received (TFearning) on one day. Both sheets share this
// class; they differ only in the kind of sheet, which decides the wording, the
// accounts offered, the category tree and whether the budget is checked.
//
// The window holds the lines in a grid and the sheet's state (new or loaded for
// change, the loaded day, the one record it may be limited to). Every rule - a
// line's checks, the save checks, the budget and the posting itself - is the
// engine's (engine/ledger/DaySheet.h): the window gathers its lines into an
// engine::DaySheet and calls one function per step.
//
// A line is "in edit" from its first change (or from being appended) until the
// cursor leaves it or the sheet is saved; only then is it checked, as a data
// set checks a record when it is posted. A line appended and left untouched is
// dropped without a word, and a stored line without a category is removed at
// once.
#pragma once
#include "engine/ledger/DaySheet.h"
#include "engine/masterdata/CategoryTree.h"

#include <QPersistentModelIndex>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QToolBar;

namespace ui {

class DataGrid;
class GridModel;
struct DaySheetReport;

// The category picker the sheets call (SelectCategory of the master data);
// tests put a scripted one in its place. An empty function restores the real
// picker. search: the text typed into the cell that opened it.
using CategoryPicker =
    std::function<bool(engine::CategoryKind, engine::CategoryChoice&, QWidget* parent, const QString& search)>;
void SetCategoryPicker(CategoryPicker picker);

class DaySheetForm : public QWidget {
    Q_OBJECT
public:
    // Model columns: the shown ones in the order they are shown, then the
    // fields carried from loading to saving.
    enum Column {
        ColRecordType,
        ColRmoney,
        ColBankId,     // the account's short name
        ColRdate,
        ColCustomer,   // the person's name
        ColRemark,
        ColRecordId,
        ColTypeId,
        ColUserId,
        ColLinkman,
        ColTreeNodeID,
        ColStockid,
        ColMlv,
        ColLinkid,
        ColPiaohao,
        ColUsuf,
        ColDjbh,
        ColumnCount
    };

    DaySheetForm(engine::SheetKind kind, QWidget* parent = nullptr);
    ~DaySheetForm() override;

    // Reads the people and the accounts of the sheet. With no usable account it
    // says so and returns false: the sheet must not be opened.
    bool initialise();

    engine::SheetKind kind() const { return m_kind; }
    bool modifying() const { return m_modifying; }
    const QString& loadedDate() const { return m_loadedDate; }
    const QString& recordIdFilter() const { return m_recordIdFilter; }
    void setRecordIdFilter(const QString& recordId) { m_recordIdFilter = recordId.trimmed(); }

    DataGrid* grid() const { return m_grid; }
    GridModel* model() const { return m_model; }
    QDateEdit* dateEdit() const { return m_date; }
    QComboBox* personBox() const { return m_person; }
    QAction* action(const QString& objectName) const;
    QMenu* gridMenu() const { return m_popup; }
    // The account names offered, in list order.
    QStringList accountNames() const;

    // The sheet's lines as the engine sees them (names turned into ids).
    engine::DaySheet gatherSheet() const;
    // Lines that hold something (an appended, untouched line does not count).
    int lineCount() const;

    // ---- the commands of the window ----
    // 保存: stores the line in edit, checks, asks about the budget, posts,
    // offers to print and starts a new sheet. True when the sheet was posted.
    bool save();
    // 修改: loads the header date's stored lines for change. True when lines
    // were found.
    bool loadForModification();
    // 新增行: as a Down key in the grid (a new line at the end).
    void newLineCommand();
    // 删除行: deletes the current line after the question.
    void deleteLineCommand();
    // The category picker for a line (ellipsis, double-click, typing); typed
    // starts the picker's search.
    bool chooseCategory(int row, const QString& typed = QString());
    // A new, empty sheet dated today.
    void resetSheet();
    // For the modal edit of one stored record: the header date and person, the
    // record, the load; 修改 is switched off.
    void prepareRecordEdit(const QString& dateText, const QString& personName, const QString& recordId);
    void focusGrid();

    // Lines were typed, changed or removed since the sheet was last started,
    // loaded or saved.
    bool hasUnsavedChanges() const { return m_unsaved; }

signals:
    // The sheet was posted into the ledger (and starts anew).
    void posted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing with unsaved lines asks first, so a day's entries are never lost
    // by a stray click.
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_unsaved = false;
    struct Texts;
    const Texts& texts() const;

    void buildToolBar();
    void buildHeader();
    void buildGrid();
    void setupColumns();

    int appendLine();
    bool onRowLeave(int row);
    // Checks the line in edit and stores it: false with the message shown and
    // the named column selected. immediate: select and remove now, else after
    // the grid has finished moving.
    bool postLine(int row, bool immediate);
    void removeRowLater(int row);
    void clearEditState();
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void closeCellEditor(bool commit);
    bool storeLineInEdit();
    void setLineCommandsEnabled(bool enabled);

    engine::DaySheetLine lineAt(int row, bool placeholders) const;
    engine::DaySheet sheetOf(bool placeholders) const;
    void fillRows(const engine::DaySheet& sheet);
    DaySheetReport reportOf(const engine::DaySheet& sheet) const;
    bool budgetAllows(const engine::DaySheet& sheet);
    void checkKnownNames(const engine::DaySheet& sheet) const;
    QString headerDateText() const;
    int columnOf(engine::SheetColumn column) const;

    engine::SheetKind m_kind;
    bool m_modifying = false;
    QString m_loadedDate;
    QString m_recordIdFilter;
    std::vector<engine::NamedId> m_banks;    // BankList
    std::vector<engine::NamedId> m_people;   // items of the person box

    // The line in edit.
    QPersistentModelIndex m_editRow;
    bool m_editIsNew = false;
    bool m_editTouched = false;
    bool m_filling = false;      // the window itself is writing rows
    bool m_refused = false;      // a typed value was refused while storing

    QToolBar* m_toolBar = nullptr;
    QLabel* m_title = nullptr;
    QDateEdit* m_date = nullptr;
    QComboBox* m_person = nullptr;
    DataGrid* m_grid = nullptr;
    GridModel* m_model = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_save = nullptr;
    QAction* m_modify = nullptr;
    QAction* m_deleteLine = nullptr;
    QAction* m_newLine = nullptr;
};

// Shows form (not yet initialised) as a modal window of its own over parent (the
// main window when none is given), loaded with one stored record, and returns
// 1 once it has been closed; 0 when the sheet could not be opened (no usable
// account), after saying why. The form deletes itself.
int RunDaySheetForEdit(DaySheetForm* form, const QString& dateText, const QString& personName, const QString& recordId,
                       QWidget* parent = nullptr);

} // namespace ui
