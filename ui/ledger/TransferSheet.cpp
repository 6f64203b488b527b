/*
 * Implements the window side of the bank transfer sheet. A SheetTable maps each
 * engine::TransferLine field to a model column, and the grid hooks (edited, check, droppable) read
 * lines back through it. Account and person names are loaded from the engine, and ids are filled
 * in as cells are edited. Saving stores the line in edit, gathers the lines that are not empty,
 * has the engine check and post them, and then starts a new sheet.
 */
#include "ui/ledger/TransferSheet.h"

#include "engine/shell/Session.h"
#include "engine/store/TextRules.h"
#include "ui/app/EngineAction.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/ledger/SheetLook.h"
#include "ui/kit/Text.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QPersistentModelIndex>
#include <QTimer>

namespace ui {

namespace {

using Line = engine::TransferLine;
using engine::SheetColumn;

// The field order is the model's column order and matches the Column enum one for one, so the two
// must change together.
SheetTable<Line> transferTable()
{
    auto hidden = [](const char* key, std::string Line::*member) {
        return TextField<Line>(GridColumn::hiddenField(QString::fromLatin1(key)), member);
    };
    return SheetTable<Line>({TextField<Line>(GridColumn::text("frombank", "转出帐户", 18), &Line::frombank),
                             TextField<Line>(GridColumn::text("tobank", "转入帐户", 18), &Line::tobank),
                             hidden("frombankid", &Line::frombankid), hidden("tobankid", &Line::tobankid),
                             hidden("RecordType", &Line::RecordType),
                             MoneyField<Line>(GridColumn::money("Rmoney", "存取金额", 14), &Line::Rmoney,
                                              SheetColumn::Amount),
                             DateField<Line>(GridColumn::date("Rdate", "存取日期", 14), &Line::Rdate, SheetColumn::Date),
                             hidden("UserId", &Line::UserId),
                             TextField<Line>(GridColumn::text("Customer", "存取人", 16), &Line::CustomerName,
                                             SheetColumn::Person),
                             TextField<Line>(GridColumn::text("remark", "备  注", 40), &Line::remark,
                                             SheetColumn::None, false),
                             hidden("CustomerId", &Line::Customer)});
}

EntrySheetLook transferLook()
{
    EntrySheetLook look = LedgerSheetLook(QStringLiteral("银行转账单"), QStringLiteral("经 手 人："));
    look.separatorBeforeCalculator = false;
    look.dateWidth = 150;
    look.personChars = 10;
    look.firstColumn = TransferSheet::ColFromBank;
    // Totals are taken over the amount column, and the preferred input method is used in the
    // remark column.
    look.sumColumn = TransferSheet::ColRmoney;
    look.imeColumn = TransferSheet::ColRemark;
    look.titleSorting = true;
    return look;
}

// A line without accounts and amount is no transfer.
bool isEmptyTransfer(const Line& line)
{
    // Both conditions must hold: a line the engine could drop but that has a nonzero amount still
    // counts, so it is gathered and checked.
    return engine::IsDroppableTransferLine(line) && !line.Rmoney;
}

} // namespace

// transferTable() is built twice because the base, which needs its grid columns, is initialised
// before m_table.
TransferSheet::TransferSheet(engine::Session& session, QWidget* parent)
    : EntrySheetFrame(transferLook(), transferTable().gridColumns(), parent), m_session(session),
      m_table(transferTable())
{
    setWindowTitle(Str(379));
    lines().edited = [this](int row, int column) { onCellEdited(row, column); };
    // Turns the engine's verdict on one row into a message and the grid column to point at;
    // columns other than the accounts come from the table, with ColFromBank passed as the default.
    lines().check = [this](int row) -> std::optional<RowProblem> {
        const Line line = m_table.lineAt(*model(), row);
        const auto problem = engine::CheckTransferLine(line);
        if (!problem) return std::nullopt;
        // The account the check names is the first one missing.
        const int column = problem->column == SheetColumn::Account
                               ? (engine::IsBlank(line.frombankid) ? ColFromBank : ColToBank)
                               : m_table.columnFor(problem->column, ColFromBank);
        return RowProblem{Utf8(problem->message), column};
    };
    // Uses the same test as gatherSheet, so a line the grid drops is never posted either.
    lines().droppable = [this](int row) { return isEmptyTransfer(m_table.lineAt(*model(), row)); };
    loadLists();
    dateEdit()->setDate(QDate::currentDate());
}

// When a load throws, its list keeps its old contents (empty on the first call) and
// RunEngineAction reports the given message. The pick lists are set either way.
void TransferSheet::loadLists()
{
    RunEngineAction(this, [this] {
        m_accounts = engine::LoadTransferAccounts(m_session.connection());
        m_people = engine::LoadSheetPeople(m_session.connection(), m_session.CurrentUser);
    }, QStringLiteral("系统初始化时错..."));
    model()->setPickList(ColFromBank, accountNames());
    model()->setPickList(ColToBank, accountNames());
    offerPeople(m_people, Utf8(m_session.CurrentUser.UserName).trimmed(), ColCustomer);
}

void TransferSheet::resetSheet()
{
    loadLists();
    // With no account or only one, the warning is shown, but a new sheet is still started.
    if (m_accounts.size() < 2) MessageService::information(this, QString::fromUtf8(engine::TooFewAccountsMessage));
    startNewSheet();
}

void TransferSheet::fillLineDefaults(int row)
{
    // The recorder is always the logged-in user. The person and the date come from the header, and
    // the person's id is looked up by name in m_people.
    model()->setValue(row, ColUserId, Utf8(m_session.CurrentUser.UserId));
    const QString person = personBox()->currentText().trimmed();
    model()->setValue(row, ColCustomer, person);
    model()->setValue(row, ColCustomerId, Utf8(IdOfName(m_people, Std(person))));
    model()->setValue(row, ColRdate, dateEdit()->date());
}

void TransferSheet::onCellEdited(int row, int column)
{
    // Editing the person only refreshes its id from the typed name.
    if (column == ColCustomer) {
        model()->setValue(row, ColCustomerId, Utf8(IdOfName(m_people, Std(model()->text(row, ColCustomer).trimmed()))));
        return;
    }
    if (column != ColFromBank && column != ColToBank) return;
    const int idColumn = column == ColFromBank ? ColFromBankId : ColToBankId;
    const QString name = model()->text(row, column).trimmed();
    // A cleared account name clears its id instead of looking one up, and returns before the
    // defaults are touched.
    model()->setValue(row, idColumn, name.isEmpty() ? QString() : Utf8(IdOfName(m_accounts, Std(name))));
    if (name.isEmpty()) return;
    // Every account choice puts the recorder, the person and the date back
    // to the sheet's defaults.
    fillLineDefaults(row);
    // On to the next column, unless the grid has already moved (Enter).
    const QPersistentModelIndex from(model()->index(row, column));
    // The persistent index follows the cell if rows move, and it turns invalid if its row is
    // removed before the zero timer fires.
    QTimer::singleShot(0, this, [this, from] {
        // Skipped when the cell is gone, the current cell has changed or an editor is still open,
        // so a move the grid already made is not made twice.
        if (!from.isValid() || grid()->currentIndex() != from || grid()->activeEditor()) return;
        grid()->setCurrentIndex(model()->index(from.row(), columnAfter(from.column())));
    });
}

engine::TransferSheet TransferSheet::gatherSheet() const
{
    engine::TransferSheet sheet;
    // The modify state, the header date and the record filter tell the engine which stored lines
    // this sheet replaces.
    sheet.Modifying = modifying();
    sheet.LoadedDate = Std(loadedDate());
    sheet.RecordIdFilter = Std(recordIdFilter());
    for (int row = 0; row < model()->rowCount(); ++row) {
        if (model()->isRowEmpty(row)) continue;
        Line line = m_table.lineAt(*model(), row);
        // A line without accounts or amount is no transfer: it is dropped as
        // soon as it is stored, so it is never written either.
        if (!isEmptyTransfer(line)) sheet.lines.push_back(std::move(line));
    }
    return sheet;
}

bool TransferSheet::loadForModification()
{
    beginLoad();
    engine::TransferSheet sheet;
    // When the read fails, the given message is shown and false is returned before the grid is
    // touched.
    if (!RunEngineAction(this, [&] {
            sheet = engine::LoadTransferSheet(m_session.connection(), Std(loadedDate()), m_session.CurrentUser,
                                              Std(recordIdFilter()));
        }, QStringLiteral("修改记录打开时失败...")))
        return false;
    lines().fill(m_table.rowsOf(sheet.lines));
    // The sheet's modify state follows the engine's flag. When the flag is false, the sheet gets a
    // fresh line and a message naming the date, and false is returned.
    setModifying(sheet.Modifying);
    if (!sheet.Modifying) {
        startNewLine();
        MessageService::ask(this, Str(82), Utf8(engine::NoTransfersMessage(Std(loadedDate()))), MessageIcon::Question,
                            MessageButtons::Ok);
        return false;
    }
    grid()->setCurrentIndex(model()->index(0, ColFromBank));
    grid()->setFocus();
    return true;
}

bool TransferSheet::save()
{
    // The line being edited is stored first; its check may stop the save.
    if (!lines().storeLineInEdit()) return false;
    const engine::TransferSheet sheet = gatherSheet();
    // The engine may refuse the whole sheet for this user; its reason is shown and nothing is
    // written.
    if (const auto refusal = engine::CheckTransferSave(sheet, m_session.CurrentUser)) {
        MessageService::information(this, Utf8(*refusal));
        return false;
    }
    if (!RunEngineAction(this, [&] { engine::PostTransferSheet(m_session.connection(), sheet, m_session.CurrentUser); }))
        return false;
    // Listeners hear of the posting before the confirmation is shown. The reset then reloads the
    // lists and starts an empty sheet.
    emit posted();
    MessageService::information(this, QStringLiteral("记录保存成功！"));
    resetSheet();
    return true;
}

int EditTransferRecord(engine::Session& session, const QString& dateText, const QString& personName,
                       const QString& recordId, QWidget* parent)
{
    // Not "FBankCount": the menu's sheet is a different window.
    RunSheetForRecord(new TransferSheet(session), QStringLiteral("FBankCountEdit"), dateText, personName, recordId,
                      parent);
    return 1;
}

} // namespace ui
