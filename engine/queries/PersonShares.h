// How much of the household's income and of its expenses falls to each
// person over a range of days: per person name the total of the income (SRH)
// or expense (XFH) lines and its share of the grand total in percent. People
// are grouped by name, so two people of the same name make one row. The
// grand total counts every line of the kind in the range, also lines whose
// person no longer exists (which then belong to no row), so the shares add
// up to 100 when every line's person exists. No person rule applies: the
// analysis shows everybody.
//
// The shares are computed here from the exact sums; a grand total of zero
// gives every row the share 0.
#pragma once
#include "engine/store/Money.h"

#include <string>
#include <vector>

namespace engine {

class Database;

struct PersonShareRow {
    std::string name;
    Money amount;
    double percent = 0;
};

struct PersonShareList {
    std::vector<PersonShareRow> rows;  // largest total first, then by name
    Money total;                       // every line of the kind in the range
};

struct PersonShares {
    PersonShareList income;
    PersonShareList expense;
};

// from and to: "yyyy-mm-dd", both days included. Throws Error for a text that
// is no day or a range that ends before it starts.
PersonShares QueryPersonShares(Database& db, const std::string& from, const std::string& to);

} // namespace engine
