// Stored balances against the ledger lines: a random sequence of postings
// keeps them equal at every step, and the checker (engine and command) finds a
// balance that was changed behind the ledger's back.
#include "support/LedgerBuilders.h"

#include "engine/Error.h"
#include "engine/ledger/AdjustmentVoucher.h"
#include "engine/ledger/BalanceChecker.h"
#include "engine/loans/LoanSheets.h"
#include "engine/masterdata/People.h"

#include <map>
#include <random>

using namespace ledgertest;
using engine::SheetKind;

namespace {

// Drives random postings of every kind through the engine with a seeded generator and, after each
// step, checks that stored balances still match the ledger, both through the engine's checker and
// through an independent query over the contacts.
class BalanceProperty : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        // admin comes first, then two more people; randomLine and randomLoan draw from all three.
        people = {admin, person("李娜"), person("张子涵")};
        // Cash and three more accounts; the last is created with false and an opening of 20000,
        // and randomLine keeps expenses off it.
        accounts = {engine::CashAccountId, account("工资卡", true, yuan(5000)), account("信用卡", true),
                    account("定期", false, yuan(20000))};
        expense = {leaf("买菜"), leaf("午餐"), leaf("衣服")};
        income = {leaf("工资", SheetKind::Income, "职业"), leaf("利息", SheetKind::Income, "职业")};
        // Every person gets a May budget of 500 on each expense category; one April row for the
        // second person gives the random April dates a budget to hit.
        for (const auto& p : people)
            for (const auto& c : expense) budget("2024年5月", c, p.UserId, yuan(500), "放过");
        budget("2024年4月", expense[0], people[1].UserId, yuan(300), "提示");
        // Two contacts, each with a payable of 1000 and a receivable of 800.
        for (const char* k : {"1", "2"}) {
            const std::string contact = std::string("TXH0000000") + k;
            // Amounts are in units of which 10000 make one yuan: 10000000 is the payable of 1000
            // and 8000000 the receivable of 800. contactsAgree uses these same openings as its
            // starting point.
            db->exec("insert into AddressList(Linkid,LinkCode,Linkman,ysye,yfye,usye,ufye,beactive) values('" + contact +
                     "','0" + k + "','客户" + k + "',8000000,10000000,0,0,-1)");
            // Each contact gets a YFH payable and a YSH receivable open item, with the remainder
            // equal to the amount.
            db->exec(std::string("insert into fixedsz(fixedid,fixedtype,Rmoney,Rye,Linkid) values('YFH0000000") + k +
                     "','欠款',10000000,10000000,'" + contact + "'),('YSH0000000" + k + "','应收',8000000,8000000,'" + contact + "')");
        }
    }

    // A value in 0..n-1 from the seeded generator; n must be positive.
    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    // One ledger line of those the condition selects, chosen by the seeded
    // generator so that a run repeats exactly; empty when there is none.
    std::string anyLine(const std::string& condition)
    {
        const auto n = count("select count(*) from consume_record where " + condition);
        if (n == 0) return {};
        // Ordered by recordid with an offset, so the chosen line depends only on the data and the
        // generator, and a run repeats.
        return db->scalarText("select recordid from consume_record where " + condition + " order by recordid limit 1 offset " +
                              std::to_string(pick(static_cast<int>(n))));
    }
    // One date in five falls in April, 21 to 29 ("2024-04-2" plus 1..9); the rest are May 1 to 6.
    // With today set to May 20 below, April dates are last month.
    std::string date() { return pick(5) == 0 ? "2024-04-2" + std::to_string(pick(9) + 1) : "2024-05-0" + std::to_string(pick(6) + 1); }
    // Between 100 and 5000000 units in steps of 100, that is 0.01 to 500 yuan.
    Money amount() { return Money::fromUnits((1 + pick(50000)) * 100); }

    engine::DaySheetLine randomLine(SheetKind kind, const engine::LoggedInUser& by)
    {
        // Expense lines draw from the expense categories and the first three accounts; income
        // lines from the income categories and all four accounts.
        const auto& cats = kind == SheetKind::Expense ? expense : income;
        const int acc = kind == SheetKind::Expense ? pick(3) : pick(4); // the fourth account is not payable
        // An admin may post for any of the three people; anyone else posts for themselves.
        const std::string who = by.IsAdmin ? people[static_cast<std::size_t>(pick(3))].UserId : by.UserId;
        auto l = line(cats[static_cast<std::size_t>(pick(static_cast<int>(cats.size())))], amount(),
                      accounts[static_cast<std::size_t>(acc)], who, date());
        // k picks contact 1 or 2; one line in eight settles that contact's payable (expense) or
        // receivable (income) open item, and one in eight prepays through it.
        const std::string k = std::to_string(1 + pick(2));
        switch (pick(8)) {
        case 0: return settling(l, (kind == SheetKind::Expense ? "YFH0000000" : "YSH0000000") + k, "TXH0000000" + k);
        case 1: return prepaying(l, "TXH0000000" + k);
        default: return l;
        }
    }

    // A prepayment partly used up, as the writer of the using open items
    // (UFH for a prepayment made, USH for one received) does it: the open item
    // points at the line, whose remainder and the contact's balance go down.
    void usePrepayment()
    {
        // Only lines marked as prepayments; the XFH prefix tells a prepayment made from one
        // received.
        const std::string id = anyLine("coalesce(usuf,0)<>0");
        if (id.empty()) return;
        const bool made = id.substr(0, 3) == "XFH";
        // Between 10000 and 200000 units, 1 to 20 yuan, in steps of 10000.
        const std::string use = std::to_string((1 + pick(20)) * 10000);
        // The counter gives each open item a fresh id from 10000001 up. The three writes go
        // together, open item, line remainder and contact balance, or contactsAgree fails.
        db->exec(std::string("insert into fixedsz(fixedid,fixedtype,Rmoney,Rye,TypeId,Linkid) select '") + (made ? "UFH" : "USH") +
                 std::to_string(10000000 + ++uses) + "','冲预付'," + use + ",0,recordid,Linkid from consume_record where recordid='" + id + "'");
        db->exec("update consume_record set Rye=Rye-" + use + " where recordid='" + id + "'");
        db->exec(std::string("update AddressList set ") + (made ? "ufye=ufye-" : "usye=usye-") + use +
                 " where Linkid=(select Linkid from consume_record where recordid='" + id + "')");
    }

    // Contacts and open items against the ledger, worked out here on their
    // own (the checker's contact rule is under test as well): a payable or
    // receivable is its amount less the lines that settle it; a contact's
    // payable and receivable totals likewise, moved by its loans and their
    // repayments; what was prepaid or received in advance is the prepayment
    // lines less the open items that used them up.
    bool contactsAgree()
    {
        // The first select compares each open item's remainder with its amount less the lines that
        // settle it; the union compares four stored columns of each contact with what the ledger
        // implies. Column 0 names the row. A payable of 1000, settled by 200, with 300 borrowed
        // and a repayment of -100, implies 1000 - 200 + 300 - 100 = 1000.
        auto q = db->prepare(
            "select f.fixedid,f.Rye,f.Rmoney-coalesce((select sum(c.Rmoney) from consume_record c where c.TypeId=f.fixedid"
            " and substr(c.recordid,1,3)=case substr(f.fixedid,1,3) when 'YFH' then 'XFH' else 'SRH' end),0)"
            " from fixedsz f where substr(f.fixedid,1,3) in ('YFH','YSH')"
            " union all select a.Linkid||' '||x.col,x.stored,x.expected from AddressList a join ("
            " select Linkid,'yfye' as col,yfye as stored,10000000-coalesce((select sum(Rmoney) from consume_record c where"
            "  substr(c.recordid,1,3)='XFH' and trim(c.TypeId)<>'' and c.Linkid=b.Linkid),0)"
            "  +coalesce((select sum(Rmoney) from consume_record c where substr(c.recordid,1,3) in ('JRH','HJR')"
            "  and c.Linkid=b.Linkid),0) as expected from AddressList b"
            " union all select Linkid,'ysye',ysye,8000000-coalesce((select sum(Rmoney) from consume_record c where"
            "  substr(c.recordid,1,3)='SRH' and trim(c.TypeId)<>'' and c.Linkid=b.Linkid),0)"
            "  -coalesce((select sum(Rmoney) from consume_record c where substr(c.recordid,1,3) in ('JCH','HJC')"
            "  and c.Linkid=b.Linkid),0) from AddressList b"
            " union all select Linkid,'ufye',ufye,coalesce((select sum(Rmoney) from consume_record c where"
            "  substr(c.recordid,1,3)='XFH' and coalesce(c.usuf,0)<>0 and c.Linkid=b.Linkid),0)"
            "  -coalesce((select sum(Rmoney) from fixedsz u where u.fixedid like 'UFH%' and u.Linkid=b.Linkid),0) from AddressList b"
            " union all select Linkid,'usye',usye,coalesce((select sum(Rmoney) from consume_record c where"
            "  substr(c.recordid,1,3)='SRH' and coalesce(c.usuf,0)<>0 and c.Linkid=b.Linkid),0)"
            "  -coalesce((select sum(Rmoney) from fixedsz u where u.fixedid like 'USH%' and u.Linkid=b.Linkid),0) from AddressList b"
            ") x on x.Linkid=a.Linkid");
        bool ok = true;
        // Every row whose stored and implied amounts differ is reported, not only the first.
        while (q.step())
            if (q.int64(1) != q.int64(2)) {
                ADD_FAILURE() << q.text(0) << ": stored " << q.int64(1) << ", ledger implies " << q.int64(2);
                ok = false;
            }
        return ok;
    }

    engine::LoanMode loanMode() { return pick(2) == 0 ? engine::LoanMode::Borrow : engine::LoanMode::Lend; }

    // A loan row as the loan sheet fills it; most name a contact.
    engine::LoanLine randomLoan(const engine::LoggedInUser& by)
    {
        engine::LoanLine l;
        l.Rmoney = amount();
        l.BankId = accounts[static_cast<std::size_t>(pick(4))];
        l.Rdate = date();
        l.Paydate = "2024-0" + std::to_string(5 + pick(3)) + "-15";
        l.Customer = by.IsAdmin ? people[static_cast<std::size_t>(pick(3))].UserId : by.UserId;
        // A c of 0 leaves Linkid unset; 1 or 2 names that contact.
        if (const int c = pick(3); c > 0) l.Linkid = "TXH0000000" + std::to_string(c);
        return l;
    }

    // What a loan still owes, as a positive amount.
    Money owed(const std::string& loanId, engine::LoanMode mode)
    {
        // count returns the query's single integer, here the loan's remainder in units.
        const Money rye = Money::fromUnits(count("select Rye from consume_record where recordid='" + loanId + "'"));
        // The negation for Lend means a lent loan's remainder is stored negative.
        return mode == engine::LoanMode::Borrow ? rye : -rye;
    }

    // Whether the repayment sheet's rows fit their loans once the loaded
    // repayments (givenBack, per loan) are given back, and whether the user may
    // repay those loans at all.
    bool repaymentsFit(const engine::RepaymentSheet& r, const std::map<std::string, Money>& givenBack,
                       const engine::LoggedInUser& by)
    {
        // Sums the new rows per loan first, since a loan picked twice has two rows. A loan owing
        // 100 with a loaded repayment of 50 accepts new rows totalling up to 150, because the 50
        // is given back first.
        std::map<std::string, Money> wanted;
        for (const auto& l : r.lines) wanted[l.LoanId] += *l.Rmoney;
        for (const auto& [loanId, total] : wanted) {
            const auto back = givenBack.find(loanId);
            if (total > owed(loanId, r.mode) + (back == givenBack.end() ? Money() : back->second)) return false;
            // A non-admin user may repay only loans whose userid is their own.
            if (!by.IsAdmin && db->scalarText("select userid from consume_record where recordid='" + loanId + "'") != by.UserId)
                return false;
        }
        return true;
    }

    bool balancesAgree()
    {
        // Each difference is reported with its description before the result is combined.
        const auto report = engine::CheckBalances(*db);
        for (const auto& d : report.differences) ADD_FAILURE() << engine::DescribeDifference(d);
        // contactsAgree runs first and reports its own failures whatever the checker found.
        return contactsAgree() && report.ok();
    }

    // A user without advanced rights changes only this month's lines, and
    // moves none of them into another month.
    template <typename Sheet>
    static bool crossesMonths(const Sheet& s, const engine::LoggedInUser& by)
    {
        // Only loaded sheets (Modifying) of non-admin users are limited; "2024-05" is this month
        // because the steps set today to 2024-05-20.
        if (!s.Modifying || by.IsAdmin) return false;
        if (s.LoadedDate.substr(0, 7) != "2024-05") return true;
        for (const auto& l : s.lines)
            if (l.Rdate.substr(0, 7) != "2024-05") return true;
        return false;
    }

    enum class Expect { Success, Failure };

    // Posts and checks the outcome; a post that throws must leave everything as it was.
    template <typename Post>
    void attempt(Post post, Expect expected)
    {
        // The state to compare with if the posting is refused.
        const auto before = snapshot();
        try {
            post();
            ++posted;
            // Reached only when post returned; this ASSERT returns from attempt, not from the
            // test.
            ASSERT_EQ(expected, Expect::Success) << "a posting that must be refused went through";
        } catch (const engine::Error& e) {
            ASSERT_EQ(expected, Expect::Failure) << "unexpected failure: " << e.what();
            // A refused posting must leave the snapshot exactly as it was.
            ASSERT_EQ(snapshot(), before) << "a failed posting left changes";
            ++refused;
        }
    }

    // A fixed seed: the same 600 steps run each time, so the step number in the trace leads back
    // to a failing one.
    std::mt19937 rng{20240521};
    std::vector<engine::LoggedInUser> people;
    std::vector<std::string> accounts, expense, income;
    // posted and refused count outcomes of attempt; uses numbers the open items; crossings and
    // loanRefusals count steps expected to be refused, to prove those paths ran.
    int posted = 0, refused = 0, uses = 0, crossings = 0, loanRefusals = 0;
};

TEST_F(BalanceProperty, RandomPostingsKeepEveryStoredBalanceEqualToTheLedger)
{
    using E = Expect;
    for (int step = 0; step < 600; ++step) {
        const engine::LoggedInUser& by = people[static_cast<std::size_t>(pick(3))];
        const SheetKind kind = pick(3) == 0 ? SheetKind::Income : SheetKind::Expense;
        // Twelve actions: 0-1 a new day sheet, 2-3 loaded day sheets, 4-5 transfers, 6 an
        // adjustment, 7-10 loans and repayments, 11 a prepayment used.
        const int action = pick(12);
        SCOPED_TRACE("step " + std::to_string(step) + " action " + std::to_string(action));
        if (action <= 1) { // a new sheet
            auto s = sheet(kind, {});
            for (int n = 1 + pick(4); n > 0; --n) s.lines.push_back(randomLine(kind, by));
            bool bad = pick(12) == 0;
            // One new sheet in twelve gets an account id the fixture never created, and must be
            // refused.
            if (bad) s.lines[static_cast<std::size_t>(pick(static_cast<int>(s.lines.size())))].BankId = "BAK99999999";
            attempt([&] { engine::PostDaySheet(*db, s, by); }, bad ? E::Failure : E::Success);
        } else if (action == 2) { // a loaded day, changed, thinned or emptied
            auto s = engine::LoadDaySheet(*db, kind, date(), by);
            // Fixed at May 20 so that May is this month, as crossesMonths assumes.
            s.today = "2024-05-20";
            for (auto& l : s.lines) {
                if (pick(3) == 0) l.Rmoney = amount();
                if (pick(6) == 0) l.Rdate = date();
            }
            if (!s.lines.empty() && pick(3) == 0) s.lines.erase(s.lines.begin() + pick(static_cast<int>(s.lines.size())));
            // One loaded sheet in five is emptied outright, posting the day with no lines.
            if (pick(5) == 0) s.lines.clear();
            // crossesMonths draws no random numbers, so calling it twice gives the same answer.
            crossings += crossesMonths(s, by);
            attempt([&] { engine::PostDaySheet(*db, s, by); }, crossesMonths(s, by) ? E::Failure : E::Success);
        } else if (action == 3) { // one record, from the flow list
            const std::string id = anyLine(std::string("substr(recordid,1,3)='") + engine::SheetPrefix(kind) + "'");
            if (id.empty()) continue;
            const std::string day = db->scalarText("select Rdate from consume_record where recordid='" + id + "'");
            // Loaded by record id as admin, so no month limit applies and the edit must go
            // through.
            auto s = engine::LoadDaySheet(*db, kind, day, admin, id);
            s.today = "2024-05-20";
            if (s.lines.empty()) continue;
            if (pick(4) == 0) s.lines.clear(); else s.lines[0].Rmoney = amount();
            attempt([&] { engine::PostDaySheet(*db, s, admin); }, E::Success);
        } else if (action == 4) { // transfers
            engine::TransferSheet t;
            t.today = "2024-05-20";
            for (int n = 1 + pick(2); n > 0; --n)
                t.lines.push_back(transfer(accounts[static_cast<std::size_t>(pick(4))], accounts[static_cast<std::size_t>(pick(4))],
                                           amount(), by.IsAdmin ? people[static_cast<std::size_t>(pick(3))].UserId : by.UserId, date()));
            attempt([&] { engine::PostTransferSheet(*db, t, by); }, E::Success);
        } else if (action == 5) { // a loaded transfer day
            auto t = engine::LoadTransferSheet(*db, date(), by);
            t.today = "2024-05-20";
            for (auto& l : t.lines) {
                if (pick(2) == 0) l.Rmoney = amount();
                if (pick(6) == 0) l.Rdate = date();
            }
            if (pick(4) == 0) t.lines.clear();
            crossings += crossesMonths(t, by);
            attempt([&] { engine::PostTransferSheet(*db, t, by); }, crossesMonths(t, by) ? E::Failure : E::Success);
        } else if (action == 7) { // new loans
            engine::LoanSheet s;
            s.mode = loanMode();
            s.today = "2024-05-20";
            for (int n = 1 + pick(3); n > 0; --n) s.lines.push_back(randomLoan(by));
            const bool bad = pick(12) == 0;
            if (bad) s.lines.back().BankId = "BAK99999999";
            attempt([&] { engine::PostLoanSheet(*db, s, by); }, bad ? E::Failure : E::Success);
        } else if (action == 8) { // a loaded loan day: changed, thinned, added to
            auto s = engine::LoadLoanSheet(*db, loanMode(), date(), by);
            s.today = "2024-05-20";
            // A loan with repayments may neither go nor shrink below them.
            bool keepsRepaid = true;
            for (auto& l : s.lines) {
                if (pick(3) == 0) l.Rmoney = amount();
                // Checked after the possible change: with 100 repaid, a new amount of 50 must be
                // refused.
                if (*l.Rmoney < l.repaid) keepsRepaid = false;
                if (pick(6) == 0) l.Rdate = date();
            }
            if (!s.lines.empty() && pick(3) == 0) {
                const auto gone = s.lines.begin() + pick(static_cast<int>(s.lines.size()));
                // Deleting a loan that has any repayment must also be refused.
                if (!gone->repaid.isZero()) keepsRepaid = false;
                s.lines.erase(gone);
            }
            // One time in three a new loan is added to the loaded day.
            if (pick(3) == 0) s.lines.push_back(randomLoan(by));
            crossings += crossesMonths(s, by);
            loanRefusals += !keepsRepaid;
            attempt([&] { engine::PostLoanSheet(*db, s, by); },
                    crossesMonths(s, by) || !keepsRepaid ? E::Failure : E::Success);
        } else if (action == 9) { // repayments of picked open loans
            const engine::LoanMode mode = loanMode();
            const auto open = engine::LoadOpenLoans(*db, engine::LoanPrefix(mode), by);
            if (open.empty()) continue;
            std::vector<std::string> ids;
            // The same open loan can be picked twice; repaymentsFit sums such rows per loan.
            for (int n = 1 + pick(2); n > 0; --n) ids.push_back(open[static_cast<std::size_t>(pick(static_cast<int>(open.size())))].recordid);
            auto r = engine::PickLoansForRepayment(*db, mode, ids, date());
            r.today = "2024-05-20";
            for (auto& l : r.lines) {
                const Money rest = *l.Rmoney;
                // how 0 keeps the amount the picked row carries, 1 adds one yuan, 2 and 3 pick a
                // multiple of 100 up to it: a row carrying 25000 units gets 100 to 25000.
                const int how = pick(4);
                if (how == 1) l.Rmoney = rest + yuan(1); // more than is owed
                if (how >= 2) l.Rmoney = Money::fromUnits(100 * (1 + pick(static_cast<int>(rest.units() / 100))));
            }
            const bool fits = repaymentsFit(r, {}, by);
            loanRefusals += !fits;
            attempt([&] { engine::PostRepaymentSheet(*db, r, by); }, fits ? E::Success : E::Failure);
        } else if (action == 10) { // a loaded repayment day, changed or thinned
            auto r = engine::LoadRepaymentSheet(*db, loanMode(), date(), by);
            r.today = "2024-05-20";
            std::map<std::string, Money> givenBack;
            // Taken before the rows change, so each loan's repayments as posted count as given
            // back.
            for (const auto& l : r.lines) givenBack[l.LoanId] += *l.Rmoney;
            for (auto& l : r.lines) {
                if (pick(2) == 0) l.Rmoney = amount();
                if (pick(6) == 0) l.Rdate = date();
            }
            if (!r.lines.empty() && pick(3) == 0) r.lines.erase(r.lines.begin() + pick(static_cast<int>(r.lines.size())));
            crossings += crossesMonths(r, by);
            const bool fits = repaymentsFit(r, givenBack, by);
            loanRefusals += !fits;
            attempt([&] { engine::PostRepaymentSheet(*db, r, by); }, !crossesMonths(r, by) && fits ? E::Success : E::Failure);
        } else if (action == 6) { // a balance adjustment, changed
            // One of the balance adjustment lines; its amount is set to a random value, negative
            // half the time.
            const std::string id = anyLine("recordid like 'BTZ%'");
            Money changed = amount();
            if (pick(2) == 0) changed = -changed;
            attempt([&] { engine::ChangeBalanceAdjustment(*db, {id, "", date(), changed}); }, E::Success);
        } else if (action == 11) {
            usePrepayment();
        }
        // Stops at the first step that breaks agreement, so later steps do not bury its cause.
        if (!balancesAgree()) break;
    }
    // The run did real work of every kind.
    EXPECT_GT(posted, 150);
    EXPECT_GT(refused, 5);
    EXPECT_GT(crossings, 2) << posted << " posted, " << refused << " refused";
    EXPECT_GT(count("select count(*) from consume_record where recordid like 'XFH%'"), 50);
    EXPECT_GT(count("select count(*) from consume_record where recordid like 'BCK%'"), 20);
    EXPECT_GT(count("select count(*) from consume_record where trim(TypeId)<>'' and recordid like 'SRH%'"), 0);
    EXPECT_GT(count("select count(*) from consume_record where coalesce(usuf,0)<>0 and recordid like 'SRH%'"), 0);
    EXPECT_GT(uses, 10);
    EXPECT_GT(count("select sum(UseJe) from ZCbudget"), 0);
    for (const char* kind : {"JRH", "JCH", "HJR", "HJC"})
        EXPECT_GT(count(std::string("select count(*) from consume_record where recordid like '") + kind + "%'"), 3) << kind;
    EXPECT_GT(loanRefusals, 3);
    // At least one loan fully repaid and one partly repaid.
    EXPECT_GT(count("select count(*) from consume_record where recordid like 'J%' and Rye=0"), 0);
    EXPECT_GT(count("select count(*) from consume_record where recordid like 'J%' and Rye<>0 and Rye<>Rmoney"), 0);
    EXPECT_GT(count("select count(*) from consume_record where recordid like 'HJ%' and trim(Linkid)<>''"), 0);

    // Deleting a person takes their lines and all they moved with them.
    const std::string lina = people[1].UserId;
    // These make sure the person to be deleted has transfers, prepayments and repayments, so the
    // deletion has each kind to undo.
    ASSERT_GT(count("select count(*) from consume_record where Customer='" + lina + "' and recordid like 'BCK%'"), 0);
    ASSERT_GT(count("select count(*) from consume_record where Customer='" + lina + "' and coalesce(usuf,0)<>0"), 0);
    ASSERT_GT(count("select count(*) from consume_record where Customer='" + lina + "' and recordid like 'HJ%'"), 0);
    ASSERT_EQ(engine::DeletePerson(*db, lina, admin, true).outcome, engine::PersonDeleteOutcome::Deleted);
    EXPECT_EQ(count("select count(*) from consume_record where Customer='" + lina + "'"), 0);
    // After the deletion both checks must still agree.
    EXPECT_TRUE(balancesAgree());
}

TEST_F(LedgerFixture, CheckerFindsEveryKindOfStoredBalanceThatWasChanged)
{
    // The card becomes BAK00000002, the id the cases below name; cash is BAK00000001.
    const std::string card = account("工资卡", true, yuan(100));
    const auto food = leaf("买菜");
    budget("2024年5月", food, admin.UserId, yuan(50), "放过");
    engine::PostDaySheet(*db, sheet(SheetKind::Expense, {line(food, yuan(20), card, admin.UserId, "2024-05-03")}), admin);
    // A borrowing of 300 into the card with a repayment of 100.
    db->exec("insert into consume_record(recordid,recordtype,Rmoney,Rye,BankId,Rdate,userid,Customer,TreeNodeID)"
             " values('JRH00000001','借入',3000000,2000000,'" + card + "','2024-05-04','HRH00000001','HRH00000001',' '),"
             "('HJR00000001','JRH00000001',-1000000,null,'" + card + "','2024-05-05','HRH00000001','HRH00000001','JRH00000001')");
    // The card gains 300 borrowed less 100 repaid, 2000000 units, and Borrow holds the 200 still
    // owed, so the hand-made rows agree before any corruption.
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
    // Each corruption runs in a transaction rolled back after the check, so every case starts from
    // the same agreeing data.
    for (const auto& c : cases) {
        engine::Transaction tx(*db);
        db->exec(c.sql);
        const auto report = engine::CheckBalances(*db);
        ASSERT_EQ(report.differences.size(), c.differences) << c.sql;
        // The first difference names the changed table and column; deleting the card yields two,
        // its balance first.
        EXPECT_EQ(report.differences[0].table, c.table) << c.sql;
        EXPECT_EQ(report.differences[0].column, c.column) << c.sql;
        tx.rollback();
    }
    const auto report = engine::CheckBalances(*db);
    // Counts after the rollbacks: two accounts, one loan, one budget row.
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
    // It still counts among the checked rows below, and the clean check finds no difference on it.
    budget("2024年05月", food, admin.UserId, yuan(500), "放过"); // no line's month reads like this
    auto prepaid = line(food, yuan(80), card, admin.UserId, "2024-05-03");
    prepaid.usuf = true;
    // The 80 prepayment and the 13 on May 31 fall in the admin's May budget; the 7 on April 30,
    // the 9 on June 1 and the other person's 11 do not, so UseJe is 80 + 13 = 93.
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

    // An amount of 200000 makes the implied remainder 80 - 20 = 60 against the stored 50; a USH id
    // no longer counts against an expense prepayment, so 80 against 50; moving the 13 to another
    // category leaves the May row at 80 against 93. Keys are a line id or month/category/person.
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
        // Exactly one difference per case.
        ASSERT_EQ(report.differences.size(), 1u) << c.sql;
        EXPECT_EQ(report.differences[0].column, c.column) << c.sql;
        EXPECT_EQ(report.differences[0].key, c.key) << c.sql;
        tx.rollback();
    }
}

// A contact's payable and receivable: what was registered for it, moved by
// its loans, their repayments and the day-sheet lines that settle its open items.
TEST_F(LedgerFixture, CheckerRecomputesWhatContactsOweAndAreOwed)
{
    const std::string card = account("工资卡", true, yuan(1000));
    const auto food = leaf("买菜");
    const auto pay = leaf("工资", SheetKind::Income, "职业");
    // Contact 01 starts owing 1000 and owed 800; contact 02 starts at zero and gets no movement
    // until a case moves one to it.
    db->exec("insert into AddressList(Linkid,LinkCode,Linkman,ysye,yfye,usye,ufye) values"
             "('TXH00000001','01','老王',8000000,10000000,0,0),('TXH00000002','02','小李',0,0,0,0)");
    db->exec("insert into fixedsz(fixedid,fixedtype,Rmoney,Rye,Linkid) values('YFH00000001','欠款',10000000,10000000,'TXH00000001'),"
             "('YSH00000001','应收',8000000,8000000,'TXH00000001')");
    // Points a line at an open item and at contact 01, as a settling day-sheet line does.
    auto settle = [&](engine::DaySheetLine l, const char* fixedId) {
        l.TypeId = fixedId;
        l.Linkid = "TXH00000001";
        return l;
    };
    testsupport::postDay(*db, SheetKind::Expense, {settle(line(food, yuan(200), card, admin.UserId, "2024-05-03"), "YFH00000001")}, admin);
    testsupport::postDay(*db, SheetKind::Income, {settle(line(pay, yuan(30), card, admin.UserId, "2024-05-03"), "YSH00000001")}, admin);
    // Posts a one-line loan sheet for contact 01 and returns what PostLoanSheet gives, which picks
    // the borrowing for repayment below.
    auto loan = [&](engine::LoanMode mode, Money amount) {
        engine::LoanLine l;
        l.Rmoney = amount;
        l.BankId = card;
        l.Rdate = "2024-05-04";
        l.Paydate = "2024-09-01";
        l.Customer = admin.UserId;
        l.Linkid = "TXH00000001";
        engine::LoanSheet s;
        s.mode = mode;
        s.lines = {l};
        s.today = "2024-05-20";
        return engine::PostLoanSheet(*db, s, admin);
    };
    const auto borrowed = loan(engine::LoanMode::Borrow, yuan(300));
    loan(engine::LoanMode::Lend, yuan(50));
    auto repayment = engine::PickLoansForRepayment(*db, engine::LoanMode::Borrow, borrowed, "2024-05-06");
    // Repays 100 of the 300 instead of the whole amount picked.
    repayment.lines.at(0).Rmoney = yuan(100);
    engine::PostRepaymentSheet(*db, repayment, admin);
    // Payable 1000, less 200 settled, plus 300 borrowed, less 100 repaid: 1000. Receivable 800,
    // less 30 settled, plus 50 lent: 820.
    EXPECT_EQ(count("select yfye from AddressList where Linkid='TXH00000001'"), yuan(1000 - 200 + 300 - 100).units());
    EXPECT_EQ(count("select ysye from AddressList where Linkid='TXH00000001'"), yuan(800 - 30 + 50).units());

    const auto clean = engine::CheckBalances(*db);
    for (const auto& d : clean.differences) ADD_FAILURE() << engine::DescribeDifference(d);
    // Both contacts are checked, including the one with no movement.
    EXPECT_EQ(clean.contactsChecked, 2);

    const struct {
        const char* sql;
        std::vector<std::string> found; // column and key of each difference
    } cases[] = {
        {"update AddressList set yfye=yfye+1 where Linkid='TXH00000001'", {"yfye TXH00000001"}},
        {"update AddressList set ysye=0 where Linkid='TXH00000001'", {"ysye TXH00000001"}},
        {"update fixedsz set Rmoney=0 where fixedid='YSH00000001'", {"ysye TXH00000001"}},
        // The borrowing named the other contact: both payables are wrong.
        {"update consume_record set Linkid='TXH00000002' where recordid like 'JRH%'", {"yfye TXH00000001", "yfye TXH00000002"}},
        {"update consume_record set Linkid='TXH00000009' where recordid like 'JCH%'", {"ysye TXH00000001"}},
        {"update consume_record set TypeId=' ' where recordid like 'XFH%'", {"yfye TXH00000001"}},
    };
    // Every difference must be on AddressList, in the checker's order: the moved borrowing gives
    // 01 before 02. Zeroing the receivable's amount moves only ysye, so the open item's amount
    // feeds the contact's expected total; a lending moved to an unknown contact leaves only 01
    // wrong; a blank TypeId stops the expense settling the payable.
    for (const auto& c : cases) {
        engine::Transaction tx(*db);
        db->exec(c.sql);
        std::vector<std::string> found;
        for (const auto& d : engine::CheckBalances(*db).differences) {
            EXPECT_EQ(d.table, "AddressList") << c.sql;
            found.push_back(d.column + " " + d.key);
        }
        EXPECT_EQ(found, c.found) << c.sql;
        tx.rollback();
    }
}

TEST(CheckCommand, ExitCodesTellAgreementDifferenceAndFailure)
{
    testsupport::TempFolder home;
    const std::string cli = std::string(QUORVANTA_CLI_PATH) + " ";
    // A missing data folder means the check cannot run: exit 2.
    auto missing = testsupport::runCommand(cli + "check --home " + home.file("nowhere"));
    EXPECT_EQ(missing.exitCode, 2) << missing.output;

    // demo fills the data folder with a year of data ending 2024-05-31.
    auto demo = testsupport::runCommand(cli + "demo --years 1 --end 2024-05-31 --home " + home.path());
    ASSERT_EQ(demo.exitCode, 0) << demo.output;
    auto clean = testsupport::runCommand(cli + "check --home " + home.path());
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
    EXPECT_NE(clean.output.find("所有余额与流水一致"), std::string::npos) << clean.output;
    // The summary gives a count of rows and the time taken in seconds.
    EXPECT_NE(clean.output.find(" 行（用时 "), std::string::npos) << clean.output;
    EXPECT_NE(clean.output.find(" 秒）\n"), std::string::npos) << clean.output;

    {
        auto db = engine::Database::openExisting(home.file("Quorvanta.mdb"));
        // 123400 units is 12.34, which the report shows as the difference on the cash account.
        db->exec("update BankType set RMoney=RMoney+123400 where BankId='BAK00000001'");
    }
    auto broken = testsupport::runCommand(cli + "check --home " + home.path());
    EXPECT_EQ(broken.exitCode, 1) << broken.output;
    EXPECT_NE(broken.output.find("BankType.RMoney [BAK00000001] 现金"), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("相差 12.34"), std::string::npos) << broken.output;

    // A database file that holds text cannot be checked at all: exit 2, not 1.
    testsupport::writeFile(home.file("Quorvanta.mdb"), "not a database at all, just text");
    auto garbage = testsupport::runCommand(cli + "check --home " + home.path());
    EXPECT_EQ(garbage.exitCode, 2) << garbage.output;
}

} // namespace
