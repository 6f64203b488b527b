// Category statistics: the breakdown of a node by its children or across
// levels, exact sums and shares that add up to 100, the case-sensitive codes,
// the filters and the person rule, the months of a node and the lines booked
// on one category.
#include "support/StatisticsLedger.h"
#include "support/TestSupport.h"

#include "engine/queries/CategoryStatistics.h"

#include <numeric>

using namespace engine;
using testsupport::kCard;
using testsupport::kCash;
using testsupport::kLi;
using testsupport::kZhang;
using testsupport::yuan;

namespace {

class CategoryStatisticsTest : public ::testing::Test {
protected:
    testsupport::TempFolder tmp;
    std::unique_ptr<Database> db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
    LoggedInUser admin = testsupport::userOf(AdminUserId, true);

    void SetUp() override { testsupport::seedStatisticsLedger(*db); }

    static StatisticsFilter year2024(StatisticsKind kind = StatisticsKind::Expense)
    {
        StatisticsFilter f;
        f.kind = kind;
        f.from = "2024-01-01";
        f.to = "2024-12-31";
        return f;
    }

    // The rows as "caption amount" in row order.
    static std::string rowsOf(const CategoryBreakdown& b)
    {
        std::string s;
        for (const auto& r : b.rows) s += (s.empty() ? "" : ",") + r.caption + " " + r.amount.format();
        return s;
    }

    static double shareSum(const CategoryBreakdown& b)
    {
        return std::accumulate(b.rows.begin(), b.rows.end(), 0.0,
                               [](double sum, const CategoryShare& r) { return sum + r.percent; });
    }

    static std::string monthsOf(const std::vector<MonthAmount>& months)
    {
        std::string s;
        for (const auto& m : months) s += (s.empty() ? "" : ",") + m.month + " " + m.amount.format();
        return s;
    }
};

TEST_F(CategoryStatisticsTest, BreakdownByChildrenAndAcrossLevels)
{
    struct Case {
        std::string node;
        bool across;
        std::string rows;
        Money total;
    };
    const Case cases[] = {
        // Top level: one row per top-level category; "0A" and "0a" apart.
        {"", false, "餐饮 65.60,交通 40.00,小写 9.00,大写 7.00", yuan(121.60)},
        // A node: its children (午餐 carries 工作餐 below it) and its own lines.
        {"00", false, "午餐 50.50,早餐 10.10,餐饮 5.00", yuan(65.60)},
        // Across levels: every booked category below the node on its own.
        {"00", true, "午餐 30.30,工作餐 20.20,早餐 10.10,餐饮 5.00", yuan(65.60)},
        {"", true, "公交 40.00,午餐 30.30,工作餐 20.20,早餐 10.10,小写 9.00,大写 7.00,餐饮 5.00", yuan(121.60)},
        {"0001", false, "午餐 30.30,工作餐 20.20", yuan(50.50)},
        {"0A", false, "大写 7.00", yuan(7)},
        {"0a", false, "小写 9.00", yuan(9)},
        {"000100", false, "工作餐 20.20", yuan(20.20)},
        {"01", true, "公交 40.00", yuan(40)},
        {"ZZ", false, "", Money()},
    };
    for (const Case& c : cases) {
        const auto b = QueryCategoryBreakdown(*db, year2024(), c.node, c.across, admin);
        EXPECT_EQ(rowsOf(b), c.rows) << c.node << " across " << c.across;
        EXPECT_EQ(b.total, c.total) << c.node;
        if (!b.rows.empty()) {
            EXPECT_NEAR(shareSum(b), 100.0, 1e-9) << c.node;
        }
    }

    const auto b = QueryCategoryBreakdown(*db, year2024(), "00", false, admin);
    ASSERT_EQ(b.rows.size(), 3u);
    EXPECT_EQ(b.rows[0].typeId, testsupport::categoryId("午餐"));
    EXPECT_EQ(b.rows[0].code, "0001");
    EXPECT_NEAR(b.rows[0].percent, 50.50 * 100 / 65.60, 1e-9);
    EXPECT_EQ(b.rows[2].code, "00");
}

TEST_F(CategoryStatisticsTest, FiltersChooseTheLines)
{
    struct Case {
        const char* name;
        StatisticsFilter filter;
        std::string rows;
    };
    auto with = [](auto change) {
        StatisticsFilter f = year2024();
        change(f);
        return f;
    };
    const Case cases[] = {
        {"open range takes the earlier year", with([](auto& f) { f.from.clear(); f.to.clear(); }),
         "早餐 110.10,午餐 50.50,餐饮 5.00"},
        {"both ends inclusive", with([](auto& f) { f.from = "2024-01-05"; f.to = "2024-02-28"; }),
         "午餐 50.50,早餐 10.10,餐饮 5.00"},
        {"ends exclude", with([](auto& f) { f.from = "2024-01-06"; f.to = "2024-02-27"; }), "午餐 50.50"},
        {"one person", with([](auto& f) { f.personKey = kZhang; }), "午餐 30.30,早餐 10.10,餐饮 5.00"},
        {"one account", with([](auto& f) { f.accountKey = kCard; }), "午餐 20.20"},
        {"person and account", with([](auto& f) { f.personKey = kZhang; f.accountKey = kCard; }), ""},
        {"an empty period", with([](auto& f) { f.from = "2030-01-01"; f.to = "2030-12-31"; }), ""},
        {"the income kind reads the income tree", with([](auto& f) { f.kind = StatisticsKind::Income; }), "工资 5000.00"},
    };
    for (const Case& c : cases) {
        const auto b = QueryCategoryBreakdown(*db, c.filter, "00", false, admin);
        EXPECT_EQ(rowsOf(b), c.rows) << c.name;
        if (b.rows.empty()) {
            EXPECT_TRUE(b.total.isZero()) << c.name;
        } else {
            EXPECT_NEAR(shareSum(b), 100.0, 1e-9) << c.name;
        }
    }
    // The income tree for the income kind; the balance adjustment booked on
    // an expense category counts for neither kind.
    EXPECT_EQ(rowsOf(QueryCategoryBreakdown(*db, year2024(StatisticsKind::Income), "", false, admin)), "工资 5000.00");
}

TEST_F(CategoryStatisticsTest, SharesOfCancellingOrEqualLines)
{
    // Three equal thirds still add up to 100.
    for (const char* caption : {"早餐", "午餐", "公交"})
        testsupport::addLedgerLine(*db, "XFH", "2026-05-01", caption, yuan(1), kZhang, kCash);
    StatisticsFilter f = year2024();
    f.from = "2026-01-01";
    f.to = "2026-12-31";
    auto b = QueryCategoryBreakdown(*db, f, "", true, admin);
    ASSERT_EQ(b.rows.size(), 3u);
    for (const auto& r : b.rows) EXPECT_NEAR(r.percent, 100.0 / 3, 1e-9);
    EXPECT_NEAR(shareSum(b), 100.0, 1e-9);

    // A refund that cancels a purchase: a total of zero gives shares of 0,
    // never a division by zero.
    testsupport::addLedgerLine(*db, "XFH", "2027-03-01", "早餐", yuan(12.34), kZhang, kCash);
    testsupport::addLedgerLine(*db, "XFH", "2027-03-02", "午餐", yuan(-12.34), kZhang, kCash);
    f.from = "2027-01-01";
    f.to = "2027-12-31";
    b = QueryCategoryBreakdown(*db, f, "00", false, admin);
    EXPECT_TRUE(b.total.isZero());
    ASSERT_EQ(b.rows.size(), 2u);
    for (const auto& r : b.rows) EXPECT_EQ(r.percent, 0.0) << r.caption;
}

TEST_F(CategoryStatisticsTest, PersonRuleHoldsInsideTheEngine)
{
    const LoggedInUser plain = testsupport::userOf(kLi, false, false);
    const LoggedInUser querying = testsupport::userOf(kLi, false, true);
    // Whatever the window asks for, a user without the query right gets his own lines.
    for (const std::string& asked : {std::string("%"), kZhang}) {
        StatisticsFilter f = year2024();
        f.personKey = asked;
        EXPECT_EQ(rowsOf(QueryCategoryBreakdown(*db, f, "00", false, plain)), "午餐 20.20") << asked;
        EXPECT_EQ(monthsOf(QueryCategoryMonths(*db, f, "00", plain)), "2024年01月 20.20") << asked;
        EXPECT_TRUE(QueryCategoryLines(*db, f, testsupport::categoryId("早餐"), plain).empty()) << asked;
    }
    StatisticsFilter f = year2024();
    f.personKey = kZhang;
    EXPECT_EQ(rowsOf(QueryCategoryBreakdown(*db, f, "00", false, querying)), "午餐 30.30,早餐 10.10,餐饮 5.00");
    f.personKey = "%";
    EXPECT_EQ(QueryCategoryBreakdown(*db, f, "00", false, querying).total, yuan(65.60));
}

TEST_F(CategoryStatisticsTest, MonthsOfANodeWithItsDescendants)
{
    EXPECT_EQ(monthsOf(QueryCategoryMonths(*db, year2024(), "00", admin)), "2024年01月 30.30,2024年02月 35.30");
    EXPECT_EQ(monthsOf(QueryCategoryMonths(*db, year2024(), "0001", admin)), "2024年01月 20.20,2024年02月 30.30");
    // Codes that differ only in case are different nodes.
    EXPECT_EQ(monthsOf(QueryCategoryMonths(*db, year2024(), "0A", admin)), "2024年02月 7.00");
    EXPECT_EQ(monthsOf(QueryCategoryMonths(*db, year2024(), "0a", admin)), "2024年02月 9.00");
    // Months come in calendar order across years; the top of the tree is everything.
    StatisticsFilter all = year2024();
    all.from.clear();
    all.to.clear();
    EXPECT_EQ(monthsOf(QueryCategoryMonths(*db, all, "0000", admin)), "2023年12月 100.00,2024年01月 10.10");
    EXPECT_EQ(monthsOf(QueryCategoryMonths(*db, all, "", admin)),
              "2023年12月 100.00,2024年01月 30.30,2024年02月 51.30,2024年03月 40.00");
    EXPECT_TRUE(QueryCategoryMonths(*db, year2024(), "ZZ", admin).empty());
    EXPECT_EQ(StatisticsMonthText("2009-03-15"), "2009年03月");
}

TEST_F(CategoryStatisticsTest, LinesBookedExactlyOnTheCategory)
{
    StatisticsFilter all = year2024();
    all.from.clear();
    all.to.clear();
    // 早餐: the two expenses by date, not the balance adjustment on it.
    auto lines = QueryCategoryLines(*db, all, testsupport::categoryId("早餐"), admin);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Rdate, "2023-12-31");
    EXPECT_EQ(lines[1].Rdate, "2024-01-05");
    EXPECT_EQ(lines[1].Rtype, "XFH");
    EXPECT_EQ(lines[1].recordtype, "早餐");
    EXPECT_EQ(lines[1].Rmoney, yuan(10.10));
    EXPECT_EQ(lines[1].ShortName, "现金");
    EXPECT_EQ(lines[1].username, "张三");
    EXPECT_EQ(lines[1].remark, "豆浆");
    EXPECT_EQ(lines[1].Linkman, "");

    // 午餐 has its own line only; 工作餐 below it is not listed. A node
    // without lines of its own gives none (the window drills down instead).
    lines = QueryCategoryLines(*db, year2024(), testsupport::categoryId("午餐"), admin);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Rmoney, yuan(30.30));
    EXPECT_TRUE(QueryCategoryLines(*db, year2024(), testsupport::categoryId("交通"), admin).empty());

    // A line whose person and account rows are gone is still listed, so the
    // lines add up to the breakdown's row.
    db->exec("delete from UserDoc where userid='" + kLi + "'; delete from BankType where BankId='" + kCard + "'");
    lines = QueryCategoryLines(*db, year2024(), testsupport::categoryId("工作餐"), admin);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Rmoney, yuan(20.20));
    EXPECT_EQ(lines[0].username, "");
    EXPECT_EQ(lines[0].ShortName, "");

    StatisticsFilter income = year2024(StatisticsKind::Income);
    lines = QueryCategoryLines(*db, income, testsupport::categoryId("工资"), admin);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Rtype, "SRH");
}

TEST_F(CategoryStatisticsTest, KeysAreBoundNotSpliced)
{
    // A person key or code that looks like SQL is just a key that matches nothing.
    StatisticsFilter f = year2024();
    f.personKey = "x' or '1'='1";
    EXPECT_TRUE(QueryCategoryBreakdown(*db, f, "00", false, admin).rows.empty());
    f.personKey = "%";
    f.accountKey = "' or 1=1 --";
    EXPECT_TRUE(QueryCategoryMonths(*db, f, "00", admin).empty());
    EXPECT_TRUE(QueryCategoryMonths(*db, year2024(), "0' or '1'='1", admin).empty());
}

} // namespace
