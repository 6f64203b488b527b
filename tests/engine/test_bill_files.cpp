// Reading exported bills: decoding, finding the header, the five layouts, the
// workbook form of WeChat Pay bills and the messages for files that cannot be
// read. Fixtures in tests/data/bills hold invented data.
#include "engine/Error.h"
#include "engine/bills/BillFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

std::string Fixture(const std::string& name)
{
    return std::string(QUORVANTA_TEST_DATA) + "/bills/" + name;
}

// The message ReadBillFile/ParseBillBytes throws, or "" when they do not.
template <typename F>
std::string ErrorOf(F&& read)
{
    try {
        read();
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

const char* DirectionName(BillDirection d)
{
    switch (d) {
    case BillDirection::Expense: return "expense";
    case BillDirection::Income: return "income";
    case BillDirection::Neutral: return "neutral";
    }
    return "";
}

struct ExpectedRow {
    std::size_t index;
    int line;
    std::string date, time, direction, amount, counterparty, goods, platformType, method, status, orderId, merchantOrderId,
        remark, balance;
    bool refund;
};

struct FixtureCase {
    std::string file;
    BillSource source;
    std::size_t rows;
    ExpectedRow row;
};

void ExpectRow(const BillRow& r, const ExpectedRow& e)
{
    EXPECT_EQ(r.line, e.line);
    EXPECT_EQ(r.date, e.date);
    EXPECT_EQ(r.time, e.time);
    EXPECT_EQ(DirectionName(r.direction), e.direction);
    EXPECT_EQ(r.amount.format(), e.amount);
    EXPECT_EQ(r.counterparty, e.counterparty);
    EXPECT_EQ(r.goods, e.goods);
    EXPECT_EQ(r.platformType, e.platformType);
    EXPECT_EQ(r.method, e.method);
    EXPECT_EQ(r.status, e.status);
    EXPECT_EQ(r.orderId, e.orderId);
    EXPECT_EQ(r.merchantOrderId, e.merchantOrderId);
    EXPECT_EQ(r.remark, e.remark);
    EXPECT_EQ(r.balance ? r.balance->format() : std::string("none"), e.balance);
    EXPECT_EQ(r.refund, e.refund);
}

} // namespace

// Every layout is recognised from its header, whatever comes before it, and
// one characteristic row of each is read field by field.
TEST(BillFiles, EachFixtureIsRecognisedAndRead)
{
    const std::vector<FixtureCase> cases = {
        // GBK, 24 lines before the header, padded cells, order numbers ending
        // with a tab, a trailing comma, a footer after a line of dashes.
        {"alipay.csv", BillSource::Alipay, 6,
         {2, 28, "2024-03-10", "14:00:00", "neutral", "20.50", "某某超市", "退款-日用品一批", "退款", "招商银行储蓄卡(1234)", "退款成功",
          "2024030822001400000000000002_R001", "M20240308000002", "", "none", true}},
        // A later export overlapping the first: two of its rows again, one new.
        {"alipay_overlap.csv", BillSource::Alipay, 3,
         {1, 27, "2024-03-20", "10:00:00", "income", "3000.00", "李小红", "转账", "转账红包", "", "交易成功",
          "2024032022001400000000000005", "", "生活费", "none", false}},
        {"wechat.csv", BillSource::WeChat, 5,
         {0, 18, "2024-03-06", "18:20:11", "expense", "45.50", "某某水果店", "水果,两斤", "商户消费", "零钱", "已退款",
          "420000000120240306000000001", "10001000000000000001", "", "none", false}},
        // A day number for the date, a number for the amount, left-out cells
        // (商品 between others, 备注 at the end).
        {"wechat.xlsx", BillSource::WeChat, 4,
         {1, 19, "2024-03-22", "10:00:00", "income", "45.50", "某某烘焙坊", "", "退款", "零钱", "已退款",
          "50300000220240322000000022", "20002000000000000021", "", "none", true}},
        // UTF-8 with a byte-order mark, comment lines around the table.
        {"cmb.csv", BillSource::Cmb, 4,
         {1, 6, "2024-03-08", "", "expense", "1234.50", "某某家电商场", "银联消费", "", "", "", "", "", "电视机", "9207.50", false}},
        {"icbc.csv", BillSource::Icbc, 3,
         {1, 6, "2024-03-11", "", "income", "6500.00", "某某集团有限公司", "工资 三月工资", "", "", "", "", "", "", "12412.00", false}},
        {"boc.csv", BillSource::Boc, 3,
         {0, 4, "2024-03-06", "09:12:33", "expense", "66.60", "支付宝-某商户", "网上快捷支付 某某便利店", "", "", "", "", "", "",
          "3933.40", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const BillFile bill = ReadBillFile(Fixture(c.file));
        EXPECT_EQ(bill.source, c.source);
        EXPECT_EQ(bill.path, Fixture(c.file));
        ASSERT_EQ(bill.rows.size(), c.rows);
        ExpectRow(bill.rows[c.row.index], c.row);
        // The same bytes give the same rows when the caller asks for the layout.
        EXPECT_EQ(ReadBillFile(Fixture(c.file), c.source).rows.size(), c.rows);
    }
}

TEST(BillFiles, DirectionsAndRefundsOfThePlatforms)
{
    struct Case {
        std::string file;
        std::vector<std::string> directions;
        std::vector<bool> refunds;
    };
    const std::vector<Case> cases = {
        // payment, its partial refund, a top-up, a closed order, an income
        {"alipay.csv", {"expense", "expense", "neutral", "neutral", "expense", "income"}, {false, false, true, false, false, false}},
        // payment, its refund ("…-退款"), a payment, a "/" top-up, a red packet
        {"wechat.csv", {"expense", "income", "expense", "neutral", "income"}, {false, true, false, false, false}},
        {"wechat.xlsx", {"expense", "income", "neutral", "income"}, {false, true, false, false}},
        {"cmb.csv", {"expense", "expense", "income", "expense"}, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const BillFile bill = ReadBillFile(Fixture(c.file));
        ASSERT_EQ(bill.rows.size(), c.directions.size());
        for (std::size_t i = 0; i < bill.rows.size(); ++i) {
            EXPECT_EQ(DirectionName(bill.rows[i].direction), c.directions[i]) << "row " << i;
            EXPECT_EQ(bill.rows[i].refund, c.refunds[i]) << "row " << i;
        }
    }
    // The Alipay refund is recognised by any of its marks alone.
    const std::string header = "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,交易状态,交易订单号,商家订单号,备注,\n";
    struct Mark {
        std::string type, goods, direction, status;
        bool refund;
    };
    for (const Mark& m : std::vector<Mark>{{"退款", "蛋糕", "不计收支", "交易成功", true},
                                           {"餐饮美食", "退款-蛋糕", "不计收支", "交易成功", true},
                                           {"餐饮美食", "蛋糕", "不计收支", "退款成功", true},
                                           {"餐饮美食", "蛋糕", "支出", "退款成功", false},
                                           {"餐饮美食", "蛋糕", "支出", "交易成功", false}}) {
        const std::string text = header + "2024-03-05 12:00:00," + m.type + ",某店,,"
            + m.goods + "," + m.direction + ",5.00,余额," + m.status + ",2024001,,,\n";
        const BillFile bill = ParseBillBytes(text, "mark.csv");
        ASSERT_EQ(bill.rows.size(), 1u);
        EXPECT_EQ(bill.rows[0].refund, m.refund) << m.type << " " << m.goods << " " << m.status;
    }
}

TEST(BillFiles, DecodesByContentNotByName)
{
    // "交易时间" in GBK; the same text in UTF-8 with and without a byte-order mark.
    const std::string gbk = "\xBD\xBB\xD2\xD7\xCA\xB1\xBC\xE4";
    EXPECT_EQ(DecodeBillText(gbk), "交易时间");
    EXPECT_EQ(DecodeBillText("交易时间"), "交易时间");
    EXPECT_EQ(DecodeBillText("\xEF\xBB\xBF交易时间"), "交易时间");
    // A four-byte GB18030 sequence (U+20AC €) is GB18030, not GBK only.
    EXPECT_EQ(DecodeBillText("\xA2\xE3"), "\xE2\x82\xAC");
    // A damaged byte spoils one character, not the text around it.
    EXPECT_EQ(DecodeBillText("\xBD\xBB\xFF\xD2\xD7"), "交\xEF\xBF\xBD易");
    // An overlong form or a surrogate is no UTF-8: such bytes never reach the
    // rows unchanged.
    EXPECT_NE(DecodeBillText("a\xE0\x80\xAF"), "a\xE0\x80\xAF");
    EXPECT_NE(DecodeBillText("a\xED\xA0\x80"), "a\xED\xA0\x80");
}

TEST(BillFiles, HeaderIsFoundAfterAnyPreamble)
{
    const std::string header = "交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,商户单号,备注\n";
    const std::string row = "2024-03-06 18:20:11,商户消费,某店,水果,支出,¥5.00,零钱,支付成功,4200001,/,/\n";
    for (int lines : {0, 1, 16, 40}) {
        std::string preamble;
        for (int i = 0; i < lines; ++i)
            // Lines that mention the header's words, or hold an open quote,
            // are not taken for the header.
            preamble += i % 3 == 0 ? "交易时间说明,以系统为准\n" : i % 3 == 1 ? "\"注：导出的数据,,,\n" : ",,,,,,\n";
        SCOPED_TRACE(lines);
        const BillFile bill = ParseBillBytes(preamble + header + row, "w.csv");
        EXPECT_EQ(bill.source, BillSource::WeChat);
        ASSERT_EQ(bill.rows.size(), 1u);
        EXPECT_EQ(bill.rows[0].line, lines + 2);
        EXPECT_EQ(bill.rows[0].orderId, "4200001");
    }
}

// The table ends at a line of dashes, a comment, a line of empty cells or an
// empty line; what follows (export time, totals) is not read as rows.
TEST(BillFiles, TableEndsBeforeTheFooter)
{
    const std::string table = "记账日期,货币,交易金额,联机余额,交易摘要,对手信息,客户摘要\r\n"
                              "20240305,人民币,-58.00,100.00,快捷支付,某店,\r\n";
    for (const std::string end : {"-----------------\r\n", "# 合计\r\n", ",,,,,,\r\n", "\r\n", "  \r\n\r\n"}) {
        SCOPED_TRACE(end);
        const BillFile bill = ParseBillBytes(table + end + "导出时间：[2024-04-01 10:00:00]\r\n", "cmb.csv");
        ASSERT_EQ(bill.rows.size(), 1u);
        EXPECT_EQ(bill.rows[0].counterparty, "某店");
    }
    // Without an end the footer is a row, and a bad one.
    EXPECT_NE(ErrorOf([&] { ParseBillBytes(table + "导出时间：[2024-04-01 10:00:00]\r\n", "cmb.csv"); }).find("第3行"),
              std::string::npos);
}

// Dates and amounts in the forms the exports and resaved files use.
TEST(BillFiles, DatesAndAmounts)
{
    const std::string header = "记账日期,记账时间,币别,金额,余额,交易名称,渠道,网点名称,附言,对方账户名,对方卡号/账号,对方开户行,借记卡号\n";
    struct Case {
        std::string date, time, amount;
        std::string wantDate, wantTime, wantDirection, wantAmount;
    };
    for (const Case& c : std::vector<Case>{
             {"20240305", "12:30:01", "-12.50", "2024-03-05", "12:30:01", "expense", "12.50"},
             {"2024-03-05 12:30:01", "", "\"1,234.50\"", "2024-03-05", "12:30:01", "income", "1234.50"},
             {"2024/3/5 9:05", "", "+¥12.5", "2024-03-05", "09:05:00", "income", "12.50"},
             {"2024/3/5", "8:00", "\"-12,345,678.00\"", "2024-03-05", "08:00:00", "expense", "12345678.00"},
             {"2024-02-29", "", "-¥0.01", "2024-02-29", "", "expense", "0.01"},
             {"2024-03-05", "", "0.00", "2024-03-05", "", "neutral", "0.00"},
         }) {
        SCOPED_TRACE(c.date + " " + c.amount);
        const std::string text = header + c.date + "," + c.time + ",人民币," + c.amount + ",100.00,转账,,,,某人,,,\n";
        const BillFile bill = ParseBillBytes(text, "boc.csv");
        ASSERT_EQ(bill.rows.size(), 1u);
        EXPECT_EQ(bill.rows[0].date, c.wantDate);
        EXPECT_EQ(bill.rows[0].time, c.wantTime);
        EXPECT_EQ(DirectionName(bill.rows[0].direction), c.wantDirection);
        EXPECT_EQ(bill.rows[0].amount.format(), c.wantAmount);
    }
    struct Bad {
        std::string date, time, amount, message;
    };
    for (const Bad& b : std::vector<Bad>{
             {"2024-02-30", "", "1.00", "文件“boc.csv”第2行：记账日期“2024-02-30”不是有效的日期。"},
             {"2024-13-01", "", "1.00", "记账日期“2024-13-01”不是有效的日期"},
             {"24-3-5", "", "1.00", "记账日期“24-3-5”不是有效的日期"},
             {"2024-03-05 25:00", "", "1.00", "不是有效的日期"},
             {"20240305", "9点", "1.00", "文件“boc.csv”第2行：记账时间“9点”不是有效的时间。"},
             {"20240305", "", "\"12,34\"", "文件“boc.csv”第2行：金额“12,34”不是有效的金额。"},
             {"20240305", "", "\"1,2345.00\"", "金额“1,2345.00”不是有效的金额"},
             {"20240305", "", "1.234", "金额“1.234”不是有效的金额"},
             {"20240305", "", "", "金额“”不是有效的金额"},
             {"20240305", "", "--1", "金额“--1”不是有效的金额"},
         }) {
        SCOPED_TRACE(b.date + " " + b.amount);
        const std::string text = header + b.date + "," + b.time + ",人民币," + b.amount + ",100.00,转账,,,,某人,,,\n";
        const std::string message = ErrorOf([&] { ParseBillBytes(text, "/home/u/boc.csv"); });
        EXPECT_NE(message.find(b.message), std::string::npos) << message;
    }
}

// Every file that cannot be read whole is refused with its name and, where
// there is one, the line; nothing is returned in part.
TEST(BillFiles, BadFilesAreRefusedWithFileAndLine)
{
    struct Case {
        std::string file;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {"bad_amount.csv", "文件“bad_amount.csv”第5行：金额“12,x”不是有效的金额。"},
             // cut inside the third row, in the middle of a GBK character
             {"truncated.csv", "文件“truncated.csv”第28行：只有5列，应有12列（文件可能不完整）。"},
             {"encrypted.csv", "文件“encrypted.csv”不是可读的账单（可能是加密的压缩包）。"},
         }) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ErrorOf([&] { ReadBillFile(Fixture(c.file)); }), c.message);
    }

    struct Bytes {
        std::string bytes, message;
    };
    const std::string cmbHeader = "记账日期,货币,交易金额,联机余额,交易摘要,对手信息,客户摘要\n";
    for (const Bytes& b : std::vector<Bytes>{
             {"", "文件“x.csv”是空的，不是账单。"},
             {"date,category,amount\n2024-03-05,餐饮,1\n", "文件“x.csv”不是可识别的账单"},
             {cmbHeader + "20240305,美元,-5.00,1.00,消费,某店,\n", "文件“x.csv”第2行：币种“美元”不是人民币"},
             {cmbHeader + "20240305,人民币,-5.00,1.00,消费,\"某店\n", "文件“x.csv”第2行：引号没有结束"},
             {"交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,商户单号,备注\n"
              "2024-03-06 18:20:11,商户消费,某店,水果,出账,¥5.00,零钱,支付成功,4200001,/,/\n",
              "文件“x.csv”第2行：收/支“出账”无法识别"},
             {"交易日期,摘要,交易详情,交易场所,交易国家或地区简称,钞/汇,交易金额(收入),交易金额(支出),交易币种,记账金额(收入),记账金额(支出),记账币种,余额,对方户名,对方账户\n"
              "2024-03-05,消费,某店,,CHN,钞,,,人民币,,,人民币,5.00,某店,\n",
              "文件“x.csv”第2行：收入和支出两列都没有金额。"},
             {std::string("PK\x03\x04", 4) + "cut short", "文件“x.csv”不是可读的账单（可能是加密的压缩包）。"},
             {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "protected", "文件“x.csv”不是可读的账单（可能是加密的压缩包）。"},
         }) {
        SCOPED_TRACE(b.message);
        const std::string message = ErrorOf([&] { ParseBillBytes(b.bytes, "dir/x.csv"); });
        EXPECT_NE(message.find(b.message), std::string::npos) << message;
    }

    // A bill of another layout than the one asked for.
    EXPECT_EQ(ErrorOf([] { ReadBillFile(Fixture("wechat.csv"), BillSource::Alipay); }), "文件“wechat.csv”不是支付宝账单。");
    EXPECT_NE(ErrorOf([] { ReadBillFile(Fixture("no-such-bill.csv")); }).find("no-such-bill.csv"), std::string::npos);
}

TEST(BillFiles, SourceNamesRoundTrip)
{
    for (BillSource s : {BillSource::Alipay, BillSource::WeChat, BillSource::Cmb, BillSource::Icbc, BillSource::Boc}) {
        EXPECT_EQ(BillSourceFromName(BillSourceName(s)), s);
        EXPECT_EQ(IsPaymentPlatform(s), s == BillSource::Alipay || s == BillSource::WeChat);
    }
    EXPECT_EQ(BillSourceCaption(BillSource::Icbc), std::string("工商银行"));
    EXPECT_FALSE(BillSourceFromName("Alipay").has_value());
}
