/*
 * Builds the person and account pick lists, each with an everybody entry first, and applies the
 * person rule: StartingPersonChoice sets where a query window starts, and EffectivePersonKey
 * decides which key a query really runs with.
 */
#include "engine/queries/QueryLists.h"

#include "engine/store/Database.h"
#include "engine/store/TextRules.h"

namespace engine {

namespace {

std::vector<NamedId> allThen(Database& db, const char* sql)
{
    // The everybody entry always comes first, ahead of any table rows.
    std::vector<NamedId> list{{AllKey, AllName}};
    Statement q = db.cached(sql);
    while (q.step()) list.push_back({Trimmed(q.view(0)), Trimmed(q.view(1))});
    return list;
}

} // namespace

std::vector<NamedId> LoadQueryPeople(Database& db)
{
    return allThen(db, "select userid,UserName from UserDoc order by userid");
}

std::vector<NamedId> LoadQueryAccounts(Database& db)
{
    return allThen(db, "select BankId,ShortName from BankType order by BankId");
}

PersonChoice StartingPersonChoice(const LoggedInUser& user)
{
    if (user.IsAdmin) return {AllName, true};
    return {Trimmed(user.UserName), user.CanQuery};
}

std::string EffectivePersonKey(const LoggedInUser& user, const std::string& chosenKey)
{
    // An empty choice means everybody. A user without either right gets his own id, whatever key
    // was passed.
    if (user.IsAdmin || user.CanQuery) return chosenKey.empty() ? std::string(AllKey) : chosenKey;
    return user.UserId;
}

} // namespace engine
