/*
 * Tests for NextRecordNumber, which builds a record number from a prefix and an eight-digit
 * zero-padded counter kept in the MaxSn row whose biaoshi is that prefix. Each call adds one to
 * recnum and returns the new value. An unknown prefix gets a new counter row. A full, null or
 * non-numeric counter raises engine::Error with a message that starts with "取得最大编号出错\n", and the
 * stored value is left as it was. A counter drawn inside a transaction that is rolled back goes
 * back with it, and a day sheet that cannot get a number is not stored at all.
 */
#include "support/LedgerBuilders.h"

#include "engine/Error.h"
#include "engine/store/RecordNumber.h"

using engine::NextRecordNumber;

// Each test gets a new database in its own temporary folder.
class RecordNumberTest : public ::testing::Test {
protected:
    testsupport::TempFolder tmp;
    std::unique_ptr<engine::Database> db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
    // Returns -1 when the prefix has no row, so a missing counter can be told apart from a counter
    // at 0.
    long long recnum(const char* prefix)
    {
        engine::Statement q(*db, "select recnum from MaxSn where biaoshi=:p");
        q.bind(":p", prefix);
        return q.step() ? q.int64(0) : -1;
    }
};

TEST_F(RecordNumberTest, CountsOnFromTheStoredCounter)
{
    // The counter starts at 0 (see the rollback test), so the first number ends in 1.
    EXPECT_EQ(NextRecordNumber(*db, "XFH"), "XFH00000001");
    EXPECT_EQ(recnum("XFH"), 1);
    EXPECT_EQ(NextRecordNumber(*db, "XFH"), "XFH00000002");
    db->exec("update MaxSn set recnum=99 where biaoshi='SRH'");
    // 99 plus one is 100, padded to eight digits as 00000100.
    EXPECT_EQ(NextRecordNumber(*db, "SRH"), "SRH00000100");
    db->exec("update MaxSn set recnum=99999998 where biaoshi='BCK'");
    // 99999998 plus one is 99999999, the largest value that fits in eight digits.
    EXPECT_EQ(NextRecordNumber(*db, "BCK"), "BCK99999999");
}

TEST_F(RecordNumberTest, UnknownPrefixGetsACounterRow)
{
    EXPECT_EQ(NextRecordNumber(*db, "QQQ"), "QQQ00000001");
    // A row created for an unknown prefix is marked with this remark.
    EXPECT_EQ(db->scalarText("select remark from MaxSn where biaoshi='QQQ'"), "自动添加");
    EXPECT_EQ(NextRecordNumber(*db, "QQQ"), "QQQ00000002");
    // A prefix is data: a quote in it cannot change the statement.
    EXPECT_EQ(NextRecordNumber(*db, "A'B"), "A'B00000001");
    // The count covers the seeded rows plus the QQQ and A'B rows, so a duplicate counter row would
    // change it.
    EXPECT_EQ(db->scalarInt("select count(*) from MaxSn"), 25);
}

TEST_F(RecordNumberTest, ExhaustedCounterIsRefusedWithoutRepeatingANumber)
{
    // The next value would need nine digits.
    db->exec("update MaxSn set recnum=99999999 where biaoshi='XFH'");
    try {
        NextRecordNumber(*db, "XFH");
        FAIL() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("取得最大编号出错\n", 0), 0u) << e.what();
    }
    // The counter is not moved, so a later call cannot hand out a number twice.
    EXPECT_EQ(recnum("XFH"), 99999999);
    std::string message;
    // TryNextRecordNumber reports the same failure through message and an empty return value
    // instead of throwing.
    EXPECT_EQ(engine::TryNextRecordNumber(*db, "XFH", message), "");
    EXPECT_FALSE(message.empty());
}

TEST_F(RecordNumberTest, NumbersDrawnInARolledBackTransactionAreTakenBack)
{
    {
        // tx is destroyed at the closing brace without a commit, which takes the counter update
        // back.
        engine::Transaction tx(*db);
        EXPECT_EQ(NextRecordNumber(*db, "XFH"), "XFH00000001");
    }
    EXPECT_EQ(recnum("XFH"), 0);
}

TEST_F(RecordNumberTest, EmptyOrNonNumericCounterIsAnErrorNotANumber)
{
    struct Case {
        const char* value;
        const char* reason;
    };
    const Case cases[] = {
        {"null", "编号前缀 XFH 的计数器为空值"},
        {"'abc'", "编号前缀 XFH 的计数器“abc”不是整数"},
        {"12.5", "编号前缀 XFH 的计数器“12.5”不是整数"},
    };
    for (const auto& c : cases) {
        db->exec(std::string("update MaxSn set recnum=") + c.value + " where biaoshi='XFH'");
        // quote() shows the stored value with its type, so the check after the call would catch a
        // counter that was converted as well as one that was changed.
        const std::string before = db->scalarText("select quote(recnum) from MaxSn where biaoshi='XFH'");
        try {
            const auto number = NextRecordNumber(*db, "XFH");
            ADD_FAILURE() << c.value << " gave " << number;
        } catch (const engine::Error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("取得最大编号出错\n") + c.reason);
        }
        EXPECT_EQ(db->scalarText("select quote(recnum) from MaxSn where biaoshi='XFH'"), before) << c.value;
    }
}

class RecordNumberPostingTest : public ledgertest::LedgerFixture {};

// With a null or non-numeric counter, posting throws, and the snapshot comparison shows that
// nothing else in the database was written either.
TEST_F(RecordNumberPostingTest, DaySheetWithoutANumberIsNotStored)
{
    const auto food = leaf("买菜");
    for (const char* value : {"null", "'XFH'"}) {
        db->exec(std::string("update MaxSn set recnum=") + value + " where biaoshi='XFH'");
        const auto before = snapshot();
        auto s = sheet(engine::SheetKind::Expense, {line(food, ledgertest::yuan(12.5), engine::CashAccountId, admin.UserId, "2024-05-03")});
        try {
            engine::PostDaySheet(*db, s, admin);
            ADD_FAILURE() << "posted with counter " << value;
        } catch (const engine::Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("取得最大编号出错\n", 0), 0u) << e.what();
        }
        EXPECT_EQ(snapshot(), before) << value;
        // No record was stored with a null or blank recordid.
        EXPECT_EQ(db->scalarInt("select count(*) from consume_record where trim(coalesce(recordid,''))=''"), 0);
    }
}
