/*
 * Plans the import of a parsed bill into ledger lines, lets the caller edit that plan, and then
 * posts it. PlanBillImport turns each BillRow into a BillProposal. It picks the kind, account,
 * category and person from stored rules and defaults, marks rows to skip, pairs refunds with their
 * payments and nets them. The Assign/Set functions change the plan in place, and new category and
 * account rules are queued in the plan itself. PostBillImport checks every checked line, writes
 * one day sheet per date and kind in one transaction, and stores each row's import key and the
 * queued rules so a later import recognises them. Proposals refer to each other by index into
 * plan.rows (refunds, refundOf), so the rows must keep their order and count between planning and
 * posting.
 */
#include "engine/bills/BillImport.h"

#include "engine/Error.h"
#include "engine/store/Database.h"
#include "engine/store/TextRules.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace engine {

namespace {

// The source's name in the stored keys and rules ("alipay", ...).
const char* storedSource(BillSource source) { return BillSourceName(source); }
bool isPlatform(BillSource source) { return IsPaymentPlatform(source); }

// Code written to bill_rule.Kind; loadRules reads "SRH" back as Income and any other value as
// Expense.
const char* storedKind(SheetKind kind) { return kind == SheetKind::Expense ? "XFH" : "SRH"; }
// loadRules reads "keyword" back as Keyword and any other value as Counterparty.
const char* storedField(BillRuleField field) { return field == BillRuleField::Counterparty ? "counterparty" : "keyword"; }

// TreeStruMx.TreeCode of the tree that holds a kind's categories; used to check that a category id
// belongs to that kind.
const char* treeCode(SheetKind kind) { return kind == SheetKind::Expense ? "consume_type" : "earning_type"; }

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }
// compare clamps the length, so a text shorter than part compares unequal instead of throwing.
bool startsWith(const std::string& text, std::string_view part) { return text.compare(0, part.size(), part) == 0; }

// Prefix that names a bill line in messages, e.g. lineLabel(12) gives "第12行：".
std::string lineLabel(int line) { return "第" + std::to_string(line) + "行："; }

// A transaction that moved no money: closed, failed, cancelled, or sent back
// by the other side.
bool isClosedStatus(const std::string& status)
{
    // Substring tests, so any status that contains one of these words counts, e.g. "交易关闭".
    return contains(status, "关闭") || contains(status, "失败") || contains(status, "撤销") || contains(status, "已退还");
}

// A bank row of a payment made through a platform: the platform's own bill
// carries the payment with its real counterparty, so the bank row would count
// it twice.
std::optional<BillSource> coveringPlatform(const BillRow& row)
{
    // Matched by a leading platform name or by the full company name anywhere, with either
    // full-width or ASCII parentheses.
    const std::string& c = row.counterparty;
    if (startsWith(c, "支付宝") || contains(c, "支付宝（中国）网络技术有限公司") || contains(c, "支付宝(中国)网络技术有限公司"))
        return BillSource::Alipay;
    if (startsWith(c, "财付通") || contains(c, "深圳市财付通支付科技有限公司")) return BillSource::WeChat;
    return std::nullopt;
}

// The number a later refund names its payment by: Alipay's refund order
// number begins with the payment's 交易订单号, WeChat's refund carries the
// payment's 商户单号.
std::string refundReference(BillSource source, const BillRow& row)
{
    // Stored as RefKey with each posted or skipped payment, so a refund in a later bill can still
    // find it.
    if (source == BillSource::Alipay) return row.orderId;
    if (source == BillSource::WeChat) return row.merchantOrderId;
    return {};
}

// The reference a refund row gives for its payment.
std::string paymentReferenceOf(BillSource source, const BillRow& refund)
{
    // Alipay: the part of the refund's order number before the first underscore, e.g. "A1_R2"
    // gives "A1". With no underscore the reference is empty, so the refund is neither paired nor
    // looked up.
    if (source == BillSource::Alipay) {
        const auto underscore = refund.orderId.find('_');
        return underscore == std::string::npos ? std::string() : refund.orderId.substr(0, underscore);
    }
    if (source == BillSource::WeChat) return refund.merchantOrderId;
    return {};
}

// The identity stored as bill_import.ImportKey that tells a re-imported row. Platform rows use
// their order number, or else the merchant order number. Other rows join date, signed amount,
// counterparty and balance with "|". Expenses are negated, so a payment and a receipt of the same
// size on the same day get different keys.
std::string rowKey(BillSource source, const BillRow& row)
{
    if (isPlatform(source)) {
        if (!row.orderId.empty()) return row.orderId;
        if (!row.merchantOrderId.empty()) return row.merchantOrderId;
    }
    // No transaction number: what the statement itself pins a row down by
    // (a platform row without numbers adds its time, as it has no balance).
    const Money signedAmount = row.direction == BillDirection::Expense ? -row.amount : row.amount;
    // Platform rows add " time" after the date because they carry no balance to tell same-day rows
    // apart.
    return row.date + (isPlatform(source) ? " " + row.time : std::string()) + "|" + signedAmount.formatPlain() + "|" +
           row.counterparty + "|" + (row.balance ? row.balance->formatPlain() : std::string());
}

// Result of a bill_import lookup.
struct StoredKey {
    std::string recordId;   // empty: the row was skipped on purpose
};

// Read-only queries used while planning; each one goes through the database's cached statements
// because it runs once per row.
class Lookup {
public:
    explicit Lookup(Database& db) : m_db(db) {}

    // The stored key of a row whose record still exists (a line deleted since,
    // or a ledger emptied, no longer holds its bill row back).
    std::optional<StoredKey> stored(BillSource source, const std::string& key)
    {
        // A stored key counts only while it is a deliberate skip (empty recordid) or its
        // consume_record line still exists. Deleting the ledger line therefore lets the bill row
        // be imported again.
        Statement q = m_db.cached("select coalesce(i.recordid,'') from bill_import i where i.Source=:source and i.ImportKey=:key"
                                  " and (coalesce(i.recordid,'')='' or exists(select 1 from consume_record c"
                                  " where c.recordid=i.recordid))");
        q.bind(":source", storedSource(source)).bind(":key", key);
        if (!q.step()) return std::nullopt;
        return StoredKey{q.text(0)};
    }

    // The payment an earlier import stored under a refund reference.
    std::optional<StoredKey> storedPayment(BillSource source, const std::string& reference)
    {
        if (reference.empty()) return std::nullopt;
        // RefKey holds the refundReference of stored payments. When several match, the earliest
        // stored row wins.
        Statement q = m_db.cached("select coalesce(i.recordid,'') from bill_import i where i.Source=:source and i.RefKey=:ref"
                                  " and (coalesce(i.recordid,'')='' or exists(select 1 from consume_record c"
                                  " where c.recordid=i.recordid)) order by i.rowid limit 1");
        q.bind(":source", storedSource(source)).bind(":ref", reference);
        if (!q.step()) return std::nullopt;
        return StoredKey{q.text(0)};
    }

    // Empty id returns empty without a query; an unknown id also gives empty.
    std::string categoryCaption(const std::string& id)
    {
        if (id.empty()) return {};
        Statement q = m_db.cached("select TreeNodeCaption from TreeStruMx where TreeNodeID=:id");
        q.bind(":id", id);
        return q.step() ? Trimmed(q.text(0)) : std::string();
    }

    // An empty id is never in a tree, so a blank fallback category is never applied.
    bool inTree(const std::string& id, SheetKind kind)
    {
        if (id.empty()) return false;
        Statement q = m_db.cached("select 1 from TreeStruMx where TreeNodeID=:id and TreeCode=:tree");
        q.bind(":id", id).bind(":tree", treeCode(kind));
        return q.step();
    }

    std::string accountName(const std::string& id)
    {
        if (id.empty()) return {};
        Statement q = m_db.cached("select ShortName from BankType where BankId=:id");
        q.bind(":id", id);
        return q.step() ? Trimmed(q.text(0)) : std::string();
    }

    // An unknown or empty id gives an empty name.
    std::string personName(const std::string& id)
    {
        Statement q = m_db.cached("select UserName from UserDoc where userid=:id");
        q.bind(":id", id);
        return q.step() ? Trimmed(q.text(0)) : std::string();
    }

private:
    Database& m_db;
};

// Rules kept from earlier imports: category rules for all sources, and platform payment method to
// account id for one source.
struct StoredRules {
    std::vector<BillCategoryRule> categories;
    std::map<std::string, std::string> accounts;   // method -> BankId
};

StoredRules loadRules(Database& db, BillSource source)
{
    StoredRules rules;
    {
        // Every category rule is loaded, of both kinds and whatever the source; ruleMatches later
        // filters them by kind.
        Statement q(db, "select Kind,Field,Pattern,TreeNodeID from bill_rule");
        while (q.step()) {
            BillCategoryRule r;
            r.kind = q.text(0) == "SRH" ? SheetKind::Income : SheetKind::Expense;
            r.field = q.text(1) == "keyword" ? BillRuleField::Keyword : BillRuleField::Counterparty;
            r.pattern = q.text(2);
            r.categoryId = q.text(3);
            rules.categories.push_back(std::move(r));
        }
    }
    Statement q(db, "select Method,BankId from bill_account where Source=:source");
    q.bind(":source", storedSource(source));
    while (q.step()) rules.accounts[q.text(0)] = q.text(1);
    return rules;
}

// A counterparty rule needs exact equality, while a keyword rule needs a substring of goods. An
// empty pattern never matches, because every text contains the empty string.
bool ruleMatches(const BillCategoryRule& rule, SheetKind kind, const BillRow& row)
{
    if (rule.kind != kind || rule.pattern.empty()) return false;
    return rule.field == BillRuleField::Counterparty ? row.counterparty == rule.pattern : contains(row.goods, rule.pattern);
}

// The category the rules give a row: its counterparty first, then the longest
// keyword found in its goods text (the most particular one).
std::string ruleCategory(const std::vector<BillCategoryRule>& rules, SheetKind kind, const BillRow& row)
{
    // Counterparty rules are tried in stored order, and the first match wins outright.
    for (const auto& r : rules)
        if (r.field == BillRuleField::Counterparty && ruleMatches(r, kind, row)) return r.categoryId;
    const BillCategoryRule* best = nullptr;
    // Among matching keywords the longest wins and ties keep the earlier one. For goods "星巴克咖啡
    // 大杯", both "咖啡" and "星巴克咖啡" match and the second is chosen. Length is counted in UTF-8 bytes.
    for (const auto& r : rules)
        if (r.field == BillRuleField::Keyword && ruleMatches(r, kind, row) && (!best || r.pattern.size() > best->pattern.size()))
            best = &r;
    return best ? best->categoryId : std::string();
}

// Leaves amount, category and links untouched; only the check state and the reason change.
void setSkip(BillProposal& p, BillSkip skip, std::string reason)
{
    p.checked = false;
    p.skip = skip;
    p.reason = std::move(reason);
}

// The payment's amount after its refunds, and whether it is posted.
void settlePair(BillImportPlan& plan, std::size_t payment)
{
    BillProposal& p = plan.rows[payment];
    if (p.refunds.empty()) return;
    // Payments skipped for other reasons (closed, already imported, duplicate) are left as they
    // are. Only a payment in a pair state is recomputed, so this can run again after
    // SetRefundChoice.
    if (p.skip != BillSkip::None && p.skip != BillSkip::FullyRefunded && p.skip != BillSkip::PairSkipped) return;
    // Refunds are never posted themselves; their money is counted in the payment (or both are
    // skipped).
    for (std::size_t r : p.refunds) setSkip(plan.rows[r], BillSkip::RefundNetted, "退款已在原付款中抵扣");
    if (p.refundChoice == RefundChoice::SkipBoth) {
        // Skipping both restores the full amount, so switching back to netting starts from the
        // bill's figure.
        p.amount = p.row.amount;
        setSkip(p, BillSkip::PairSkipped, "付款和退款一并跳过");
        for (std::size_t r : p.refunds) setSkip(plan.rows[r], BillSkip::PairSkipped, "付款和退款一并跳过");
        return;
    }
    // E.g. payment 100 with refunds 30 and 70 nets to 0 and becomes FullyRefunded. With only the
    // 30 refund, 70 is posted.
    Money net = p.row.amount;
    for (std::size_t r : p.refunds) net -= plan.rows[r].row.amount;
    p.amount = net;
    if (net <= Money()) {
        setSkip(p, BillSkip::FullyRefunded, "已全额退款");
    } else {
        // A positive net re-checks the payment even if it was unchecked before.
        p.checked = true;
        p.skip = BillSkip::None;
        p.reason.clear();
    }
}

// The name the row of that id carries; throws missing when there is no row.
std::string requiredName(Database& db, const char* sql, const std::string& id, const std::string& missing)
{
    Statement q(db, sql);
    q.bind(":id", id);
    if (!q.step()) throw Error(missing);
    return Trimmed(q.text(0));
}

void requireRow(const BillImportPlan& plan, std::size_t row)
{
    // The message counts rows from 1.
    if (row >= plan.rows.size()) throw Error("没有第" + std::to_string(row + 1) + "条账单记录");
}

// The category may be put on a line of the kind: it exists in the kind's tree
// and has no children.
std::string checkedCategoryCaption(Database& db, SheetKind kind, const std::string& categoryId)
{
    Statement q(db, "select TreeNodeCaption,HasChildren from TreeStruMx where TreeNodeID=:id and TreeCode=:tree");
    q.bind(":id", categoryId).bind(":tree", treeCode(kind));
    if (!q.step()) throw Error(std::string("类别“") + categoryId + "”不是" + (kind == SheetKind::Expense ? "支出" : "收入") + "类别");
    const std::string caption = Trimmed(q.text(0));
    // HasChildren "是" marks a parent node, which cannot hold lines.
    if (Trimmed(q.text(1)) == "是") throw Error("“" + caption + "”是上级类别，请选择它的明细类别");
    return caption;
}

} // namespace

BillImportPlan PlanBillImport(Database& db, const BillFile& bill, const LoggedInUser& user, const BillImportDefaults& defaults)
{
    BillImportPlan plan;
    plan.source = bill.source;
    plan.path = bill.path;
    Lookup lookup(db);
    const StoredRules rules = loadRules(db, bill.source);
    // A person given in the defaults wins over the logged-in user.
    const std::string personId = defaults.personId.empty() ? user.UserId : defaults.personId;
    const std::string personName = lookup.personName(personId);
    const bool platform = isPlatform(bill.source);

    std::set<std::string> seen;
    for (const BillRow& row : bill.rows) {
        BillProposal p;
        p.row = row;
        p.key = rowKey(bill.source, row);
        p.checked = true;
        // Refunds stay Expense even when money comes in, so they post as a negative expense or
        // lower their payment.
        p.kind = row.direction == BillDirection::Income && !row.refund ? SheetKind::Income : SheetKind::Expense;
        p.amount = row.amount;
        p.personId = personId;
        p.personName = personName;
        if (platform) {
            // Only platform rows are mapped by payment method; bank rows and unmapped methods take
            // the default account.
            if (auto m = rules.accounts.find(row.method); !row.method.empty() && m != rules.accounts.end()) p.bankId = m->second;
        }
        if (p.bankId.empty()) p.bankId = defaults.bankId;
        p.bankName = lookup.accountName(p.bankId);
        p.categoryId = ruleCategory(rules.categories, p.kind, row);
        // Fallbacks are tried in order, and each is taken only if it lies in this row's kind tree.
        // In effect, the expense fallback serves expense rows and the income fallback serves
        // income rows.
        for (const std::string* fallback : {&defaults.fallbackCategoryId, &defaults.fallbackIncomeCategoryId})
            if (p.categoryId.empty() && lookup.inTree(*fallback, p.kind)) p.categoryId = *fallback;
        p.categoryCaption = lookup.categoryCaption(p.categoryId);

        // The first matching reason wins. A stored key is tested before in-file duplicates, and a
        // row found stored is not added to seen.
        if (auto stored = lookup.stored(bill.source, p.key)) {
            setSkip(p, BillSkip::AlreadyImported, stored->recordId.empty() ? "上次导入时已跳过，没有登记" : "已导入");
        } else if (!seen.insert(p.key).second) {
            setSkip(p, BillSkip::Other, "与前面的记录重复");
        } else if (!platform && coveringPlatform(row)) {
            setSkip(p, BillSkip::Covered,
                    std::string("已由") + BillSourceCaption(*coveringPlatform(row)) + "账单导入");
        } else if (row.direction == BillDirection::Neutral && !row.refund) {
            setSkip(p, BillSkip::Neutral, "不计收支");
        } else if (row.amount.isZero()) {
            setSkip(p, BillSkip::Other, "金额为0");
        }
        plan.rows.push_back(std::move(p));
    }

    // Refunds: netted into a payment of this bill, else posted on their own
    // as a negative expense (never as income).
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        BillProposal& r = plan.rows[i];
        // Only refunds not skipped above are paired or posted.
        if (!r.row.refund || r.skip != BillSkip::None) continue;
        const std::string reference = paymentReferenceOf(bill.source, r.row);
        std::optional<std::size_t> payment;
        if (!reference.empty()) {
            for (std::size_t j = 0; j < plan.rows.size(); ++j) {
                const BillProposal& p = plan.rows[j];
                // Candidates are expense rows that are not refunds and were not already imported.
                // Rows skipped for other reasons still qualify, and the first match in file order
                // is taken.
                if (j == i || p.row.refund || p.skip == BillSkip::AlreadyImported || p.row.direction != BillDirection::Expense)
                    continue;
                if (refundReference(bill.source, p.row) == reference) { payment = j; break; }
            }
        }
        if (payment) {
            r.refundOf = payment;
            // Linked both ways: settlePair nets the payment, and SetBillRowChecked refuses to
            // check the refund on its own.
            plan.rows[*payment].refunds.push_back(i);
            continue;
        }
        // Unpaired refunds post as negative expenses.
        r.amount = -r.row.amount;
        if (auto earlier = lookup.storedPayment(bill.source, reference)) {
            // The payment was skipped at its own import, so its refund is skipped too.
            if (earlier->recordId.empty()) {
                setSkip(r, BillSkip::PairSkipped, "原付款上次已跳过");
                continue;
            }
            r.refundedRecordId = earlier->recordId;
            // The refund lowers the payment's own category, account and person.
            Statement q(db, "select TreeNodeID,BankId,Customer from consume_record where recordid=:id");
            q.bind(":id", earlier->recordId);
            if (q.step()) {
                r.categoryId = Trimmed(q.text(0));
                r.categoryCaption = lookup.categoryCaption(r.categoryId);
                r.bankId = Trimmed(q.text(1));
                r.bankName = lookup.accountName(r.bankId);
                r.personId = Trimmed(q.text(2));
                r.personName = lookup.personName(r.personId);
            }
        }
    }

    // Closed transactions move no money; a closed payment takes its refunds
    // along (Alipay closes a fully refunded order).
    for (BillProposal& p : plan.rows) {
        // Runs after pairing so that a closed payment can take its paired refunds along.
        if (p.skip != BillSkip::None || p.row.refund || !isClosedStatus(p.row.status)) continue;
        setSkip(p, BillSkip::Closed, "交易未完成（" + p.row.status + "）");
        for (std::size_t r : p.refunds) setSkip(plan.rows[r], BillSkip::RefundNetted, "原交易已关闭");
    }
    // settlePair leaves Closed payments alone, so closing first keeps them unposted.
    for (std::size_t i = 0; i < plan.rows.size(); ++i) settlePair(plan, i);
    // Unpaired refunds are closed last, and only when nothing else has skipped them.
    for (BillProposal& p : plan.rows)
        if (p.row.refund && !p.refundOf && p.skip == BillSkip::None && isClosedStatus(p.row.status))
            setSkip(p, BillSkip::Closed, "交易未完成（" + p.row.status + "）");
    return plan;
}

void AssignBillCategory(Database& db, BillImportPlan& plan, std::size_t row, const std::string& categoryId,
                        BillRuleField field, const std::string& pattern)
{
    requireRow(plan, row);
    BillProposal& target = plan.rows[row];
    // Throws before anything changes if the category is of the wrong kind or has children.
    const std::string caption = checkedCategoryCaption(db, target.kind, categoryId);
    target.categoryId = categoryId;
    target.categoryCaption = caption;
    target.categoryChosen = true;
    // With an empty pattern only this row changes and no rule is queued.
    if (pattern.empty()) return;

    BillCategoryRule rule{target.kind, field, pattern, categoryId};
    auto& rules = plan.categoryRules;
    // A rule with the same kind, field and pattern is replaced, so the latest choice is the one
    // saved.
    rules.erase(std::remove_if(rules.begin(), rules.end(),
                               [&](const BillCategoryRule& r) { return r.kind == rule.kind && r.field == field && r.pattern == pattern; }),
                rules.end());
    rules.push_back(rule);
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        BillProposal& p = plan.rows[i];
        // Rows whose category was chosen by hand, and refunds that follow an earlier record, keep
        // their category. The rule is applied whether or not the row is checked.
        if (i == row || p.categoryChosen || !p.refundedRecordId.empty() || !ruleMatches(rule, p.kind, p.row)) continue;
        p.categoryId = categoryId;
        p.categoryCaption = caption;
    }
}

void AssignBillAccount(Database& db, BillImportPlan& plan, std::size_t row, const std::string& bankId)
{
    requireRow(plan, row);
    // Throws before anything changes if the account is unknown.
    const std::string name = requiredName(db, "select ShortName from BankType where BankId=:id", bankId,
                                          "帐户“" + bankId + "”不在帐户列表中");
    BillProposal& target = plan.rows[row];
    target.bankId = bankId;
    target.bankName = name;
    const std::string method = target.row.method;
    // Bank rows and rows without a method change alone, and no rule is queued.
    if (!isPlatform(plan.source) || method.empty()) return;
    auto& rules = plan.accountRules;
    rules.erase(std::remove_if(rules.begin(), rules.end(), [&](const BillAccountRule& r) { return r.method == method; }),
                rules.end());
    rules.push_back({plan.source, method, bankId});
    for (BillProposal& p : plan.rows) {
        // Every row with the same method follows, except refunds that take an earlier record's
        // account.
        if (p.row.method != method || !p.refundedRecordId.empty()) continue;
        p.bankId = bankId;
        p.bankName = name;
    }
}

void AssignBillPerson(Database& db, BillImportPlan& plan, std::size_t row, const std::string& personId)
{
    requireRow(plan, row);
    // The name is looked up first, so an unknown person leaves the row unchanged.
    plan.rows[row].personName = requiredName(db, "select UserName from UserDoc where userid=:id", personId,
                                             "人员“" + personId + "”不在人员列表中");
    plan.rows[row].personId = personId;
}

void SetBillRowChecked(BillImportPlan& plan, std::size_t row, bool checked)
{
    requireRow(plan, row);
    BillProposal& p = plan.rows[row];
    // A paired refund, a fully refunded payment or a skipped pair cannot be checked directly; the
    // choice goes through SetRefundChoice.
    if (checked && p.refundOf) throw Error("这笔退款已在原付款中抵扣，请在原付款上选择“抵扣”或“一并跳过”。");
    if (checked && p.skip == BillSkip::FullyRefunded) throw Error("这笔付款已全额退款，没有可以登记的金额。");
    if (checked && p.skip == BillSkip::PairSkipped && !p.refunds.empty())
        throw Error("这笔付款和它的退款已选择一并跳过，请先选择“抵扣”。");
    p.checked = checked;
}

void SetAllBillRowsChecked(BillImportPlan& plan, bool checked)
{
    for (BillProposal& p : plan.rows)
        if (!checked || (p.skip == BillSkip::None && !p.refundOf)) p.checked = checked;
}

void SetRefundChoice(BillImportPlan& plan, std::size_t payment, RefundChoice choice)
{
    requireRow(plan, payment);
    BillProposal& p = plan.rows[payment];
    if (p.refunds.empty()) throw Error("这笔记录没有对应的退款。");
    p.refundChoice = choice;
    // Only pair states are cleared. Any other skip reason stays, and settlePair then leaves the
    // pair untouched.
    if (p.skip == BillSkip::PairSkipped || p.skip == BillSkip::FullyRefunded) p.skip = BillSkip::None;
    settlePair(plan, payment);
}

std::string FindBillCategory(Database& db, SheetKind kind, const std::string& caption)
{
    // Captions are compared trimmed, and only leaf nodes count. No leaf gives empty, and two or
    // more throw.
    Statement q(db, "select TreeNodeID,HasChildren from TreeStruMx where TreeCode=:tree and trim(TreeNodeCaption)=:caption");
    q.bind(":tree", treeCode(kind)).bind(":caption", Trimmed(caption));
    std::vector<std::string> leaves;
    while (q.step())
        if (Trimmed(q.text(1)) != "是") leaves.push_back(q.text(0));
    if (leaves.size() > 1) throw Error("类别“" + caption + "”不唯一");
    return leaves.empty() ? std::string() : leaves[0];
}

std::vector<std::string> UncategorisedCounterparties(const BillImportPlan& plan)
{
    std::vector<std::string> names;
    for (const BillProposal& p : plan.rows) {
        if (!p.checked || !IsBlank(p.categoryId)) continue;
        // Falls back to goods when there is no counterparty. Each name is listed once, in the
        // order first seen.
        const std::string name = p.row.counterparty.empty() ? p.row.goods : p.row.counterparty;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

BillImportCounts CountBillPlan(const BillImportPlan& plan)
{
    BillImportCounts c;
    for (const BillProposal& p : plan.rows) {
        // Checked rows count as posted whatever skip reason they carry.
        if (p.checked) { ++c.posted; continue; }
        switch (p.skip) {
        case BillSkip::AlreadyImported: ++c.alreadyImported; break;
        case BillSkip::Neutral: ++c.neutral; break;
        case BillSkip::RefundNetted: ++c.refundsNetted; break;
        default: ++c.skipped; break;
        }
    }
    return c;
}

BillPostResult PostBillImport(Database& db, const BillImportPlan& plan, const LoggedInUser& user, const BillBudgetQuestion& question)
{
    BillPostResult result;
    result.counts = CountBillPlan(plan);

    // One new sheet per date and kind, in date order; rows keep bill order
    // within their sheet.
    std::map<std::pair<std::string, int>, std::vector<std::size_t>> sheets;
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const BillProposal& p = plan.rows[i];
        if (!p.checked) continue;
        sheets[{p.row.date, p.kind == SheetKind::Expense ? 0 : 1}].push_back(i);
    }
    auto toLine = [&](const BillProposal& p) {
        DaySheetLine line;
        line.TreeNodeID = p.categoryId;
        line.recordtype = p.categoryCaption;
        line.Rmoney = p.amount;
        line.BankId = p.bankId;
        line.BankName = p.bankName;
        line.Rdate = p.row.date;
        line.Customer = p.personId;
        line.CustomerName = p.personName;
        std::string remark = p.row.counterparty;
        // The remark joins counterparty and goods with a space, dropping goods when it repeats the
        // counterparty.
        if (!p.row.goods.empty() && p.row.goods != p.row.counterparty) remark += (remark.empty() ? "" : " ") + p.row.goods;
        line.remark = remark;
        return line;
    };
    // Every line is checked before anything is written, so that the first
    // message names the bill's own line.
    for (const auto& [when, rows] : sheets) {
        for (std::size_t i : rows) {
            const BillProposal& p = plan.rows[i];
            DaySheet one;
            one.kind = p.kind;
            one.lines.push_back(toLine(p));
            if (IsBlank(p.categoryId)) throw Error(lineLabel(p.row.line) + (p.kind == SheetKind::Expense ? "请填写支出类型！" : "请填写收入类型！"));
            try {
                CheckDaySheetLines(db, one, user);
            } catch (const Error& e) {
                const std::string text = e.what();
                const std::string label = "第1行：";
                throw Error(lineLabel(p.row.line) + (startsWith(text, label) ? text.substr(label.size()) : text));
            }
        }
    }

    // Record ids by plan row index; empty for rows not posted.
    std::vector<std::string> numbers(plan.rows.size());
    Transaction tx(db);
    for (const auto& [when, rows] : sheets) {
        DaySheet sheet;
        sheet.kind = when.second == 0 ? SheetKind::Expense : SheetKind::Income;
        for (std::size_t i : rows) sheet.lines.push_back(toLine(plan.rows[i]));
        // Each sheet meets the budget as the sheets before it have left it.
        for (const BudgetFinding& f : CheckBudget(db, sheet).findings) {
            const BillProposal& p = plan.rows[rows[static_cast<std::size_t>(f.line)]];
            if (p.amount < Money()) continue;   // a refund only gives budget back
            if (f.outcome == BudgetOutcome::Block) throw Error(lineLabel(p.row.line) + f.message);
            if (f.outcome != BudgetOutcome::Warn) continue;
            // A false answer cancels the whole import and rolls back the sheets already written.
            // Without a callback, warnings are collected and posting goes on.
            if (question) {
                if (!question(p, f)) {
                    tx.rollback();
                    BillPostResult cancelled;
                    cancelled.counts = result.counts;
                    cancelled.cancelled = true;
                    return cancelled;
                }
            } else {
                // The warning is cut after the first "元。".
                result.warnings.push_back(lineLabel(p.row.line) + f.message.substr(0, f.message.find("元。") + std::string("元。").size()));
            }
        }
        const auto written = PostDaySheet(db, sheet, user);
        // PostDaySheet's ids are mapped back to plan rows in line order.
        for (std::size_t k = 0; k < rows.size(); ++k) numbers[rows[k]] = written[k];
    }

    const std::string now = CurrentDateText() + " " + CurrentTimeText();
    Statement key(db, "insert or replace into bill_import(Source,ImportKey,recordid,RefKey,ImportedAt)"
                      " values(:source,:key,:recordid,:ref,:at)");
    // RefKey is stored only for non-refund rows, so later refunds can find their payment through
    // storedPayment.
    auto storeKey = [&](const BillProposal& p, const std::string& recordId) {
        key.reset();
        key.bind(":source", storedSource(plan.source)).bind(":key", p.key).bind(":recordid", recordId)
            .bind(":ref", p.row.refund ? std::string() : refundReference(plan.source, p.row)).bind(":at", now).exec();
    };
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const BillProposal& p = plan.rows[i];
        if (p.checked) {
            // The netted refunds store the payment's record id, so re-importing either row finds
            // it already imported.
            storeKey(p, numbers[i]);
            result.recordIds.push_back(numbers[i]);
            for (std::size_t r : p.refunds) storeKey(plan.rows[r], numbers[i]);
        } else if (!p.refunds.empty() && (p.skip == BillSkip::PairSkipped || p.skip == BillSkip::FullyRefunded)) {
            // The user's choice on the pair sticks: the next import finds both keys.
            storeKey(p, {});
            for (std::size_t r : p.refunds) storeKey(plan.rows[r], {});
        }
    }
    // Rules queued by AssignBillCategory and AssignBillAccount are saved only with a successful
    // post; insert or replace overwrites an existing rule.
    Statement rule(db, "insert or replace into bill_rule(Kind,Field,Pattern,TreeNodeID) values(:kind,:field,:pattern,:id)");
    for (const auto& r : plan.categoryRules) {
        rule.reset();
        rule.bind(":kind", storedKind(r.kind)).bind(":field", storedField(r.field)).bind(":pattern", r.pattern)
            .bind(":id", r.categoryId).exec();
    }
    Statement account(db, "insert or replace into bill_account(Source,Method,BankId) values(:source,:method,:bank)");
    for (const auto& r : plan.accountRules) {
        account.reset();
        account.bind(":source", storedSource(r.source)).bind(":method", r.method).bind(":bank", r.bankId).exec();
    }
    // Nothing is committed until the sheets, keys and rules have all been written.
    tx.commit();
    return result;
}

} // namespace engine
