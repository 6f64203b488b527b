// DaySheetWindow: the day sheet on which a household member enters what was
// spent (ExpenseSheet) or received (IncomeSheet) on one day. Both sheets share
// this class; they differ only in the kind of sheet, which decides the
// wording, the accounts offered, the category tree and whether the budget is
// checked.
//
// The window holds the lines in the entry-sheet frame's grid and the sheet's
// state (new or loaded for change, the loaded day, the one record it may be
// limited to). Every rule - a line's checks, the save checks, the budget and
// the posting itself - is the engine's (engine/ledger/DaySheet.h): the window
// gathers its lines into an engine::DaySheet and calls one function per step.
// A stored line without a category is removed at once.
#pragma once
#include "engine/ledger/DaySheet.h"
#include "engine/masterdata/CategoryTree.h"
#include "ui/kit/EntrySheetFrame.h"
#include "ui/kit/SheetColumns.h"

#include <functional>
#include <vector>

namespace engine {
class Session;
}

namespace ui {

struct DaySheetReport;

// The category picker the sheets call (SelectCategory of the master data);
// tests put a scripted one in its place. An empty function restores the real
// picker. search: the text typed into the cell that opened it.
using CategoryPicker =
    std::function<bool(engine::CategoryKind, engine::CategoryChoice&, QWidget* parent, const QString& search)>;
void SetCategoryPicker(CategoryPicker picker);
// Opens the category picker the sheets use (the scripted one when a test put
// one in place) on the leaves of kind; true when one was chosen.
bool PickSheetCategory(engine::Session& session, engine::CategoryKind kind, engine::CategoryChoice& choice,
                       QWidget* parent, const QString& search = QString());

class DaySheetWindow : public EntrySheetFrame {
    Q_OBJECT
public:
    // Model columns: the shown ones in the order they are shown, then the
    // fields carried from loading to saving.
    enum Column {
        ColRecordType, ColRmoney, ColBankId /* the account's short name */, ColRdate, ColCustomer /* the person's name */,
        ColRemark, ColRecordId, ColTypeId, ColUserId, ColLinkman, ColTreeNodeID, ColStockid, ColMlv, ColLinkid,
        ColPiaohao, ColUsuf, ColDjbh, ColumnCount
    };

    DaySheetWindow(engine::Session& session, engine::SheetKind kind, QWidget* parent = nullptr);

    // Reads the people and the accounts of the sheet. With no usable account it
    // says so and returns false: the sheet must not be opened.
    bool initialise();

    engine::SheetKind kind() const { return m_kind; }
    // The account names offered, in list order.
    QStringList accountNames() const { return NamesOf(m_banks); }

    // The sheet's lines as the engine sees them (names turned into ids).
    engine::DaySheet gatherSheet() const { return sheetOf(false); }
    int lineCount() const { return lines().lineCount(); }

    // 保存: stores the line in edit, checks, asks about the budget, posts,
    // offers to print and starts a new sheet. True when the sheet was posted.
    bool save() override;
    // 修改: loads the header date's stored lines for change. True when lines
    // were found.
    bool loadForModification() override;
    // The category picker for a line (ellipsis, double-click, typing); typed
    // starts the picker's search.
    bool chooseCategory(int row, const QString& typed = QString());
    // A new, empty sheet dated today.
    void resetSheet();

private:
    engine::DaySheetLine lineAt(int row, bool placeholders) const;
    engine::DaySheet sheetOf(bool placeholders) const;
    DaySheetReport reportOf(const engine::DaySheet& sheet) const;
    bool budgetAllows(const engine::DaySheet& sheet);

    engine::Session& m_session;
    engine::SheetKind m_kind;
    SheetTable<engine::DaySheetLine> m_table;
    std::vector<engine::NamedId> m_banks;    // the accounts offered
    std::vector<engine::NamedId> m_people;   // items of the person box
};

// Shows form (not yet initialised) as a modal window of its own over parent (the
// main window when none is given), loaded with one stored record, and returns
// 1 once it has been closed; 0 when the sheet could not be opened (no usable
// account), after saying why. The form deletes itself.
int RunDaySheetForEdit(DaySheetWindow* form, const QString& dateText, const QString& personName,
                       const QString& recordId, QWidget* parent = nullptr);

} // namespace ui
