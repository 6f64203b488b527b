// Recomputes from the ledger lines every stored balance that the ledger
// writers keep, and lists where the stored number differs.
//
// What the lines imply (sign of consume_record.Rmoney as stored):
//   BankType.RMoney  = sum over the account's lines: XFH counts negative, every
//                      other kind (SRH, BCK, BTZ, JRH, JCH, HJR, HJC) as stored;
//   BankType.Borrow  = sum of JRH and HJR lines of the account;
//   BankType.Loan    = sum of JCH and HJC lines of the account;
//   loan Rye (JRH/JCH line) = its Rmoney + the repayments (HJR/HJC) whose
//                      TreeNodeID names it;
//   prepayment Rye (XFH/SRH line with usuf) = its Rmoney - the UFH/USH open
//                      items whose TypeId names it;
//   ZCbudget.UseJe   = sum of the XFH lines of the row's month, category and
//                      person.
//   AddressList.yfye = the contact's registered payables (fixedsz YFH)
//                      + its JRH and HJR lines - its XFH lines that settle
//                      an open item (TypeId set);
//   AddressList.ysye = its registered receivables (fixedsz YSH)
//                      - its JCH and HJC lines - its SRH lines that settle
//                      an open item;
//                      (a line's contact is its Linkid; lines naming no
//                      existing contact moved nothing and are not counted).
//   ledger_day_sum.Amount = sum of the SRH, XFH and incoming BCK lines of the
//                      row's person, day and kind (the calendar's day sums).
// Open items, prepaid totals (ufye, usye) and stock also start from entries
// outside the ledger (registrations, stock counts), so they are not
// recomputed here.
#pragma once
#include "engine/store/Money.h"

#include <string>
#include <vector>

namespace engine {

class Database;

struct BalanceDifference {
    std::string table;       // "BankType", "consume_record", "ZCbudget", "AddressList", "ledger_day_sum"
    std::string column;      // "RMoney", "Borrow", "Loan", "Rye", "UseJe", "yfye", "ysye"
    std::string key;         // BankId, recordid, "month/category/person", or Linkid
    std::string label;       // a readable name: account short name, line kind, contact
    Money stored;
    Money expected;
};

struct BalanceReport {
    int accountsChecked = 0;
    int loansChecked = 0;
    int prepaymentsChecked = 0;
    int budgetRowsChecked = 0;
    int contactsChecked = 0;
    int daySumsChecked = 0;
    std::vector<BalanceDifference> differences;
    bool ok() const { return differences.empty(); }
};

BalanceReport CheckBalances(Database& db);

// One line of text per difference, for reports and test messages.
std::string DescribeDifference(const BalanceDifference& d);

} // namespace engine
