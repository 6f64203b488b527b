// Taking ledger lines out again: every stored balance that a writer moved when
// it wrote a line is moved back, and the lines are deleted, in the caller's
// transaction. The day sheets, the transfer sheet and the deletion of a person
// all remove lines through this one routine, so the inverse of each kind of
// line is written down once.
//
// What is undone, per kind (amount a as stored in consume_record.Rmoney):
//   every kind:   BankType.RMoney - a (XFH lines were written as - a, so + a);
//   XFH / SRH:    TypeId set: fixedsz.Rye + a, AddressList.yfye / ysye + a;
//                 usuf: AddressList.ufye / usye - a;
//                 stock line: Stockpile.cbje, kcje back, Stock_record rows gone;
//                 XFH: ZCbudget.UseJe - a (month, category, person);
//   JRH / HJR:    BankType.Borrow - a; AddressList.yfye - a;
//   JCH / HJC:    BankType.Loan - a; AddressList.ysye + a;
//   HJR / HJC:    the repaid loan's Rye - a (the repayment had moved it by a);
//   BCK, BTZ:     the account only.
// Rows whose key is blank (no contact, no stock item) find no partner and
// change nothing.
#pragma once
#include <functional>
#include <string>

namespace engine {

class Database;
class Statement;

// A set of ledger lines: a condition on consume_record (unqualified column
// names) and the binding of its named parameters.
struct LineSelection {
    std::string where;
    std::function<void(Statement&)> bind;
};

// Reverses the stored effects of the selected lines and deletes them. Runs in
// the caller's transaction; throws Error (a stock item with a margin of 100%
// makes the value computation divide by zero) and leaves the rollback to the
// caller. Returns the number of lines deleted.
int RemoveLedgerLines(Database& db, const LineSelection& lines);

} // namespace engine
