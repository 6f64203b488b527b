#include "engine/ledger/DemoData.h"

#include "engine/Error.h"
#include "engine/ledger/TransferPosting.h"
#include "engine/ledger/DaySheet.h"
#include "engine/ledger/ExpenseBudget.h"
#include "engine/loans/LoanSheets.h"
#include "engine/store/TextRules.h"
#include "engine/Edition.h"
#include "engine/store/PasswordScrambler.h"
#include "engine/store/Database.h"
#include "engine/store/RecordNumber.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <tuple>

#include <sqlite3.h>

namespace engine {

namespace {

// Days since 1970-01-01 and back (proleptic Gregorian).
long daysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int y, m, d;
};

Civil civilFromDays(long z)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

std::string dateText(const Civil& c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.y, c.m, c.d);
    return buf;
}

Civil parseDate(const std::string& text)
{
    return {std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2))};
}

class Rng {
public:
    explicit Rng(std::uint32_t seed) : m_gen(seed) {}
    // 0 .. n-1
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(m_gen() % static_cast<std::uint32_t>(n)); }
    bool chance(double p) { return (m_gen() % 1000000u) < static_cast<std::uint32_t>(p * 1000000.0); }
    // An amount in whole yuan or with jiao, between lo and hi yuan.
    Money amount(int lo, int hi, bool jiao = true)
    {
        Money m = Money::fromYuan(lo + below(hi - lo + 1));
        if (jiao && hi < 200) m += Money::fromUnits(1000LL * below(10));
        return m;
    }
    // How many events of a rate per day: its whole part and, by chance, one more.
    int count(double rate)
    {
        const int whole = static_cast<int>(rate);
        return whole + (chance(rate - whole) ? 1 : 0);
    }

private:
    std::mt19937 m_gen;
};

struct Person {
    const char* code;
    const char* name;
    const char* relation;
    const char* birthday;
    const char* sex;
    bool admin;
    bool query;
    double dailyRate; // ordinary expense lines per day
    std::string id;
};

struct AccountSpec {
    const char* name;
    const char* shortName;
    const char* card;
    int owner; // index into people, -1 all
    bool payable;
    int opening; // yuan
    std::string id;
};

struct Spend {
    const char* caption;
    int lo, hi;
    int weight;
};

// What a day of ordinary spending looks like, by weight.
const Spend kDaily[] = {
    {"早餐", 5, 25, 30},     {"午餐", 15, 60, 30},      {"晚餐", 20, 120, 12},    {"买菜", 20, 150, 25},
    {"水果零食", 8, 60, 14}, {"烟酒茶饮", 10, 80, 5},   {"日用百货", 10, 200, 8}, {"公共交通", 2, 12, 18},
    {"打车租车", 12, 80, 6}, {"加油", 200, 400, 2},     {"停车过路", 5, 40, 3},   {"衣服裤子", 80, 600, 2},
    {"鞋帽包包", 60, 500, 1}, {"化妆饰品", 30, 300, 1}, {"运动健身", 20, 200, 2}, {"电影演出", 40, 200, 2},
    {"聚会请客", 100, 600, 2}, {"药品", 15, 150, 2},     {"书报杂志", 10, 120, 2}, {"送礼", 100, 800, 1},
    {"红包礼金", 200, 1000, 1}, {"邮寄快递", 8, 30, 2},  {"维修保养", 50, 400, 1}, {"其他杂项", 5, 100, 2},
};

class DemoWriter {
public:
    DemoWriter(Database& db, const DemoOptions& options, void (*progress)(long long))
        : m_db(db), m_options(options), m_rng(options.seed), m_progress(progress) {}

    DemoSummary run();

private:
    void addPeople();
    void addAccounts();
    void loadCategories();
    void addBudgets(long firstDay, long lastDay);
    void addBudgetOverruns(long lastDay);
    std::string leaf(const std::string& kindTree, const char* caption);
    void day(long z);
    void postSheet(DaySheet& sheet, const LoggedInUser& user);
    void adjust(const AccountSpec& account, Money amount, const std::string& date);
    LoggedInUser userOf(int person) const;
    int payingAccount(int person);
    void tick(long long n);
    // Money lent and borrowed, with their repayments.
    void addLoans(long firstDay, long lastDay);
    // Notes around the last day, public and private, and the family's own
    // festivals beside the built-in ones.
    void addNotesAndFestivals(long lastDay);

    Database& m_db;
    const DemoOptions& m_options;
    Rng m_rng;
    void (*m_progress)(long long);
    std::vector<Person> m_people;
    std::vector<AccountSpec> m_accounts;
    std::map<std::string, std::string> m_expenseLeaves, m_incomeLeaves; // caption -> id
    std::vector<std::string> m_expenseIds;
    double m_scale = 1.0;
    long long m_lines = 0, m_lastReport = 0;
    int m_budgetRows = 0;
    std::string m_budgetFrom; // first day of the first budgeted month
};

void DemoWriter::tick(long long n)
{
    m_lines += n;
    if (m_progress && m_lines - m_lastReport >= 100000) {
        m_lastReport = m_lines;
        m_progress(m_lines);
    }
}

LoggedInUser DemoWriter::userOf(int person) const
{
    const Person& p = m_people[static_cast<std::size_t>(person)];
    LoggedInUser u;
    u.UserId = p.id;
    u.UserCode = p.code;
    u.UserName = p.name;
    u.SexId = p.sex;
    u.IsAdmin = p.admin;
    u.CanQuery = p.query;
    return u;
}

void DemoWriter::addPeople()
{
    m_people = {
        {"zhangwei", "张伟", "户主", "1978-04-12", "男", true, true, 2.2, {}},
        {"lina", "李娜", "妻子", "1980-09-03", "女", false, true, 2.4, {}},
        {"zihan", "张子涵", "女儿", "2008-06-21", "女", false, false, 1.0, {}},
        {"wangxy", "王秀英", "母亲", "1952-01-30", "女", false, false, 1.2, {}},
    };
    Statement ins(m_db, "insert into UserDoc(userid,UserCode,UserName,UserPassword,Relation,Birthday,admin,sexid,IDCard,"
                        "pasask,pasans,query) values(:id,:code,:name,:pw,:rel,:birth,:admin,:sex,' ',' ',' ',:query)");
    for (auto& p : m_people) {
        p.id = NextRecordNumber(m_db, "HRH");
        ins.reset();
        ins.bind(":id", p.id).bind(":code", p.code).bind(":name", p.name).bind(":pw", ScramblePassword(m_options.password))
            .bind(":rel", p.relation).bind(":birth", p.birthday).bindYesNo(":admin", p.admin).bind(":sex", p.sex)
            .bindYesNo(":query", p.query).exec();
    }
}

void DemoWriter::addAccounts()
{
    m_accounts = {
        {CashAccountName, CashAccountName, " ", -1, true, 1500, CashAccountId},
        {"中国工商银行工资卡", "工行工资卡", "6222 0210 0012 3456", 0, true, 28000, {}},
        {"中国建设银行储蓄卡", "建行储蓄卡", "6217 0000 1234 5678", 1, true, 16000, {}},
        {"招商银行信用卡", "招行信用卡", "6225 8800 8765 4321", 0, true, 0, {}},
        {"支付宝余额", "支付宝", "lina@example.com", -1, true, 800, {}},
        {"工商银行定期存款", "定期存款", "0200 0012 0300 8899", -1, false, 80000, {}},
    };
    Statement ins(m_db, "insert into BankType(BankId,BankName,ShortName,BankCard,BankUser,RMoney,Borrow,Loan,Owner,Iskzf,"
                        "Remark,beactive) values(:id,:name,:short,:card,:user,0,0,0,:owner,:payable,' ',1)");
    for (auto& a : m_accounts) {
        if (!a.id.empty()) continue; // the cash account is there already
        a.id = NextRecordNumber(m_db, "BAK");
        const std::string owner = a.owner < 0 ? std::string("%") : m_people[static_cast<std::size_t>(a.owner)].id;
        const std::string opener = a.owner < 0 ? std::string(m_people[0].name) : m_people[static_cast<std::size_t>(a.owner)].name;
        ins.reset();
        ins.bind(":id", a.id).bind(":name", a.name).bind(":short", a.shortName).bind(":card", std::string(a.card) + " ")
            .bind(":user", opener + " ").bind(":owner", owner).bindYesNo(":payable", a.payable).exec();
    }
}

void DemoWriter::loadCategories()
{
    Statement q(m_db, "select TreeCode,TreeNodeID,TreeNodeCaption from TreeStruMx where HasChildren<>'是' order by TreeNodeCode");
    while (q.step()) {
        std::string tree = Trimmed(q.text(0));
        std::transform(tree.begin(), tree.end(), tree.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::string caption = Trimmed(q.text(2));
        if (tree == "consume_type") {
            m_expenseLeaves.emplace(caption, q.text(1));
            m_expenseIds.push_back(q.text(1));
        } else if (tree == "earning_type") {
            m_incomeLeaves.emplace(caption, q.text(1));
        }
    }
    if (m_expenseLeaves.empty() || m_incomeLeaves.empty())
        throw Error("收入或支出类型分类树是空的，无法生成演示数据");
}

std::string DemoWriter::leaf(const std::string& tree, const char* caption)
{
    const auto& leaves = tree == "consume_type" ? m_expenseLeaves : m_incomeLeaves;
    auto it = leaves.find(caption);
    if (it != leaves.end()) return it->second;
    // A renamed tree: any leaf, chosen by the caption so it stays the same.
    std::size_t h = 0;
    for (const char* p = caption; *p; ++p) h = h * 131 + static_cast<unsigned char>(*p);
    auto pick = leaves.begin();
    std::advance(pick, static_cast<long>(h % leaves.size()));
    return pick->second;
}

namespace {

struct BudgetPlan {
    const char* caption;
    int amount;          // yuan a month for the two earners, a third for the others
    const char* action;
};

const BudgetPlan kBudgetPlans[] = {{"买菜", 900, "提示"},     {"午餐", 700, "放过"},     {"水果零食", 300, "提示"},
                                   {"打车租车", 200, "拦截"}, {"衣服裤子", 500, "提示"}, {"聚会请客", 400, "拦截"},
                                   {"早餐", 240, "放过"},     {"电影演出", 150, "提示"}};

} // namespace

void DemoWriter::addBudgets(long firstDay, long lastDay)
{
    // The plans of the last three months of the history, made before their
    // days are posted, so that posting fills in what they used; the month
    // after the history is planned as the budget sheet makes it: a new budget
    // of every category and person, with the amounts typed into some rows.
    const Civil last = civilFromDays(lastDay);
    // A scaled-up household plans in proportion to what it spends.
    const std::int64_t scale = std::max<std::int64_t>(1, static_cast<std::int64_t>(m_scale + 0.5));
    auto share = [scale](const BudgetPlan& plan, std::size_t person) {
        return Money::fromYuan(person < 2 ? plan.amount : plan.amount / 3) * scale;
    };
    Statement ins(m_db, "insert into ZCbudget(BdgMonth,BdgType,BdgMan,BdgJe,UseJe,Action,UserId,Remark)"
                        " values(:m,:t,:p,:je,0,:a,:u,' ')");
    for (int k = -2; k <= 0; ++k) {
        int y = last.y, m = last.m + k;
        while (m < 1) { m += 12; --y; }
        if (daysFromCivil(y, m, 28) < firstDay) continue;
        if (m_budgetFrom.empty()) m_budgetFrom = dateText({y, m, 1});
        for (std::size_t p = 0; p < m_people.size(); ++p) {
            for (const auto& plan : kBudgetPlans) {
                ins.reset();
                ins.bind(":m", BudgetMonthKey(y, m)).bind(":t", leaf("consume_type", plan.caption)).bind(":p", m_people[p].id)
                    .bind(":je", share(plan, p)).bind(":a", plan.action).bind(":u", m_people[0].id).exec();
                ++m_budgetRows;
            }
        }
    }
    if (m_budgetFrom.empty()) m_budgetFrom = dateText({last.y, last.m, 1});

    const std::string next = last.m == 12 ? BudgetMonthKey(last.y + 1, 1) : BudgetMonthKey(last.y, last.m + 1);
    m_budgetRows += NewBudget(m_db, next, userOf(0));
    std::vector<BudgetRow> rows = LoadBudget(m_db, next);
    for (auto& row : rows) {
        for (std::size_t p = 0; p < m_people.size(); ++p) {
            if (row.BdgMan != m_people[p].id) continue;
            for (const auto& plan : kBudgetPlans) {
                if (row.BdgType != leaf("consume_type", plan.caption)) continue;
                row.BdgJe = share(plan, p) + Money::fromYuan(p < 2 ? 50 : 0);
                row.Action = plan.action;
                if (std::string(plan.caption) == "聚会请客" && p == 0) row.Remark = "年底聚会多，超了要商量";
            }
        }
    }
    SaveBudget(m_db, next, rows, userOf(0));
}

void DemoWriter::addBudgetOverruns(long lastDay)
{
    // On the first day of the history's last month two planned expenses go
    // beyond what their budgets allow; the sheet warns and they are saved
    // anyway, so the budget query has overruns to show whatever the end day.
    const Civil last = civilFromDays(lastDay);
    const std::string date = dateText({last.y, last.m, 1});
    DaySheet sheet;
    sheet.kind = SheetKind::Expense;
    sheet.today = date;
    auto add = [&](const char* caption, int yuan, int person, int account, const char* remark) {
        DaySheetLine l;
        l.TreeNodeID = leaf("consume_type", caption);
        l.recordtype = caption;
        l.Rmoney = Money::fromYuan(yuan);
        l.BankId = m_accounts[static_cast<std::size_t>(account)].id;
        l.Rdate = date;
        l.Customer = m_people[static_cast<std::size_t>(person)].id;
        l.remark = remark;
        sheet.lines.push_back(l);
    };
    add("衣服裤子", 1280, 0, 1, "换季大衣");
    add("电影演出", 560, 1, 2, "演唱会门票");
    add("水果零食", 320, 2, 0, "同学聚会零食");
    postSheet(sheet, userOf(0));
}

int DemoWriter::payingAccount(int person)
{
    // cash, wage card, savings card, credit card, Alipay
    const int roll = m_rng.below(100);
    switch (person) {
    case 0: return roll < 30 ? 0 : roll < 45 ? 1 : roll < 80 ? 3 : 4;
    case 1: return roll < 25 ? 0 : roll < 50 ? 2 : 4;
    case 2: return roll < 70 ? 0 : 4;
    default: return 0;
    }
}

void DemoWriter::postSheet(DaySheet& sheet, const LoggedInUser& user)
{
    // In budgeted months the sheet's budget check runs as the window's save
    // does: a blocked line is not entered, a warned one is saved anyway.
    if (sheet.kind == SheetKind::Expense && !sheet.lines.empty() && sheet.lines.front().Rdate >= m_budgetFrom) {
        const BudgetCheck check = CheckBudget(m_db, sheet);
        for (auto f = check.findings.rbegin(); f != check.findings.rend(); ++f)
            if (f->outcome == BudgetOutcome::Block) sheet.lines.erase(sheet.lines.begin() + f->line);
    }
    if (sheet.lines.empty()) return;
    sheet.nowTime = "20:" + std::string(m_rng.below(6) == 0 ? "0" : "3") + std::to_string(m_rng.below(10)) + ":00";
    PostDaySheet(m_db, sheet, user);
    tick(static_cast<long long>(sheet.lines.size()));
}

void DemoWriter::adjust(const AccountSpec& account, Money amount, const std::string& date)
{
    const std::string id = NextRecordNumber(m_db, "BTZ");
    Statement ins(m_db, "insert into consume_record(recordid,BankId,RecordType,Rmoney,Rdate,Rtime,UserId,Customer,remark)"
                        " values(:id,:bank,:type,:money,:date,'09:00:00',:user,:user,' ')");
    ins.bind(":id", id).bind(":bank", account.id).bind(":type", std::string(account.name) + "余额调整").bind(":money", amount)
        .bind(":date", date).bind(":user", m_people[0].id).exec();
    Statement up(m_db, "update BankType set RMoney=coalesce(RMoney,0)+:money where BankId=:bank");
    up.bind(":money", amount).bind(":bank", account.id).exec();
    tick(1);
}

void DemoWriter::day(long z)
{
    const Civil c = civilFromDays(z);
    const std::string date = dateText(c);
    auto line = [&](const std::string& tree, const std::string& caption, Money amount, int account, int person,
                    const std::string& remark) {
        DaySheetLine l;
        l.TreeNodeID = leaf(tree, caption.c_str());
        l.recordtype = caption;
        l.Rmoney = amount;
        l.BankId = m_accounts[static_cast<std::size_t>(account)].id;
        l.Rdate = date;
        l.Customer = m_people[static_cast<std::size_t>(person)].id;
        l.remark = remark;
        return l;
    };

    // Expenses: each person records their own day.
    int totalWeight = 0;
    for (const auto& s : kDaily) totalWeight += s.weight;
    for (int p = 0; p < static_cast<int>(m_people.size()); ++p) {
        DaySheet sheet;
        sheet.kind = SheetKind::Expense;
        const int n = m_rng.count(m_people[static_cast<std::size_t>(p)].dailyRate * m_scale);
        for (int i = 0; i < n; ++i) {
            int roll = m_rng.below(totalWeight);
            const Spend* s = kDaily;
            while (roll >= s->weight) { roll -= s->weight; ++s; }
            const int account = p == 3 ? 0 : payingAccount(p);
            sheet.lines.push_back(line("consume_type", s->caption, m_rng.amount(s->lo, s->hi), account, p, ""));
        }
        if (p == 0 && c.d == 5) sheet.lines.push_back(line("consume_type", "房租房贷", Money::fromYuan(4800), 1, 0, "房贷月供"));
        if (p == 1 && c.d == 15) sheet.lines.push_back(line("consume_type", "水电燃气", m_rng.amount(180, 420, false), 4, 1, "水电燃气费"));
        if (p == 1 && c.d == 16) sheet.lines.push_back(line("consume_type", "物业管理", Money::fromYuan(260), 2, 1, ""));
        if (p < 2 && c.d == 20) sheet.lines.push_back(line("consume_type", "手机话费", Money::fromYuan(p == 0 ? 128 : 88), 4, p, ""));
        if (p == 0 && c.d == 21) sheet.lines.push_back(line("consume_type", "宽带网费", Money::fromYuan(100), 1, 0, ""));
        if (p == 0 && c.m == 2 && c.d == 18) sheet.lines.push_back(line("consume_type", "学费", Money::fromYuan(3500), 1, 0, "子涵学费"));
        if (p == 0 && c.m == 8 && c.d == 28) sheet.lines.push_back(line("consume_type", "学费", Money::fromYuan(3500), 1, 0, "子涵学费"));
        if (p == 0 && c.m == 6 && c.d == 1) sheet.lines.push_back(line("consume_type", "保险", Money::fromYuan(6200), 1, 0, "家庭保险年缴"));
        const Person& who = m_people[static_cast<std::size_t>(p)];
        sheet.today = date;
        postSheet(sheet, userOf(p));
        (void)who;
    }

    // Income: salaries on the 10th, interest every quarter, now and then more.
    DaySheet income;
    income.kind = SheetKind::Income;
    // A scaled-up household earns in proportion to what it spends.
    const std::int64_t k = std::max<std::int64_t>(1, static_cast<std::int64_t>(m_scale + 0.5));
    if (c.d == 10) {
        income.lines.push_back(line("earning_type", "工资收入", Money::fromYuan(14500 + 50 * m_rng.below(20)) * k, 1, 0, "月工资"));
        income.lines.push_back(line("earning_type", "工资收入", Money::fromYuan(8800 + 50 * m_rng.below(10)) * k, 2, 1, "月工资"));
    }
    if (c.d == 10 && c.m % 3 == 0) income.lines.push_back(line("earning_type", "奖金收入", Money::fromYuan(3000 + 500 * m_rng.below(8)) * k, 1, 0, "季度奖"));
    if (c.d == 21 && c.m % 3 == 0) income.lines.push_back(line("earning_type", "利息收入", m_rng.amount(300, 600), 5, 0, "定期利息"));
    if (c.d == 25) income.lines.push_back(line("earning_type", "租金收入", Money::fromYuan(2600), 2, 3, "老房出租"));
    if (m_rng.chance(0.03 * m_scale)) income.lines.push_back(line("earning_type", "兼职收入", m_rng.amount(200, 1500, false), 4, 1, ""));
    if (m_rng.chance(0.01 * m_scale)) income.lines.push_back(line("earning_type", "礼金收入", Money::fromYuan(200 * (1 + m_rng.below(5))), 0, 2, "压岁钱"));
    if (m_rng.chance(0.02 * m_scale)) income.lines.push_back(line("earning_type", "报销退款", m_rng.amount(50, 800), 1, 0, "差旅报销"));
    income.today = date;
    postSheet(income, userOf(0));

    // Transfers: cash from the wage card, Alipay top-ups, the credit card bill.
    TransferSheet transfers;
    transfers.today = date;
    transfers.nowTime = "12:00:00";
    auto transfer = [&](int from, int to, Money amount, const std::string& remark) {
        TransferLine t;
        t.frombankid = m_accounts[static_cast<std::size_t>(from)].id;
        t.tobankid = m_accounts[static_cast<std::size_t>(to)].id;
        t.Rmoney = amount;
        t.Rdate = date;
        t.Customer = m_people[0].id;
        t.remark = remark;
        transfers.lines.push_back(t);
    };
    auto balanceOf = [&](int account) {
        Statement q(m_db, "select coalesce(RMoney,0) from BankType where BankId=:id");
        q.bind(":id", m_accounts[static_cast<std::size_t>(account)].id);
        q.step();
        return q.money(0);
    };
    // Cash and Alipay are topped up to what a month of spending needs, in
    // round hundreds; the credit card bill is paid in full.
    auto topUp = [&](int from, int to, double target, const char* remark) {
        const Money want = Money::fromYuan(static_cast<std::int64_t>(target * std::max(1.0, m_scale))) - balanceOf(to);
        if (want > Money::fromYuan(100)) transfer(from, to, Money::fromYuan((want.units() / Money::kScale + 99) / 100 * 100), remark);
    };
    if (c.d == 1 || c.d == 11 || c.d == 21) topUp(1, 0, 2500, "取现");
    if (c.d == 2 || c.d == 12 || c.d == 22) topUp(2, 4, 2200, "充值");
    if (c.d == 12) {
        const Money owed = -balanceOf(3);
        if (owed > Money()) transfer(1, 3, owed, "还信用卡");
    }
    if (c.m == 12 && c.d == 28) transfer(2, 5, Money::fromYuan(10000), "年终存定期");
    if (!transfers.lines.empty()) {
        PostTransferSheet(m_db, transfers, userOf(0));
        tick(2 * static_cast<long long>(transfers.lines.size()));
    }

    // Counting the cash at the end of a quarter finds a small difference.
    const Civil next = civilFromDays(z + 1);
    if (next.d == 1 && next.m % 3 == 1) {
        Money diff = Money::fromUnits(1000LL * (m_rng.below(400) - 200));
        if (!diff.isZero()) adjust(m_accounts[0], diff, date);
    }
}

void DemoWriter::addLoans(long firstDay, long lastDay)
{
    // Two relatives as contacts, so that what is owed to and by them shows.
    std::vector<std::string> contacts;
    Statement contact(m_db, "insert into AddressList(Linkid,LinkCode,Linkman,Linkadd,Linkphone,ysye,yfye,usye,ufye,beactive,"
                            "Remark) values(:id,:code,:name,' ',:phone,0,0,0,0,-1,' ')");
    for (const auto& [code, name, phone] : {std::tuple{"wanglei", "表哥王磊", "139 0101 2345"},
                                            std::tuple{"liuyang", "表弟刘洋", "137 0202 6789"}}) {
        contacts.push_back(NextRecordNumber(m_db, "TXH"));
        contact.reset();
        contact.bind(":id", contacts.back()).bind(":code", code).bind(":name", name).bind(":phone", phone).exec();
    }

    // A day daysBack before the end, never before the history starts.
    const auto dayNumber = [&](long daysBack) { return std::max(firstDay, lastDay - daysBack); };
    const auto dayBack = [&](long daysBack) { return dateText(civilFromDays(dayNumber(daysBack))); };
    struct Plan {
        LoanMode mode;
        int person;      // who borrowed or lent, and recorded it
        int account;
        int yuan;
        long daysBack;   // when, counted back from the end
        long term;       // days until the planned repayment
        int contact;     // -1: none
        const char* remark;
        std::vector<std::pair<long, int>> repayments; // days back, yuan (0: the rest)
    };
    const Plan plans[] = {
        // Borrowed for the flat: paid back in instalments, due later.
        {LoanMode::Borrow, 0, 1, 100000, 330, 900, 0, "买房首付借款", {{240, 10000}, {150, 10000}, {60, 10000}}},
        // A short bridge for the car: partly repaid and overdue.
        {LoanMode::Borrow, 0, 1, 8000, 200, 90, -1, "买车周转", {{120, 3000}}},
        // Borrowed and settled.
        {LoanMode::Borrow, 1, 2, 3000, 280, 60, -1, "临时周转", {{230, 1000}, {200, 0}}},
        // Lent to a cousin for his wedding: partly back and overdue.
        {LoanMode::Lend, 1, 2, 20000, 300, 180, 1, "表弟结婚借款", {{150, 5000}, {40, 3000}}},
        // Lent to a classmate and collected in full.
        {LoanMode::Lend, 0, 0, 2000, 250, 30, -1, "同学借款", {{215, 0}}},
        // Lent lately, not due yet.
        {LoanMode::Lend, 0, 1, 6000, 20, 120, 0, "借给表哥装修", {}},
        // Lent by grandmother, overdue with nothing back.
        {LoanMode::Lend, 3, 2, 1500, 100, 45, -1, "邻居借款", {}},
    };
    for (const Plan& plan : plans) {
        const LoggedInUser user = userOf(plan.person);
        const std::string date = dayBack(plan.daysBack);
        LoanLine line;
        line.Rmoney = Money::fromYuan(plan.yuan);
        line.BankId = m_accounts[static_cast<std::size_t>(plan.account)].id;
        line.Rdate = date;
        line.Paydate = dateText(civilFromDays(dayNumber(plan.daysBack) + plan.term));
        line.Customer = user.UserId;
        if (plan.contact >= 0) line.Linkid = contacts[static_cast<std::size_t>(plan.contact)];
        line.remark = plan.remark;
        LoanSheet sheet;
        sheet.mode = plan.mode;
        sheet.lines = {line};
        sheet.today = date;
        sheet.nowTime = "19:30:00";
        const std::string loanId = PostLoanSheet(m_db, sheet, user).at(0);
        tick(1);
        for (const auto& [back, amount] : plan.repayments) {
            const std::string paid = dayBack(back);
            RepaymentSheet repayment = PickLoansForRepayment(m_db, plan.mode, {loanId}, paid);
            if (repayment.lines.empty()) break;
            if (amount > 0) repayment.lines[0].Rmoney = Money::fromYuan(amount);
            repayment.lines[0].remark = amount > 0 ? "部分还款" : "还清";
            repayment.today = paid;
            repayment.nowTime = "19:45:00";
            PostRepaymentSheet(m_db, repayment, user);
            tick(1);
        }
    }
}

void DemoWriter::addNotesAndFestivals(long lastDay)
{
    struct DemoNote {
        int person;
        int offset;   // days from the last day
        const char* subject;
        const char* matter;
        bool isPublic;
    };
    const DemoNote notes[] = {
        {0, -12, "车辆保养", "去4S店做两万公里保养，记得带保养手册。", false},
        {1, -6, "家长会", "周五下午三点，子涵班级家长会，李娜参加。", true},
        {3, -2, "社区体检", "社区医院免费体检，空腹，带身份证和医保卡。", true},
        {0, 0, "交物业费", "本季度物业费和停车费一起交，约 1,260 元。", true},
        {1, 3, "体检预约", "单位年度体检，已约上午八点。", false},
        {2, 5, "同学聚会", "初中同学聚会，AA 制，带 100 元。", false},
        {0, 9, "房贷还款日", "确认工资卡余额足够扣款。", true},
        {3, 14, "买菜清单", "周末包饺子：韭菜、鸡蛋、虾仁、面粉。", true},
    };
    // A database of the base layout gets the notes' visibility with its
    // first upgrade; until then its notes are private.
    const bool hasType = m_db.hasColumn("Notepad", "NType");
    Statement note(m_db, hasType ? "insert into Notepad(NDate,NUserId,NSubject,NMatter,NType) values(:d,:u,:s,:m,:t)"
                                 : "insert into Notepad(NDate,NUserId,NSubject,NMatter) values(:d,:u,:s,:m)");
    for (const auto& n : notes) {
        note.reset();
        note.bind(":d", dateText(civilFromDays(lastDay + n.offset))).bind(":u", m_people[n.person].id)
            .bind(":s", n.subject).bind(":m", n.matter);
        if (hasType) note.bind(":t", n.isPublic ? "公开" : "私有");
        note.exec();
    }
    struct DemoFestival {
        const char* date;
        const char* calendar;
        const char* subject;
        const char* matter;
    };
    const DemoFestival festivals[] = {
        {"03-08", "阳历", "妇女节", " "},
        {"03-12", "阳历", "植树节", " "},
        {"06-18", "阳历", "结婚纪念日", "张伟和李娜的结婚纪念日 "},
        {"06-21", "阳历", "子涵生日", " "},
        {"01-30", "阴历", "奶奶生日", "王秀英按农历过生日 "},
    };
    Statement festival(m_db, "insert into FeastSun(FDate,FLunar,FSubject,FMatter) select :d,:c,:s,:m"
                             " where not exists (select 1 from FeastSun where FDate=:d and FLunar=:c)");
    for (const auto& f : festivals) {
        festival.reset();
        festival.bind(":d", f.date).bind(":c", f.calendar).bind(":s", f.subject).bind(":m", f.matter).exec();
    }
}

DemoSummary DemoWriter::run()
{
    if (m_db.scalarInt("select count(*) from consume_record") > 0)
        throw Error("数据库中已有流水记录，演示数据只能填入新建的数据库");
    if (m_db.scalarInt("select count(*) from UserDoc where UserCode in ('zhangwei','lina','zihan','wangxy')") > 0)
        throw Error("数据库中已有演示人员，演示数据只能填入新建的数据库");
    const std::string endText = m_options.endDate.empty() ? CurrentDateText() : m_options.endDate;
    if (!IsValidDateText(endText)) throw Error("结束日期不正确：" + endText);
    const Civil end = parseDate(endText);
    const int years = std::max(1, m_options.years);
    const long lastDay = daysFromCivil(end.y, end.m, end.d);
    const long firstDay = daysFromCivil(end.y - years, end.m, 1);
    const long days = lastDay - firstDay + 1;
    if (m_options.lines > 0) {
        // Ordinary spending makes about 6.8 lines a day at scale 1; salaries,
        // bills, transfers and adjustments add about one more whatever the scale.
        const double perDay = static_cast<double>(m_options.lines) / static_cast<double>(days);
        m_scale = std::max(0.05, (perDay - 1.0) / 6.8);
    }

    // A large ledger is written in one transaction. A page cache of 64 MiB
    // holds the index pages that the day-by-day inserts keep touching; what
    // no longer fits goes to the WAL file, not to memory, so the whole run
    // stays well under 200 MB.
    const std::int64_t cacheSize = m_db.scalarInt("PRAGMA cache_size");
    m_db.exec("PRAGMA cache_size=-65536");
    struct RestoreCache {
        Database& db;
        std::int64_t size;
        ~RestoreCache()
        {
            // Only a setting of this connection: a failure leaves the larger cache.
            const std::string sql = "PRAGMA cache_size=" + std::to_string(size);
            sqlite3_exec(db.handle(), sql.c_str(), nullptr, nullptr, nullptr);
        }
    } restore{m_db, cacheSize};

    Transaction tx(m_db);
    addPeople();
    addAccounts();
    loadCategories();
    addBudgets(firstDay, lastDay);
    const std::string firstDate = dateText(civilFromDays(firstDay));
    for (const auto& a : m_accounts)
        if (a.opening != 0) adjust(a, Money::fromYuan(a.opening), firstDate);
    for (long z = firstDay; z <= lastDay; ++z) day(z);
    addLoans(firstDay, lastDay);
    addBudgetOverruns(lastDay);
    addNotesAndFestivals(lastDay);
    tx.commit();

    DemoSummary summary;
    for (const auto& p : m_people) summary.logins.push_back({p.code, p.name, p.admin});
    summary.accounts = static_cast<int>(m_accounts.size());
    summary.budgetRows = m_budgetRows;
    summary.ledgerLines = m_lines;
    summary.firstDate = firstDate;
    summary.lastDate = endText;
    return summary;
}

} // namespace

DemoSummary FillDemoData(Database& db, const DemoOptions& options, void (*progress)(long long))
{
    DemoWriter writer(db, options, progress);
    return writer.run();
}

} // namespace engine
