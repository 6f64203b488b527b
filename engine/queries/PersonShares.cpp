#include "engine/queries/PersonShares.h"

#include "engine/Error.h"
#include "engine/store/Database.h"
#include "engine/store/TextRules.h"

#include <algorithm>
#include <map>

namespace engine {

namespace {

void finish(PersonShareList& list, const std::map<std::string, Money>& byName)
{
    for (const auto& [name, amount] : byName) {
        const double percent =
            list.total.isZero() ? 0.0 : static_cast<double>(amount.units()) * 100.0 / static_cast<double>(list.total.units());
        list.rows.push_back({name, amount, percent});
    }
    std::stable_sort(list.rows.begin(), list.rows.end(),
                     [](const PersonShareRow& a, const PersonShareRow& b) { return a.amount.units() > b.amount.units(); });
}

} // namespace

PersonShares QueryPersonShares(Database& db, const std::string& from, const std::string& to)
{
    for (const std::string* day : {&from, &to})
        if (!IsValidDateText(*day)) throw Error("日期不正确：" + *day);
    if (to < from) throw Error("结束日期不能早于开始日期。");
    // One pass over the range through the date index: the sums per kind and
    // line person, with the person's name where the person still exists.
    Statement q = db.cached(
        "select substr(a.recordid,1,3),b.UserName,sum(a.Rmoney) from consume_record a"
        " left join UserDoc b on a.Customer=b.userid"
        " where a.Rdate>=:from and a.Rdate<:to and substr(a.recordid,1,3) in ('SRH','XFH')"
        " group by substr(a.recordid,1,3),a.Customer");
    // The upper bound is the day after "to" in text order: any text that
    // starts with the day "to" sorts below it.
    q.bind(":from", from).bind(":to", to + "\x7f");
    PersonShares shares;
    std::map<std::string, Money> income, expense;
    while (q.step()) {
        const bool isIncome = q.view(0) == "SRH";
        PersonShareList& list = isIncome ? shares.income : shares.expense;
        const Money amount = q.money(2);
        list.total += amount;
        if (q.isNull(1)) continue;   // the person is gone: counted in the total only
        (isIncome ? income : expense)[Trimmed(q.view(1))] += amount;
    }
    finish(shares.income, income);
    finish(shares.expense, expense);
    return shares;
}

} // namespace engine
