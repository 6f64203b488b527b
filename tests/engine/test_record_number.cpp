#include "TestSupport.h"

#include "engine/Error.h"
#include "engine/store/RecordNumber.h"

using engine::NextRecordNumber;

class RecordNumberTest : public ::testing::Test {
protected:
    testsupport::TempFolder tmp;
    std::unique_ptr<engine::Database> db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
    long long recnum(const char* prefix)
    {
        engine::Statement q(*db, "select recnum from MaxSn where biaoshi=:p");
        q.bind(":p", prefix);
        return q.step() ? q.int64(0) : -1;
    }
};

TEST_F(RecordNumberTest, CountsOnFromTheStoredCounter)
{
    EXPECT_EQ(NextRecordNumber(*db, "XFH"), "XFH00000001");
    EXPECT_EQ(recnum("XFH"), 1);
    EXPECT_EQ(NextRecordNumber(*db, "XFH"), "XFH00000002");
    db->exec("update MaxSn set recnum=99 where biaoshi='SRH'");
    EXPECT_EQ(NextRecordNumber(*db, "SRH"), "SRH00000100");
    db->exec("update MaxSn set recnum=99999998 where biaoshi='BCK'");
    EXPECT_EQ(NextRecordNumber(*db, "BCK"), "BCK99999999");
}

TEST_F(RecordNumberTest, UnknownPrefixGetsACounterRow)
{
    EXPECT_EQ(NextRecordNumber(*db, "QQQ"), "QQQ00000001");
    EXPECT_EQ(db->scalarText("select remark from MaxSn where biaoshi='QQQ'"), "自动添加");
    EXPECT_EQ(NextRecordNumber(*db, "QQQ"), "QQQ00000002");
    // A prefix is data: a quote in it cannot change the statement.
    EXPECT_EQ(NextRecordNumber(*db, "A'B"), "A'B00000001");
    EXPECT_EQ(db->scalarInt("select count(*) from MaxSn"), 25);
}

TEST_F(RecordNumberTest, ExhaustedCounterIsRefusedWithoutRepeatingANumber)
{
    db->exec("update MaxSn set recnum=99999999 where biaoshi='XFH'");
    try {
        NextRecordNumber(*db, "XFH");
        FAIL() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("取得最大编号出错\n", 0), 0u) << e.what();
    }
    EXPECT_EQ(recnum("XFH"), 99999999);
    std::string message;
    EXPECT_EQ(engine::TryNextRecordNumber(*db, "XFH", message), "");
    EXPECT_FALSE(message.empty());
}

TEST_F(RecordNumberTest, NumbersDrawnInARolledBackTransactionAreTakenBack)
{
    {
        engine::Transaction tx(*db);
        EXPECT_EQ(NextRecordNumber(*db, "XFH"), "XFH00000001");
    }
    EXPECT_EQ(recnum("XFH"), 0);
}
