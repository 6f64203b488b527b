// Accounts: the cash account and the bank accounts and cards (table
// BankType). The maintenance and balance lists, the account card's rules,
// deleting or retiring an account, and the balance adjustment posting.
//
// Contract:
//  - Lists show active accounts only (beactive=1), ordered by short name.
//  - The holder "所有" (all people) is stored as "%"; an owner that matches no
//    person is listed as "所有".
//  - The cash account "BAK00000001" is always payable and is never deleted
//    or retired; an account with ledger lines is never deleted.
//  - A short name names one active account: entry forms and queries find an
//    account by it.
//  - Every write runs in one transaction; a failure changes nothing.
//  - Failures are thrown as engine::Error with a text for the user.
#pragma once
#include "engine/shell/Session.h"
#include "engine/store/Money.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Database;

inline constexpr const char* AllHoldersName = "所有";
inline constexpr const char* AllHoldersId = "%";

// The window's modes: maintenance ("银行资料维护", hint "BankDoc") and the
// balance query ("银行帐户余额", hint "BankQry").
enum class BankListMode { Maintenance = 1, BalanceQuery = 2 };
const char* BankListCaption(BankListMode mode);

struct BankAccountRow {
    std::string BankId;
    std::string BankName;    // "开户行帐户名称"
    std::string ShortName;   // "帐户简称"
    std::string BankCard;    // "帐号/卡号", trimmed
    std::string BankUser;    // "开户人", trimmed
    Money RMoney;            // "帐户余额"
    Money Borrow;            // "借入金额"
    Money Loan;              // "借出金额"
    std::string Owner;       // holder id, "%" for all people
    std::string OwnerName;   // "持有人": the person's name, or "所有"
    bool Iskzf = false;      // "是否可支付"
    std::string Remark;      // "备  注", trimmed
};

struct BankAccountList {
    std::vector<BankAccountRow> rows;
    // Footer sums of the balance query ("合计:").
    Money totalRMoney;
    Money totalBorrow;
    Money totalLoan;
};

// The active accounts. In the balance query a user with neither advanced nor
// viewing rights sees only the accounts they hold themselves (not those of
// all people).
BankAccountList ListBankAccounts(Database& db, BankListMode mode, const LoggedInUser& currentUser);

// The account card's fields.
struct BankAccountCard {
    std::string BankId;      // hidden; "BAK" number
    std::string BankName;    // "开户行帐户名称：" (required)
    std::string ShortName;   // "帐户简称：" (required)
    std::string BankCard;    // "帐号/卡号："
    std::string BankUser;    // "开户人："
    Money RMoney;            // balance; not written by a change
    std::string OwnerId;     // "持有人：" id; "%" for "所有"
    std::string OwnerName;   // "持有人：" name
    bool Iskzf = false;      // "是否可支付"
    std::string Remark;      // "备  注："
};

// A card for a new account: a new "BAK" id drawn at once, balance 0, payable
// off, every other field empty. Throws Error when no id can be drawn.
BankAccountCard NewBankAccountCard(Database& db);
// The card for a listed account.
BankAccountCard BankAccountCardFromRow(const BankAccountRow& row);
// True for the cash account, whose payable box is checked and locked.
bool IsCashAccount(std::string_view bankId);

struct AccountHolder {
    std::string id;     // "%" for all people
    std::string name;   // "所有" for all people
};
// The holder list: "所有" ("%") first, then every person, ordered by id.
std::vector<AccountHolder> ListAccountHolders(Database& db);
// The id that goes with a holder name of the list; "%" for "所有" and for a
// name not in the list (such a holder shows as "所有").
std::string HolderIdForName(const std::vector<AccountHolder>& holders, const std::string& name);

// Duplicate checks of a new account's card, run on leaving the box with a
// non-empty text: "当前帐户出现重复!请重新填写." / "当前帐户简称出现重复!请重新填写."
// when the trimmed text is taken, else empty.
std::string CheckNewBankName(Database& db, const std::string& bankName);
std::string CheckNewShortName(Database& db, const std::string& shortName);

enum class BankCardField { None, BankName, ShortName, Owner };
struct BankCardCheck {
    bool ok = true;
    std::string message;
    BankCardField focus = BankCardField::None;
};
// The card's OK checks in order: account name, short name, holder.
BankCardCheck CheckBankAccountCard(const BankAccountCard& card);

// Writes the card's account in one transaction: a new account (isNew) gets a
// row with borrowed and lent 0 and active; a changed one gets the card's
// columns replaced and keeps its balance, borrowed and lent totals and active
// flag. The card checks and duplicate rules apply (a new account's name and
// short name must be unused; no other active account may have the same short
// name); a failing rule throws Error with its message.
void SaveBankAccount(Database& db, const BankAccountCard& card, bool isNew);

enum class BankDeleteOutcome {
    Deleted,         // the row is gone
    Retired,         // hidden from the lists and no longer payable; its lines stay
    NeedsQuestion,   // ledger lines refer to the account: ask message, then call again confirmed
    Refused,         // message says why; nothing changed
};
struct BankDeleteResult {
    BankDeleteOutcome outcome = BankDeleteOutcome::Refused;
    std::string message;
};
// The delete rule: an account that no ledger line refers to is deleted at
// once. An account with lines would leave them pointing nowhere (and the
// balance check with a difference), so it is only retired (beactive=0,
// Iskzf=0), after the question
// "当前帐户存在余额,如果删除将无法再使用此帐户,是否要真的删除?" (confirmed).
// The cash account is neither deleted nor retired.
BankDeleteResult DeleteBankAccount(Database& db, const std::string& bankId, bool confirmed);

// The balance adjustment dialog: the balance after adding the increase text
// to the current balance, or nothing when the text is not an amount a person
// may enter (Money::parseEntry: at most two decimals).
std::optional<Money> BalanceAfterAdjustment(Money current, std::string_view increaseText);

struct BalanceAdjustment {
    std::string BankId;
    Money Amount;        // signed; positive raises the balance
    std::string Date;    // "yyyy-mm-dd"
};
// Posts an adjustment in one transaction: a ledger line under a new "BTZ"
// number (RecordType = the account name + "余额调整", Rmoney = the amount,
// UserId and Customer = the current user) and the account's balance raised by
// the amount. An amount of 0 writes nothing and returns the empty text;
// otherwise returns the record number. Throws Error (changing nothing) for a
// missing account or a malformed date.
std::string PostBalanceAdjustment(Database& db, const BalanceAdjustment& adjustment, const LoggedInUser& currentUser);

} // namespace engine
