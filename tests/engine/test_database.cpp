/*
 * Checks the engine's Database wrapper, each test on its own fresh store so no state passes
 * between them. Named parameters bind as values. A Transaction undoes schema changes and nested
 * scopes unless it is committed. Table and column lookups ignore case. The registered len, Year
 * and Month functions work on characters and dates. openExisting refuses unusable files without
 * altering them. PrefixRangeCondition builds a prefix test that the index can serve.
 */
#include "support/TestSupport.h"

#include "engine/Error.h"
#include "engine/store/TextRules.h"

#include <stdexcept>

using engine::Database;
using engine::Statement;
using engine::Transaction;

TEST(Database, NamedParametersAreDataNotSql)
{
    auto db = Database::openMemory();
    db->exec("create table t(code TEXT, amount INTEGER)");
    Statement ins(*db, "insert into t(code, amount) values(:code, :amount)");
    // bind accepts a name with or without its leading colon ("amount") and returns the statement,
    // so calls chain. The quote-laden text must be stored as a value, not run as SQL.
    ins.bind(":code", "o'brien' or '1'='1").bind("amount", engine::Money::fromYuan(3)).exec();
    Statement q(*db, "select count(*) from t where code = :code");
    // Spliced into the SQL text, the or '1'='1' part would match every row and count 1; bound as
    // data it matches nothing, so the count is 0.
    q.bind(":code", "x' or '1'='1");
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.int64(0), 0);
    Statement r(*db, "select code, amount from t");
    ASSERT_TRUE(r.step());
    // Result columns are found by name without case, so "CODE" reads the code column.
    EXPECT_EQ(r.text("CODE"), "o'brien' or '1'='1");
    EXPECT_EQ(r.money("amount"), engine::Money::fromYuan(3));
    // Binding a name the statement does not contain throws rather than being ignored. Reading an
    // unknown column name throws as well.
    EXPECT_THROW(Statement(*db, "select :a").bind(":b", 1), engine::Error);
    EXPECT_THROW(r.text("missing"), engine::Error);
}

TEST(Database, TransactionRollsBackUnlessCommittedDdlIncluded)
{
    auto db = Database::openMemory();
    db->exec("create table t(x INTEGER)");
    {
        // The Transaction is destroyed without commit, so the insert, the alter table and the
        // create table must all be undone together.
        Transaction tx(*db);
        db->exec("insert into t values(1)");
        db->exec("alter table t add y TEXT");
        db->exec("create table u(z INTEGER)");
    }
    EXPECT_EQ(db->scalarInt("select count(*) from t"), 0);
    EXPECT_FALSE(db->hasColumn("t", "y"));
    EXPECT_FALSE(db->hasTable("u"));
    {
        Transaction outer(*db);
        db->exec("insert into t values(1)");
        {
            // The inner scope is undone by itself while the outer one still commits. Only the
            // first insert survives, so the sum is 1, neither 3 nor 0.
            Transaction inner(*db);
            db->exec("insert into t values(2)");
        } // inner rolled back alone
        outer.commit();
    }
    EXPECT_EQ(db->scalarInt("select sum(x) from t"), 1);
}

TEST(Database, LayoutNamesCompareWithoutCase)
{
    auto db = Database::openMemory();
    db->exec("create table Consume_Record(RecordId TEXT)");
    // hasTable and hasColumn ignore case. An unknown column gives false rather than throwing.
    EXPECT_TRUE(db->hasTable("consume_record"));
    EXPECT_TRUE(db->hasColumn("CONSUME_RECORD", "recordid"));
    EXPECT_FALSE(db->hasColumn("consume_record", "rye"));
}

TEST(Database, JetFunctionsCountCharacters)
{
    auto db = Database::openMemory();
    // len counts characters: two CJK characters plus two letters give 4, where a UTF-8 byte count
    // would give 8. Year 2024 * 100 + Month 3 gives 202403.
    EXPECT_EQ(db->scalarInt("select len('家庭ab')"), 4);
    EXPECT_EQ(db->scalarInt("select Year('2024-03-09') * 100 + Month('2024-03-09')"), 202403);
}

TEST(Database, RefusesFilesThatAreNotDatabasesAndLeavesThemUntouched)
{
    testsupport::TempFolder tmp;
    struct Case { const char* name; std::string content; };
    // The cases are plain text, an empty file, another database format's header with padding, and
    // a SQLite header followed by 0xff bytes. Each must be refused and read back byte for byte as
    // written.
    const Case cases[] = {
        {"text.mdb", "this is a note, not a database\n"},
        {"empty.mdb", ""},
        {"jet.mdb", std::string("\x00\x01\x00\x00Standard Jet DB\x00", 20) + std::string(2000, 'x')},
        {"damaged.mdb", std::string("SQLite format 3\0", 16) + std::string(5000, '\xff')},
    };
    for (const auto& c : cases) {
        const auto path = tmp.file(c.name);
        testsupport::writeFile(path, c.content);
        EXPECT_THROW(Database::openExisting(path), engine::Error) << c.name;
        EXPECT_EQ(testsupport::readFile(path), c.content) << c.name;
    }
    // A path that does not exist also throws instead of creating a file.
    EXPECT_THROW(Database::openExisting(tmp.file("missing.mdb")), engine::Error);
}

// A kind of record numbers is read as a range of the number's index: the same
// lines as a comparison of the first three letters, without reading the rest.
TEST(Database, RecordPrefixRangeFindsExactlyTheKindThroughTheIndex)
{
    auto db = Database::openMemory();
    db->exec("create table r(recordid TEXT, amount INTEGER)");
    db->exec("create unique index ix_r on r(recordid)");
    // The ids sit close to each kind on purpose: JCG and JCI either side of JCH, a lower-case jch,
    // the short "JC", and BU right after BTZ. A prefix range must exclude every one of them to
    // match the substr count.
    for (const char* id : {"JCG99999999", "JCH00000001", "JCH99999999", "JCI00000001", "jch00000002", "BTZ00000001",
                           "BTZ99999999", "BU000000001", "JC"})
        Statement(*db, "insert into r values(:id, 1)").bind(":id", id).exec();
    for (const char* kind : {"JCH", "BTZ", "JCG"}) {
        // byRange splices the built condition into the SQL text, while bySubstr binds the kind.
        // Equal counts show both select the same lines.
        Statement byRange(*db, "select count(*) from r where " + engine::PrefixRangeCondition("recordid", kind));
        Statement bySubstr(*db, "select count(*) from r where substr(recordid,1,3)=:kind");
        bySubstr.bind(":kind", kind);
        ASSERT_TRUE(byRange.step());
        ASSERT_TRUE(bySubstr.step());
        EXPECT_EQ(byRange.int64(0), bySubstr.int64(0)) << kind;
    }
    // Column 3 of explain query plan holds the detail text. "SEARCH ... USING INDEX ix_r" shows
    // the range is served by the index rather than a scan.
    Statement plan(*db, "explain query plan select * from r where " + engine::PrefixRangeCondition("recordid", "JCH"));
    std::string details;
    while (plan.step()) details += plan.text(3) + "\n";
    EXPECT_NE(details.find("SEARCH r USING INDEX ix_r"), std::string::npos) << details;
    // A kind that is not a plain code is rejected with invalid_argument, because the condition is
    // spliced into SQL.
    EXPECT_THROW(engine::PrefixRangeCondition("recordid", "x' or 1=1 --"), std::invalid_argument);
}
