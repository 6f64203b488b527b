/*
 * Implements the loan sheet for one mode, borrowing or lending. tableOf maps engine::LoanLine
 * fields to model columns with the mode's captions, and the grid hooks read lines back through it.
 * Cell edits fill in ids and the line's defaults. Saving stores the line in edit, gathers every
 * line that is not the pending blank, and passes the engine's check and posting to
 * PostGatheredSheet; the sheet starts new once that succeeds.
 */
#include "ui/loans/LoanSheet.h"

#include "engine/shell/Session.h"
#include "ui/app/EngineAction.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"
#include "ui/loans/LoanSheetLook.h"

#include <QComboBox>
#include <QDateEdit>

namespace ui {

namespace {

using Line = engine::LoanLine;
using engine::LoanMode;
using engine::SheetColumn;

// The field order is the model's column order, which the Col constants used here index. The hidden
// fields carry the record number, the repaid amount (Rye) and the ids.
SheetTable<Line> tableOf(LoanMode mode)
{
    const LoanTexts& t = LoanTextsOf(mode, false);
    return SheetTable<Line>(
        {MoneyField<Line>(GridColumn::money("Rmoney", t.amount, 16), &Line::Rmoney, SheetColumn::Amount),
         TextField<Line>(GridColumn::text("BankId", t.account, 16), &Line::BankName, SheetColumn::Account),
         DateField<Line>(GridColumn::date("Rdate", t.date, 14), &Line::Rdate, SheetColumn::Date),
         DateField<Line>(GridColumn::date("Paydate", "计划还款日期", 14), &Line::Paydate, SheetColumn::PayDate),
         TextField<Line>(GridColumn::text("Customer", t.person, 12), &Line::CustomerName, SheetColumn::Person),
         TextField<Line>(GridColumn::text("remark", "备  注", 40), &Line::remark, SheetColumn::None, false),
         HiddenTextField<Line>("recordid", &Line::recordid),
         MoneyValueField<Line>(GridColumn::hiddenField("Rye", ColumnType::Money), &Line::repaid),
         HiddenTextField<Line>("userid", &Line::userid), HiddenTextField<Line>("BankKey", &Line::BankId), HiddenTextField<Line>("CustomerId", &Line::Customer),
         HiddenTextField<Line>("Linkid", &Line::Linkid), HiddenTextField<Line>("Linkman", &Line::Linkman)});
}

} // namespace

// tableOf(mode) is built twice because the base, which needs its grid columns, is initialised
// before m_table.
LoanSheet::LoanSheet(engine::Session& session, LoanMode mode, QWidget* parent)
    : EntrySheetFrame(LoanSheetLookOf(LoanTextsOf(mode, false), ColRmoney, ColRmoney, ColRemark),
                      tableOf(mode).gridColumns(), parent), m_session(session), m_mode(mode),
      m_table(tableOf(mode))
{
    lines().edited = [this](int row, int column) { onCellEdited(row, column); };
    lines().check = [this](int row) -> std::optional<RowProblem> {
        const auto problem = engine::CheckLoanLine(m_table.lineAt(*model(), row));
        if (!problem) return std::nullopt;
        // ColRmoney is passed as the default column for the problem.
        return RowProblem{Utf8(problem->message), m_table.columnFor(problem->column, ColRmoney)};
    };
    loadLists();
    dateEdit()->setDate(QDate::currentDate());
}

void LoanSheet::loadLists()
{
    RunEngineAction(this, [this] {
        m_accounts = engine::LoadLoanAccounts(m_session.connection());
        m_people = engine::LoadLoanPeople(m_session.connection(), m_session.CurrentUser);
    }, QStringLiteral("系统初始化时错..."));
    model()->setPickList(ColBankId, NamesOf(m_accounts));
    offerPeople(m_people, Utf8(m_session.CurrentUser.UserName).trimmed(), ColCustomer);
}

// The lists are reloaded on every reset, so changes made elsewhere show up in the new sheet.
void LoanSheet::resetSheet()
{
    loadLists();
    startNewSheet();
}

// A chosen name brings its id; a line being filled in takes the sheet's day
// and person where it has none (unless the person just emptied that cell).
void LoanSheet::onCellEdited(int row, int column)
{
    GridModel* m = model();
    // The bank key is looked up from the typed name, even an empty one.
    if (column == ColBankId)
        m->setValue(row, ColBankKey, Utf8(IdOfName(m_accounts, Std(m->text(row, ColBankId).trimmed()))));
    // The edited column is excluded, so clearing the date or the person leaves it empty rather
    // than refilling it at once.
    if (column != ColRdate && m->isEmpty(row, ColRdate)) m->setValue(row, ColRdate, dateEdit()->date());
    if (column != ColCustomer && m->text(row, ColCustomer).trimmed().isEmpty())
        m->setValue(row, ColCustomer, personBox()->currentText().trimmed());
    // This runs after the person was filled, so a new line also gets the id, and editing the
    // person always refreshes it. For example, typing an amount on a fresh line fills in the
    // header date, the header person, that person's id and the current user.
    if (column == ColCustomer || m->text(row, ColCustomerId).trimmed().isEmpty())
        m->setValue(row, ColCustomerId, Utf8(IdOfName(m_people, Std(m->text(row, ColCustomer).trimmed()))));
    // Only an empty recorder is set, so a loaded line keeps its own.
    if (m->text(row, ColUserId).trimmed().isEmpty()) m->setValue(row, ColUserId, Utf8(m_session.CurrentUser.UserId));
}

engine::LoanSheet LoanSheet::gatherSheet() const
{
    engine::LoanSheet sheet;
    sheet.mode = m_mode;
    sheet.Modifying = modifying();
    sheet.LoadedDate = Std(loadedDate());
    sheet.RecordIdFilter = Std(recordIdFilter());
    // Every row except the grid's pending blank is gathered, with no further filter.
    for (int row = 0; row < model()->rowCount(); ++row)
        if (!lines().isPendingBlank(row)) sheet.lines.push_back(m_table.lineAt(*model(), row));
    return sheet;
}

bool LoanSheet::loadForModification()
{
    beginLoad();
    engine::LoanSheet sheet;
    if (!RunEngineAction(this, [&] {
            sheet = engine::LoadLoanSheet(m_session.connection(), m_mode, Std(loadedDate()), m_session.CurrentUser,
                                          Std(recordIdFilter()));
        }, QStringLiteral("修改记录打开时失败...")))
        return false;
    // showLoadedLines gets the rows, the engine's modify flag and ColRmoney. When it returns
    // false, the message naming the header date follows.
    if (showLoadedLines(m_table.rowsOf(sheet.lines), sheet.Modifying, ColRmoney)) return true;
    MessageService::information(this, Utf8(engine::NoLoansMessage(Std(loadedDate()))));
    return false;
}

bool LoanSheet::save()
{
    // The line being edited is stored first; its check may stop the save.
    if (!lines().storeLineInEdit()) return false;
    const engine::LoanSheet sheet = gatherSheet();
    const engine::LoggedInUser& user = m_session.CurrentUser;
    // A false result means the sheet was refused or the posting failed, and the sheet keeps its
    // lines.
    if (!PostGatheredSheet(this, engine::CheckLoanSave(sheet, user),
                           [&] { engine::PostLoanSheet(m_session.connection(), sheet, user); }))
        return false;
    resetSheet();
    return true;
}

} // namespace ui
