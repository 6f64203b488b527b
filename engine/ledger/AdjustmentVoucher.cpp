/*
 * Changes the date and amount of a BTZ balance adjustment and moves its account's balance by the
 * difference, all in one transaction. The stored line, not the caller, supplies the account and
 * the former amount.
 */
#include "engine/ledger/AdjustmentVoucher.h"

#include "engine/Error.h"
#include "engine/store/TextRules.h"
#include "engine/store/Database.h"

namespace engine {

bool ChangeBalanceAdjustment(Database& db, const AdjustmentChange& change)
{
    const std::string id = Trimmed(change.RecordId);
    // A record number that is not BTZ returns false before the date is checked or anything is
    // read.
    if (id.substr(0, 3) != "BTZ") return false;
    if (!IsValidDateText(change.newDate)) throw Error("调整后日期不正确：" + change.newDate);

    Transaction tx(db);
    Statement q(db, "select BankId,Rmoney from consume_record where recordid=:id");
    q.bind(":id", id);
    if (!q.step()) throw Error("余额调整记录 " + id + " 不存在");
    const std::string bankId = q.text(0);
    const Money former = q.money(1);
    // A blank BankId skips the account check. Any other value must equal the stored account after
    // trimming.
    if (!IsBlank(change.BankId) && Trimmed(change.BankId) != bankId)
        throw Error("余额调整记录 " + id + " 不属于所选帐户");

    Statement line(db, "update consume_record set Rdate=:RDate,Rmoney=:RMoney where recordid=:RecordId");
    line.bind(":RDate", change.newDate).bind(":RMoney", change.newAmount).bind(":RecordId", id).exec();
    Statement bal(db, "update BankType set RMoney=coalesce(RMoney,0)+:RMoney where BankId=:BankId");
    // For example, a stored 100 changed to 80 adds -20 to RMoney. coalesce treats a NULL balance
    // as 0, so the result is -20.
    bal.bind(":RMoney", change.newAmount - former).bind(":BankId", bankId).exec();
    tx.commit();
    return true;
}

} // namespace engine
