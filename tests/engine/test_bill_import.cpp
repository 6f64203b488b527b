// Importing bills: what the plan proposes for each row, de-duplication across
// imports, refunds netted or posted as negative expenses, rules that learn,
// and posting that is all or nothing.
#include "support/LedgerBuilders.h"

#include "engine/Error.h"
#include "engine/bills/BillImport.h"
#include "engine/ledger/BalanceChecker.h"
#include "engine/store/SchemaUpgrade.h"

#include <functional>
#include <optional>

using namespace ledgertest;
using engine::BillDirection;
using engine::BillSkip;
using engine::BillSource;
using engine::SheetKind;

namespace {

// One invented bill row for the import tests. Only date, direction, amount and counterparty must
// be given; status and method default to a successful balance payment. refund marks the row as a
// refund, and balance is the running balance that bank statements carry.
struct Row {
    std::string date;
    BillDirection direction;
    double amount;
    std::string counterparty;
    std::string goods = {};
    std::string order = {};
    std::string status = "交易成功";
    std::string method = "余额";
    std::string merchant = {};
    bool refund = false;
    std::optional<double> balance = std::nullopt;
};

// Builds a BillFile in memory, so PlanBillImport is tested without parsing. Line numbers start at
// 5 and rise by one per row, so the first, second and third rows report 第5行, 第6行 and 第7行 in the
// messages checked below. Every row gets the time 12:00:00.
engine::BillFile bill(BillSource source, const std::vector<Row>& rows)
{
    engine::BillFile f;
    f.source = source;
    f.path = "bill.csv";
    int line = 5;
    for (const Row& r : rows) {
        engine::BillRow b;
        b.line = line++;
        b.date = r.date;
        b.time = "12:00:00";
        b.direction = r.direction;
        b.amount = yuan(r.amount);
        b.counterparty = r.counterparty;
        b.goods = r.goods;
        b.orderId = r.order;
        b.merchantOrderId = r.merchant;
        b.refund = r.refund;
        // Status and payment method are copied only for the two payment platforms. Bank rows keep
        // them empty, as the parsed bank fixtures do.
        if (source == BillSource::Alipay || source == BillSource::WeChat) {
            b.status = r.status;
            b.method = r.method;
        }
        // The balance stays unset unless the case gives one. The bank de-duplication case below
        // relies on it to tell equal rows apart.
        if (r.balance) b.balance = yuan(*r.balance);
        f.rows.push_back(std::move(b));
    }
    return f;
}

// Short names for the three directions, so that each case table entry fits on one line.
constexpr auto Out = BillDirection::Expense;
constexpr auto In = BillDirection::Income;
constexpr auto Neutral = BillDirection::Neutral;

// Each test starts with two payable accounts holding 1000 and 5000 yuan and a non-payable 定期
// account. It also has three expense categories and one income category. defaults.bankId makes the
// wallet the account of every planned row until a rule or an assignment moves it.
class BillImportTest : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        wallet = account("支付宝余额", true, yuan(1000));
        card = account("招行卡", true, yuan(5000));
        savings = account("定期", false);
        food = leaf("外卖", SheetKind::Expense, "餐饮");
        coffee = leaf("咖啡", SheetKind::Expense, "餐饮");
        shop = leaf("日用", SheetKind::Expense, "购物");
        gift = leaf("红包", SheetKind::Income, "其他收入");
        defaults.bankId = wallet;
    }

    // Both wrappers use the fixture's database and admin user. An empty budget question means
    // nobody is asked; budget warnings then come back in the result instead.
    engine::BillImportPlan plan(const engine::BillFile& f) { return engine::PlanBillImport(*db, f, admin, defaults); }
    engine::BillPostResult post(const engine::BillImportPlan& p, const engine::BillBudgetQuestion& q = {})
    {
        return engine::PostBillImport(*db, p, admin, q);
    }
    // Every row gets the category, as the user picks it in the grid without a rule.
    void categorise(engine::BillImportPlan& p, const std::string& expense, const std::string& income = {})
    {
        // Each row takes the expense or income category that matches its kind. Rows a rule already
        // categorised are left alone, and an empty category name leaves rows of that kind
        // untouched.
        for (std::size_t i = 0; i < p.rows.size(); ++i) {
            const auto& cat = p.rows[i].kind == SheetKind::Expense ? expense : income;
            if (!cat.empty() && p.rows[i].categoryId.empty())
                engine::AssignBillCategory(*db, p, i, cat, engine::BillRuleField::Counterparty, {});
        }
    }
    // Sums Rmoney over expense records, those whose id starts with XFH. Rmoney is in units of
    // which 25 yuan is 250000, as the remark query below shows, and Money::fromUnits turns the sum
    // back into Money.
    Money expenses() { return Money::fromUnits(count("select coalesce(sum(Rmoney),0) from consume_record where recordid like 'XFH%'")); }
    // bill_import holds one key per stored row. It stays at zero after a post that fails.
    std::int64_t keys() { return count("select count(*) from bill_import"); }

    std::string wallet, card, savings, food, coffee, shop, gift;
    engine::BillImportDefaults defaults;
};

TEST_F(BillImportTest, PlanProposesEachRowWithItsReason)
{
    struct Case {
        BillSource source;
        Row row;
        bool checked;
        BillSkip skip;
        std::string reason;   // a part of it
        SheetKind kind = SheetKind::Expense;
    };
    const std::vector<Case> cases = {
        {BillSource::Alipay, {"2024-05-01", Out, 25, "美团", "外卖订单", "A1"}, true, BillSkip::None, ""},
        {BillSource::Alipay, {"2024-05-01", In, 88, "张三", "红包", "A2"}, true, BillSkip::None, "", SheetKind::Income},
        {BillSource::Alipay, {"2024-05-01", Neutral, 500, "招商银行", "余额充值", "A3"}, false, BillSkip::Neutral, "不计收支"},
        {BillSource::Alipay, {"2024-05-01", Out, 9, "某店", "水杯", "A4", "交易关闭"}, false, BillSkip::Closed, "交易关闭"},
        {BillSource::Alipay, {"2024-05-01", Out, 9, "某店", "水杯", "A5", "等待确认收货"}, true, BillSkip::None, ""},
        {BillSource::WeChat, {"2024-05-01", Out, 9, "某人", "转账", "W1", "支付失败"}, false, BillSkip::Closed, "支付失败"},
        {BillSource::WeChat, {"2024-05-01", Out, 9, "某人", "转账", "W2", "对方已退还"}, false, BillSkip::Closed, "对方已退还"},
        {BillSource::WeChat, {"2024-05-01", Neutral, 100, "", "零钱提现", "W3", "提现已到账"}, false, BillSkip::Neutral, "不计收支"},
        // Bank rows of platform payments: the platform's bill carries them.
        {BillSource::Cmb, {"2024-05-01", Out, 30, "支付宝-美团", "快捷支付"}, false, BillSkip::Covered, "支付宝"},
        {BillSource::Cmb, {"2024-05-01", Out, 31, "财付通-滴滴出行", "快捷支付"}, false, BillSkip::Covered, "微信支付"},
        {BillSource::Icbc, {"2024-05-01", Out, 32, "深圳市财付通支付科技有限公司", "消费"}, false, BillSkip::Covered, "微信支付"},
        {BillSource::Boc, {"2024-05-01", Out, 33, "支付宝（中国）网络技术有限公司", "网上快捷"}, false, BillSkip::Covered, "支付宝"},
        {BillSource::Cmb, {"2024-05-01", Out, 34, "北京某某物业公司", "物业费"}, true, BillSkip::None, ""},
        {BillSource::Cmb, {"2024-05-01", In, 8000, "某某公司", "代发工资"}, true, BillSkip::None, "", SheetKind::Income},
    };
    // Each case is planned alone, so no row can pair with, or de-duplicate against, another.
    for (const auto& c : cases) {
        const auto p = plan(bill(c.source, {c.row}));
        ASSERT_EQ(p.rows.size(), 1u);
        const auto& r = p.rows[0];
        SCOPED_TRACE(c.row.counterparty + " " + c.row.status);
        EXPECT_EQ(r.checked, c.checked);
        EXPECT_EQ(r.skip, c.skip);
        // find("") returns 0, so a case with an empty reason accepts any reason.
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.bankId, wallet);
        EXPECT_EQ(r.personId, admin.UserId);
        // The amount is proposed unchanged, even for rows that are skipped.
        EXPECT_EQ(r.amount, yuan(c.row.amount));
    }
}

TEST_F(BillImportTest, SecondImportOfAnOverlappingPeriodPostsOnlyTheNewRows)
{
    auto first = plan(bill(BillSource::Alipay, {{"2024-05-01", Out, 25, "美团", "午饭", "A1"},
                                                {"2024-05-02", Out, 40, "超市", "纸巾", "A2"},
                                                {"2024-05-02", In, 88, "张三", "红包", "A3"}}));
    categorise(first, food, gift);
    // Three records: two expenses (XFH) and one income (SRH).
    const auto r1 = post(first);
    EXPECT_EQ(r1.counts.posted, 3);
    ASSERT_EQ(r1.recordIds.size(), 3u);
    EXPECT_EQ(count("select count(*) from consume_record where recordid like 'XFH%'"), 2);
    EXPECT_EQ(count("select count(*) from consume_record where recordid like 'SRH%'"), 1);
    // 1000 - 25 - 40 + 88 = 1023.
    EXPECT_EQ(balance(wallet), yuan(1000 - 25 - 40 + 88));
    // The remark is counterparty, goods and a trailing space.
    EXPECT_EQ(db->scalarText("select remark from consume_record where Rmoney=250000"), "美团 午饭 ");
    EXPECT_TRUE(engine::CheckBalances(*db).ok());

    auto second = plan(bill(BillSource::Alipay, {{"2024-05-02", Out, 40, "超市", "纸巾", "A2"},
                                                 {"2024-05-02", In, 88, "张三", "红包", "A3"},
                                                 {"2024-05-03", Out, 12, "美团", "晚饭", "A4"}}));
    // A2 and A3 carry the same order ids as rows posted before, so they are held back.
    EXPECT_EQ(second.rows[0].skip, BillSkip::AlreadyImported);
    EXPECT_EQ(second.rows[0].reason, "已导入");
    EXPECT_EQ(second.rows[1].skip, BillSkip::AlreadyImported);
    EXPECT_TRUE(second.rows[2].checked);
    // "Select none" then "select all": the imported rows stay out.
    engine::SetAllBillRowsChecked(second, false);
    EXPECT_EQ(engine::CountBillPlan(second).posted, 0);
    engine::SetAllBillRowsChecked(second, true);
    // Select all does not re-check rows that are already imported.
    EXPECT_FALSE(second.rows[0].checked);
    EXPECT_FALSE(second.rows[1].checked);
    EXPECT_TRUE(second.rows[2].checked);
    categorise(second, food);
    const auto r2 = post(second);
    EXPECT_EQ(r2.counts.posted, 1);
    EXPECT_EQ(r2.counts.alreadyImported, 2);
    // Only A4 posts: 1023 - 12 = 1011.
    EXPECT_EQ(balance(wallet), yuan(1000 - 25 - 40 + 88 - 12));

    // Bank rows carry no numbers: date, amount, counterparty and balance pin them down.
    defaults.bankId = card;
    // Two bank rows with equal amounts and counterparties but different dates and balances. They
    // post to the card because the defaults changed before planning.
    const engine::BillFile statement = bill(BillSource::Cmb, {{"2024-05-04", Out, 100, "物业公司", "物业费", {}, {}, {}, {}, false, 4900.0},
                                                              {"2024-05-05", Out, 100, "物业公司", "物业费", {}, {}, {}, {}, false, 4800.0}});
    auto bank = plan(statement);
    categorise(bank, shop);
    post(bank);
    const auto again = plan(statement);
    EXPECT_EQ(again.rows[0].skip, BillSkip::AlreadyImported);
    EXPECT_EQ(again.rows[1].skip, BillSkip::AlreadyImported);
    // Planning again posts nothing, so the card stays at 5000 - 100 - 100 = 4800.
    EXPECT_EQ(balance(card), yuan(4800));
    EXPECT_TRUE(engine::CheckBalances(*db).ok());

    // Once the ledger is emptied its keys no longer hold the rows back.
    engine::EmptyLedgerLines(*db);
    for (const auto& r : plan(statement).rows) EXPECT_TRUE(r.checked) << r.reason;
}

TEST_F(BillImportTest, RefundsAreNettedIntoTheirPayment)
{
    struct Case {
        const char* name;
        BillSource source;
        std::vector<Row> rows;
        // The amount by which the wallet falls for the pair.
        double posted;          // 0: the pair posts nothing
        bool stored = true;     // the pair's keys are kept (a closed payment is not)
    };
    // In the Alipay cases each refund's order id is the payment's id plus a suffix. In the WeChat
    // cases refund and payment share the merchant order.
    const std::vector<Case> cases = {
        {"alipay partial", BillSource::Alipay,
         {{"2024-05-01", Out, 100, "某店", "鞋", "2024050122001", "交易成功"},
          {"2024-05-03", Neutral, 30, "某店", "退款-鞋", "2024050122001_R1", "退款成功", "余额", {}, true}},
         70},
        {"alipay two refunds to nothing", BillSource::Alipay,
         {{"2024-05-03", Neutral, 20, "某店", "退款-鞋", "2024050122002_R1", "退款成功", "余额", {}, true},
          {"2024-05-01", Out, 50, "某店", "鞋", "2024050122002", "交易关闭"},
          {"2024-05-03", Neutral, 30, "某店", "退款-鞋", "2024050122002_R2", "退款成功", "余额", {}, true}},
         0, false},
        {"wechat partial", BillSource::WeChat,
         {{"2024-05-01", Out, 80, "某店", "外卖", "W100", "已退款(¥20.00)", "零钱", "M100"},
          {"2024-05-02", In, 20, "某店", "外卖-退款", "W101", "已退款", "零钱", "M100", true}},
         60},
        {"wechat full", BillSource::WeChat,
         {{"2024-05-01", Out, 80, "某店", "外卖", "W200", "已全额退款", "零钱", "M200"},
          {"2024-05-02", In, 80, "某店", "外卖-退款", "W201", "已退款", "零钱", "M200", true}},
         0},
    };
    // The cases share one database, so each measures the wallet against its own starting balance.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Money before = balance(wallet);
        auto p = plan(bill(c.source, c.rows));
        int checked = 0, netted = 0;
        for (const auto& r : p.rows) {
            checked += r.checked;
            if (r.row.refund) {
                EXPECT_FALSE(r.checked);
                EXPECT_TRUE(r.refundOf.has_value());
                netted += r.skip == BillSkip::RefundNetted;
            }
        }
        // After netting only the payment can be checked, and only when something is left of it.
        EXPECT_EQ(checked, c.posted > 0 ? 1 : 0);
        // Every row except the payment is a refund netted into it. This holds even when a refund
        // comes before its payment in the file.
        EXPECT_EQ(netted, static_cast<int>(c.rows.size()) - 1);
        categorise(p, food);
        post(p);
        // For example, Alipay partial: 100 - 30 = 70 leaves the wallet. The closed payment
        // refunded 20 + 30 leaves nothing.
        EXPECT_EQ(before - balance(wallet), yuan(c.posted));
        // No refund becomes an income record.
        EXPECT_EQ(count("select count(*) from consume_record where recordid like 'SRH%'"), 0);
        // Imported again: every row of the pair is known, or still unchecked.
        for (const auto& r : plan(bill(c.source, c.rows)).rows) {
            EXPECT_FALSE(r.checked) << r.key;
            // Keys are checked only where the case stores them. The closed payment's pair is just
            // left unchecked.
            if (c.stored) EXPECT_EQ(r.skip, BillSkip::AlreadyImported) << r.key;
        }
    }
    EXPECT_TRUE(engine::CheckBalances(*db).ok());
}

TEST_F(BillImportTest, SkippingARefundPairSticksOnTheNextImport)
{
    const auto f = bill(BillSource::Alipay, {{"2024-05-01", Out, 100, "某店", "鞋", "P9", "交易成功"},
                                             {"2024-05-03", Neutral, 30, "某店", "退款-鞋", "P9_1", "退款成功", "余额", {}, true},
                                             {"2024-05-03", Out, 5, "便利店", "水", "P10"}});
    auto p = plan(f);
    categorise(p, food);
    // The choice is made on the payment. It unchecks the payment and its refund together, and
    // checking the refund alone then throws.
    engine::SetRefundChoice(p, 0, engine::RefundChoice::SkipBoth);
    EXPECT_FALSE(p.rows[0].checked);
    EXPECT_THROW(engine::SetBillRowChecked(p, 1, true), engine::Error);
    // Only P10 is left to post, so the wallet ends at 1000 - 5 = 995.
    EXPECT_EQ(engine::CountBillPlan(p).posted, 1);
    post(p);
    EXPECT_EQ(balance(wallet), yuan(995));

    const auto again = plan(f);
    EXPECT_EQ(again.rows[0].skip, BillSkip::AlreadyImported);
    EXPECT_EQ(again.rows[1].skip, BillSkip::AlreadyImported);
    // Both keys are stored, and the payment's reason tells that it was skipped rather than posted.
    EXPECT_NE(again.rows[0].reason.find("跳过"), std::string::npos);
    // A later refund of the skipped payment is skipped with it.
    const auto later = plan(bill(BillSource::Alipay, {{"2024-05-09", Neutral, 10, "某店", "退款-鞋", "P9_2", "退款成功", "余额", {}, true}}));
    EXPECT_FALSE(later.rows[0].checked);
    EXPECT_EQ(later.rows[0].skip, BillSkip::PairSkipped);
}

TEST_F(BillImportTest, RefundOfAPaymentImportedEarlierLowersItsExpense)
{
    // The first import posts under another person. The second clears the default, so the refund's
    // person can only come from the payment.
    defaults.personId = testsupport::addPerson(*db, "李娜").UserId;
    auto first = plan(bill(BillSource::WeChat, {{"2024-05-01", Out, 80, "某店", "外卖", "W1", "支付成功", "招行卡(1234)", "M1"}}));
    engine::AssignBillAccount(*db, first, 0, card);
    engine::AssignBillCategory(*db, first, 0, food, engine::BillRuleField::Counterparty, {});
    post(first);
    // 5000 - 80 = 4920.
    ASSERT_EQ(balance(card), yuan(4920));

    // The next bill overlaps: the payment again (now 已退款) and its refund.
    defaults.personId.clear();
    auto second = plan(bill(BillSource::WeChat, {{"2024-05-01", Out, 80, "某店", "外卖", "W1", "已退款", "招行卡(1234)", "M1"},
                                                 {"2024-05-06", In, 30, "某店", "外卖-退款", "W2", "已退款", "招行卡(1234)", "M1", true}}));
    // The payment's status changed to 已退款, but its key still holds it back.
    EXPECT_EQ(second.rows[0].skip, BillSkip::AlreadyImported);
    const auto& refund = second.rows[1];
    ASSERT_TRUE(refund.checked) << refund.reason;
    EXPECT_EQ(refund.kind, SheetKind::Expense);
    // The refund posts as a negative expense of 30. It takes the category, account and person of
    // the earlier payment.
    EXPECT_EQ(refund.amount, yuan(-30));
    EXPECT_EQ(refund.categoryId, food);
    EXPECT_EQ(refund.bankId, card);
    EXPECT_NE(refund.personId, admin.UserId);   // the payment's person
    const Money spentBefore = expenses();
    post(second);
    // The card rises by 30 and total expenses fall by 30, with no income record.
    EXPECT_EQ(balance(card), yuan(4950));
    EXPECT_EQ(spentBefore - expenses(), yuan(30));
    EXPECT_EQ(count("select count(*) from consume_record where recordid like 'SRH%'"), 0);
    EXPECT_TRUE(engine::CheckBalances(*db).ok());
}

TEST_F(BillImportTest, RulesLearnedInOneImportAreProposedInTheNext)
{
    auto first = plan(bill(BillSource::Alipay, {{"2024-05-01", Out, 25, "美团", "外卖", "A1", "交易成功", "花呗"},
                                                {"2024-05-01", Out, 18, "美团", "外卖", "A2", "交易成功", "余额"},
                                                {"2024-05-02", Out, 30, "星巴克", "拿铁咖啡", "A3", "交易成功", "花呗"}}));
    // The counterparty rule 美团 categorises row 1 at once, because it has the same counterparty.
    engine::AssignBillCategory(*db, first, 0, food, engine::BillRuleField::Counterparty, "美团");
    EXPECT_EQ(first.rows[1].categoryId, food);   // the rule applies at once
    // The keyword rule matches 咖啡 in the goods, which is how 生椰咖啡 in the next import finds coffee.
    engine::AssignBillCategory(*db, first, 2, coffee, engine::BillRuleField::Keyword, "咖啡");
    // The account follows the payment method. Row 2, also paid by 花呗, moves to the card, while row
    // 1, paid from 余额, stays on the wallet.
    engine::AssignBillAccount(*db, first, 0, card);
    EXPECT_EQ(first.rows[2].bankId, card);       // same method
    EXPECT_EQ(first.rows[1].bankId, wallet);
    // An income category on an expense row is refused.
    EXPECT_THROW(engine::AssignBillCategory(*db, first, 0, gift, engine::BillRuleField::Counterparty, {}), engine::Error);
    post(first);

    const auto next = plan(bill(BillSource::Alipay, {{"2024-06-01", Out, 22, "美团", "夜宵", "B1", "交易成功", "花呗"},
                                                     {"2024-06-01", Out, 35, "瑞幸", "生椰咖啡", "B2", "交易成功", "余额"},
                                                     {"2024-06-01", Out, 9, "某店", "牙刷", "B3", "交易成功", "花呗"}}));
    EXPECT_EQ(next.rows[0].categoryId, food);
    EXPECT_EQ(next.rows[0].categoryCaption, "外卖");
    EXPECT_EQ(next.rows[1].categoryId, coffee);
    // 牙刷 matches neither rule, so no category is proposed.
    EXPECT_TRUE(next.rows[2].categoryId.empty());
    EXPECT_EQ(next.rows[0].bankId, card);
    EXPECT_EQ(next.rows[0].bankName, "招行卡");
    EXPECT_EQ(next.rows[1].bankId, wallet);
    // Rules of one platform's methods do not place another's rows.
    EXPECT_EQ(plan(bill(BillSource::WeChat, {{"2024-06-01", Out, 1, "x", "y", "W", "支付成功", "花呗"}})).rows[0].bankId, wallet);
}

TEST_F(BillImportTest, AFailingRowPostsNothing)
{
    const auto f = bill(BillSource::Alipay, {{"2024-05-01", Out, 25, "美团", "外卖", "A1"},
                                             {"2024-05-02", Out, 300, "商场", "外套", "A2"},
                                             {"2024-05-02", Out, 10, "便利店", "水", "A3"}});
    // A blocking budget of 100 yuan on 日用 for May. The 300 yuan coat row exceeds it once it is put
    // under 日用.
    budget("2024年5月", shop, admin.UserId, yuan(100), "拦截");
    // The state before each attempt. Each failure must leave the database exactly as it was.
    const std::string before = snapshot();

    struct Case {
        const char* name;
        std::function<void(engine::BillImportPlan&)> change;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no category", [&](auto& p) { categorise(p, food); p.rows[2].categoryId.clear(); }, "第7行：请填写支出类型！"},
        {"blocking budget", [&](auto& p) { categorise(p, food); engine::AssignBillCategory(*db, p, 1, shop, engine::BillRuleField::Counterparty, {}); },
         "第6行：预算类型：日用"},
        {"account not payable", [&](auto& p) { categorise(p, food); engine::AssignBillAccount(*db, p, 2, savings); },
         "第5行：帐户“定期”不是可支付帐户"},   // the method's account moves every row paid from 余额
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = plan(f);
        c.change(p);
        try {
            post(p);
            ADD_FAILURE() << "posted";
        } catch (const engine::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(snapshot(), before);
        // No key is stored either, so a later import offers the same rows again.
        EXPECT_EQ(keys(), 0);
    }

    // A warning answered No cancels the whole import; Yes posts it.
    db->exec("update ZCbudget set Action='提示'");
    const std::string warned = snapshot();
    auto p = plan(f);
    categorise(p, food);
    engine::AssignBillCategory(*db, p, 1, shop, engine::BillRuleField::Keyword, "外套");
    std::vector<int> asked;
    // Records each line asked about and answers No.
    const auto no = post(p, [&](const engine::BillProposal& r, const engine::BudgetFinding&) { asked.push_back(r.row.line); return false; });
    EXPECT_TRUE(no.cancelled);
    // Only the coat row, at 300 yuan, goes over the 100-yuan budget.
    EXPECT_EQ(asked, std::vector<int>{6});
    EXPECT_EQ(snapshot(), warned);
    EXPECT_EQ(keys(), 0);
    // The keyword rule was not stored, because the import was cancelled.
    EXPECT_EQ(count("select count(*) from bill_rule"), 0);
    // Without a question (the command line) the line is posted and its warning returned.
    const auto yes = post(p);
    EXPECT_FALSE(yes.cancelled);
    ASSERT_EQ(yes.warnings.size(), 1u);
    EXPECT_EQ(yes.warnings[0].rfind("第6行：预算类型：日用", 0), 0u) << yes.warnings[0];
    EXPECT_EQ(yes.recordIds.size(), 3u);
    // All three rows post and store their keys. bill_rule then holds one rule, so categorise's
    // assignments with an empty value stored none.
    EXPECT_EQ(keys(), 3);
    EXPECT_EQ(count("select count(*) from bill_rule"), 1);
    // The coat's 300 yuan counts against the budget, though it exceeds it.
    EXPECT_EQ(used("2024年5月", shop, admin.UserId), yuan(300));
    EXPECT_TRUE(engine::CheckBalances(*db).ok());
}

} // namespace
