/*
 * Checks DescribeDatabase, which reports a database's path, table names, row counts of known
 * tables as optional values, and MaxSn counters sorted by prefix. One test starts from
 * makeDatabase's fresh store and describes it again after a change. The other uses a bare database
 * to show that an absent table gives an empty optional rather than zero.
 */
#include "support/TestSupport.h"

#include "engine/Edition.h"
#include "engine/maintenance/DatabaseSummary.h"

#include <algorithm>

using namespace testsupport;

namespace {
bool hasTable(const engine::DatabaseSummary& s, const std::string& name)
{
    // Exact, case-sensitive search of the summary's table names.
    return std::find(s.tables.begin(), s.tables.end(), name) != s.tables.end();
}
} // namespace

TEST(DatabaseSummary, CountsTheRowsOfANewDatabaseAndFollowsChanges)
{
    TempFolder tmp;
    auto db = makeDatabase(tmp.file("Quorvanta.mdb"));
    auto s = engine::DescribeDatabase(*db);
    EXPECT_EQ(s.path, tmp.file("Quorvanta.mdb"));
    EXPECT_TRUE(hasTable(s, "consume_record"));
    EXPECT_TRUE(hasTable(s, "MaxSn"));
    EXPECT_EQ(s.people, 1);      // the administrator
    EXPECT_EQ(s.accounts, 1);    // cash
    EXPECT_EQ(s.ledgerLines, 0);
    EXPECT_EQ(s.personalMenuRows, 0);
    // These counts are optional, so a value must be present before it is dereferenced.
    ASSERT_TRUE(s.standardMenuRows);
    EXPECT_GT(*s.standardMenuRows, 0);
    ASSERT_TRUE(s.categories);
    EXPECT_GT(*s.categories, 0);
    ASSERT_FALSE(s.counters.empty());
    EXPECT_TRUE(std::is_sorted(s.counters.begin(), s.counters.end(),
                               [](const auto& a, const auto& b) { return a.prefix < b.prefix; }));

    const auto standard = *s.standardMenuRows;
    // A menu row with a user code counts as personal, and the standard count must stay as it was.
    db->exec("insert into Menus(MUser,MSerial,MCode,MImage,MHint) values('HRH00000001','01',1013,0,' ')");
    // The first counter's prefix is changed directly, and the next summary must read 41 as its
    // last value.
    db->exec("update MaxSn set recnum=41 where biaoshi='" + s.counters.front().prefix + "'");
    s = engine::DescribeDatabase(*db);
    EXPECT_EQ(s.personalMenuRows, 1);
    EXPECT_EQ(s.standardMenuRows, standard);
    EXPECT_EQ(s.counters.front().last, 41);
}

TEST(DatabaseSummary, MissingTablesAreReportedAsAbsentNotAsZero)
{
    TempFolder tmp;
    auto db = engine::Database::createNew(tmp.file("other.db"));
    db->exec("create table UserDoc(userid text)");
    db->exec("insert into UserDoc values('a'), ('b')");
    const auto s = engine::DescribeDatabase(*db);
    // Only UserDoc exists, and its two rows make people 2. The other counts are empty optionals
    // because their tables are absent.
    EXPECT_EQ(s.tables, std::vector<std::string>{"UserDoc"});
    EXPECT_EQ(s.people, 2);
    EXPECT_FALSE(s.accounts);
    EXPECT_FALSE(s.ledgerLines);
    EXPECT_FALSE(s.standardMenuRows);
    EXPECT_TRUE(s.counters.empty());
}
