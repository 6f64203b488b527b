// Importing a bill (BillFile) into the ledger: the plan of what each row
// becomes, the user's choices on it, and the posting.
//
// Contract:
//  - PlanBillImport proposes, for every row, whether it is posted (checked)
//    and why not (reason), as an expense or income line with category,
//    account and person. Unchecked with their reason: rows imported before
//    (their key is stored), neutral rows (不计收支 and "/"), closed or failed
//    transactions, bank rows that a platform's own bill covers (counterparty
//    "支付宝-…", "财付通-…", "深圳市财付通支付科技有限公司" and the like),
//    and refunds netted into their payment.
//  - Keys: a platform row's key is its transaction number (WeChat: 交易单号,
//    else 商户单号); a bank row's key is date, signed amount, counterparty
//    and balance. Keys are stored per source with the record number posted.
//  - A refund is matched to its payment (Alipay: the refund's 交易订单号 begins
//    with the payment's followed by "_"; WeChat: the same 商户单号, the
//    payment's status 已退款 or 已全额退款). The pair is posted as the payment
//    minus its refunds (the default; nothing when that leaves 0) or skipped
//    together; either way it is never counted as income.
//  - Categories come from the stored rules (the counterparty first, then a
//    keyword found in the goods text), then from defaults.fallbackCategory;
//    accounts from the platform's payment method mapped once to an account,
//    then defaults.bankId; the person from defaults.personId.
//  - PostBillImport posts every checked row through the day-sheet posting
//    (one new sheet per date and kind, with every balance and budget effect)
//    and stores the keys and the rules the user made, all in one transaction:
//    everything checked is posted or nothing is.
#pragma once
#include "engine/bills/BillFile.h"
#include "engine/ledger/DaySheet.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Database;

enum class RefundChoice { Net, SkipBoth };

// Why a row is not posted, for the counts and for the window's colouring.
enum class BillSkip {
    None,             // checked, or unchecked by the user
    AlreadyImported,  // its key is stored (posted, or its refund pair skipped, before)
    Neutral,          // 不计收支 / "/": top-ups, withdrawals, transfers between own accounts
    Closed,           // closed or failed transaction: no money moved
    Covered,          // a bank row of a payment the platform's own bill carries
    RefundNetted,     // a refund netted into its payment
    FullyRefunded,    // a payment whose refunds leave nothing
    PairSkipped,      // a payment and its refunds skipped together
    Other,            // a repeated key in the same bill, a zero amount, ...
};

struct BillProposal {
    BillRow row;
    std::string key;                  // de-duplication key (see the contract)
    bool checked = false;             // to be posted
    std::string reason;               // why not, shown beside an unchecked row ("已导入", "不计收支", ...)
    SheetKind kind = SheetKind::Expense;
    Money amount;                     // what is posted: the row's amount, less netted refunds
    std::string categoryId;           // TreeStruMx.TreeNodeID of a leaf, empty when none is known
    std::string categoryCaption;
    std::string bankId;               // BankType.BankId, empty when none is known
    std::string bankName;             // its short name
    std::string personId;             // UserDoc.userid
    std::string personName;
    bool categoryChosen = false;      // set by the user (AssignBillCategory)
    std::optional<std::size_t> refundOf;   // a refund: index of its payment in the plan
    std::vector<std::size_t> refunds;      // a payment: indexes of its refunds
    RefundChoice refundChoice = RefundChoice::Net;   // on a payment with refunds
    BillSkip skip = BillSkip::None;   // the kind of reason
    // A refund whose payment was imported earlier: the payment's record number.
    std::string refundedRecordId;
};

enum class BillRuleField { Counterparty, Keyword };

struct BillCategoryRule {
    SheetKind kind = SheetKind::Expense;
    BillRuleField field = BillRuleField::Counterparty;
    std::string pattern;              // the counterparty, or a keyword of the goods text
    std::string categoryId;
};

struct BillAccountRule {
    BillSource source = BillSource::Alipay;
    std::string method;               // "余额", "花呗", "招商银行储蓄卡(1234)", "零钱", ...
    std::string bankId;
};

struct BillImportDefaults {
    std::string bankId;               // account for rows no method rule places (banks: the statement's account)
    std::string personId;             // empty: the running user
    std::string fallbackCategoryId;   // empty: rows without a rule stay without a category
    // A fallback is used only for rows of its own tree, so that one caption
    // can name an expense and an income leaf (the command line's --category).
    std::string fallbackIncomeCategoryId;
};

// The leaf of the kind's tree with that caption ("" when there is none);
// throws Error when several leaves carry it.
std::string FindBillCategory(Database& db, SheetKind kind, const std::string& caption);


struct BillImportPlan {
    BillSource source = BillSource::Alipay;
    std::string path;
    std::vector<BillProposal> rows;   // in the bill's order
    // Rules made in this plan, stored when it is posted.
    std::vector<BillCategoryRule> categoryRules;
    std::vector<BillAccountRule> accountRules;
};

BillImportPlan PlanBillImport(Database& db, const BillFile& bill, const LoggedInUser& user,
                              const BillImportDefaults& defaults = {});

// The counterparties of checked rows that have no category, each once, in
// bill order: what needs a rule before the plan can be posted.
std::vector<std::string> UncategorisedCounterparties(const BillImportPlan& plan);

// The user's choices. A category assigned with a rule applies to every other
// row of the same kind that the rule matches and whose category the user has
// not chosen; an account assigned to a platform row maps its payment method
// and applies to every row with that method. Throws Error for an unknown id
// or a category that is not a leaf of the row's kind.
void AssignBillCategory(Database& db, BillImportPlan& plan, std::size_t row, const std::string& categoryId,
                        BillRuleField field, const std::string& pattern);
void AssignBillAccount(Database& db, BillImportPlan& plan, std::size_t row, const std::string& bankId);
void AssignBillPerson(Database& db, BillImportPlan& plan, std::size_t row, const std::string& personId);
void SetBillRowChecked(BillImportPlan& plan, std::size_t row, bool checked);
// "Select all" checks only the rows the plan holds no reason against (those the
// user unchecked); imported, neutral, closed, covered and refund rows stay
// out, so selecting all never posts a row twice. "Select none" unchecks all.
void SetAllBillRowsChecked(BillImportPlan& plan, bool checked);
void SetRefundChoice(BillImportPlan& plan, std::size_t payment, RefundChoice choice);

struct BillImportCounts {
    int posted = 0;                   // lines written
    int alreadyImported = 0;
    int neutral = 0;
    int refundsNetted = 0;
    int skipped = 0;                  // every other unchecked row
};

// The counts the plan would give if posted now.
BillImportCounts CountBillPlan(const BillImportPlan& plan);

struct BillPostResult {
    BillImportCounts counts;
    std::vector<std::string> recordIds;   // written, in plan order
    std::vector<std::string> warnings;    // budget warnings of posted lines
    bool cancelled = false;               // a budget question was answered No: nothing posted
};

// Asked for each line whose budget warns (not for a blocking one, which fails
// the whole import with its message): true posts it, false cancels the import.
// Without a function every warned line is posted and its warning returned.
using BillBudgetQuestion = std::function<bool(const BillProposal&, const BudgetFinding&)>;

// Throws Error ("第12行：请填写支出类型！", a blocking budget, a database
// failure) with nothing posted.
BillPostResult PostBillImport(Database& db, const BillImportPlan& plan, const LoggedInUser& user,
                              const BillBudgetQuestion& question = {});

} // namespace engine
