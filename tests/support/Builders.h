// Data builders shared by the engine and window tests: people, accounts and
// category leaves made in one line each, sheet lines with the fields a window
// would fill, and a posted day. Each takes the database to build in.
#pragma once
#include "engine/Edition.h"
#include "engine/ledger/DaySheet.h"
#include "engine/shell/Login.h"
#include "engine/store/Database.h"
#include "engine/store/Money.h"
#include "engine/store/PasswordScrambler.h"
#include "engine/store/RecordNumber.h"

#include <string>
#include <vector>

namespace testsupport {

// An amount in yuan, as typed.
inline engine::Money yuan(double v) { return engine::Money::fromDouble(v); }

// A person who can log in; ids come from the HRH counter like the people window's.
inline engine::LoggedInUser addPerson(engine::Database& db, const std::string& name, bool isAdmin = false)
{
    engine::LoggedInUser u;
    u.UserId = engine::NextRecordNumber(db, "HRH");
    u.UserCode = "u" + u.UserId.substr(3);
    u.UserName = name;
    u.IsAdmin = isAdmin;
    auto st = db.prepare("insert into UserDoc(userid,UserCode,UserName,UserPassword,Relation,Birthday,admin,sexid,query)"
                          " values(:id,:code,:name,' ',' ',' ',:admin,'男',0)");
    st.bind(":id", u.UserId).bind(":code", u.UserCode).bind(":name", name).bindYesNo(":admin", isAdmin).exec();
    return u;
}

// A person row with a number and code of the test's choosing, as the person
// card stores one; the password is "pw". For window tests that name people by
// their numbers: addPersonRow(db, {.id = "HRH00000002", .code = "li", .name = "李四"}).
struct PersonRow {
    std::string id;
    std::string code;
    std::string name;
    bool isAdmin = false;
    bool canQuery = false;
};

inline void addPersonRow(engine::Database& db, const PersonRow& p)
{
    auto st = db.prepare("insert into UserDoc(userid,UserCode,UserName,UserPassword,Relation,Birthday,admin,sexid,pasask,"
                          "pasans,query) values(:id,:code,:name,:pw,' ',' ',:admin,'男 ',' ',' ',:query)");
    st.bind(":id", p.id).bind(":code", p.code).bind(":name", p.name).bind(":pw", engine::ScramblePassword("pw"))
        .bindYesNo(":admin", p.isAdmin).bindYesNo(":query", p.canQuery).exec();
}

// An account row with a number of the test's choosing and the stored balance,
// borrowed and lent amounts as given, with no ledger line behind them (the
// account list and card look at the row itself). The name defaults to the
// short name.
struct AccountRow {
    std::string id;
    std::string shortName;
    std::string name = {};
    std::string owner = "%";
    bool payable = true;
    engine::Money balance = {};
    engine::Money borrow = {};
    engine::Money loan = {};
};

inline void addAccountRow(engine::Database& db, const AccountRow& a)
{
    auto st = db.prepare("insert into BankType(BankId,BankName,ShortName,BankCard,BankUser,RMoney,Borrow,Loan,Owner,Iskzf,"
                          "Remark,beactive) values(:id,:name,:short,' ',' ',:money,:borrow,:loan,:owner,:payable,' ',1)");
    st.bind(":id", a.id).bind(":name", a.name.empty() ? a.shortName : a.name).bind(":short", a.shortName)
        .bind(":money", a.balance).bind(":borrow", a.borrow).bind(":loan", a.loan).bind(":owner", a.owner)
        .bindYesNo(":payable", a.payable).exec();
}

// An account with an opening balance (entered as a balance adjustment line).
inline std::string addAccount(engine::Database& db, const std::string& shortName, bool payable = true,
                              engine::Money opening = engine::Money())
{
    const std::string id = engine::NextRecordNumber(db, "BAK");
    auto st = db.prepare("insert into BankType(BankId,BankName,ShortName,BankCard,BankUser,RMoney,Borrow,Loan,Owner,Iskzf,"
                          "Remark,beactive) values(:id,:name,:name,' ',' ',:money,0,0,'%',:payable,' ',1)");
    st.bind(":id", id).bind(":name", shortName).bind(":money", opening).bindYesNo(":payable", payable).exec();
    if (!opening.isZero()) {
        // An opening balance is a balance adjustment line, as the account list makes it.
        auto adj = db.prepare("insert into consume_record(recordid,BankId,RecordType,Rmoney,Rdate,UserId,Customer,remark)"
                               " values(:id,:bank,:type,:money,'2024-01-01',:user,:user,' ')");
        adj.bind(":id", engine::NextRecordNumber(db, "BTZ")).bind(":bank", id).bind(":type", shortName + "余额调整")
            .bind(":money", opening).bind(":user", engine::AdminUserId).exec();
    }
    return id;
}

// A ledger line of a kind ("SRH", "XFH", "BCK", ...) as a posting leaves it,
// on the account and for the person given, without touching any balance: for
// the queries, which only read lines.
inline std::string addLedgerLine(engine::Database& db, const std::string& kind, const std::string& date, engine::Money amount,
                                 const std::string& bankId, const std::string& personId)
{
    const std::string id = engine::NextRecordNumber(db, kind);
    auto st = db.prepare("insert into consume_record(recordid,BankId,recordtype,Rmoney,Rdate,userid,Customer,remark)"
                          " values(:id,:bank,' ',:money,:date,:user,:customer,' ')");
    st.bind(":id", id).bind(":bank", bankId).bind(":money", amount).bind(":date", date)
        .bind(":user", engine::AdminUserId).bind(":customer", personId).exec();
    return id;
}

// A leaf category under a parent of its own, in the expense or income tree.
inline std::string addLeaf(engine::Database& db, const std::string& caption,
                           engine::SheetKind kind = engine::SheetKind::Expense, const std::string& parentCaption = "测试分类")
{
    const std::string tree = kind == engine::SheetKind::Expense ? "consume_type" : "earning_type";
    std::string parentCode;
    {
        auto q = db.prepare("select TreeNodeCode from TreeStruMx where TreeCode=:t and TreeNodeCaption=:c and length(TreeNodeCode)=2");
        q.bind(":t", tree).bind(":c", parentCaption);
        if (q.step()) parentCode = q.text(0);
    }
    auto insert = [&](const std::string& code, const std::string& cap, const char* children) {
        const std::string id = engine::NextRecordNumber(db, "TID");
        auto st = db.prepare("insert into TreeStruMx(TreeCode,TreeNodeID,TreeNodeCode,TreeNodeCaption,HasChildren,Stockid)"
                              " values(:t,:id,:code,:cap,:ch,' ')");
        st.bind(":t", tree).bind(":id", id).bind(":code", code).bind(":cap", cap).bind(":ch", children).exec();
        return id;
    };
    if (parentCode.empty()) {
        parentCode = "z" + std::to_string(db.scalarInt("select count(*) from TreeStruMx where length(TreeNodeCode)=2") % 10);
        insert(parentCode, parentCaption, "是");
    }
    const auto n = db.scalarInt(("select count(*) from TreeStruMx where TreeNodeCode like '" + parentCode + "__'").c_str());
    return insert(parentCode + (n < 10 ? "0" : "") + std::to_string(n), caption, "否");
}

// A sheet line as the sheet window fills it.
inline engine::DaySheetLine sheetLine(engine::Database& db, const std::string& category, engine::Money amount, const std::string& bankId,
                          const std::string& personId, const std::string& date, const std::string& remark = {})
{
    engine::DaySheetLine l;
    l.TreeNodeID = category;
    l.recordtype = db.scalarText(("select TreeNodeCaption from TreeStruMx where TreeNodeID='" + category + "'").c_str());
    l.Rmoney = amount;
    l.BankId = bankId;
    l.Rdate = date;
    l.Customer = personId;
    l.remark = remark;
    return l;
}

inline engine::DaySheet daySheet(engine::SheetKind kind, std::vector<engine::DaySheetLine> lines, const std::string& today = "2024-05-20")
{
    engine::DaySheet s;
    s.kind = kind;
    s.lines = std::move(lines);
    s.today = today;
    s.nowTime = "10:00:00";
    return s;
}

// A posted day: the lines go through the engine's posting as the sheet's Save
// does; returns the record numbers it wrote.
inline std::vector<std::string> postDay(engine::Database& db, engine::SheetKind kind, std::vector<engine::DaySheetLine> lines,
                                        const engine::LoggedInUser& by, const std::string& today = "2024-05-20")
{
    return engine::PostDaySheet(db, daySheet(kind, std::move(lines), today), by);
}

} // namespace testsupport
