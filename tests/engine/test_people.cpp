/*
 * Tests the people register: listing, saving and checking a person's card; rights as they depend
 * on the edition level and on who saves; the message shown when login details change; and deleting
 * a person. Cards start from NewPersonCard, are checked by CheckPersonCard and are written by
 * SavePersonCard, which applies the same checks and throws on failure. LoadPersonCard reopens a
 * card with the password unscrambled. DeletePerson returns a question when the person has ledger
 * lines, and deletes the person together with those lines only when called again with
 * confirmation. The second fixture builds a full ledger and checks that removing a person's lines
 * undoes every stored balance they changed.
 */
#include "support/LedgerBuilders.h"
#include "support/TestSupport.h"

#include "engine/Error.h"
#include "engine/ledger/BalanceChecker.h"
#include "engine/ledger/DemoData.h"
#include "engine/maintenance/BackupRestore.h"
#include "engine/masterdata/BankAccounts.h"
#include "engine/masterdata/People.h"
#include "engine/store/PasswordScrambler.h"
#include "engine/shell/Login.h"

using namespace engine;

namespace {

using testsupport::userOf;

// Each test opens a fresh database that already holds the administrator, so lists start with one
// person.
class PeopleTest : public ::testing::Test {
protected:
    testsupport::TempFolder tmp;
    std::unique_ptr<Database> db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
    // The administrator as a logged-in user with advanced rights.
    const LoggedInUser admin = userOf(AdminUserId, true);

    PersonCard card(const std::string& code, const std::string& name, const std::string& password)
    {
        // Starts from NewPersonCard, so the card carries whatever defaults the engine gives a new
        // person.
        PersonCard c = NewPersonCard(*db);
        c.UserCode = code;
        c.UserName = name;
        c.Password = password;
        return c;
    }

    // Adds a person as the administrator would; returns the id.
    std::string addPerson(const std::string& code, const std::string& name, bool isAdmin = false, bool query = false,
                          int editionLevel = 2)
    {
        PersonCard c = card(code, name, "pw1");
        c.Admin = isAdmin;
        c.Query = query;
        // Saved as the administrator; level 2 is a level with rights levels, as the rights test
        // shows.
        SavePersonCard(*db, c, admin, editionLevel);
        return c.UserId;
    }

    std::string column(const std::string& id, const std::string& col)
    {
        // The column name is spliced into the SQL, while the id is bound.
        Statement q(*db, "select " + col + " from UserDoc where userid=:id");
        q.bind(":id", id);
        return q.step() ? q.text(0) : "<none>";
    }
};

} // namespace

TEST_F(PeopleTest, ListShowsEverybodyToAdvancedUsersAndOnlyTheOwnRowOtherwise)
{
    const std::string zhang = addPerson("b02", "张三");
    addPerson("a01", "李四");
    // Sorted by user number: a01, admin, b02, which puts the administrator in the middle.
    const auto all = ListPeople(*db, admin);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].UserCode, "a01");
    EXPECT_EQ(all[1].UserCode, "admin");
    EXPECT_EQ(all[2].UserName, "张三");

    // Without advanced rights, a user sees only their own row.
    const auto own = ListPeople(*db, userOf(zhang, false));
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].UserId, zhang);
    // A quote in the user's id is data, not SQL.
    EXPECT_TRUE(ListPeople(*db, userOf("x' or '1'='1", false)).empty());
}

TEST_F(PeopleTest, SaveStoresTheScrambledPasswordAndTheBlankConvention)
{
    // Number and name are given padded with spaces to show that saving trims them.
    PersonCard c = card(" u7 ", " 王五 ", "abc123");
    c.Relation = "儿子";
    c.SexId = "男";
    SavePersonCard(*db, c, admin, 2);

    // The stored password is scrambled and unscrambles back to the clear text.
    const std::string stored = column(c.UserId, "UserPassword");
    EXPECT_NE(stored, "abc123");
    EXPECT_EQ(UnscramblePassword(stored), "abc123");
    EXPECT_EQ(column(c.UserId, "UserCode"), "u7");
    EXPECT_EQ(column(c.UserId, "UserName"), "王五");
    // Optional texts are stored with a trailing space, and an empty one as a single space; the
    // number and name are not.
    EXPECT_EQ(column(c.UserId, "Relation"), "儿子 ");
    EXPECT_EQ(column(c.UserId, "Birthday"), " ");
    EXPECT_EQ(column(c.UserId, "sexid"), "男 ");
    // The saved person can log in with the number and password.
    EXPECT_EQ(CheckLogin(*db, "u7", "abc123").outcome, LoginOutcome::Ok);

    // The card reopens with the clear password and trimmed texts.
    const PersonCard back = LoadPersonCard(*db, c.UserId, admin);
    // Loading trims these back and unscrambles the password.
    EXPECT_EQ(back.Password, "abc123");
    EXPECT_EQ(back.Relation, "儿子");
    EXPECT_EQ(back.SexId, "男");
}

TEST_F(PeopleTest, CardChecksRunInOrderAndNameTheField)
{
    addPerson("taken", "甲");
    struct Case {
        const char* code;
        const char* name;
        const char* password;
        PersonField focus;
        std::string message;
    };
    // One character longer than allowed; the message states the limit as 28.
    const std::string tooLong(MaxPasswordLength + 1, 'a');
    // Each case breaks one rule, and focus names the field the form should move to.
    const std::vector<Case> cases = {
        {" ", "名", "pw", PersonField::UserCode, "用户编号不能为空,请确定用户编号!"},
        {"c1", " ", "pw", PersonField::UserName, "姓名不能为空,请确定姓名!"},
        {"c1", "名", "  ", PersonField::Password, "登陆密码不能为空,请确定登陆密码!"},
        {"c1", "名", "Abc", PersonField::Password, PasswordCharactersMessage},
        {"c1", "名", "密码", PersonField::Password, PasswordCharactersMessage},
        {"c1", "名", "ab cd", PersonField::Password, PasswordCharactersMessage},
        {"c1", "名", tooLong.c_str(), PersonField::Password, "登陆密码最多只能有28个字符,请重新填写登陆密码!"},
        {"taken", "名", "pw", PersonField::UserCode, "当前编号出现重复!请重新填写."},
    };
    for (const auto& c : cases) {
        PersonCard p = card(c.code, c.name, c.password);
        const PersonCardCheck check = CheckPersonCard(*db, p);
        EXPECT_FALSE(check.ok) << c.code << "/" << c.password;
        EXPECT_EQ(check.focus, c.focus) << c.code << "/" << c.password;
        EXPECT_EQ(check.message, c.message) << c.code << "/" << c.password;
        // Saving enforces the same rules and writes nothing.
        EXPECT_THROW(SavePersonCard(*db, p, admin, 2), Error);
        // p.UserId was never written, so column finds no row.
        EXPECT_EQ(column(p.UserId, "userid"), "<none>");
    }
    // Exactly MaxPasswordLength characters is accepted.
    EXPECT_TRUE(CheckPersonCard(*db, card("c1", "名", std::string(MaxPasswordLength, 'z'))).ok);
}

TEST_F(PeopleTest, UserNumbersStayUnique)
{
    const std::string a = addPerson("n1", "甲");
    const std::string b = addPerson("n2", "乙");
    // The check trims, so the padded n1 is a duplicate. A blank number gives no message here,
    // because CheckPersonCard catches blanks.
    EXPECT_EQ(CheckNewUserCode(*db, " n1 "), "当前编号出现重复!请重新填写.");
    EXPECT_EQ(CheckNewUserCode(*db, "n3"), "");
    EXPECT_EQ(CheckNewUserCode(*db, "  "), "");

    // Keeping one's own number is fine; taking another person's is not, since
    // login finds a person by number.
    PersonCard pa = LoadPersonCard(*db, a, admin);
    pa.UserName = "甲甲";
    // Saving a card that keeps its own number is not a duplicate.
    SavePersonCard(*db, pa, admin, 2);
    PersonCard pb = LoadPersonCard(*db, b, admin);
    pb.UserCode = "n1";
    // b taking a's number throws, and b's stored number stays n2.
    EXPECT_THROW(SavePersonCard(*db, pb, admin, 2), Error);
    EXPECT_EQ(column(b, "UserCode"), "n2");
}

TEST_F(PeopleTest, RightsFollowTheEditionTheAdministratorAndTheCurrentUser)
{
    // This edition has no rights levels: everybody saved has advanced rights.
    const std::string plain = addPerson("e1", "甲", false, true, EditionLevel);
    EXPECT_EQ(column(plain, "admin"), "-1");
    EXPECT_EQ(column(plain, "query"), "0");

    // With rights levels the administrator sets them as given...
    const std::string viewer = addPerson("e2", "乙", false, true, 2);
    EXPECT_EQ(column(viewer, "admin"), "0");
    EXPECT_EQ(column(viewer, "query"), "-1");
    // ...a user without them keeps what is stored, even on their own card...
    PersonCard own = LoadPersonCard(*db, viewer, userOf(viewer, false, true));
    own.Admin = true;
    own.Query = false;
    SavePersonCard(*db, own, userOf(viewer, false, true), 2);
    EXPECT_EQ(column(viewer, "admin"), "0");
    EXPECT_EQ(column(viewer, "query"), "-1");
    // ...and cannot open or change anybody else's card.
    EXPECT_THROW(LoadPersonCard(*db, AdminUserId, userOf(viewer, false)), Error);
    PersonCard adminCard = LoadPersonCard(*db, AdminUserId, admin);
    adminCard.Password = "stolen";
    EXPECT_THROW(SavePersonCard(*db, adminCard, userOf(viewer, false), 2), Error);
    // The refused save left the administrator's password at its initial value.
    EXPECT_EQ(UnscramblePassword(column(AdminUserId, "UserPassword")), AdminInitialPassword);

    // The administrator always keeps advanced rights and its hint fields.
    adminCard.Admin = false;
    adminCard.Query = true;
    adminCard.PasswordQuestion = " 宠物名字 ";
    adminCard.PasswordAnswer = "旺财";
    // For the administrator, Admin=false and Query=true are overridden. The question is trimmed
    // and stored with a trailing space, and the answer is read back through LoadAdminHint.
    SavePersonCard(*db, adminCard, admin, 2);
    EXPECT_EQ(column(AdminUserId, "admin"), "-1");
    EXPECT_EQ(column(AdminUserId, "query"), "0");
    EXPECT_EQ(column(AdminUserId, "pasask"), "宠物名字 ");
    EXPECT_EQ(LoadAdminHint(*db).answer, "旺财");
}

TEST_F(PeopleTest, CardLayoutShowsOnlyTheRightsTheCurrentUserMayGive)
{
    // On the administrator's own card, the admin box is ticked and locked, query is forced off,
    // and the password hint fields show.
    const auto adminOwn = PersonCardOptions(AdminUserId, admin, 2);
    EXPECT_TRUE(adminOwn.adminForced && adminOwn.adminChecked);
    EXPECT_FALSE(adminOwn.adminEnabled);
    EXPECT_TRUE(adminOwn.queryForcedOff);
    EXPECT_TRUE(adminOwn.hintVisible);

    // The administrator editing someone else at level 2 may set both rights; the hint fields
    // appear only on the administrator's own card.
    const auto other = PersonCardOptions("HRH00000005", admin, 2);
    EXPECT_TRUE(other.adminEnabled && other.queryEnabled);
    EXPECT_FALSE(other.hintVisible);
    // The query box is shown for the false argument and hidden for true.
    EXPECT_TRUE(PersonQueryVisible(other, false));
    EXPECT_FALSE(PersonQueryVisible(other, true));

    // A user without advanced rights can change neither right.
    const auto byPlainUser = PersonCardOptions("HRH00000005", userOf("HRH00000005", false), 2);
    EXPECT_FALSE(byPlainUser.adminEnabled);
    EXPECT_FALSE(byPlainUser.queryEnabled);

    // At level 1, the admin right is forced on, and its box, the rights label and the query box
    // are all hidden.
    const auto household = PersonCardOptions("HRH00000005", admin, 1);
    EXPECT_TRUE(household.adminForced && household.adminChecked);
    EXPECT_FALSE(household.adminVisible);
    EXPECT_FALSE(household.rightsLabelVisible);
    EXPECT_FALSE(PersonQueryVisible(household, false));
}

TEST_F(PeopleTest, LoginChangeMessageNamesTheNumberAndHidesThePassword)
{
    PersonCard opened;   // a new person's card opens with an empty number
    PersonCard edited = opened;
    edited.UserCode = "u9";
    edited.UserName = "赵六";
    edited.Password = "secret9";
    // An empty card against one with a number and password: the message names the number and shows
    // one asterisk per password character, seven for secret9.
    const std::string m = LoginChangeMessage(opened, edited);
    EXPECT_EQ(m, "您已经改变了当前用户的登陆编号和登陆密码，请牢记您的编号与密码。\n赵六 的登陆编号为：u9 登陆密码为：*******");
    EXPECT_EQ(m.find("secret9"), std::string::npos);

    EXPECT_EQ(LoginChangeMessage(edited, edited), "");
    PersonCard renamed = edited;
    renamed.UserName = "赵七";
    renamed.UserCode = " u9 ";
    // A changed name alone, or a number that differs only in spaces, gives no message.
    EXPECT_EQ(LoginChangeMessage(edited, renamed), "");
    PersonCard newPassword = edited;
    newPassword.Password = "other";
    // A new password alone does give one.
    EXPECT_NE(LoginChangeMessage(edited, newPassword), "");
}

TEST_F(PeopleTest, DeleteRules)
{
    const std::string withLines = addPerson("d1", "有账");
    const std::string without = addPerson("d2", "无账");
    // XFH00000001 is the person's line, while XFH00000002 has HRH00000001 as customer. Both have
    // userid HRH00000001, so only the Customer column ties a line to the person.
    db->exec("insert into consume_record(recordid,Customer,userid,Rmoney) values('XFH00000001','" + withLines
             + "','HRH00000001',10000),('XFH00000002','HRH00000001','HRH00000001',20000)");

    // The administrator cannot be deleted, even with confirmation.
    auto r = DeletePerson(*db, AdminUserId, admin, true);
    EXPECT_EQ(r.outcome, PersonDeleteOutcome::Refused);
    EXPECT_EQ(r.message, "当前用户只可以修改姓名、编号与密码等，不可以删除。");
    EXPECT_EQ(column(AdminUserId, "userid"), AdminUserId);

    // A user without advanced rights cannot delete somebody else.
    EXPECT_EQ(DeletePerson(*db, without, userOf(withLines, false), true).outcome, PersonDeleteOutcome::Refused);
    EXPECT_EQ(column(without, "userid"), without);

    // Without confirmation, a person with lines gets a question and nothing changes.
    r = DeletePerson(*db, withLines, admin, false);
    EXPECT_EQ(r.outcome, PersonDeleteOutcome::NeedsQuestion);
    EXPECT_EQ(r.message, "当前人员登记有收支记录,如果删除将无法再查询到该人员的记录,是否要真的删除?");
    EXPECT_EQ(column(withLines, "userid"), withLines);
    EXPECT_EQ(db->scalarInt("select count(*) from consume_record"), 2);

    // Confirmed: the person goes together with the line whose Customer they are, and the other
    // line stays.
    EXPECT_EQ(DeletePerson(*db, withLines, admin, true).outcome, PersonDeleteOutcome::Deleted);
    EXPECT_EQ(column(withLines, "userid"), "<none>");
    EXPECT_EQ(db->scalarText("select group_concat(recordid) from consume_record"), "XFH00000002");

    // Without ledger lines there is no question.
    EXPECT_EQ(DeletePerson(*db, without, admin, false).outcome, PersonDeleteOutcome::Deleted);
    EXPECT_EQ(column(without, "userid"), "<none>");
}

TEST_F(PeopleTest, AFailedDeleteKeepsThePersonAndTheLines)
{
    const std::string p = addPerson("f1", "甲");
    db->exec("insert into consume_record(recordid,Customer,Rmoney) values('XFH00000001','" + p + "',10000)");
    // A trigger that aborts any delete on the lines makes the deletion fail partway.
    db->exec("create trigger keep_lines before delete on consume_record begin select raise(abort,'locked'); end");
    EXPECT_THROW(DeletePerson(*db, p, admin, true), Error);
    EXPECT_EQ(column(p, "userid"), p);
    EXPECT_EQ(db->scalarInt("select count(*) from consume_record"), 1);
    // The person and the line are both kept and no transaction is left open, so the whole deletion
    // is rolled back as one.
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(PeopleTest, SaveKeepsColumnsTheCardDoesNotShow)
{
    const std::string p = addPerson("k1", "甲");
    // Sets a column the card has no field for.
    db->exec("update UserDoc set IDCard='110101199001011234' where userid='" + p + "'");
    PersonCard c = LoadPersonCard(*db, p, admin);
    c.UserName = "甲乙";
    SavePersonCard(*db, c, admin, 2);
    // The save updated the row in place: the hidden column keeps its value and no second row
    // appears.
    EXPECT_EQ(column(p, "IDCard"), "110101199001011234");
    EXPECT_EQ(db->scalarInt("select count(*) from UserDoc where userid='" + p + "'"), 1);
}

// ------------------------------------------------------------ deleting a person with a ledger

namespace {

using ledgertest::Money;
using ledgertest::yuan;

// A household ledger with lines of every kind, some of them the person's who
// is deleted, some of them other people's that stay.
class PersonDeletionTest : public ledgertest::LedgerFixture {
protected:
    // Two people with April and May food budgets each, one contact with opening receivable and
    // payable amounts, a payable and a receivable entry whose whole amount is still open, and one
    // stock item.
    void SetUp() override
    {
        LedgerFixture::SetUp();
        wife = person("李娜");
        son = person("张子涵");
        card = account("工资卡", true, yuan(1000));
        food = leaf("买菜");
        salary = leaf("工资", SheetKind::Income, "职业");
        for (const auto& who : {wife.UserId, son.UserId}) {
            budget("2024年4月", food, who, yuan(500), "放过");
            budget("2024年5月", food, who, yuan(500), "放过");
        }
        db->exec("insert into AddressList(Linkid,LinkCode,Linkman,ysye,yfye,usye,ufye,beactive)"
                 " values('TXH00000001','01','王老板',3000000,5000000,0,0,-1)");
        db->exec("insert into fixedsz(fixedid,fixedtype,Rmoney,Rye,userid,Customer,Linkid) values"
                 "('YFH00000001','欠款',5000000,5000000,'HRH00000001','HRH00000001','TXH00000001'),"
                 "('YSH00000001','应收',3000000,3000000,'HRH00000001','HRH00000001','TXH00000001')");
        db->exec("insert into Stockpile(Stockid,StockName,mlv,cbje,kcje,beactive) values('KCH00000001','大米',20,0,0,-1)");
    }

    // A loan or repayment line with the effects its form applies (the loan
    // forms write these; here they are made by hand).
    void loanLine(const std::string& id, Money amount, const std::string& bank, const std::string& customer,
                  const std::string& loan = " ")
    {
        // The kind comes from the id's first three letters. JRH and JCH are loans and HJR and HJC
        // their repayments; JRH and HJR are borrowing, the other two lending.
        const std::string kind = id.substr(0, 3);
        const bool isLoan = kind == "JRH" || kind == "JCH";
        auto st = db->prepare("insert into consume_record(recordid,recordtype,Rmoney,Rye,BankId,Rdate,userid,Customer,"
                              "TreeNodeID,Linkid,remark) values(:id,:type,:m,:rye,:bank,'2024-05-06',:c,:c,:loan,'TXH00000001',' ')");
        st.bind(":id", id).bind(":type", kind).bind(":m", amount).bind(":bank", bank).bind(":c", customer).bind(":loan", loan);
        // A loan's Rye starts at its amount; a repayment has no Rye of its own and moves its
        // loan's Rye instead.
        if (isLoan) st.bind(":rye", amount); else st.bindNull(":rye");
        st.exec();
        const bool borrowing = kind == "JRH" || kind == "HJR";
        // The account's money moves by the amount, together with Borrow for borrowing kinds or
        // Loan for lending ones.
        auto acc = db->prepare(std::string("update BankType set RMoney=RMoney+:m,") + (borrowing ? "Borrow=Borrow" : "Loan=Loan") +
                               "+:m where BankId=:bank");
        acc.bind(":m", amount).bind(":bank", bank).exec();
        // A borrowing raises what the household owes, its repayment lowers
        // it; a lending raises what is owed to it, its collection lowers it.
        auto contact = db->prepare(borrowing ? "update AddressList set yfye=yfye+:m" : "update AddressList set ysye=ysye-:m");
        // Worked through: HJR -100 lowers yfye by 100; JCH -250 raises ysye by 250, since ysye -
        // (-250); HJC 90 then lowers ysye by 90.
        contact.bind(":m", amount).exec();
        if (!isLoan) {
            auto rye = db->prepare("update consume_record set Rye=Rye+:m where recordid=:loan");
            // For HJC 90 against JCH -250, the loan's Rye becomes -250 + 90 = -160.
            rye.bind(":m", amount).bind(":loan", loan).exec();
        }
    }

    // Every stored balance, including those the checker cannot recompute.
    std::string balances()
    {
        // Writes every row as |-separated values with <null> for nulls, so two dumps compare as
        // plain strings.
        std::ostringstream out;
        for (const char* sql : {"select BankId,RMoney,Borrow,Loan from BankType order by BankId",
                                "select Linkid,ysye,yfye,usye,ufye from AddressList order by Linkid",
                                "select fixedid,Rye from fixedsz order by fixedid",
                                "select Stockid,cbje,kcje from Stockpile order by Stockid",
                                "select BdgMonth,BdgType,BdgMan,UseJe from ZCbudget order by rowid",
                                "select recordid,Rye from consume_record order by recordid"}) {
            auto q = db->prepare(sql);
            while (q.step()) {
                for (int i = 0; i < q.columnCount(); ++i) out << (q.isNull(i) ? "<null>" : q.text(i)) << "|";
                out << "\n";
            }
        }
        return out.str();
    }

    void expectBalancesAgree()
    {
        // CheckBalances recomputes balances from the lines, and each difference becomes a separate
        // failure with its description.
        const auto report = engine::CheckBalances(*db);
        for (const auto& d : report.differences) ADD_FAILURE() << engine::DescribeDifference(d);
    }

    // The wife's lines: every kind a ledger writer makes.
    void postWifesLedger()
    {
        const std::string boss = "TXH00000001";
        // Expense lines: one that moves stock, one that settles the payable YFH00000001, and one
        // plain line.
        engine::PostDaySheet(*db, sheet(SheetKind::Expense, {stocked(line(food, yuan(80), cash, wife.UserId, "2024-05-03"), "KCH00000001", 20),
                                                             settling(line(food, yuan(200), card, wife.UserId, "2024-05-03"), "YFH00000001", boss),
                                                             line(food, yuan(15.5), card, wife.UserId, "2024-04-12")}), admin);
        // A prepayment to the contact.
        engine::PostDaySheet(*db, sheet(SheetKind::Expense, {prepaying(line(food, yuan(60), cash, wife.UserId, "2024-04-12"), boss)}), admin);
        // Income lines: one settling the receivable, one prepaying and one moving stock.
        engine::PostDaySheet(*db, sheet(SheetKind::Income, {settling(line(salary, yuan(120), card, wife.UserId, "2024-05-04"), "YSH00000001", boss),
                                                            prepaying(line(salary, yuan(40), cash, wife.UserId, "2024-05-04"), boss),
                                                            stocked(line(salary, yuan(50), cash, wife.UserId, "2024-05-04"), "KCH00000001", 20)}), admin);
        engine::TransferSheet t;
        t.today = "2024-05-20";
        t.lines = {transfer(cash, card, yuan(70), wife.UserId, "2024-05-05")};
        engine::PostTransferSheet(*db, t, admin);
        // A balance adjustment of -33 on the card, made as the wife.
        engine::PostBalanceAdjustment(*db, {card, yuan(-33), "2024-05-05"}, wife);
        // She repays part of the household's borrowing and lends money that
        // is partly collected.
        loanLine("HJR00000001", yuan(-100), card, wife.UserId, "JRH00000001");
        // JCH00000001 carries no loan reference; the HJC line after it collects part of it.
        loanLine("JCH00000001", yuan(-250), cash, wife.UserId);
        loanLine("HJC00000001", yuan(90), cash, wife.UserId, "JCH00000001");
    }

    engine::LoggedInUser wife, son;
    std::string card, food, salary;
    // cash is the engine's own cash account id.
    const std::string cash = engine::CashAccountId;
};

} // namespace

TEST_F(PersonDeletionTest, RemovedLinesTakeEveryStoredEffectWithThem)
{
    // The others' lines, which stay.
    engine::PostDaySheet(*db, sheet(SheetKind::Expense, {line(food, yuan(25), cash, son.UserId, "2024-05-03")}), admin);
    engine::PostDaySheet(*db, sheet(SheetKind::Income, {line(salary, yuan(900), card, son.UserId, "2024-05-03")}), admin);
    // The household's loan of 300 on the card, which the wife's HJR line later repays in part.
    loanLine("JRH00000001", yuan(300), card, engine::AdminUserId);
    // Taken before any of the wife's lines, so after her deletion every balance must match it
    // again.
    const std::string before = balances();

    postWifesLedger();
    expectBalancesAgree();
    const auto wifesLines = count("select count(*) from consume_record where Customer='" + wife.UserId + "'");
    // 13 lines carry her as Customer across all the kinds posted above.
    ASSERT_EQ(wifesLines, 13);
    ASSERT_NE(balances(), before);

    const std::string backups = folder.file("BACK");
    // Without confirmation, the answer is a question and the backup folder is not even created.
    auto r = DeletePerson(*db, wife.UserId, admin, false, backups);
    ASSERT_EQ(r.outcome, PersonDeleteOutcome::NeedsQuestion);
    EXPECT_FALSE(std::filesystem::exists(backups));
    r = DeletePerson(*db, wife.UserId, admin, true, backups);
    ASSERT_EQ(r.outcome, PersonDeleteOutcome::Deleted);
    // linesRemoved counts exactly her lines.
    EXPECT_EQ(r.linesRemoved, wifesLines);
    EXPECT_EQ(count("select count(*) from consume_record where Customer='" + wife.UserId + "'"), 0);
    // Her stock moves go too; no other line moved stock.
    EXPECT_EQ(count("select count(*) from Stock_record"), 0);
    EXPECT_EQ(count("select count(*) from UserDoc where userid='" + wife.UserId + "'"), 0);

    expectBalancesAgree();
    // Every stored balance is back to its earlier value, including those CheckBalances cannot
    // recompute, such as the loan's Rye and the budgets' use.
    EXPECT_EQ(balances(), before);

    // The backup was written first, into the backup folder, and the message
    // says where it is.
    ASSERT_FALSE(r.backupPath.empty());
    // The backup lies directly in the given folder and has the .bak extension. It passes the
    // archive check, and its path appears in the message.
    EXPECT_EQ(std::filesystem::path(r.backupPath).parent_path(), std::filesystem::path(backups));
    EXPECT_EQ(std::filesystem::path(r.backupPath).extension(), ".bak");
    EXPECT_NO_THROW(CheckBackupArchive(r.backupPath));
    EXPECT_NE(r.message.find(r.backupPath), std::string::npos) << r.message;
}

TEST(PersonDeletion, DemoHouseholdStaysConsistentAfterEachPersonGoes)
{
    testsupport::TempFolder folder;
    auto db = testsupport::makeDatabase(folder.file("Quorvanta.mdb"));
    DemoOptions options;
    options.years = 1;
    options.endDate = "2024-05-31";
    // One year of demo data.
    FillDemoData(*db, options);
    const LoggedInUser admin = testsupport::userOf(AdminUserId, true);
    // Every customer other than HRH00000001, each deleted in turn.
    Statement people(*db, "select distinct Customer from consume_record where Customer<>'HRH00000001' order by Customer");
    std::vector<std::string> ids;
    while (people.step()) ids.push_back(people.text(0));
    // At least two, so a later deletion runs on a database that an earlier one already changed.
    ASSERT_GE(ids.size(), 2u);
    for (const auto& id : ids) {
        SCOPED_TRACE(id);
        ASSERT_EQ(DeletePerson(*db, id, admin, true).outcome, PersonDeleteOutcome::Deleted);
        const auto report = CheckBalances(*db);
        // After each deletion, the recomputed balances must agree with the stored ones.
        for (const auto& d : report.differences) ADD_FAILURE() << DescribeDifference(d);
    }
}

TEST_F(PersonDeletionTest, AFailedBackupDeletesNothing)
{
    postWifesLedger();
    const auto before = snapshot();
    // A file where the backup folder should be: the folder cannot be made.
    testsupport::writeFile(folder.file("BACK"), "x");
    EXPECT_THROW(DeletePerson(*db, wife.UserId, admin, true, folder.file("BACK")), Error);
    // The failed backup stops everything: the snapshot and the person are unchanged, so the backup
    // is made before anything is deleted.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(count("select count(*) from UserDoc where userid='" + wife.UserId + "'"), 1);
}
