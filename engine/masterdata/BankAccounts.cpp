/*
 * Reads and writes the account table BankType and books balance adjustments into consume_record.
 * The lists, holder lookup and card checks only read the database or test the card in memory.
 * SaveBankAccount, DeleteBankAccount and PostBalanceAdjustment each run their checks and writes
 * inside one Transaction and commit at the end. Card checks and trimming happen before the
 * transaction opens. The duplicate rules use two different scopes: a new account is checked
 * against every row, including retired ones, while a changed account is checked only against other
 * active rows.
 */
#include "engine/masterdata/BankAccounts.h"
#include "engine/store/TextRules.h"

#include "engine/Error.h"
#include "engine/Edition.h"
#include "engine/store/Database.h"
#include "engine/store/RecordNumber.h"

#include <cctype>

namespace engine {

namespace {

// Free texts are stored with one blank appended, so an empty one is " ".
std::string stored(const std::string& s)
{
    // The trimmed text plus one blank, so an all-blank input is stored as " ". The insert and
    // update use this for the card number, account user and remark, and PostBalanceAdjustment
    // writes " " as its remark.
    return Trimmed(s) + " ";
}

// Runs a query that reads one bound :value and returns the first column of the first row as a
// count. A query that yields no row counts as 0.
std::int64_t countWhere(Database& db, const char* sql, const std::string& value)
{
    Statement q(db, sql);
    q.bind(":value", value);
    return q.step() ? q.int64(0) : 0;
}

// Accepts only "yyyy-mm-dd" with digits in every non-dash position and a real calendar day. The
// length and digit checks come before std::stoi, so stoi only ever sees digits and cannot throw.
bool isDate(const std::string& d)
{
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(d[i]))) return false;
    const int y = std::stoi(d.substr(0, 4));
    const int m = std::stoi(d.substr(5, 2));
    const int day = std::stoi(d.substr(8, 2));
    if (y < 1 || m < 1 || m > 12 || day < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule. A year divisible by 100 but not by 400 is not leap, so February 29
    // fails there; a year divisible by 400 allows it.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return day <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

constexpr const char* kDuplicateName = "当前帐户出现重复!请重新填写.";
constexpr const char* kDuplicateShortName = "当前帐户简称出现重复!请重新填写.";

} // namespace

const char* BankListCaption(BankListMode mode)
{
    return mode == BankListMode::Maintenance ? "银行资料维护" : "银行帐户余额";
}

BankAccountList ListBankAccounts(Database& db, BankListMode mode, const LoggedInUser& currentUser)
{
    // Only the balance query is restricted, and only for a user with neither IsAdmin nor CanQuery.
    // Maintenance mode always lists every active account.
    const bool ownOnly = mode == BankListMode::BalanceQuery && !currentUser.IsAdmin && !currentUser.CanQuery;
    // The left join keeps accounts whose Owner matches no UserDoc row, including the "%" holder.
    // ifnull then shows those as the all-holders name.
    std::string sql =
        "select a.BankId,a.BankName,a.ShortName,a.BankCard,a.BankUser,a.RMoney,a.Borrow,a.Loan,a.Owner,"
        "ifnull(b.UserName,'所有') as UserName,a.Iskzf,a.Remark"
        " from BankType a left join UserDoc b on a.Owner=b.UserId where a.beactive=1";
    // The owner filter is appended only when it is also bound below. The two ownOnly tests must
    // stay paired, or the statement has an unbound or missing parameter.
    if (ownOnly) sql += " and a.Owner=:owner";
    sql += " order by a.ShortName";
    Statement q(db, sql);
    if (ownOnly) q.bind(":owner", currentUser.UserId);
    BankAccountList list;
    while (q.step()) {
        BankAccountRow r;
        r.BankId = q.text(0);
        r.BankName = Trimmed(q.text(1));
        r.ShortName = Trimmed(q.text(2));
        r.BankCard = Trimmed(q.text(3));
        r.BankUser = Trimmed(q.text(4));
        r.RMoney = q.money(5);
        r.Borrow = q.money(6);
        r.Loan = q.money(7);
        r.Owner = q.text(8);
        r.OwnerName = Trimmed(q.text(9));
        r.Iskzf = q.int64(10) != 0;
        r.Remark = Trimmed(q.text(11));
        // The footer totals cover only the rows returned. With ownOnly they sum just the user's
        // own accounts; for example, own balances of 100 and 50 give totalRMoney 150.
        list.totalRMoney += r.RMoney;
        list.totalBorrow += r.Borrow;
        list.totalLoan += r.Loan;
        list.rows.push_back(std::move(r));
    }
    return list;
}

BankAccountCard NewBankAccountCard(Database& db)
{
    BankAccountCard card;
    // Draws the next "BAK" number at once. A card that is later abandoned still uses up its
    // number.
    card.BankId = NextRecordNumber(db, "BAK");
    return card;
}

BankAccountCard BankAccountCardFromRow(const BankAccountRow& row)
{
    BankAccountCard card;
    card.BankId = row.BankId;
    card.BankName = row.BankName;
    card.ShortName = row.ShortName;
    card.BankCard = row.BankCard;
    card.BankUser = row.BankUser;
    card.RMoney = row.RMoney;
    card.OwnerId = row.Owner;
    card.OwnerName = row.OwnerName;
    // The cash account is shown as payable even when its stored flag is off. SaveBankAccount
    // applies the same rule when writing.
    card.Iskzf = row.Iskzf || IsCashAccount(row.BankId);
    card.Remark = row.Remark;
    return card;
}

bool IsCashAccount(std::string_view bankId)
{
    return bankId == CashAccountId;
}

std::vector<AccountHolder> ListAccountHolders(Database& db)
{
    // The all-holders entry is placed first so it heads the list ahead of every UserDoc person.
    std::vector<AccountHolder> holders{{AllHoldersId, AllHoldersName}};
    Statement q(db, "select distinct userid,UserName from UserDoc order by userid");
    while (q.step()) holders.push_back({q.text(0), Trimmed(q.text(1))});
    return holders;
}

// A linear search in list order, where the first equal name wins. Any name not found maps to "%",
// so an unknown holder is saved as all holders.
std::string HolderIdForName(const std::vector<AccountHolder>& holders, const std::string& name)
{
    const std::string n = Trimmed(name);
    for (const auto& h : holders)
        if (h.name == n) return h.id;
    return AllHoldersId;
}

std::string CheckNewBankName(Database& db, const std::string& bankName)
{
    const std::string name = Trimmed(bankName);
    // An empty or blank name is never reported as a duplicate. The required-field check in
    // CheckBankAccountCard reports it instead.
    if (name.empty()) return {};
    // Counts every BankType row, retired ones included, so a new account cannot reuse the name of
    // a retired one.
    return countWhere(db, "select count(BankName) as ct from BankType where BankName=:value", name) > 0 ? kDuplicateName
                                                                                                       : "";
}

std::string CheckNewShortName(Database& db, const std::string& shortName)
{
    const std::string name = Trimmed(shortName);
    if (name.empty()) return {};
    return countWhere(db, "select count(BankName) as ct from BankType where ShortName=:value", name) > 0
        ? kDuplicateShortName
        : "";
}

BankCardCheck CheckBankAccountCard(const BankAccountCard& card)
{
    // Starts as failed, and only the last branch sets ok. The first missing field decides both the
    // message and the field to focus, checked in the order name, short name, holder.
    BankCardCheck c;
    c.ok = false;
    if (Trimmed(card.BankName).empty()) {
        c.focus = BankCardField::BankName;
        c.message = "开户行帐户名称不能为空,请确定用户编号!";
    } else if (Trimmed(card.ShortName).empty()) {
        c.focus = BankCardField::ShortName;
        c.message = "帐户简称不能为空,请确定姓名!";
    } else if (Trimmed(card.OwnerName).empty() || Trimmed(card.OwnerId).empty()) {
        c.focus = BankCardField::Owner;
        c.message = "持有人不能为空,请选择持有人!";
    } else {
        c.ok = true;
    }
    return c;
}

void SaveBankAccount(Database& db, const BankAccountCard& card, bool isNew)
{
    // The id and the card checks are tested before the transaction opens, so a rejected card never
    // touches the database.
    if (Trimmed(card.BankId).empty()) throw Error("帐户编号为空，不能保存。");
    const BankCardCheck check = CheckBankAccountCard(card);
    if (!check.ok) throw Error(check.message);

    Transaction tx(db);
    // The cash account is written as payable whatever the card's box says.
    const bool payable = card.Iskzf || IsCashAccount(card.BankId);
    if (isNew) {
        // The short name is checked only when the name passes, so at most one duplicate message is
        // thrown.
        std::string message = CheckNewBankName(db, card.BankName);
        if (message.empty()) message = CheckNewShortName(db, card.ShortName);
        if (!message.empty()) throw Error(message);
        // Clears any row that already carries this id, so the insert below leaves exactly one row
        // for it.
        Statement del(db, "delete from BankType where BankId=:BankId");
        del.bind(":BankId", card.BankId).exec();
        // Balance, borrowed and lent start at 0 whatever the card holds, and the account starts
        // active.
        Statement ins(db, "insert into BankType(BankId,BankName,ShortName,BankCard,BankUser,RMoney,Borrow,Loan,Owner,"
                          "Iskzf,Remark,beactive)"
                          " values(:BankId,:BankName,:ShortName,:BankCard,:BankUser,0,0,0,:Owner,:Iskzf,:Remark,1)");
        ins.bind(":BankId", card.BankId)
            .bind(":BankName", Trimmed(card.BankName))
            .bind(":ShortName", Trimmed(card.ShortName))
            .bind(":BankCard", stored(card.BankCard))
            .bind(":BankUser", stored(card.BankUser))
            .bind(":Owner", Trimmed(card.OwnerId))
            .bindYesNo(":Iskzf", payable)
            .bind(":Remark", stored(card.Remark))
            .exec();
    } else {
        // Entry forms find an account by its short name among the active ones.
        Statement dup(db, "select count(*) from BankType where ShortName=:ShortName and BankId<>:BankId and beactive=1");
        // Excluding the account's own id keeps an unchanged short name from counting as a clash
        // with itself.
        dup.bind(":ShortName", Trimmed(card.ShortName)).bind(":BankId", card.BankId);
        if (dup.step() && dup.int64(0) > 0) throw Error(kDuplicateShortName);
        // The balance is the posting's to keep: a card opened before a posting
        // must not write its older balance back.
        Statement up(db, "update BankType set BankName=:BankName,ShortName=:ShortName,BankCard=:BankCard,"
                         "BankUser=:BankUser,Owner=:Owner,Iskzf=:Iskzf,Remark=:Remark where BankId=:BankId");
        up.bind(":BankId", card.BankId)
            .bind(":BankName", Trimmed(card.BankName))
            .bind(":ShortName", Trimmed(card.ShortName))
            .bind(":BankCard", stored(card.BankCard))
            .bind(":BankUser", stored(card.BankUser))
            .bind(":Owner", Trimmed(card.OwnerId))
            .bindYesNo(":Iskzf", payable)
            .bind(":Remark", stored(card.Remark));
        // No updated row means the id is gone, for example deleted in another window. The
        // transaction is then left uncommitted.
        if (up.exec() == 0) throw Error("帐户资料不存在，可能已被删除。");
    }
    tx.commit();
}

BankDeleteResult DeleteBankAccount(Database& db, const std::string& bankId, bool confirmed)
{
    BankDeleteResult r;
    // Refused is the result's default outcome, so this early return needs only the message.
    if (IsCashAccount(bankId)) {
        r.message = "现金帐户是系统帐户，不能删除。";
        return r;
    }
    Transaction tx(db);
    // A missing account returns Refused without committing. The transaction had made no change at
    // that point.
    if (countWhere(db, "select count(*) from BankType where BankId=:value", bankId) == 0) {
        r.message = "帐户资料不存在，可能已被删除。";
        return r;
    }
    // A line's account is its BankId; a transfer line also names the other
    // account of its pair.
    Statement used(db, "select exists(select 1 from consume_record where BankId=:BankId)"
                       " or exists(select 1 from consume_record where TreeNodeID=:BankId and substr(recordid,1,3)='BCK')");
    used.bind(":BankId", bankId);
    const bool hasLines = used.step() && used.int64(0) != 0;
    // With no lines the row is deleted at once, whatever the value of confirmed. Otherwise the
    // first call without confirmation only asks, and the call with confirmation retires the
    // account.
    if (!hasLines) {
        Statement del(db, "delete from BankType where BankId=:BankId");
        del.bind(":BankId", bankId).exec();
        r.outcome = BankDeleteOutcome::Deleted;
    } else if (!confirmed) {
        r.outcome = BankDeleteOutcome::NeedsQuestion;
        r.message = "当前帐户存在余额,如果删除将无法再使用此帐户,是否要真的删除?";
        return r;
    } else {
        // Clearing Iskzf along with beactive keeps the retired account from being offered as a
        // payment account. Its balance columns are left as they are.
        Statement retire(db, "update BankType set beactive=0,Iskzf=0 where BankId=:BankId");
        retire.bind(":BankId", bankId).exec();
        r.outcome = BankDeleteOutcome::Retired;
    }
    tx.commit();
    return r;
}

std::optional<Money> BalanceAfterAdjustment(Money current, std::string_view increaseText)
{
    // Returns nothing when the text does not parse, so the dialog can refuse it. For example, a
    // current balance of 100 and the text "-30.5" give 69.5.
    const auto increase = Money::parseEntry(increaseText);
    if (!increase) return std::nullopt;
    return current + *increase;
}

std::string PostBalanceAdjustment(Database& db, const BalanceAdjustment& adjustment, const LoggedInUser& currentUser)
{
    // An amount of 0 returns before the date is checked, so it never fails on a bad date.
    if (adjustment.Amount.isZero()) return {};
    if (!isDate(adjustment.Date)) throw Error("调整日期不正确：" + adjustment.Date);
    Transaction tx(db);
    std::string bankName;
    {
        // Confirms the account exists and gets its name for the line's RecordType. For an account
        // named "X", RecordType becomes "X余额调整".
        Statement q(db, "select BankName from BankType where BankId=:BankId");
        q.bind(":BankId", adjustment.BankId);
        if (!q.step()) throw Error("帐户资料不存在，可能已被删除。");
        bankName = Trimmed(q.text(0));
    }
    // The number is drawn inside the transaction, after the account check, so a missing account
    // draws no number.
    const std::string recordId = NextRecordNumber(db, "BTZ");
    Statement ins(db, "insert into consume_record(recordid,BankId,RecordType,Rmoney,Rdate,UserId,Customer,remark)"
                      " values(:recordid,:BankId,:RecordType,:Rmoney,:Rdate,:UserId,:Customer,:remark)");
    ins.bind(":recordid", recordId)
        .bind(":BankId", adjustment.BankId)
        .bind(":RecordType", bankName + "余额调整")
        .bind(":Rmoney", adjustment.Amount)
        .bind(":Rdate", adjustment.Date)
        .bind(":UserId", currentUser.UserId)
        .bind(":Customer", currentUser.UserId)
        .bind(":remark", " ")
        .exec();
    // Adds to the stored balance in SQL instead of writing a value read earlier, so a posting made
    // since the dialog opened is not lost.
    Statement up(db, "update BankType set Rmoney=Rmoney+:Rmoney2 where BankId=:BankId");
    up.bind(":Rmoney2", adjustment.Amount).bind(":BankId", adjustment.BankId).exec();
    tx.commit();
    return recordId;
}

} // namespace engine
