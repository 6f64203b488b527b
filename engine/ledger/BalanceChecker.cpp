#include "engine/ledger/BalanceChecker.h"

#include "engine/Error.h"
#include "engine/store/TextRules.h"
#include "engine/store/Database.h"
#include "engine/store/SchemaUpgrade.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <unordered_map>

namespace engine {

namespace {

// What the lines of one account add up to.
struct AccountSums {
    std::int64_t balance = 0;
    std::int64_t borrow = 0;
    std::int64_t loan = 0;
};

// What the lines naming one contact moved its payable (yfye) and receivable
// (ysye) by.
struct ContactSums {
    std::int64_t payable = 0;
    std::int64_t receivable = 0;
};

// A line whose own Rye the check recomputes: a loan or a prepayment.
struct RemainderLine {
    std::string recordid;
    std::optional<std::int64_t> amount; // Rmoney; none when NULL
    std::int64_t rye = 0;
};

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <typename T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

void add(std::int64_t& total, std::int64_t amount, std::string_view key)
{
    if (__builtin_add_overflow(total, amount, &total))
        throw Error("流水金额合计超出范围：" + std::string(key));
}

bool hasPrefix(std::string_view recordid, std::string_view prefix)
{
    return recordid.substr(0, 3) == prefix;
}

// The totals of the whole ledger, gathered in one pass over its lines: per
// account, and the loan, repayment and prepayment lines the remainders need.
struct LedgerTotals {
    TextMap<AccountSums> accounts;
    std::optional<AccountSums> nullAccount; // lines without an account
    std::vector<RemainderLine> loans;       // JCH, JRH
    TextMap<std::int64_t> repaid;           // HJC, HJR summed by the loan they name
    std::vector<RemainderLine> prepayments; // XFH, SRH with usuf
    TextMap<ContactSums> contacts;          // by the lines' Linkid
    TextMap<std::int64_t> daySums;          // "person/day/kind" of SRH, XFH and incoming BCK lines
};

// The kind under which a line counts in the calendar's day sums ("SRH", "XFH",
// "BCK" for the incoming side of a transfer), or "" when it counts in none.
// Letters compare without case, as the schema's triggers compare them.
std::string daySumKind(std::string_view id, bool noAmount, std::int64_t amount)
{
    if (id.size() < 3) return {};
    std::string kind(id.substr(0, 3));
    for (char& c : kind)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (kind == "SRH" || kind == "XFH") return kind;
    if (kind == "BCK" && !noAmount && amount > 0) return kind;
    return {};
}

// The contact balance a line moves: loans and their repayments by their stored
// amount (a borrowing raises the payable, a lending -a raises the receivable),
// day-sheet lines that settle an open item (TypeId set) lower it.
void addContactLine(LedgerTotals& t, std::string_view id, std::string_view linkId, std::string_view typeId, std::int64_t amount)
{
    const bool borrowing = hasPrefix(id, "JRH") || hasPrefix(id, "HJR");
    const bool lending = hasPrefix(id, "JCH") || hasPrefix(id, "HJC");
    const bool settles = (hasPrefix(id, "XFH") || hasPrefix(id, "SRH")) && !IsBlank(typeId);
    if (!borrowing && !lending && !settles) return;
    auto it = t.contacts.find(linkId);
    if (it == t.contacts.end()) it = t.contacts.emplace(std::string(linkId), ContactSums{}).first;
    if (borrowing) add(it->second.payable, amount, id);
    if (lending) add(it->second.receivable, -amount, id);
    if (settles) add(hasPrefix(id, "XFH") ? it->second.payable : it->second.receivable, -amount, id);
}

LedgerTotals scanLedger(Database& db, bool withLoans, bool withPrepayments, bool withContacts, bool withDaySums)
{
    LedgerTotals t;
    std::string sql = "select recordid,BankId,Rmoney";
    sql += withLoans ? ",Rye,TreeNodeID" : ",null,null";
    sql += withPrepayments ? ",usuf" : ",null";
    sql += withContacts ? ",Linkid,TypeId" : ",null,null";
    sql += withDaySums ? ",Customer,Rdate" : ",null,null";
    sql += " from consume_record";
    std::string dayKey;
    Statement q = db.cached(sql);
    AccountSums* last = nullptr;
    std::string lastBank;
    while (q.step()) {
        const std::string_view id = q.view(0);
        const bool noAmount = q.isNull(2);
        const std::int64_t amount = q.int64(2);

        AccountSums* sums;
        if (q.isNull(1)) {
            if (!t.nullAccount) t.nullAccount.emplace();
            sums = &*t.nullAccount;
            last = nullptr;
        } else {
            const std::string_view bank = q.view(1);
            if (last && bank == lastBank) {
                sums = last;
            } else {
                auto it = t.accounts.find(bank);
                if (it == t.accounts.end()) it = t.accounts.emplace(std::string(bank), AccountSums{}).first;
                sums = last = &it->second;
                lastBank = bank;
            }
        }
        if (!noAmount) {
            const bool expense = hasPrefix(id, "XFH");
            add(sums->balance, expense ? -amount : amount, id);
            if (hasPrefix(id, "JRH") || hasPrefix(id, "HJR")) add(sums->borrow, amount, id);
            if (hasPrefix(id, "JCH") || hasPrefix(id, "HJC")) add(sums->loan, amount, id);
        }
        if (withLoans) {
            if (hasPrefix(id, "JCH") || hasPrefix(id, "JRH")) {
                t.loans.push_back({std::string(id), noAmount ? std::nullopt : std::optional(amount), q.int64(3)});
            } else if ((hasPrefix(id, "HJC") || hasPrefix(id, "HJR")) && !noAmount && !q.isNull(4)) {
                const std::string_view loan = q.view(4);
                auto it = t.repaid.find(loan);
                if (it == t.repaid.end()) it = t.repaid.emplace(std::string(loan), 0).first;
                add(it->second, amount, loan);
            }
        }
        if (withPrepayments && q.int64(5) != 0 && (hasPrefix(id, "XFH") || hasPrefix(id, "SRH")))
            t.prepayments.push_back({std::string(id), noAmount ? std::nullopt : std::optional(amount), q.int64(3)});
        // Blank and missing contacts are matched by no contact row.
        if (withContacts && !noAmount && !q.isNull(6) && !IsBlank(q.view(6)))
            addContactLine(t, id, q.view(6), q.view(7), amount);
        if (withDaySums && !q.isNull(8) && !q.isNull(9)) {
            const std::string kind = daySumKind(id, noAmount, amount);
            if (!kind.empty()) {
                dayKey.assign(q.view(8)).append("/").append(q.view(9)).append("/").append(kind);
                auto it = t.daySums.find(std::string_view(dayKey));
                if (it == t.daySums.end()) it = t.daySums.emplace(dayKey, 0).first;
                add(it->second, amount, id);
            }
        }
    }
    const auto byNumber = [](const RemainderLine& a, const RemainderLine& b) { return a.recordid < b.recordid; };
    std::sort(t.loans.begin(), t.loans.end(), byNumber);
    std::sort(t.prepayments.begin(), t.prepayments.end(), byNumber);
    return t;
}

void compare(BalanceReport& report, const char* table, const char* column, const std::string& key, const std::string& label,
             std::int64_t stored, std::int64_t expected)
{
    if (stored != expected)
        report.differences.push_back({table, column, key, label, Money::fromUnits(stored), Money::fromUnits(expected)});
}

void checkAccounts(Database& db, const LedgerTotals& t, BalanceReport& report)
{
    static const char* const columns[] = {"RMoney", "Borrow", "Loan"};
    const auto compareAll = [&](const std::string& id, const std::string& name, const std::int64_t (&stored)[3],
                                const AccountSums& sums) {
        const std::int64_t expected[] = {sums.balance, sums.borrow, sums.loan};
        for (int c = 0; c < 3; ++c) compare(report, "BankType", columns[c], id, name, stored[c], expected[c]);
    };
    std::map<std::string, bool> known;
    Statement q = db.cached("select BankId,ShortName,coalesce(RMoney,0),coalesce(Borrow,0),coalesce(Loan,0),BankId is null from BankType");
    while (q.step()) {
        ++report.accountsChecked;
        const std::int64_t stored[] = {q.int64(2), q.int64(3), q.int64(4)};
        // An account without an id matches no line, as a join on it would.
        const bool nullId = q.int64(5) != 0;
        const std::string id = q.text(0);
        if (!nullId) known[id] = true;
        const auto it = nullId ? t.accounts.end() : t.accounts.find(id);
        compareAll(id, Trimmed(q.text(1)), stored, it == t.accounts.end() ? AccountSums{} : it->second);
    }
    // Accounts that lines name but that no longer exist, in the order of their ids.
    std::map<std::string, const AccountSums*> missing;
    for (const auto& [id, sums] : t.accounts)
        if (!known.count(id)) missing.emplace(id, &sums);
    const std::int64_t none[3] = {0, 0, 0};
    if (t.nullAccount) compareAll("", "(帐户不存在)", none, *t.nullAccount);
    for (const auto& [id, sums] : missing) compareAll(id, "(帐户不存在)", none, *sums);
}

void checkLoans(const LedgerTotals& t, BalanceReport& report)
{
    for (const auto& loan : t.loans) {
        ++report.loansChecked;
        const auto r = t.repaid.find(loan.recordid);
        const std::int64_t expected = loan.amount ? *loan.amount + (r == t.repaid.end() ? 0 : r->second) : 0;
        compare(report, "consume_record", "Rye", loan.recordid, "借款 " + loan.recordid, loan.rye, expected);
    }
}

void checkPrepayments(Database& db, const LedgerTotals& t, BalanceReport& report)
{
    if (t.prepayments.empty()) return;
    // What the open items of prepayments (UFH made, USH received) have used.
    TextMap<std::int64_t> used;
    Statement q = db.cached("select substr(fixedid,1,3)||TypeId,sum(Rmoney) from fixedsz"
                            " where substr(fixedid,1,3) in ('UFH','USH') and TypeId is not null group by substr(fixedid,1,3),TypeId");
    while (q.step()) used[q.text(0)] = q.int64(1);
    for (const auto& line : t.prepayments) {
        ++report.prepaymentsChecked;
        const auto u = used.find((hasPrefix(line.recordid, "XFH") ? "UFH" : "USH") + line.recordid);
        const std::int64_t expected = line.amount ? *line.amount - (u == used.end() ? 0 : u->second) : 0;
        compare(report, "consume_record", "Rye", line.recordid, "预付预收 " + line.recordid, line.rye, expected);
    }
}

// A contact's payable is its registered payables (YFH open items) moved by the
// lines above, its receivable likewise from the registered receivables (YSH).
void checkContacts(Database& db, const LedgerTotals& t, BalanceReport& report)
{
    TextMap<ContactSums> registered;
    Statement open = db.cached("select Linkid,substr(fixedid,1,3),sum(Rmoney) from fixedsz"
                               " where substr(fixedid,1,3) in ('YFH','YSH') and Linkid is not null group by Linkid,substr(fixedid,1,3)");
    while (open.step()) {
        ContactSums& sums = registered[open.text(0)];
        (open.view(1) == "YFH" ? sums.payable : sums.receivable) += open.int64(2);
    }
    Statement q = db.cached("select Linkid,Linkman,coalesce(yfye,0),coalesce(ysye,0) from AddressList where Linkid is not null"
                            " order by Linkid");
    while (q.step()) {
        ++report.contactsChecked;
        const std::string id = q.text(0);
        ContactSums expected;
        if (const auto r = registered.find(id); r != registered.end()) expected = r->second;
        if (const auto l = t.contacts.find(id); l != t.contacts.end()) {
            add(expected.payable, l->second.payable, id);
            add(expected.receivable, l->second.receivable, id);
        }
        const std::string name = Trimmed(q.text(1));
        compare(report, "AddressList", "yfye", id, name, q.int64(2), expected.payable);
        compare(report, "AddressList", "ysye", id, name, q.int64(3), expected.receivable);
    }
}

// The dates of the budget month key "2024年5月": every "2024-05..." text, as
// [from, to) for the date index. Nothing for a key that no line's date gives.
std::optional<std::pair<std::string, std::string>> monthRange(const std::string& key)
{
    int year = -1, month = -1;
    if (std::sscanf(key.c_str(), "%d年%d月", &year, &month) != 2 || year < 0 || year > 9999 || month < 0 || month > 99)
        return std::nullopt;
    if (BudgetMonthKey(year, month) != key) return std::nullopt;
    char from[16];
    std::snprintf(from, sizeof from, "%04d-%02d", year, month);
    std::string to = from;
    ++to.back();
    return std::make_pair(std::string(from), to);
}

void checkBudgets(Database& db, BalanceReport& report)
{
    Statement rows = db.cached("select BdgMonth,BdgType,BdgMan,coalesce(UseJe,0),"
                               " (select min(TreeNodeCaption) from TreeStruMx t where t.TreeNodeID=b.BdgType),"
                               " (select min(UserName) from UserDoc u where u.userid=b.BdgMan) from ZCbudget b");
    // The expense lines of one budget row, found through the person's dates.
    Statement used = db.cached("select sum(Rmoney) from consume_record where Customer=:man and Rdate>=:from and Rdate<:to"
                               " and TreeNodeID=:type and recordid>='XFH' and recordid<'XFI'");
    while (rows.step()) {
        ++report.budgetRowsChecked;
        const std::string month = rows.text(0);
        std::int64_t expected = 0;
        const auto range = monthRange(month);
        if (range && !rows.isNull(1) && !rows.isNull(2)) {
            used.reset();
            used.bind(":man", rows.view(2)).bind(":from", range->first).bind(":to", range->second).bind(":type", rows.view(1));
            if (used.step()) expected = used.int64(0);
        }
        const bool wholeKey = !rows.isNull(0) && !rows.isNull(1) && !rows.isNull(2);
        const std::string key = wholeKey ? month + "/" + rows.text(1) + "/" + rows.text(2) : std::string();
        compare(report, "ZCbudget", "UseJe", key, rows.text(4) + " " + rows.text(5), rows.int64(3), expected);
    }
}

// Reads every part of the check from one snapshot of the file, so that a
// posting by another program between the parts cannot show as a difference.
// Inside a caller's transaction the caller's view is the snapshot.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Database& db) : m_db(db), m_own(!db.inTransaction())
    {
        if (m_own) m_db.cached("BEGIN").exec();
    }
    ~ReadSnapshot()
    {
        if (!m_own || !m_db.inTransaction()) return;
        try {
            m_db.cached("ROLLBACK").exec();
        } catch (const Error&) {
            // Nothing was written: closing the connection ends the read as well.
            m_own = false;
        }
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Database& m_db;
    bool m_own;
};

// The calendar's day sums against the lines they come from: a sum the
// triggers missed would show a wrong amount on the start desktop.
void checkDaySums(Database& db, const LedgerTotals& t, BalanceReport& report)
{
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> sums;   // key -> (stored, from the lines)
    Statement stored(db, std::string("select Customer || '/' || Rdate || '/' || Kind, Amount from ") + LedgerDaySumTable);
    while (stored.step()) sums[stored.text(0)].first = stored.int64(1);
    for (const auto& [key, amount] : t.daySums) sums[key].second = amount;
    for (const auto& [key, pair] : sums) {
        ++report.daySumsChecked;
        compare(report, LedgerDaySumTable, "Amount", key, "日历的每日合计", pair.first, pair.second);
    }
}

} // namespace

BalanceReport CheckBalances(Database& db)
{
    BalanceReport report;
    ReadSnapshot snapshot(db);
    const bool hasLoans = db.hasColumn("consume_record", "Rye");
    const bool hasUsuf = hasLoans && db.hasColumn("consume_record", "usuf") && db.hasColumn("fixedsz", "TypeId");

    const bool hasContacts = db.hasTable("AddressList") && db.hasColumn("consume_record", "Linkid") &&
                             db.hasColumn("fixedsz", "Linkid");

    const bool hasDaySums = db.hasTable(LedgerDaySumTable);
    const LedgerTotals totals = scanLedger(db, hasLoans, hasUsuf, hasContacts, hasDaySums);
    checkAccounts(db, totals, report);
    if (hasLoans) checkLoans(totals, report);
    if (hasContacts) checkContacts(db, totals, report);
    if (hasUsuf) checkPrepayments(db, totals, report);
    if (db.hasTable("ZCbudget")) checkBudgets(db, report);
    if (hasDaySums) checkDaySums(db, totals, report);
    return report;
}

namespace {

// Two decimals as everywhere, and all four where the amount has them: a
// difference of 0.0001 must not read "相差 0.00".
std::string exactAmount(Money m)
{
    return m.units() % 100 == 0 ? m.format() : m.formatPlain();
}

} // namespace

std::string DescribeDifference(const BalanceDifference& d)
{
    return d.table + "." + d.column + " [" + d.key + "] " + d.label + ": 存储 " + exactAmount(d.stored) + "，流水应为 " +
           exactAmount(d.expected) + "，相差 " + exactAmount(d.stored - d.expected);
}

} // namespace engine
