// Stored balances against the ledger lines: a random sequence of postings
// keeps them equal at every step, and the checker (engine and command) finds a
// balance that was changed behind the ledger's back.
#include "LedgerBuilders.h"

#include "engine/Error.h"
#include "engine/ledger/AdjustDate.h"
#include "engine/ledger/BalanceChecker.h"

#include <random>

using namespace ledgertest;
using engine::SheetKind;

namespace {

class BalanceProperty : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        people = {admin, person("李娜"), person("张子涵")};
        accounts = {engine::CashAccountId, account("工资卡", true, yuan(5000)), account("信用卡", true),
                    account("定期", false, yuan(20000))};
        expense = {leaf("买菜"), leaf("午餐"), leaf("衣服")};
        income = {leaf("工资", SheetKind::Income, "职业"), leaf("利息", SheetKind::Income, "职业")};
        for (const auto& p : people)
            for (const auto& c : expense) budget("2024年5月", c, p.UserId, yuan(500), "放过");
        budget("2024年4月", expense[0], people[1].UserId, yuan(300), "提示");
    }

    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    std::string date() { return pick(5) == 0 ? "2024-04-2" + std::to_string(pick(9) + 1) : "2024-05-0" + std::to_string(pick(6) + 1); }
    Money amount() { return Money::fromUnits((1 + pick(50000)) * 100); }

    engine::DaySheetLine randomLine(SheetKind kind, const engine::TuserLog& by)
    {
        const auto& cats = kind == SheetKind::Expense ? expense : income;
        const int acc = kind == SheetKind::Expense ? pick(3) : pick(4); // the fourth account is not payable
        const std::string who = by.IsAdmin ? people[static_cast<std::size_t>(pick(3))].UserId : by.UserId;
        return line(cats[static_cast<std::size_t>(pick(static_cast<int>(cats.size())))], amount(),
                    accounts[static_cast<std::size_t>(acc)], who, date());
    }

    // Posts and checks: a post that throws must leave everything as it was.
    template <typename Post>
    void attempt(Post post, bool mayFail)
    {
        const auto before = snapshot();
        try {
            post();
            ++posted;
        } catch (const engine::Error& e) {
            ASSERT_TRUE(mayFail) << "unexpected failure: " << e.what();
            ASSERT_EQ(snapshot(), before) << "a failed posting left changes";
            ++refused;
        }
    }

    std::mt19937 rng{20240521};
    std::vector<engine::TuserLog> people;
    std::vector<std::string> accounts, expense, income;
    int posted = 0, refused = 0;
};

TEST_F(BalanceProperty, RandomPostingsKeepEveryStoredBalanceEqualToTheLedger)
{
    for (int step = 0; step < 300; ++step) {
        const engine::TuserLog& by = people[static_cast<std::size_t>(pick(3))];
        const SheetKind kind = pick(3) == 0 ? SheetKind::Income : SheetKind::Expense;
        const int action = pick(7);
        SCOPED_TRACE("step " + std::to_string(step) + " action " + std::to_string(action));
        if (action <= 1) { // a new sheet
            auto s = sheet(kind, {});
            for (int n = 1 + pick(4); n > 0; --n) s.lines.push_back(randomLine(kind, by));
            bool bad = pick(12) == 0;
            if (bad) s.lines[static_cast<std::size_t>(pick(static_cast<int>(s.lines.size())))].BankId = "BAK99999999";
            attempt([&] { engine::PostDaySheet(*db, s, by); }, bad);
        } else if (action == 2) { // a loaded day, changed, thinned or emptied
            auto s = engine::LoadDaySheet(*db, kind, date(), by);
            s.today = "2024-05-20";
            for (auto& l : s.lines) {
                if (pick(3) == 0) l.Rmoney = amount();
                if (pick(6) == 0) l.Rdate = date();
            }
            if (!s.lines.empty() && pick(3) == 0) s.lines.erase(s.lines.begin() + pick(static_cast<int>(s.lines.size())));
            if (pick(5) == 0) s.lines.clear();
            const bool crossing = engine::CheckDaySheetSave(s, by) == std::optional<std::string>(engine::CrossMonthMessage);
            attempt([&] { engine::PostDaySheet(*db, s, by); }, crossing);
        } else if (action == 3) { // one record, from the flow list
            const std::string id = db->scalarText(std::string("select recordid from consume_record where substr(recordid,1,3)='") +
                                                  engine::SheetPrefix(kind) + "' order by random() limit 1");
            if (id.empty()) continue;
            const std::string day = db->scalarText("select Rdate from consume_record where recordid='" + id + "'");
            auto s = engine::LoadDaySheet(*db, kind, day, admin, id);
            s.today = "2024-05-20";
            if (s.lines.empty()) continue;
            if (pick(4) == 0) s.lines.clear(); else s.lines[0].Rmoney = amount();
            attempt([&] { engine::PostDaySheet(*db, s, admin); }, false);
        } else if (action == 4) { // transfers
            engine::TransferSheet t;
            t.today = "2024-05-20";
            for (int n = 1 + pick(2); n > 0; --n)
                t.lines.push_back(transfer(accounts[static_cast<std::size_t>(pick(4))], accounts[static_cast<std::size_t>(pick(4))],
                                           amount(), by.IsAdmin ? people[static_cast<std::size_t>(pick(3))].UserId : by.UserId, date()));
            attempt([&] { engine::PostTransferSheet(*db, t, by); }, false);
        } else if (action == 5) { // a loaded transfer day
            auto t = engine::LoadTransferSheet(*db, date(), by);
            t.today = "2024-05-20";
            for (auto& l : t.lines)
                if (pick(2) == 0) l.Rmoney = amount();
            if (pick(4) == 0) t.lines.clear();
            const bool crossing = engine::CheckTransferSave(t, by).has_value() && t.Modifying;
            attempt([&] { engine::PostTransferSheet(*db, t, by); }, crossing);
        } else { // a balance adjustment, changed
            const std::string id = db->scalarText("select recordid from consume_record where recordid like 'BTZ%' order by random() limit 1");
            Money changed = amount();
            if (pick(2) == 0) changed = -changed;
            attempt([&] { engine::ChangeBalanceAdjustment(*db, {id, "", date(), changed}); }, false);
        }
        const auto report = engine::CheckBalances(*db);
        for (const auto& d : report.differences) ADD_FAILURE() << engine::DescribeDifference(d);
        if (!report.ok()) break;
    }
    // The run did real work of every kind.
    EXPECT_GT(posted, 150);
    EXPECT_GT(refused, 3);
    EXPECT_GT(count("select count(*) from consume_record where recordid like 'XFH%'"), 50);
    EXPECT_GT(count("select count(*) from consume_record where recordid like 'BCK%'"), 20);
    EXPECT_GT(count("select sum(UseJe) from ZCbudget"), 0);
}

TEST_F(LedgerFixture, CheckerFindsEveryKindOfStoredBalanceThatWasChanged)
{
    const std::string card = account("工资卡", true, yuan(100));
    const auto food = leaf("买菜");
    budget("2024年5月", food, admin.UserId, yuan(50), "放过");
    engine::PostDaySheet(*db, sheet(SheetKind::Expense, {line(food, yuan(20), card, admin.UserId, "2024-05-03")}), admin);
    // A borrowing of 300 into the card with a repayment of 100.
    db->exec("insert into consume_record(recordid,recordtype,Rmoney,Rye,BankId,Rdate,userid,Customer,TreeNodeID)"
             " values('JRH00000001','借入',3000000,2000000,'" + card + "','2024-05-04','HRH00000001','HRH00000001',' '),"
             "('HJR00000001','JRH00000001',-1000000,null,'" + card + "','2024-05-05','HRH00000001','HRH00000001','JRH00000001')");
    db->exec("update BankType set RMoney=RMoney+2000000,Borrow=2000000 where BankId='" + card + "'");
    ASSERT_TRUE(engine::CheckBalances(*db).ok());

    struct Corruption {
        const char* sql;
        const char* table;
        const char* column;
        std::size_t differences = 1;
    };
    const Corruption cases[] = {
        {"update BankType set RMoney=RMoney+1 where BankId='BAK00000002'", "BankType", "RMoney"},
        {"update BankType set Borrow=0 where BankId='BAK00000002'", "BankType", "Borrow"},
        {"update BankType set Loan=-5 where BankId='BAK00000001'", "BankType", "Loan"},
        {"update consume_record set Rye=3000000 where recordid='JRH00000001'", "consume_record", "Rye"},
        {"update ZCbudget set UseJe=0", "ZCbudget", "UseJe"},
        // A vanished account still has lines: its balance and its borrowing.
        {"delete from BankType where BankId='BAK00000002'", "BankType", "RMoney", 2},
    };
    for (const auto& c : cases) {
        engine::Transaction tx(*db);
        db->exec(c.sql);
        const auto report = engine::CheckBalances(*db);
        ASSERT_EQ(report.differences.size(), c.differences) << c.sql;
        EXPECT_EQ(report.differences[0].table, c.table) << c.sql;
        EXPECT_EQ(report.differences[0].column, c.column) << c.sql;
        tx.rollback();
    }
    const auto report = engine::CheckBalances(*db);
    EXPECT_EQ(report.accountsChecked, 2);
    EXPECT_EQ(report.loansChecked, 1);
    EXPECT_EQ(report.budgetRowsChecked, 1);
}

// Prepayments and budgets beside other kinds of lines: the remainder of a
// prepayment that an open item has partly used, and a budget month whose
// neighbouring days and other people's lines must not count.
TEST_F(LedgerFixture, CheckerRecomputesPrepaymentRemaindersAndBudgetMonths)
{
    const std::string card = account("工资卡", true, yuan(1000));
    const auto food = leaf("买菜");
    const auto lina = person("李娜");
    budget("2024年5月", food, admin.UserId, yuan(500), "放过");
    budget("2024年05月", food, admin.UserId, yuan(500), "放过"); // no line's month reads like this
    auto prepaid = line(food, yuan(80), card, admin.UserId, "2024-05-03");
    prepaid.usuf = true;
    const auto numbers = engine::PostDaySheet(
        *db, sheet(engine::SheetKind::Expense, {prepaid, line(food, yuan(7), card, admin.UserId, "2024-04-30"),
                                                line(food, yuan(9), card, admin.UserId, "2024-06-01"),
                                                line(food, yuan(11), card, lina.UserId, "2024-05-31"),
                                                line(food, yuan(13), card, admin.UserId, "2024-05-31")}),
        admin);
    // An open item that used 30 of the prepayment, as its own writer stores it.
    db->exec("insert into fixedsz(fixedid,Rmoney,TypeId) values('UFH00000001',300000,'" + numbers[0] + "')");
    db->exec("update consume_record set Rye=Rye-300000 where recordid='" + numbers[0] + "'");
    const auto clean = engine::CheckBalances(*db);
    for (const auto& d : clean.differences) ADD_FAILURE() << engine::DescribeDifference(d);
    EXPECT_EQ(clean.prepaymentsChecked, 1);
    EXPECT_EQ(clean.budgetRowsChecked, 2);
    EXPECT_EQ(count("select UseJe from ZCbudget where BdgMonth='2024年5月'"), yuan(93).units());

    const struct {
        const char* sql;
        const char* column;
        std::string key;
    } cases[] = {
        {"update fixedsz set Rmoney=200000", "Rye", numbers[0]},
        {"update fixedsz set fixedid='USH00000001'", "Rye", numbers[0]}, // a received prepayment names no expense
        {"update consume_record set TreeNodeID='TID09999999' where Rdate='2024-05-31' and Rmoney=130000", "UseJe",
         "2024年5月/" + food + "/" + admin.UserId},
    };
    for (const auto& c : cases) {
        engine::Transaction tx(*db);
        db->exec(c.sql);
        const auto report = engine::CheckBalances(*db);
        ASSERT_EQ(report.differences.size(), 1u) << c.sql;
        EXPECT_EQ(report.differences[0].column, c.column) << c.sql;
        EXPECT_EQ(report.differences[0].key, c.key) << c.sql;
        tx.rollback();
    }
}

TEST(CheckCommand, ExitCodesTellAgreementDifferenceAndFailure)
{
    testsupport::TempFolder home;
    const std::string cli = std::string(QUORVANTA_CLI_PATH) + " ";
    auto missing = testsupport::runCommand(cli + "check --home " + home.file("nowhere"));
    EXPECT_EQ(missing.exitCode, 2) << missing.output;

    auto demo = testsupport::runCommand(cli + "demo --years 1 --end 2024-05-31 --home " + home.path());
    ASSERT_EQ(demo.exitCode, 0) << demo.output;
    auto clean = testsupport::runCommand(cli + "check --home " + home.path());
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
    EXPECT_NE(clean.output.find("所有余额与流水一致"), std::string::npos) << clean.output;
    EXPECT_NE(clean.output.find(" 行（用时 "), std::string::npos) << clean.output;
    EXPECT_NE(clean.output.find(" 秒）\n"), std::string::npos) << clean.output;

    {
        auto db = engine::Database::openExisting(home.file("Quorvanta.mdb"));
        db->exec("update BankType set RMoney=RMoney+123400 where BankId='BAK00000001'");
    }
    auto broken = testsupport::runCommand(cli + "check --home " + home.path());
    EXPECT_EQ(broken.exitCode, 1) << broken.output;
    EXPECT_NE(broken.output.find("BankType.RMoney [BAK00000001] 现金"), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("相差 12.34"), std::string::npos) << broken.output;

    testsupport::writeFile(home.file("Quorvanta.mdb"), "not a database at all, just text");
    auto garbage = testsupport::runCommand(cli + "check --home " + home.path());
    EXPECT_EQ(garbage.exitCode, 2) << garbage.output;
}

} // namespace
