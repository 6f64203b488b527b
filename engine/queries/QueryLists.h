// The choices every query window offers: the person and account lists that
// start with "所有" (everybody / every account, key "%"), the person a user
// starts on and may change, and how a line is tied to a person. The person
// rule is enforced here, not only by a disabled list: a user who may not
// query others always gets his own lines, whatever key a window passes.
#pragma once
#include "engine/ledger/DaySheet.h"
#include "engine/shell/Session.h"

#include <string>
#include <vector>

namespace engine {

class Database;

// The key of the entry "所有".
inline constexpr const char* AllKey = "%";
inline constexpr const char* AllName = "所有";

// "所有" followed by every person, ordered by userid.
std::vector<NamedId> LoadQueryPeople(Database& db);
// "所有" followed by every account (retired ones too), ordered by BankId.
std::vector<NamedId> LoadQueryAccounts(Database& db);

// Where a query's person list starts and whether the user may change it: an
// administrator starts on "所有"; anybody else on his own name, and the list
// is fixed unless he has the query right.
struct PersonChoice {
    std::string name;
    bool changeable = true;
};
PersonChoice StartingPersonChoice(const LoggedInUser& user);

// The person key a query really uses: the chosen key ("%" or a userid) for an
// administrator or a user with the query right, the user's own id otherwise.
std::string EffectivePersonKey(const LoggedInUser& user, const std::string& chosenKey);

// How a line belongs to a person: as the line's own person (consume_record.
// Customer, "按收支填写人查询") or as the holder of its account (BankType.Owner,
// "按帐户对应人查询").
enum class PersonTie { LinePerson, AccountHolder };

} // namespace engine
