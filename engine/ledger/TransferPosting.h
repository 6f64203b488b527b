// Bank transfers (BCK): one transfer line of a sheet is stored as a pair of
// ledger lines, the outgoing one (-a on the source account) and the incoming
// one (+a on the target), each pointing at the other through TypeId and at the
// other account through TreeNodeID. Posting replaces a loaded day's transfers;
// a saved pair always gets two new numbers.
#pragma once
#include "engine/ledger/DaySheet.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

class Database;

struct TransferLine {
    std::string frombank;      // source short name, as shown
    std::string tobank;        // target short name, as shown
    std::string frombankid;    // source BankId
    std::string tobankid;      // target BankId
    std::string RecordType;    // description of a loaded line
    std::optional<Money> Rmoney;
    std::string Rdate;         // "yyyy-mm-dd"
    std::string UserId;        // recorder of a loaded line
    std::string Customer;      // person id
    std::string CustomerName;  // person name, as shown
    std::string remark;
};

struct TransferSheet {
    bool Modifying = false;
    std::string LoadedDate;
    std::string RecordIdFilter;  // either line of one pair
    std::vector<TransferLine> lines;
    std::string today;           // empty: the system clock
    std::string nowTime;
};

// Every account, ordered by short name.
std::vector<NamedId> LoadTransferAccounts(Database& db);
// "当前还没有银行账户信息，请先添加银行帐户！", shown when fewer than two accounts exist.
extern const char* const TooFewAccountsMessage;

// The stored transfers of one day (one line per pair, read from the incoming
// line), as for day sheets. Modifying when any was found. A pair whose
// account or person no longer exists is shown too, the missing name replaced
// by its id ("BAK00000009(帐户不存在)"); saving it unchanged is refused by the
// account check, so the user sees it and can delete or correct it.
TransferSheet LoadTransferSheet(Database& db, const std::string& date, const LoggedInUser& user,
                                const std::string& recordIdFilter = {});
// "2024-05-01 您没有录入任何转帐记录。"
std::string NoTransfersMessage(const std::string& date);

// "请填写转出帐户！", "请填写转入帐户！", "请填写金额！", "请选择日期！", "请选择人员！".
std::optional<LineProblem> CheckTransferLine(const TransferLine& line);
// A stored line whose two account names are both empty is dropped at once.
bool IsDroppableTransferLine(const TransferLine& line);
// The cross-month rule and "没有可以保存的记录！".
std::optional<std::string> CheckTransferSave(const TransferSheet& sheet, const LoggedInUser& user);

// Reverses and deletes exactly the pairs the day's load shows (only the pair
// of RecordIdFilter when set): each incoming line with the partner line it
// points at. Then writes each line as a new pair. One transaction; throws
// Error and changes nothing on failure. Returns the numbers written, outgoing
// then incoming for each line.
std::vector<std::string> PostTransferSheet(Database& db, const TransferSheet& sheet, const LoggedInUser& user);

} // namespace engine
