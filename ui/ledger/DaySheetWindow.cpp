/*
 * Implements the day sheet window. It builds the column table and the look for the sheet's kind,
 * hooks the grid's line checks up to engine checks, and runs category picking, loading for change
 * and saving. The lines live in the frame's grid model. lineAt reads one row through m_table and
 * turns account and person names into ids taken from m_banks and m_people, which initialise fills.
 * save goes through its steps in a fixed order and stops at the first one that fails. The category
 * picker sits in one static slot that SetCategoryPicker can replace.
 */
#include "ui/ledger/DaySheetWindow.h"

#include "engine/Error.h"
#include "engine/store/TextRules.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/EngineAction.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/PrintPrompt.h"
#include "ui/kit/Resources.h"
#include "ui/kit/ReportTemplate.h"
#include "ui/ledger/SheetLook.h"
#include "ui/masterdata/CategoryPickerDialog.h"
#include "ui/kit/Text.h"
#include "engine/shell/Session.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QTimer>

namespace ui {

namespace {

// A function-local static is built on first use, so the slot exists whenever SetCategoryPicker or
// PickSheetCategory first reaches it.
CategoryPicker& pickerSlot()
{
    static CategoryPicker picker;
    return picker;
}

using Line = engine::DaySheetLine;
using engine::SheetColumn;

} // namespace

void SetCategoryPicker(CategoryPicker picker)
{
    // Every later PickSheetCategory call uses this picker; moving in an empty function makes the
    // slot test false again.
    pickerSlot() = std::move(picker);
}

bool PickSheetCategory(engine::Session& session, engine::CategoryKind kind, engine::CategoryChoice& choice,
                       QWidget* parent, const QString& search)
{
    // An empty std::function converts to false, so the master-data SelectCategory runs; a set slot
    // gets the same arguments without the session.
    return pickerSlot() ? pickerSlot()(kind, choice, parent, search) : SelectCategory(session, kind, choice, parent, search);
}

namespace {

// Wording of the two kinds of sheet.
struct Texts {
    // Captions for the window, the person label, the five shown columns and the delete
    // confirmation.
    QString caption, personLabel, category, amount, account, date, person, deleteQuestion;
    // The category tree the ellipsis picker opens on.
    engine::CategoryKind tree;
};

const Texts& textsOf(engine::SheetKind kind)
{
    // Both wording sets are built once and returned by reference, so a caller may keep the
    // reference.
    static const Texts expense{"支出登记单", "支 出 人：", "支出类型", "支出金额", "支出帐户", "支出日期", "支出人",
                               "确定删除当前记录吗？", engine::CategoryKind::Consume};
    static const Texts income{"收入登记单", "收 入 人：", "收入类型", "收入金额", "收入帐户", "收入日期", "收入人",
                              "确定删除当前记录？", engine::CategoryKind::Earning};
    // Any kind other than Expense gets the income wording.
    return kind == engine::SheetKind::Expense ? expense : income;
}

SheetTable<Line> tableOf(engine::SheetKind kind)
{
    const Texts& t = textsOf(kind);
    auto hidden = [](const char* key, std::string Line::*member) {
        return TextField<Line>(GridColumn::hiddenField(QString::fromLatin1(key)), member);
    };
    // Entries must stay in the order of the header's Column enum, because the window addresses
    // cells by those numbers. The BankId and Customer columns hold names (BankName, CustomerName);
    // lineAt looks up their ids. The SheetColumn tag lets an engine problem be pointed back at its
    // grid column.
    return SheetTable<Line>(
        {TextField<Line>(GridColumn::text("recordtype", t.category, 20).withEllipsis(), &Line::recordtype,
                         SheetColumn::Category),
         MoneyField<Line>(GridColumn::money("Rmoney", t.amount, 12), &Line::Rmoney, SheetColumn::Amount),
         TextField<Line>(GridColumn::text("BankId", t.account, 14), &Line::BankName, SheetColumn::Account),
         DateField<Line>(GridColumn::date("Rdate", t.date, 12), &Line::Rdate, SheetColumn::Date),
         TextField<Line>(GridColumn::text("Customer", t.person, 12), &Line::CustomerName, SheetColumn::Person),
         TextField<Line>(GridColumn::text("remark", "备  注", 22), &Line::remark, SheetColumn::None, false),
         hidden("recordid", &Line::recordid), hidden("TypeId", &Line::TypeId), hidden("userid", &Line::userid),
         hidden("Linkman", &Line::Linkman), hidden("TreeNodeID", &Line::TreeNodeID), hidden("Stockid", &Line::Stockid),
         IntegerField<Line>(GridColumn::hiddenField("mlv", ColumnType::Integer), &Line::mlv),
         hidden("Linkid", &Line::Linkid), hidden("piaohao", &Line::piaohao),
         CheckField<Line>(GridColumn::hiddenField("usuf", ColumnType::Check).asReadOnly(), &Line::usuf),
         hidden("djbh", &Line::djbh)});
}

EntrySheetLook lookOf(engine::SheetKind kind)
{
    const Texts& t = textsOf(kind);
    // Starts from the shared ledger look and overrides only what this sheet sets differently: the
    // first and summed columns, the delete question and the grid menu.
    EntrySheetLook look = LedgerSheetLook(t.caption, t.personLabel);
    look.separatorBeforeCalculator = true;
    look.firstColumn = DaySheetWindow::ColRecordType;
    look.sumColumn = DaySheetWindow::ColRmoney;
    look.imeColumn = DaySheetWindow::ColRemark;
    look.deleteQuestion = t.deleteQuestion;
    look.gridMenu = true;
    return look;
}

} // namespace

// tableOf runs twice, once for the frame's grid columns and once for m_table. Both calls use the
// same kind, so they agree.
DaySheetWindow::DaySheetWindow(engine::Session& session, engine::SheetKind kind, QWidget* parent)
    : EntrySheetFrame(lookOf(kind), tableOf(kind).gridColumns(), parent),
      m_session(session), m_kind(kind), m_table(tableOf(kind))
{
    connect(grid(), &DataGrid::ellipsisClicked, this, [this](int row, int column, const QString& typed) {
        // Only the category column's ellipsis opens the picker; the cell's typed text becomes the
        // picker's search.
        if (column == ColRecordType) chooseCategory(row, typed);
    });
    // A loaded day can only be changed or thinned out.
    lines().mayAppend = [this] { return !modifying() && action("ToolButton8")->isEnabled(); };
    lines().check = [this](int row) -> std::optional<RowProblem> {
        // The check runs with placeholders, so an account or person name that is not in the lists
        // still counts as given. The problem's engine column maps to a grid column, or to the
        // category column when it has none.
        const auto problem = engine::CheckDaySheetLine(m_kind, lineAt(row, /*placeholders*/ true));
        if (!problem) return std::nullopt;
        return RowProblem{Utf8(problem->message), m_table.columnFor(problem->column, ColRecordType)};
    };
    // Judged on the placeholder-filled line, like the row check.
    lines().droppable = [this](int row) { return engine::IsDroppableLine(lineAt(row, true)); };
    // The bills of Alipay, WeChat Pay and the banks come in from here as well.
    QVector<QIcon> icons;
    LoadImageListResources(icons, QStringLiteral("BMP_DOWN"));
    // resize(1) makes sure icons[0] exists even when no image loads; the added entry is an empty
    // icon.
    icons.resize(1);
    QAction* import = addSheetAction(QStringLiteral("导入账单(&I)"), icons[0], QStringLiteral("ToolButtonImport"));
    connect(import, &QAction::triggered, this, [] { RunCommand(Str(1019), QString()); });
}

bool DaySheetWindow::initialise()
{
    // People and accounts are read in one engine action. If either load fails, the action reports
    // it with the given message and the sheet is not opened.
    const bool read = RunEngineAction(this, [this] {
        m_people = engine::LoadSheetPeople(m_session.connection(), m_session.CurrentUser);
        m_banks = engine::LoadSheetAccounts(m_session.connection(), m_kind);
    }, QStringLiteral("系统初始化时错..."));
    if (!read) return false;
    offerPeople(m_people, Utf8(engine::Trimmed(m_session.CurrentUser.UserName)), ColCustomer);

    // Without an account no line can carry one, so the caller must not show the sheet.
    if (m_banks.empty()) {
        MessageService::information(this, Utf8(engine::NoUsableAccountMessage));
        return false;
    }
    // The account column offers the names in m_banks order.
    model()->setPickList(ColBankId, accountNames());
    resetSheet();
    return true;
}

engine::DaySheetLine DaySheetWindow::lineAt(int row, bool placeholders) const
{
    // Example: an account cell holding a name that is not in m_banks gets an empty BankId. With
    // placeholders the name itself is copied in, so a presence check passes, while gatherSheet
    // (placeholders false) keeps the id empty.
    engine::DaySheetLine line = m_table.lineAt(*model(), row);
    line.BankId = IdOfName(m_banks, line.BankName);
    line.Customer = IdOfName(m_people, line.CustomerName);
    if (placeholders) {
        // For the checks that only ask whether a value is there.
        if (line.BankId.empty()) line.BankId = line.BankName;
        if (line.Customer.empty()) line.Customer = line.CustomerName;
    }
    return line;
}

engine::DaySheet DaySheetWindow::sheetOf(bool placeholders) const
{
    engine::DaySheet sheet;
    sheet.kind = m_kind;
    sheet.Modifying = modifying();
    sheet.LoadedDate = Std(loadedDate());
    sheet.RecordIdFilter = Std(recordIdFilter());
    for (int row = 0; row < model()->rowCount(); ++row)
        if (!lines().isPendingBlank(row)) sheet.lines.push_back(lineAt(row, placeholders));
    return sheet;
}

bool DaySheetWindow::chooseCategory(int row, const QString& typed)
{
    // A row outside the model is refused before the dialog opens.
    if (row < 0 || row >= model()->rowCount()) return false;
    engine::CategoryChoice choice;
    const engine::CategoryKind tree = textsOf(m_kind).tree;
    const bool chosen = PickSheetCategory(m_session, tree, choice, this, typed);
    // The row count is checked again after the modal picker returns; a row that is gone by then is
    // not written.
    if (!chosen || row >= model()->rowCount()) return false;
    // The line goes into edit; account, person and date start again from the
    // sheet's defaults, also on a line that had others.
    GridModel* m = model();
    m->setValue(row, ColRecordType, Utf8(choice.Caption));
    m->setValue(row, ColTreeNodeID, Utf8(choice.NodeId));
    m->setValue(row, ColStockid, Utf8(choice.StockId));
    // MarginRate goes in as a 64-bit integer to suit the integer mlv column.
    m->setValue(row, ColMlv, static_cast<qlonglong>(choice.MarginRate));
    // The first account in list order becomes the default; with no accounts the cell is cleared.
    m->setValue(row, ColBankId, m_banks.empty() ? QString() : Utf8(m_banks.front().name));
    m->setValue(row, ColUserId, Utf8(m_session.CurrentUser.UserId));
    m->setValue(row, ColCustomer, personBox()->currentText().trimmed());
    m->setValue(row, ColRdate, dateEdit()->date());
    m->setValue(row, ColUsuf, false);
    // The cursor moves to the column after the category, so entry goes on from there.
    grid()->setCurrentIndex(m->index(row, columnAfter(ColRecordType)));
    grid()->setFocus();
    return true;
}

void DaySheetWindow::resetSheet()
{
    startNewSheet();
    // Turns line commands back on, because a voucher-made load may have turned them off.
    setLineCommandsEnabled(true);
}

bool DaySheetWindow::loadForModification()
{
    // The open cell editor is closed before the lines are counted for the discard question.
    lines().closeCellEditor(true);
    // Only a sheet that has lines asks before it is discarded.
    if (lineCount() > 0 &&
        !MessageService::confirm(this, QStringLiteral("当前表单还没有保存，是否确定要放弃此表单？")))
        return false;
    beginLoad();
    engine::DaySheet loaded;
    loaded.kind = m_kind;
    // The result is ignored. On failure, loaded keeps its empty lines and the empty-day branch
    // below runs.
    RunEngineAction(this, [&] {
        loaded = engine::LoadDaySheet(m_session.connection(), m_kind, Std(loadedDate()), m_session.CurrentUser,
                                      Std(recordIdFilter()));
    }, QStringLiteral("修改记录打开时失败..."));
    lines().fill(m_table.rowsOf(loaded.lines));
    setLineCommandsEnabled(true);
    // Lines made by a goods voucher are that voucher's: none may be added or removed here.
    if (!loaded.lines.empty() && !engine::IsBlank(loaded.lines.front().djbh)) setLineCommandsEnabled(false);

    // An empty day leaves the sheet new: modifying is turned off and a fresh line is started.
    if (loaded.lines.empty()) {
        MessageService::information(this, Utf8(engine::NoLinesMessage(m_kind, Std(loadedDate()))));
        setModifying(false);
        startNewLine();
        return false;
    }
    setModifying(true);
    grid()->setCurrentIndex(model()->index(0, ColRecordType));
    return true;
}

bool DaySheetWindow::budgetAllows(const engine::DaySheet& sheet)
{
    // Income sheets have no budget and always pass.
    if (m_kind != engine::SheetKind::Expense) return true;
    engine::BudgetCheck check;
    // A failed budget check refuses the save.
    if (!RunEngineAction(this, [&] { check = engine::CheckBudget(m_session.connection(), sheet); })) return false;
    // Every line that goes beyond its budget is named, also after a refusal.
    bool allowed = true;
    for (const auto& finding : check.findings) {
        const QString text = Utf8(finding.message);
        if (finding.outcome == engine::BudgetOutcome::Warn) {
            // Example: with findings Warn then Block, the user is asked about the first and told
            // about the second, and allowed ends false even after a yes.
            if (!MessageService::askYesNo(this, text)) allowed = false;
        } else if (finding.outcome == engine::BudgetOutcome::Block) {
            MessageService::information(this, text);
            allowed = false;
        }
    }
    return allowed;
}

DaySheetReport DaySheetWindow::reportOf(const engine::DaySheet& sheet) const
{
    DaySheetReport report;
    report.kind = m_kind == engine::SheetKind::Expense ? DaySheetKind::Expense : DaySheetKind::Income;
    // The header's date goes on the report, while each line keeps its own date.
    report.date = headerDateText();
    report.person = personBox()->currentText().trimmed();
    report.recorder = Utf8(engine::Trimmed(m_session.CurrentUser.UserName));
    for (const auto& l : sheet.lines)
        report.lines.push_back({Utf8(l.recordtype), l.Rmoney.value_or(engine::Money()), Utf8(l.BankName), Utf8(l.Rdate),
                                Utf8(l.CustomerName), Utf8(engine::Trimmed(l.remark))});
    return report;
}

bool DaySheetWindow::save()
{
    // A line that cannot be stored stops the save before any check.
    if (!lines().storeLineInEdit()) return false;
    const engine::LoggedInUser& user = m_session.CurrentUser;
    // Unknown names count as given for these checks; the engine refuses them just below.
    if (const auto problem = engine::CheckDaySheetSave(sheetOf(/*placeholders*/ true), user)) {
        MessageService::information(this, Utf8(*problem));
        return false;
    }
    // The sheet is gathered once, with ids and no placeholders, and the same value is used for the
    // budget, the posting and the report.
    const engine::DaySheet sheet = gatherSheet();
    // The store-side line checks run on the placeholder sheet, not on the gathered one.
    if (!RunEngineAction(this, [&] { engine::CheckDaySheetLines(m_session.connection(), sheetOf(true), user); })) return false;
    if (!budgetAllows(sheet)) return false;
    if (!RunEngineAction(this, [&] { engine::PostDaySheet(m_session.connection(), sheet, user); })) return false;
    // posted is emitted only after PostDaySheet succeeds, and before the print offer and the
    // reset.
    emit posted();
    OfferDaySheetPrint(this, reportOf(sheet), Utf8(m_session.dataFolder()));
    resetSheet();
    return true;
}

int RunDaySheetForEdit(DaySheetWindow* form, const QString& dateText, const QString& personName,
                       const QString& recordId, QWidget* parent)
{
    // An initialise that fails has already said why; the form never reaches RunSheetForRecord, so
    // it is deleted here.
    if (!form->initialise()) {
        delete form;
        return 0;
    }
    // The form's kind picks the record name passed on, one for expense and one for income.
    RunSheetForRecord(form,
                      form->kind() == engine::SheetKind::Expense ? QStringLiteral("FConsumeEdit")
                                                                 : QStringLiteral("FearningEdit"),
                      dateText, personName, recordId, parent);
    return 1;
}

} // namespace ui
