// Changing a stored balance adjustment (BTZ line): its date and amount, with
// the account balance corrected by the difference, in one transaction.
#pragma once
#include "engine/store/Money.h"

#include <string>

namespace engine {

class Database;

struct AdjustmentChange {
    std::string RecordId;   // the BTZ line
    std::string BankId;     // its account, as the flow list shows it
    std::string newDate;    // "yyyy-mm-dd"
    Money newAmount;        // signed: positive raises the balance
};

// The stored line decides the former amount and the account, so the balance
// moves by exactly new - stored whatever the caller last saw. A record number
// that is not a BTZ line changes nothing and returns false. Throws Error on a
// bad date, a missing line, or a database failure (nothing changed then).
bool ChangeBalanceAdjustment(Database& db, const AdjustmentChange& change);

} // namespace engine
