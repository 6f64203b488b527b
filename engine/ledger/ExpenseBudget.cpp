/*
 * Keeps monthly expense budgets in the ZCbudget table, one row per month, expense type and person,
 * holding a limit (BdgJe), the amount already spent (UseJe) and an over-budget action. Month texts
 * in the "yyyy-m" or 年/月 form are parsed by yearMonthOf and stored under the key BudgetMonthKey
 * builds. Every public call that takes a month throws Error for text that does not parse.
 * NewBudget and CopyBudget fill only an empty month and compute UseJe from that month's ledger
 * lines. SaveBudget replaces a month's rows wholesale but keeps the UseJe already stored, and
 * every write runs inside one transaction.
 */
#include "engine/ledger/ExpenseBudget.h"

#include "engine/Error.h"
#include "engine/store/Database.h"
#include "engine/store/TextRules.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>

namespace engine {

// Refusal thrown by CopyBudget when the target month already has rows.
const char* const CopyOntoExistingBudgetMessage = "如果要引用预算，必须先删除当前预算方案。";
// Refusal thrown by NewBudget when the target month already has rows.
const char* const BudgetAlreadyExistsMessage = "当前预算月已有预算方案，不能再新建。";

namespace {

struct YearMonth {
    int year = 0;
    int month = 0;
};

// Digits only, 1..maxDigits of them.
std::optional<int> number(std::string_view s, std::size_t maxDigits)
{
    // With at most four digits the value cannot overflow an int.
    if (s.empty() || s.size() > maxDigits) return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::optional<YearMonth> yearMonthOf(std::string_view text)
{
    const std::string t = Trimmed(text);
    std::string_view s = t;
    std::string_view yearPart, monthPart;
    // The year and month markers of the written form, for example "2024年10月".
    static const std::string_view kYear = "年", kMonth = "月";
    if (const auto y = s.find(kYear); y != std::string_view::npos) {
        // The written form must end with the month marker, so "2024年10" is refused.
        if (s.size() < kMonth.size() || s.substr(s.size() - kMonth.size()) != kMonth) return std::nullopt;
        yearPart = s.substr(0, y);
        // The month part is what lies between the two markers: "2024年10月" gives "2024" and "10".
        monthPart = s.substr(y + kYear.size(), s.size() - kMonth.size() - y - kYear.size());
    } else if (const auto d = s.find('-'); d != std::string_view::npos) {
        yearPart = s.substr(0, d);
        // Everything after the first dash is the month, so "2024-03-15" yields "03-15" and fails
        // the two-digit limit; callers holding a full date cut it to seven characters first.
        monthPart = s.substr(d + 1);
    } else {
        return std::nullopt;
    }
    // The year must be exactly four digits and at least 1900, and the month 1..12 in one or two
    // digits, so "2024-003" and "1899-05" are refused.
    if (yearPart.size() != 4) return std::nullopt;
    const auto year = number(yearPart, 4);
    const auto month = number(monthPart, 2);
    if (!year || !month || *year < 1900 || *month < 1 || *month > 12) return std::nullopt;
    return YearMonth{*year, *month};
}

// The stored key of a month argument; a text that is no month is refused.
std::string requireMonth(const std::string& month)
{
    const auto key = ParseBudgetMonth(month);
    if (!key) throw Error("预算月不正确：" + month);
    return *key;
}

// The first and last day text of the month, for the ledger's date index.
std::pair<std::string, std::string> monthDays(const std::string& key)
{
    // Precondition: key comes from requireMonth, so it parses again and the dereference holds.
    const YearMonth ym = *yearMonthOf(key);
    char from[16], to[16];
    std::snprintf(from, sizeof from, "%04d-%02d-01", ym.year, ym.month);
    // Dates compare as text, so day 31 is an upper bound for every month, including shorter ones.
    std::snprintf(to, sizeof to, "%04d-%02d-31", ym.year, ym.month);
    return {from, to};
}

// The expense lines of a month, category and person: what a budget row of
// theirs has used.
constexpr const char* kUsedByLines =
    "coalesce((select sum(c.Rmoney) from consume_record c where c.Customer=%MAN% and c.Rdate>=:from and c.Rdate<=:to"
    " and c.TreeNodeID=%TYPE% and c.recordid>='XFH' and c.recordid<'XFI'),0)";

// Each placeholder is replaced once. Callers pass column names, or named parameters that are bound
// later, as SaveBudget does.
std::string usedByLines(const std::string& man, const std::string& type)
{
    std::string sql = kUsedByLines;
    sql.replace(sql.find("%MAN%"), 5, man);
    sql.replace(sql.find("%TYPE%"), 6, type);
    return sql;
}

} // namespace

const std::vector<std::string>& BudgetActionTexts()
{
    // Built once. Its order is pass, warn, block.
    static const std::vector<std::string> texts{BudgetActionPass, BudgetActionWarn, BudgetActionBlock};
    return texts;
}

std::string NextBudgetMonthKey(std::string_view date)
{
    // Example: "2024-12-05" cuts to "2024-12", which is month 12, so the key for 2025, month 1 is
    // returned. An invalid date gives an empty string.
    if (!IsValidDateText(date)) return {};
    const auto ym = yearMonthOf(date.substr(0, 7));
    if (!ym) return {};
    return ym->month == 12 ? BudgetMonthKey(ym->year + 1, 1) : BudgetMonthKey(ym->year, ym->month + 1);
}

std::optional<std::string> ParseBudgetMonth(std::string_view text)
{
    const auto ym = yearMonthOf(text);
    if (!ym) return std::nullopt;
    return BudgetMonthKey(ym->year, ym->month);
}

std::optional<std::string> BudgetActionFromTyped(std::string_view typed)
{
    const std::string text = Trimmed(typed);
    // Blank input is accepted and yields an empty action, which is distinct from nullopt
    // (refused).
    if (text.empty()) return std::string();
    // Only the first word counts: "提示 超额" returns "提示". Any word not in BudgetActionTexts is
    // refused.
    const std::string first = text.substr(0, text.find_first_of(" \t"));
    const auto& texts = BudgetActionTexts();
    if (std::find(texts.begin(), texts.end(), first) == texts.end()) return std::nullopt;
    return first;
}

std::vector<BudgetRow> LoadBudget(Database& db, const std::string& month)
{
    const std::string key = requireMonth(month);
    // These are inner joins, so a row whose type or person has no match in TreeStruMx or UserDoc
    // is not returned. Rows come sorted by user name, then type code.
    Statement q = db.cached(
        "select a.BdgMonth,a.BdgType,b.TreeNodeCode,b.TreeNodeCaption,a.BdgMan,c.UserName,a.BdgJe,a.UseJe,a.Action,a.UserId,"
        "a.Remark from ZCbudget a join TreeStruMx b on a.BdgType=b.TreeNodeId join UserDoc c on a.BdgMan=c.userid"
        " where a.BdgMonth=:BdgMonth order by c.UserName,b.TreeNodeCode");
    q.bind(":BdgMonth", key);
    std::vector<BudgetRow> rows;
    while (q.step()) {
        BudgetRow r;
        r.BdgMonth = q.text(0);
        r.BdgType = q.text(1);
        r.TreeNodeCode = Trimmed(q.text(2));
        r.TreeNodeCaption = Trimmed(q.text(3));
        r.BdgMan = q.text(4);
        r.UserName = Trimmed(q.text(5));
        r.BdgJe = q.money(6);
        r.UseJe = q.money(7);
        r.Action = Trimmed(q.text(8));
        r.UserId = Trimmed(q.text(9));
        r.Remark = Trimmed(q.text(10));
        rows.push_back(std::move(r));
    }
    return rows;
}

bool HasBudget(Database& db, const std::string& month)
{
    Statement q = db.cached("select 1 from ZCbudget where BdgMonth=:BdgMonth limit 1");
    q.bind(":BdgMonth", requireMonth(month));
    return q.step();
}

namespace {

// Fills a month that has no rows from select (the columns after BdgMonth up to
// UseJe, then Action), inside one transaction; refusal when it has rows.
int fillEmptyMonth(Database& db, const std::string& key, const char* refusal, const std::string& select,
                   const std::function<void(Statement&)>& bindMore, const LoggedInUser& user)
{
    Transaction tx(db);
    // The emptiness check runs in the same transaction as the insert that follows.
    if (HasBudget(db, key)) throw Error(refusal);
    const auto [from, to] = monthDays(key);
    Statement ins(db, "insert into ZCbudget(BdgMonth,BdgType,BdgMan,BdgJe,UseJe,Action,UserId,Remark) " + select);
    // Binds the parameters common to both callers. bindMore adds the caller's own, such as :Action
    // or :UpMonth.
    ins.bind(":BdgMonth", key).bind(":from", from).bind(":to", to).bind(":UserId", user.UserId);
    bindMore(ins);
    // Returns what exec reports for the insert.
    const int made = ins.exec();
    tx.commit();
    return made;
}

} // namespace

int NewBudget(Database& db, const std::string& month, const LoggedInUser& user)
{
    // Cross-joins every leaf consume_type node with every user, so 5 leaf types and 4 users give
    // 20 rows. Each row has limit 0, the pass action and UseJe taken from the month's ledger
    // lines.
    return fillEmptyMonth(db, requireMonth(month), BudgetAlreadyExistsMessage,
                          "select :BdgMonth,a.TreeNodeID,b.userid,0," + usedByLines("b.userid", "a.TreeNodeID") +
                              ",:Action,:UserId,' ' from TreeStruMx a, UserDoc b"
                              " where trim(a.HasChildren)='否' and a.TreeCode='consume_type' collate nocase",
                          [](Statement& s) { s.bind(":Action", BudgetActionPass); }, user);
}

int CopyBudget(Database& db, const std::string& month, const std::string& fromMonth, const LoggedInUser& user)
{
    const std::string source = requireMonth(fromMonth);
    // Limits, persons, types and actions come from the source month, but UseJe is recomputed for
    // the target month. An empty source inserts no rows without error. When the target equals the
    // source, it is refused if the month has rows.
    return fillEmptyMonth(db, requireMonth(month), CopyOntoExistingBudgetMessage,
                          "select :BdgMonth,s.BdgType,s.BdgMan,s.BdgJe," + usedByLines("s.BdgMan", "s.BdgType") +
                              ",s.Action,:UserId,' ' from ZCbudget s where s.BdgMonth=:UpMonth",
                          [&source](Statement& s) { s.bind(":UpMonth", source); }, user);
}

void SaveBudget(Database& db, const std::string& month, const std::vector<BudgetRow>& rows, const LoggedInUser& user)
{
    const std::string key = requireMonth(month);
    std::vector<std::string> actions;
    actions.reserve(rows.size());
    // Every row is checked before anything is written, so one bad row leaves the stored month
    // untouched. Row numbers in messages count from 1.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto action = BudgetActionFromTyped(rows[i].Action);
        if (!action)
            throw Error("第" + std::to_string(i + 1) + "行：超预算处理只能是“放过”、“提示”或“拦截”。");
        if (IsBlank(rows[i].BdgType) || IsBlank(rows[i].BdgMan))
            throw Error("第" + std::to_string(i + 1) + "行：缺少支出类型或支出人。");
        actions.push_back(*action);
    }

    Transaction tx(db);
    // What posting has used so far, read now: the rows on screen may be older.
    std::map<std::pair<std::string, std::string>, Money> stored;
    {
        Statement q = db.cached("select BdgType,BdgMan,coalesce(UseJe,0) from ZCbudget where BdgMonth=:BdgMonth");
        q.bind(":BdgMonth", key);
        while (q.step()) stored.emplace(std::make_pair(q.text(0), q.text(1)), q.money(2));
    }
    // The month is cleared and rebuilt from rows, so an empty rows list deletes the whole month.
    Statement del = db.cached("delete from ZCbudget where BdgMonth=:BdgMonth");
    del.bind(":BdgMonth", key).exec();

    // A row that was not stored any more (its month was deleted meanwhile)
    // takes what the ledger's lines have used.
    const auto [from, to] = monthDays(key);
    Statement lines = db.cached(std::string("select ") + usedByLines(":BdgMan", ":BdgType"));
    Statement ins = db.cached("insert into ZCbudget(BdgMonth,BdgType,BdgMan,BdgJe,UseJe,Action,UserId,Remark)"
                              " values(:BdgMonth,:BdgType,:BdgMan,:BdgJe,:UseJe,:Action,:UserId,:Remark)");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BudgetRow& r = rows[i];
        const std::string type = Trimmed(r.BdgType), man = Trimmed(r.BdgMan);
        // UseJe on the incoming rows is ignored. The used amount comes from the stored row with
        // the same type and person, or else from the ledger lines.
        Money used;
        if (auto it = stored.find({type, man}); it != stored.end()) {
            used = it->second;
        } else {
            lines.reset();
            lines.bind(":BdgMan", man).bind(":BdgType", type).bind(":from", from).bind(":to", to);
            if (lines.step()) used = lines.money(0);
        }
        ins.reset();
        // Only BdgJe, Action and Remark are taken from the screen. Type and person are stored
        // trimmed.
        ins.bind(":BdgMonth", key).bind(":BdgType", type).bind(":BdgMan", man).bind(":BdgJe", r.BdgJe).bind(":UseJe", used)
            .bind(":Action", BlankIfEmpty(actions[i])).bind(":UserId", user.UserId)
            .bind(":Remark", WithTrailingBlank(Trimmed(r.Remark)))
            .exec();
    }
    tx.commit();
}

void DeleteBudget(Database& db, const std::string& month)
{
    const std::string key = requireMonth(month);
    // Deleting a month that has no rows is not an error.
    Transaction tx(db);
    Statement del = db.cached("delete from ZCbudget where BdgMonth=:BdgMonth");
    del.bind(":BdgMonth", key).exec();
    tx.commit();
}

std::vector<std::string> StoredBudgetMonths(Database& db)
{
    std::vector<std::pair<std::optional<YearMonth>, std::string>> found;
    Statement q = db.cached("select distinct BdgMonth from ZCbudget where BdgMonth is not null");
    while (q.step()) {
        const std::string month = Trimmed(q.text(0));
        // Keys are trimmed before use. Texts that differ only by spaces can therefore appear more
        // than once.
        if (!month.empty()) found.emplace_back(yearMonthOf(month), month);
    }
    // Months in calendar order ("2024年2月" before "2024年10月"); a key no
    // month reads as goes last.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.first.has_value() != b.first.has_value()) return a.first.has_value();
        if (a.first && (a.first->year != b.first->year || a.first->month != b.first->month))
            return std::make_pair(a.first->year, a.first->month) < std::make_pair(b.first->year, b.first->month);
        // Ties fall back to text order: two spellings of the same month, or two keys that do not
        // parse.
        return a.second < b.second;
    });
    std::vector<std::string> months;
    for (auto& f : found) months.push_back(std::move(f.second));
    return months;
}

} // namespace engine
