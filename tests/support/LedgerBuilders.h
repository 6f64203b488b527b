// The ledger test fixture: a fresh database with the shared builders bound to
// it (people, accounts, category leaves, sheets and lines), and a snapshot of every table a posting touches so that
// "nothing changed" is one comparison.
#pragma once
#include "support/Builders.h"
#include "support/TestSupport.h"

#include "engine/ledger/TransferPosting.h"
#include "engine/ledger/DaySheet.h"
#include "engine/Edition.h"
#include "engine/store/RecordNumber.h"

#include <sstream>

namespace ledgertest {

using engine::Money;
using testsupport::yuan;

// Each test gets a fresh database with the builders bound to it; every helper dereferences db, so
// none may be called before SetUp has run.
class LedgerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // folder is declared before db, so db is destroyed first and the database is closed before
        // its folder goes away.
        db = testsupport::makeDatabase(folder.file("Quorvanta.mdb"));
        // admin is filled in by hand rather than through addPerson, so it takes no HRH number and
        // inserts no UserDoc row.
        admin.UserId = engine::AdminUserId;
        admin.UserCode = engine::AdminUserCode;
        admin.UserName = "系统管理员";
        admin.IsAdmin = true;
    }

    engine::LoggedInUser person(const std::string& name, bool isAdmin = false) { return testsupport::addPerson(*db, name, isAdmin); }
    std::string account(const std::string& shortName, bool payable = true, Money opening = Money())
    {
        return testsupport::addAccount(*db, shortName, payable, opening);
    }
    std::string leaf(const std::string& caption, engine::SheetKind kind = engine::SheetKind::Expense,
                     const std::string& parentCaption = "测试分类")
    {
        return testsupport::addLeaf(*db, caption, kind, parentCaption);
    }

    void budget(const std::string& month, const std::string& category, const std::string& personId, Money amount,
                const std::string& action, Money used = Money())
    {
        // Stores a budget row for a month, category and person; UseJe starts at used, which
        // defaults to zero, so a posting's effect can be read back through used().
        auto st = db->prepare("insert into ZCbudget(BdgMonth,BdgType,BdgMan,BdgJe,UseJe,Action,UserId,Remark)"
                              " values(:m,:t,:p,:je,:use,:a,:u,' ')");
        st.bind(":m", month).bind(":t", category).bind(":p", personId).bind(":je", amount).bind(":use", used)
            .bind(":a", action).bind(":u", engine::AdminUserId).exec();
    }

    engine::DaySheetLine line(const std::string& category, Money amount, const std::string& bankId,
                              const std::string& personId, const std::string& date, const std::string& remark = {})
    {
        return testsupport::sheetLine(*db, category, amount, bankId, personId, date, remark);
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
        return testsupport::daySheet(kind, std::move(lines), today);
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
        // RMoney is read as a whole number and turned into Money through fromUnits, so the column
        // is taken to hold Money's units rather than yuan.
        return Money::fromUnits(db->scalarInt(("select RMoney from BankType where BankId='" + bankId + "'").c_str()));
    }

    Money used(const std::string& month, const std::string& category, const std::string& personId)
    {
        auto q = db->prepare("select UseJe from ZCbudget where BdgMonth=:m and BdgType=:t and BdgMan=:p");
        q.bind(":m", month).bind(":t", category).bind(":p", personId);
        // When no budget row matches, the result is zero Money, the same as a row with nothing
        // used.
        return q.step() ? q.money(0) : Money();
    }

    // Returns the first column of any scalar query, not only counts.
    std::int64_t count(const std::string& sql) { return db->scalarInt(sql); }

    // Every row of every table a ledger writer touches, as text.
    std::string snapshot()
    {
        // Two snapshots taken before and after a refused posting compare equal only if no row in
        // these tables was added, removed or altered.
        std::ostringstream out;
        // Each table is ordered by its key (ZCbudget by rowid), so equal contents always give
        // equal text. MaxSn is included, so a posting that only draws a record number still shows
        // as a change.
        for (const char* sql : {"select * from consume_record order by recordid", "select * from BankType order by BankId",
                                "select * from ZCbudget order by rowid", "select * from MaxSn order by biaoshi",
                                "select * from Stockpile order by Stockid", "select * from Stock_record order by sn",
                                "select * from AddressList order by Linkid", "select * from fixedsz order by fixedid"}) {
            auto q = db->prepare(sql);
            while (q.step()) {
                // Each cell is followed by "|" and NULL prints as "<null>", so a NULL cell differs
                // from an empty one: the row ('a', NULL) gives "a|<null>|".
                for (int i = 0; i < q.columnCount(); ++i) out << (q.isNull(i) ? "<null>" : q.text(i)) << "|";
                out << "\n";
            }
            // The "--" marker ends each table, so a row that moves from one table to the next
            // changes the text.
            out << "--\n";
        }
        return out.str();
    }

    testsupport::TempFolder folder;
    std::unique_ptr<engine::Database> db;
    engine::LoggedInUser admin;
};

} // namespace ledgertest
