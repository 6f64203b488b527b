/*
 * Builds the repayment sheet on the shared entry sheet frame. tableOf maps each RepaymentLine
 * field to a grid column, and the constructor connects the frame's line rules (accepts, check,
 * droppable) to engine checks. Lines enter through pickLoans, which asks the engine to turn the
 * chosen loans into lines. save stores the line in edit, gathers the lines that are not droppable,
 * and passes the check and the post to PostGatheredSheet, then resets the sheet on success.
 * loadForModification loads the repayments of the header date for editing.
 */
#include "ui/loans/RepaymentSheet.h"

#include "engine/shell/Session.h"
#include "ui/app/EngineAction.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"
#include "ui/loans/LoanSheetLook.h"
#include "ui/masterdata/DocumentPickerDialog.h"

#include <QDateEdit>

namespace ui {

namespace {

using Line = engine::RepaymentLine;
using engine::LoanMode;
using engine::SheetColumn;

SheetTable<Line> tableOf(LoanMode mode)
{
    // Repayment captions (true) for this mode supply the column titles below.
    const LoanTexts& t = LoanTextsOf(mode, true);
    // The loan column shows the loan's number; the hidden TreeNodeID column is
    // the one read back, so only a pick can change what a line repays.
    SheetField<Line> loan{GridColumn::text("recordtype", "调用借款单", 22).withEllipsis(), SheetColumn::Category,
                          [](const Line& l) { return QVariant(Utf8(l.LoanId)); },
                          [](Line&, const GridModel&, int, int) {}};
    // The field order here must match the Column enum, because the constructor and the line rules
    // address columns by enum value.
    return SheetTable<Line>(
        {loan, MoneyField<Line>(GridColumn::money("Rmoney", t.amount, 16), &Line::Rmoney, SheetColumn::Amount),
         TextField<Line>(GridColumn::text("BankId", t.account, 16).asReadOnly(), &Line::BankName, SheetColumn::Account),
         DateField<Line>(GridColumn::date("Rdate", t.date, 14), &Line::Rdate, SheetColumn::Date),
         TextField<Line>(GridColumn::text("Customer", t.person, 12).asReadOnly(), &Line::CustomerName,
                         SheetColumn::Person),
         TextField<Line>(GridColumn::text("remark", "备  注", 36), &Line::remark, SheetColumn::None, false),
         HiddenTextField<Line>("recordid", &Line::recordid),
         MoneyValueField<Line>(GridColumn::hiddenField("Rye", ColumnType::Money), &Line::outstanding),
         HiddenTextField<Line>("TreeNodeID", &Line::LoanId), HiddenTextField<Line>("userid", &Line::userid), HiddenTextField<Line>("BankKey", &Line::BankId),
         HiddenTextField<Line>("CustomerId", &Line::Customer), HiddenTextField<Line>("Linkid", &Line::Linkid), HiddenTextField<Line>("Linkman", &Line::Linkman)});
}

} // namespace

RepaymentSheet::RepaymentSheet(engine::Session& session, LoanMode mode, QWidget* parent)
    : EntrySheetFrame(LoanSheetLookOf(LoanTextsOf(mode, true), ColLoan, ColRmoney, ColRemark),
                      tableOf(mode).gridColumns(), parent), m_session(session), m_mode(mode),
      m_table(tableOf(mode))
{
    connect(grid(), &DataGrid::ellipsisClicked, this, [this](int, int column, const QString&) {
        // Only the loan column's button opens the picker; ellipsis clicks in other columns are
        // ignored.
        if (column == ColLoan) pickLoans();
    });
    // In a new sheet an amount may not go beyond what the loan still owes;
    // a larger one is dropped and the line keeps its amount.
    lines().accepts = [this](int row, int column, const QVariant& value) {
        // Other columns, and values that do not convert to Money, pass unchecked. The engine
        // decides from the stored line, the new amount and whether a loaded day is being modified.
        if (column != ColRmoney || !value.canConvert<engine::Money>()) return true;
        return engine::AcceptsRepaymentAmount(m_table.lineAt(*model(), row), value.value<engine::Money>(), modifying());
    };
    lines().check = [this](int row) -> std::optional<RowProblem> {
        const Line line = m_table.lineAt(*model(), row);
        const auto problem = engine::CheckRepaymentLine(line);
        // A line without a loan goes as soon as it is stored; its day does not matter.
        if (!problem || (problem->column == SheetColumn::Date && engine::IsDroppableRepaymentLine(line)))
            return std::nullopt;
        return RowProblem{Utf8(problem->message), m_table.columnFor(problem->column, ColLoan)};
    };
    lines().droppable = [this](int row) { return engine::IsDroppableRepaymentLine(m_table.lineAt(*model(), row)); };
    loadLists();
    dateEdit()->setDate(QDate::currentDate());
}

void RepaymentSheet::loadLists()
{
    RunEngineAction(this, [this] {
        m_people = engine::LoadLoanPeople(m_session.connection(), m_session.CurrentUser);
    }, QStringLiteral("系统初始化时错..."));
    offerPeople(m_people, Utf8(m_session.CurrentUser.UserName).trimmed(), ColCustomer);
}

void RepaymentSheet::resetSheet()
{
    // The lists are reloaded before the new sheet starts, so the person column reflects the
    // database at the time of the reset.
    loadLists();
    startNewSheet();
}

bool RepaymentSheet::pickLoans()
{
    QStringList ids;
    engine::Money total;
    // The picker is limited by this mode's loan number prefix. When nothing is chosen, the sheet
    // is left as it was.
    if (!SelectDocuments(m_session, QString::fromLatin1(engine::LoanPrefix(m_mode)), ids, total, this)) return false;
    std::vector<std::string> loanIds;
    for (const QString& id : ids) loanIds.push_back(Std(id));
    engine::RepaymentSheet picked;
    if (!RunEngineAction(this, [&] {
            // The engine builds the lines from the chosen loan ids and the header date text.
            picked = engine::PickLoansForRepayment(m_session.connection(), m_mode, loanIds, Std(headerDateText()));
        }, QStringLiteral("借款单提取失败...")))
        return false;
    // The picked lines replace every row. The sheet counts as new even if a day had been loaded,
    // so the gathered sheet reports Modifying as false.
    lines().fill(m_table.rowsOf(picked.lines));
    setModifying(false);
    // Focus goes to the first line's amount, but only when a line exists, because index(0, …) on
    // an empty model is invalid.
    if (model()->rowCount() > 0) grid()->setCurrentIndex(model()->index(0, ColRmoney));
    grid()->setFocus();
    return true;
}

engine::RepaymentSheet RepaymentSheet::gatherSheet() const
{
    engine::RepaymentSheet sheet;
    sheet.mode = m_mode;
    sheet.Modifying = modifying();
    sheet.LoadedDate = Std(loadedDate());
    sheet.RecordIdFilter = Std(recordIdFilter());
    for (int row = 0; row < model()->rowCount(); ++row) {
        // Rows the frame reports as pending blanks are skipped before the line is read.
        if (lines().isPendingBlank(row)) continue;
        Line line = m_table.lineAt(*model(), row);
        // A line without a loan repays nothing: it goes as soon as it is stored.
        if (!engine::IsDroppableRepaymentLine(line)) sheet.lines.push_back(std::move(line));
    }
    return sheet;
}

bool RepaymentSheet::loadForModification()
{
    beginLoad();
    engine::RepaymentSheet sheet;
    if (!RunEngineAction(this, [&] {
            sheet = engine::LoadRepaymentSheet(m_session.connection(), m_mode, Std(loadedDate()),
                                               m_session.CurrentUser, Std(recordIdFilter()));
        }, QStringLiteral("修改记录打开时失败...")))
        return false;
    // showLoadedLines returns false when there was nothing to show. Modifying comes from the
    // engine, not from the frame.
    if (showLoadedLines(m_table.rowsOf(sheet.lines), sheet.Modifying, ColRmoney)) return true;
    MessageService::ask(this, Str(82), Utf8(engine::NoRepaymentsMessage(Std(loadedDate()))), MessageIcon::Question,
                        MessageButtons::Ok);
    return false;
}

bool RepaymentSheet::save()
{
    // The line still in edit must be stored first, or its last changes would be missing from the
    // gathered sheet. A refused line stops the save.
    if (!lines().storeLineInEdit()) return false;
    const engine::RepaymentSheet sheet = gatherSheet();
    const engine::LoggedInUser& user = m_session.CurrentUser;
    // The check is evaluated here, before any posting. The post lambda captures sheet and user by
    // reference, and both live until PostGatheredSheet returns.
    if (!PostGatheredSheet(this, engine::CheckRepaymentSave(sheet, user),
                           [&] { engine::PostRepaymentSheet(m_session.connection(), sheet, user); }))
        return false;
    // The reset happens only after a successful post; a failed save keeps the lines so they can be
    // corrected.
    resetSheet();
    return true;
}

} // namespace ui
