// A believable household for demonstrations, screenshots and benchmarks: four
// people who can log in, a cash account and bank cards with opening balances,
// years of daily expenses, monthly salaries, transfers between the accounts,
// cash-count adjustments and a few months of budgets. Everything is written
// through the ledger's own posting, so every stored balance is right.
//
// The same options (seed, end date, size) always give the same database.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Database;

struct DemoOptions {
    int years = 2;                 // length of the history, ending at endDate
    long long lines = 0;           // about this many ledger lines (0: a household's natural amount)
    std::uint32_t seed = 20240501; // the same seed gives the same data
    std::string endDate;           // "yyyy-mm-dd"; empty: today
    std::string password = "123";  // login password of every demo person
};

struct DemoLogin {
    std::string code;
    std::string name;
    bool isAdmin = false;
};

struct DemoSummary {
    std::vector<DemoLogin> logins;
    int accounts = 0;
    int budgetRows = 0;
    long long ledgerLines = 0;
    std::string firstDate, lastDate;
};

// Fills a database that has the full layout and no ledger lines yet (a
// database with lines is refused with Error). progress, when given, is called
// now and then with the number of lines written so far.
DemoSummary FillDemoData(Database& db, const DemoOptions& options, void (*progress)(long long lines) = nullptr);

} // namespace engine
