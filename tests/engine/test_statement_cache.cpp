// The connection's statement cache: a statement handed out again starts from
// its first row with no values bound, a text in use gets a twin, schema
// changes are seen, and closing the connection leaves nothing open.
#include "support/TestSupport.h"

#include "engine/Error.h"

#include <filesystem>

using engine::Database;

namespace {

std::unique_ptr<Database> numbers(int count)
{
    auto db = Database::openMemory();
    db->exec("create table t(n INTEGER, label TEXT)");
    for (int i = 1; i <= count; ++i) db->exec("insert into t values(" + std::to_string(i) + ", 'n" + std::to_string(i) + "')");
    return db;
}

} // namespace

TEST(StatementCache, HandsOutAStatementAgainResetAndWithoutItsValues)
{
    auto db = numbers(3);
    const char* sql = "select n from t where n >= coalesce(:from, 0) order by n";
    {
        auto q = db->cached(sql);
        q.bind(":from", 2);
        ASSERT_TRUE(q.step()); // left in the middle of its rows
        EXPECT_EQ(q.int64(0), 2);
    }
    EXPECT_EQ(db->cachedStatementCount(), 1u);
    {
        // Same text: the bound 2 is gone and the rows start again from the first.
        auto q = db->cached(sql);
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.int64(0), 1);
    }
    EXPECT_EQ(db->cachedStatementCount(), 1u);

    // A statement that failed is as good as new on its next use.
    db->exec("create unique index ix_t on t(n)");
    const char* insert = "insert into t(n) values(:n)";
    EXPECT_THROW(db->cached(insert).bind(":n", 1).exec(), engine::Error);
    EXPECT_EQ(db->cached(insert).bind(":n", 4).exec(), 1);
    EXPECT_EQ(db->scalarInt("select count(*) from t"), 4);
}

TEST(StatementCache, ATextInUseGetsATwinAndBothGiveTheirOwnRows)
{
    auto db = numbers(3);
    const char* sql = "select n from t where n > :after order by n";
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
    auto outer = db->cached(sql);
    outer.bind(":after", 0);
    while (outer.step()) {
        const std::int64_t a = outer.int64(0);
        auto inner = db->cached(sql); // the outer one is still stepping
        inner.bind(":after", a);
        while (inner.step()) pairs.emplace_back(a, inner.int64(0));
    }
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {{1, 2}, {1, 3}, {2, 3}};
    EXPECT_EQ(pairs, expected);
    EXPECT_EQ(db->cachedStatementCount(), 1u) << "the twin is kept once, the other one finalized";
}

TEST(StatementCache, SchemaChangesAreSeenByCachedStatements)
{
    auto db = numbers(2);
    const char* sql = "select * from t order by 1";
    auto columnsOf = [&] {
        auto q = db->cached(sql);
        EXPECT_TRUE(q.step());
        return q.columnCount();
    };
    EXPECT_EQ(columnsOf(), 2);
    db->exec("alter table t add extra TEXT default 'x'");
    EXPECT_EQ(columnsOf(), 3);

    db->exec("drop table t");
    EXPECT_THROW(db->cached(sql).step(), engine::Error);
    db->exec("create table t(only TEXT); insert into t values('again')");
    auto q = db->cached(sql);
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.columnCount(), 1);
    EXPECT_EQ(q.text(0), "again");
}

TEST(StatementCache, ClosingTheConnectionFinalizesCachedStatements)
{
    testsupport::TempFolder dir;
    const std::string path = dir.file("Quorvanta.mdb");
    {
        auto db = testsupport::makeDatabase(path);
        ASSERT_EQ(db->journalMode(), engine::JournalMode::Wal);
        db->cached("insert into Notepad(NDate) values('2024-05-01')").exec();
        auto q = db->cached("select count(*) from Notepad");
        ASSERT_TRUE(q.step());
        ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
        // q is given back here, then the connection closes.
    }
    // Only a connection that really closed folds its WAL into the file and
    // removes it; one kept open by a statement would leave it behind.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
}

TEST(StatementCache, ManyDistinctTextsStayBounded)
{
    auto db = numbers(1);
    for (int i = 0; i < 1000; ++i) {
        auto q = db->cached("select n + " + std::to_string(i) + " from t");
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.int64(0), 1 + i);
    }
    EXPECT_LE(db->cachedStatementCount(), 256u);
}
