#include "engine/queries/CategoryStatistics.h"

#include "engine/store/Database.h"
#include "engine/store/TextRules.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace engine {

namespace {

// The last day any line can carry: an open end of a range.
constexpr const char* kOpenEnd = "9999-12-31";

// The filter's conditions on consume_record (alias a), with the keys the
// caller binds through bindFilter. A key of "%" leaves its condition out, so
// that the date index (or the person's or account's index) carries the query.
struct FilterSql {
    std::string conditions;
    std::string person;
    std::string account;
    std::string from;
    std::string to;
    std::string prefix;
};

FilterSql filterSql(const StatisticsFilter& filter, const LoggedInUser& user)
{
    FilterSql f;
    f.person = Trimmed(EffectivePersonKey(user, Trimmed(filter.personKey)));
    f.account = Trimmed(filter.accountKey);
    if (f.account.empty()) f.account = AllKey;
    f.from = Trimmed(filter.from);
    f.to = Trimmed(filter.to).empty() ? std::string(kOpenEnd) : Trimmed(filter.to);
    f.prefix = StatisticsLinePrefix(filter.kind);
    // Bounded by the date range already: the kind is read from the number
    // itself instead of a second range on the number's index.
    f.conditions = " a.Rdate>=:from and a.Rdate<=:to and substr(a.recordid,1,3)=:prefix";
    if (f.person != AllKey) f.conditions += " and a.Customer=:person";
    if (f.account != AllKey) f.conditions += " and a.BankId=:account";
    return f;
}

void bindFilter(Statement& q, const FilterSql& f)
{
    q.bind(":from", f.from).bind(":to", f.to).bind(":prefix", f.prefix);
    if (f.person != AllKey) q.bind(":person", f.person);
    if (f.account != AllKey) q.bind(":account", f.account);
}

struct TreeRow {
    std::string id;
    std::string code;
    std::string caption;
};

// The rows of the kind's tree by id, and the first row of each code.
struct TreeIndex {
    std::unordered_map<std::string, TreeRow> byId;
    std::unordered_map<std::string, const TreeRow*> byCode;
};

TreeIndex loadTree(Database& db, StatisticsKind kind)
{
    TreeIndex tree;
    Statement q = db.cached("select TreeNodeID,TreeNodeCode,TreeNodeCaption from TreeStruMx where TreeCode=:tree"
                            " order by TreeNodeCode,TreeNodeID");
    q.bind(":tree", CategoryTreeCode(StatisticsTree(kind)));
    while (q.step()) {
        TreeRow row{Trimmed(q.view(0)), Trimmed(q.view(1)), Trimmed(q.view(2))};
        tree.byId.emplace(row.id, std::move(row));
    }
    for (const auto& [id, row] : tree.byId) {
        auto [it, added] = tree.byCode.emplace(row.code, &row);
        // Two rows with one code (a damaged tree): the first by id wins, as
        // the tree view shows the first.
        if (!added && row.id < it->second->id) it->second = &row;
    }
    return tree;
}

bool startsWith(const std::string& code, const std::string& prefix)
{
    return code.size() >= prefix.size() && code.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

const char* StatisticsCaption(StatisticsKind kind)
{
    return kind == StatisticsKind::Income ? "收入统计分析" : "支出统计分析";
}

const char* StatisticsLinePrefix(StatisticsKind kind)
{
    return kind == StatisticsKind::Income ? "SRH" : "XFH";
}

CategoryKind StatisticsTree(StatisticsKind kind)
{
    return kind == StatisticsKind::Income ? CategoryKind::Earning : CategoryKind::Consume;
}

std::string StatisticsMonthText(const std::string& date)
{
    if (date.size() < 7) return date;
    return date.substr(0, 4) + "年" + date.substr(5, 2) + "月";
}

CategoryBreakdown QueryCategoryBreakdown(Database& db, const StatisticsFilter& filter, const std::string& nodeCode,
                                         bool acrossLevels, const LoggedInUser& user)
{
    // The sums per booked category come from one pass over the lines; the
    // tree, a few hundred rows, places them under the node in memory.
    const FilterSql f = filterSql(filter, user);
    Statement q = db.prepare("select a.TreeNodeID,sum(a.Rmoney) from consume_record a where" + f.conditions +
                             " group by a.TreeNodeID");
    bindFilter(q, f);
    const TreeIndex tree = loadTree(db, filter.kind);
    const std::string node = Trimmed(nodeCode);

    CategoryBreakdown result;
    std::map<const TreeRow*, Money> groups;
    while (q.step()) {
        auto it = tree.byId.find(Trimmed(q.view(0)));
        if (it == tree.byId.end()) continue; // not a category of this tree
        const TreeRow& booked = it->second;
        if (!startsWith(booked.code, node)) continue;
        const Money amount = q.money(1);
        result.total += amount;
        if (acrossLevels) {
            groups[&booked] += amount;
            continue;
        }
        // The child of the node on the line's path; a line booked on the
        // node itself stays with the node.
        auto child = tree.byCode.find(booked.code.substr(0, node.size() + 2));
        if (child == tree.byCode.end()) continue; // a path broken by a missing parent
        groups[child->second] += amount;
    }

    const double divisor = static_cast<double>(result.total.units());
    for (const auto& [row, amount] : groups) {
        CategoryShare share{row->id, row->caption, row->code, amount, 0.0};
        if (divisor != 0) share.percent = static_cast<double>(amount.units()) * 100.0 / divisor;
        result.rows.push_back(std::move(share));
    }
    std::stable_sort(result.rows.begin(), result.rows.end(), [](const CategoryShare& a, const CategoryShare& b) {
        if (a.amount != b.amount) return a.amount > b.amount;
        return a.code < b.code;
    });
    return result;
}

std::vector<MonthAmount> QueryCategoryMonths(Database& db, const StatisticsFilter& filter, const std::string& nodeCode,
                                             const LoggedInUser& user)
{
    const FilterSql f = filterSql(filter, user);
    const std::string node = Trimmed(nodeCode);
    // The node's categories by a case-sensitive comparison of the code's
    // head (substr compares bytes; LIKE would not tell "0A" from "0a").
    Statement q = db.prepare("select substr(a.Rdate,1,7),sum(a.Rmoney) from consume_record a where" + f.conditions +
                             " and a.TreeNodeID in (select TreeNodeID from TreeStruMx where TreeCode=:tree"
                             " and substr(TreeNodeCode,1,:length)=:node)"
                             " group by substr(a.Rdate,1,7) order by substr(a.Rdate,1,7)");
    bindFilter(q, f);
    q.bind(":tree", CategoryTreeCode(StatisticsTree(filter.kind)))
        .bind(":length", static_cast<std::int64_t>(node.size()))
        .bind(":node", node);
    std::vector<MonthAmount> months;
    while (q.step()) months.push_back({StatisticsMonthText(std::string(q.view(0))), q.money(1)});
    return months;
}

std::vector<CategoryLine> QueryCategoryLines(Database& db, const StatisticsFilter& filter, const std::string& typeId,
                                             const LoggedInUser& user)
{
    const FilterSql f = filterSql(filter, user);
    Statement q = db.prepare(
        "select substr(a.recordid,1,3),a.Rdate,b.TreeNodeCaption,a.Rmoney,d.ShortName,a.remark,y.Linkman,c.UserName"
        " from consume_record a"
        " left join TreeStruMx b on b.TreeNodeID=a.TreeNodeID and b.TreeCode=:tree"
        " left join UserDoc c on c.userid=a.Customer"
        " left join BankType d on d.BankId=a.BankId"
        " left join AddressList y on y.Linkid=a.Linkid"
        " where a.TreeNodeID=:typeid and" + f.conditions + " order by a.Rdate,a.recordid");
    bindFilter(q, f);
    q.bind(":tree", CategoryTreeCode(StatisticsTree(filter.kind))).bind(":typeid", Trimmed(typeId));
    std::vector<CategoryLine> lines;
    while (q.step()) {
        CategoryLine l;
        l.Rtype = std::string(q.view(0));
        l.Rdate = Trimmed(q.view(1));
        l.recordtype = Trimmed(q.view(2));
        l.Rmoney = q.money(3);
        l.ShortName = Trimmed(q.view(4));
        l.remark = Trimmed(q.view(5));
        l.Linkman = Trimmed(q.view(6));
        l.username = Trimmed(q.view(7));
        lines.push_back(std::move(l));
    }
    return lines;
}

} // namespace engine
