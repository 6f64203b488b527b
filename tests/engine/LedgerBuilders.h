// Builders for ledger tests: a fresh database with people, accounts and
// category leaves made in one line each, sheets and lines with the fields a
// window would fill, and a snapshot of every table a posting touches so that
// "nothing changed" is one comparison.
#pragma once
#include "TestSupport.h"

#include "engine/ledger/BankCount.h"
#include "engine/ledger/DaySheet.h"
#include "engine/Edition.h"
#include "engine/store/RecordNumber.h"

#include <sstream>

namespace ledgertest {

using engine::Money;

// Turns a yuan amount written as a literal in a test into Money, so expectations read as
// yuan(12.5).
inline Money yuan(double v)
{
    return Money::fromDouble(v);
}

class LedgerFixture : public ::testing::Test {
protected:
    // Each test gets a new database file in its own temporary folder; admin mirrors the
    // administrator login with the engine's fixed id and code, for calls that need a signed-in
    // user.
    void SetUp() override
    {
        db = testsupport::makeDatabase(folder.file("Quorvanta.mdb"));
        admin.UserId = engine::AdminUserId;
        admin.UserCode = engine::AdminUserCode;
        admin.UserName = "系统管理员";
        admin.IsAdmin = true;
    }

    // A person who can log in; ids come from the HRH counter like the people window's.
    engine::TuserLog person(const std::string& name, bool isAdmin = false)
    {
        engine::TuserLog u;
        // The id comes from the HRH counter, and the login code is "u" plus the id without its
        // three-letter prefix: "HRH00000012" gives "u00000012".
        u.UserId = engine::NextRecordNumber(*db, "HRH");
        u.UserCode = "u" + u.UserId.substr(3);
        u.UserName = name;
        u.IsAdmin = isAdmin;
        // Unused text columns get a single blank, the stored form of an empty text; sexid and
        // query are fixed.
        auto st = db->prepare("insert into UserDoc(userid,UserCode,UserName,UserPassword,Relation,Birthday,admin,sexid,query)"
                              " values(:id,:code,:name,' ',' ',' ',:admin,'男',0)");
        st.bind(":id", u.UserId).bind(":code", u.UserCode).bind(":name", name).bindYesNo(":admin", isAdmin).exec();
        return u;
    }

    std::string account(const std::string& shortName, bool payable = true, Money opening = Money())
    {
        // The account's stored balance starts at the opening amount, it is payable when payable is
        // true, it is active, and its name and short name are the same text.
        const std::string id = engine::NextRecordNumber(*db, "BAK");
        auto st = db->prepare("insert into BankType(BankId,BankName,ShortName,BankCard,BankUser,RMoney,Borrow,Loan,Owner,Iskzf,"
                              "Remark,beactive) values(:id,:name,:name,' ',' ',:money,0,0,'%',:payable,' ',1)");
        st.bind(":id", id).bind(":name", shortName).bind(":money", opening).bindYesNo(":payable", payable).exec();
        if (!opening.isZero()) {
            // An opening balance is a balance adjustment line, as the account list makes it.
            auto adj = db->prepare("insert into consume_record(recordid,BankId,RecordType,Rmoney,Rdate,UserId,Customer,remark)"
                                   " values(:id,:bank,:type,:money,'2024-01-01',:user,:user,' ')");
            // The adjustment line gets its own BTZ number, is typed as the short name plus "余额调整"
            // and is entered by and for the administrator.
            adj.bind(":id", engine::NextRecordNumber(*db, "BTZ")).bind(":bank", id).bind(":type", shortName + "余额调整")
                .bind(":money", opening).bind(":user", engine::AdminUserId).exec();
        }
        return id;
    }

    // A leaf category under a parent of its own, in the expense or income tree.
    std::string leaf(const std::string& caption, engine::SheetKind kind = engine::SheetKind::Expense,
                     const std::string& parentCaption = "测试分类")
    {
        // Expense leaves go into the consume_type tree and every other kind into earning_type.
        const std::string tree = kind == engine::SheetKind::Expense ? "consume_type" : "earning_type";
        std::string parentCode;
        {
            // A parent is found by caption among two-character codes of the same tree, so repeated
            // calls with one parentCaption share a parent.
            auto q = db->prepare("select TreeNodeCode from TreeStruMx where TreeCode=:t and TreeNodeCaption=:c and length(TreeNodeCode)=2");
            q.bind(":t", tree).bind(":c", parentCaption);
            if (q.step()) parentCode = q.text(0);
        }
        // Each node gets a fresh TID id, which insert returns; parents are marked "是" and leaves
        // "否".
        auto insert = [&](const std::string& code, const std::string& cap, const char* children) {
            const std::string id = engine::NextRecordNumber(*db, "TID");
            auto st = db->prepare("insert into TreeStruMx(TreeCode,TreeNodeID,TreeNodeCode,TreeNodeCaption,HasChildren,Stockid)"
                                  " values(:t,:id,:code,:cap,:ch,' ')");
            st.bind(":t", tree).bind(":id", id).bind(":code", code).bind(":cap", cap).bind(":ch", children).exec();
            return id;
        };
        if (parentCode.empty()) {
            // A missing parent gets "z" plus the last digit of the count of all two-character
            // codes in both trees: with three such codes it becomes "z3".
            parentCode = "z" + std::to_string(db->scalarInt("select count(*) from TreeStruMx where length(TreeNodeCode)=2") % 10);
            insert(parentCode, parentCaption, "是");
        }
        // Counts codes one level below the parent (each '_' in LIKE matches one character), and
        // the new leaf takes that count as its two-digit suffix: the first child of "z3" is
        // "z300", the twelfth "z311".
        const auto n = db->scalarInt(("select count(*) from TreeStruMx where TreeNodeCode like '" + parentCode + "__'").c_str());
        return insert(parentCode + (n < 10 ? "0" : "") + std::to_string(n), caption, "否");
    }

    void budget(const std::string& month, const std::string& category, const std::string& personId, Money amount,
                const std::string& action, Money used = Money())
    {
        auto st = db->prepare("insert into ZCbudget(BdgMonth,BdgType,BdgMan,BdgJe,UseJe,Action,UserId,Remark)"
                              " values(:m,:t,:p,:je,:use,:a,:u,' ')");
        st.bind(":m", month).bind(":t", category).bind(":p", personId).bind(":je", amount).bind(":use", used)
            .bind(":a", action).bind(":u", engine::AdminUserId).exec();
    }

    engine::DaySheetLine line(const std::string& category, Money amount, const std::string& bankId,
                              const std::string& personId, const std::string& date, const std::string& remark = {})
    {
        engine::DaySheetLine l;
        l.TreeNodeID = category;
        // The line's record type is the category's caption, looked up by node id, and the person
        // is its customer.
        l.recordtype = db->scalarText(("select TreeNodeCaption from TreeStruMx where TreeNodeID='" + category + "'").c_str());
        l.Rmoney = amount;
        l.BankId = bankId;
        l.Rdate = date;
        l.Customer = personId;
        l.remark = remark;
        return l;
    }

    // The line pays off (expense) or collects (income) an open item of a contact.
    static engine::DaySheetLine settling(engine::DaySheetLine l, const std::string& fixedId, const std::string& linkId)
    {
        l.TypeId = fixedId;
        l.Linkid = linkId;
        return l;
    }
    // The line is a prepayment made to (expense) or received from (income) a contact.
    static engine::DaySheetLine prepaying(engine::DaySheetLine l, const std::string& linkId)
    {
        l.usuf = true;
        l.Linkid = linkId;
        return l;
    }
    // The line's category is linked to a stock item.
    static engine::DaySheetLine stocked(engine::DaySheetLine l, const std::string& stockId, int margin)
    {
        l.Stockid = stockId;
        l.mlv = margin;
        return l;
    }

    engine::DaySheet sheet(engine::SheetKind kind, std::vector<engine::DaySheetLine> lines, const std::string& today = "2024-05-20")
    {
        engine::DaySheet s;
        s.kind = kind;
        s.lines = std::move(lines);
        s.today = today;
        // The clock is fixed at 10:00:00 and today defaults to 2024-05-20, so the dates and times
        // a posting writes are the same on every run.
        s.nowTime = "10:00:00";
        return s;
    }

    engine::TransferLine transfer(const std::string& from, const std::string& to, Money amount, const std::string& personId,
                                  const std::string& date)
    {
        engine::TransferLine t;
        t.frombankid = from;
        t.tobankid = to;
        t.Rmoney = amount;
        t.Rdate = date;
        t.Customer = personId;
        return t;
    }

    Money balance(const std::string& bankId)
    {
        // Reads the stored balance as an integer count of units rather than through a double.
        return Money::fromUnits(db->scalarInt(("select RMoney from BankType where BankId='" + bankId + "'").c_str()));
    }

    Money used(const std::string& month, const std::string& category, const std::string& personId)
    {
        auto q = db->prepare("select UseJe from ZCbudget where BdgMonth=:m and BdgType=:t and BdgMan=:p");
        q.bind(":m", month).bind(":t", category).bind(":p", personId);
        // A budget row that does not exist reads as zero used.
        return q.step() ? q.money(0) : Money();
    }

    std::int64_t count(const std::string& sql) { return db->scalarInt(sql); }

    // Every row of every table a ledger writer touches, as text.
    std::string snapshot()
    {
        std::ostringstream out;
        // Each table is sorted by a key column (ZCbudget by rowid), so two snapshots of the same
        // data compare equal whatever order the rows were written in.
        for (const char* sql : {"select * from consume_record order by recordid", "select * from BankType order by BankId",
                                "select * from ZCbudget order by rowid", "select * from MaxSn order by biaoshi",
                                "select * from Stockpile order by Stockid", "select * from Stock_record order by sn",
                                "select * from AddressList order by Linkid", "select * from fixedsz order by fixedid"}) {
            auto q = db->prepare(sql);
            while (q.step()) {
                // NULL is written as "<null>" so that it differs from an empty text, and "|" ends
                // every field.
                for (int i = 0; i < q.columnCount(); ++i) out << (q.isNull(i) ? "<null>" : q.text(i)) << "|";
                out << "\n";
            }
            // "--" closes each table, so an empty table still shows and rows of one table cannot
            // run into the next.
            out << "--\n";
        }
        return out.str();
    }

    // Declared before db, so db is destroyed first and the connection closes before the folder
    // object holding its file is destroyed.
    testsupport::TempFolder folder;
    std::unique_ptr<engine::Database> db;
    engine::TuserLog admin;
};

} // namespace ledgertest
