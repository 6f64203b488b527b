// Window tests of importing a bill ("导入账单", FBillImport): opened from the
// menu command and from the day sheets, a bill file chosen in the file dialog,
// the reasons of the rows left out, a category remembered for a counterparty,
// the refund choice, posting into the ledger and the second look at the same
// bill, a budget warning answered No, and a bad file.
#include "support/Builders.h"
#include "support/Modal.h"
#include "support/TestHome.h"
#include "support/Toolbar.h"
#include "support/Windows.h"

#include "engine/shell/MenuModel.h"
#include "engine/store/Database.h"
#include "engine/store/TextRules.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/bills/BillImportWindow.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridEditors.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/ledger/ExpenseSheet.h"

#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QMenu>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <deque>
#include <memory>

using testsupport::TestHome;
using testsupport::yuan;
using ui::BillImportWindow;
using ui::MessageAnswer;
using ui::ScriptedAnswerer;

namespace {

// The user every test logs in as; the budget test also stores it as the budget's person and user.
const char* const kAdmin = "HRH00000001";

// An Alipay export as the platform writes it: a block of export information,
// the header, the rows (order numbers with a trailing tab), and the totals.
const char* const kAlipayHead =
    "支付宝交易明细\n"
    "导出信息：\n"
    "姓名：张三\n"
    "支付宝账户：zhang***@example.com\n"
    "起始时间：[2024-05-01 00:00:00]    终止时间：[2024-05-31 23:59:59]\n"
    "共5笔记录\n"
    "特别提示：\n"
    "1.本回单内容可表明支付宝受理了此笔业务，但不代表交易成功。\n"
    "------------------------------------------------------------------------------------电子客户回单\n"
    "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,交易状态,交易订单号,商家订单号,备注,\n";

// Six rows with distinct goods texts, so rowOf finds each one: two rows from the same
// counterparty, a transfer marked 不计收支, a closed trade, and a 99.00 payment with its 30.00 refund,
// which shares the merchant order M0005 and carries the payment's order number plus a suffix.
const char* const kAlipayRows =
    "2024-05-03 12:01:05,餐饮美食,老王面馆,wang***@163.com,牛肉面,支出,26.00,余额,交易成功,2024050322001100000001\t,M0001\t,,\n"
    "2024-05-04 08:10:00,餐饮美食,老王面馆,wang***@163.com,早点,支出,12.50,余额,交易成功,2024050422001100000002\t,M0002\t,,\n"
    "2024-05-05 09:00:00,投资理财,余额宝,,余额宝-转入,不计收支,500.00,余额,交易成功,2024050522001100000003\t,,,\n"
    "2024-05-06 19:30:00,日用百货,好又多超市,,洗衣液,支出,45.90,花呗,交易关闭,2024050622001100000004\t,M0004\t,,\n"
    "2024-05-07 20:00:00,服饰装扮,衣衣小店,,T恤,支出,99.00,余额,交易成功,2024050722001100000005\t,M0005\t,,\n"
    "2024-05-09 10:00:00,退款,衣衣小店,,退款-T恤,不计收支,30.00,余额,退款成功,2024050722001100000005_R01\t,M0005\t,,\n";

// QVERIFY returns from this helper alone on failure; the test records the failure and carries on.
void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

// Each test gets a fresh TestHome from init, and cleanup removes it together with the windows and
// the picker that depend on it.
class TestBillImport : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestHome> m_home;
    // The id that addLeaf returned for the new leaf.
    std::string m_noodles;   // the expense leaf chosen in the tests
    std::string m_clothes;
    // Consumed front first by the picker installed in init; pickCategory waits for the queue to
    // empty.
    std::deque<std::string> m_picks;   // category ids the scripted picker chooses

    engine::Database& db() { return m_home->db(); }
    QString billPath() { return m_home->file(QStringLiteral("alipay.csv")); }

    // Counts only lines whose recordid starts with XFH; where is joined with "and", and the
    // default 1=1 keeps every such line.
    std::int64_t ledgerLines(const char* where = "1=1")
    {
        return db().scalarInt(std::string("select count(*) from consume_record where recordid like 'XFH%' and ") + where);
    }

    // Opens the window through the menu command and the bill through 打开账单….
    BillImportWindow* openBill(ScriptedAnswerer& answers, const QString& path)
    {
        // The window is looked up by its object name once the command has run; a command that
        // fails or opens nothing yields nullptr.
        if (!ui::RunCommand(QStringLiteral("导入账单"), QString())) return nullptr;
        auto* window = qobject_cast<BillImportWindow*>(ui::FindOpenForm(QStringLiteral("FBillImport")));
        if (!window) return nullptr;
        // The file is queued before the press, because the file dialog the button opens is
        // answered from that queue.
        answers.queueFile(path);
        if (!testsupport::pressToolbarButton(window, QStringLiteral("打开账单…(&O)"))) return nullptr;
        return window;
    }

    int rowOf(BillImportWindow* w, const QString& goods)
    {
        // The goods texts of the bill differ row by row, so the goods column identifies a row.
        return w->model()->findRow(BillImportWindow::ColGoods, goods);
    }
    QString cell(BillImportWindow* w, const QString& goods, int column)
    {
        return w->model()->text(rowOf(w, goods), column);
    }
    bool checked(BillImportWindow* w, const QString& goods)
    {
        return w->model()->isChecked(rowOf(w, goods), BillImportWindow::ColCheck);
    }

    // Typing into the category cell opens the picker, as in the day sheets.
    void pickCategory(BillImportWindow* w, int row, const std::string& categoryId)
    {
        // Queued before the key press, since the picker pops the queue while the key is handled.
        m_picks.push_back(categoryId);
        w->grid()->setFocus();
        w->grid()->setCurrentIndex(w->model()->index(row, BillImportWindow::ColCategory));
        // Any letter typed into the category cell opens the picker; Z is just a letter.
        QTest::keyClick(w->grid()->viewport(), Qt::Key_Z);
        // Fails after the timeout when the picker never ran and the id is still queued.
        QTRY_VERIFY(m_picks.empty());
    }

    // Chooses a name in a pick-list cell of the grid, as a person types it.
    void typeInto(BillImportWindow* w, int row, int column, const QString& text)
    {
        ui::DataGrid* grid = w->grid();
        grid->setFocus();
        grid->setCurrentIndex(w->model()->index(row, column));
        // F2 opens the editor of the current cell; the column must edit through a combo box for
        // the typing below to work.
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget* editor = grid->activeEditor();
        QVERIFY(editor);
        auto* combo = qobject_cast<QComboBox*>(editor);
        QVERIFY(combo);
        combo->lineEdit()->selectAll();
        // selectAll followed by insert replaces the whole current text with the new name.
        combo->lineEdit()->insert(text);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(grid->activeEditor() == nullptr);
    }

    void toggleCheck(BillImportWindow* w, int row)
    {
        w->grid()->setFocus();
        w->grid()->setCurrentIndex(w->model()->index(row, BillImportWindow::ColCheck));
        // Space toggles the check box of the current cell.
        QTest::keyClick(w->grid(), Qt::Key_Space);
    }

private slots:
    void init()
    {
        // The order matters: the leaves need the database, and the picker reads captions from it.
        m_home = std::make_unique<TestHome>();
        m_home->loginAs(kAdmin);
        m_noodles = testsupport::addLeaf(db(), "面食");
        m_clothes = testsupport::addLeaf(db(), "衣服");
        m_picks.clear();
        // The kind, parent widget and text are ignored; with nothing queued the picker returns
        // false, meaning no choice was made.
        ui::SetCategoryPicker([this](engine::CategoryKind, engine::CategoryChoice& choice, QWidget*, const QString&) {
            if (m_picks.empty()) return false;
            choice.NodeId = m_picks.front();
            choice.Caption = db().scalarText(
                ("select TreeNodeCaption from TreeStruMx where TreeNodeID='" + m_picks.front() + "'").c_str());
            m_picks.pop_front();
            return true;
        });
        // Header, six rows, then a separator and a totals line after the rows.
        writeText(billPath(), QByteArray(kAlipayHead) + kAlipayRows + "------------\n共6笔记录\n");
    }

    void cleanup()
    {
        // Windows go before the home, since they work over its data folder; the empty picker drops
        // the lambda that captures this.
        testsupport::deleteOpenWindows<BillImportWindow>();
        testsupport::deleteOpenWindows<ui::ExpenseSheet>();
        ui::SetCategoryPicker({});
        m_home.reset();
    }

    void commandHasItsPlaceInTheMenuAndOnTheDaySheets()
    {
        // The default menu offers it right after 支出登记.
        const auto menu = engine::MakeTreeMenu(db(), kAdmin);
        QVERIFY(!menu.empty());
        QStringList ledger;
        for (const auto& item : menu.front().children) ledger << QString::fromStdString(item.caption);
        // 导入账单 must sit directly after 支出登记 among the first menu's children.
        QCOMPARE(ledger.indexOf(QStringLiteral("导入账单")), ledger.indexOf(QStringLiteral("支出登记")) + 1);

        ScriptedAnswerer answers;
        ui::ExpenseSheet sheet(m_home->session());
        QVERIFY(sheet.initialise());
        sheet.show();
        QVERIFY(testsupport::pressToolbarButton(&sheet, QStringLiteral("导入账单(&I)")));
        auto* window = qobject_cast<BillImportWindow*>(ui::FindOpenForm(QStringLiteral("FBillImport")));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("导入账单"));
        // A second press raises the same window.
        QVERIFY(testsupport::pressToolbarButton(&sheet, QStringLiteral("导入账单(&I)")));
        QCOMPARE(testsupport::openWindowsNamed(QStringLiteral("FBillImport")), 1);
        // Opening and raising the window asks the user nothing.
        QVERIFY(answers.unanswered().isEmpty());
    }

    void planIsShownPostedAndRecognisedAgain()
    {
        ScriptedAnswerer answers;
        BillImportWindow* w = openBill(answers, billPath());
        QVERIFY(w);
        // One file dialog was shown, and its filter offers spreadsheets as well.
        QCOMPARE(answers.fileRequests().size(), std::size_t(1));
        QVERIFY(answers.fileRequests().front().filter.contains(QStringLiteral("*.xlsx")));
        QCOMPARE(w->sourceLabel()->text(), QStringLiteral("支付宝账单"));
        // All six rows are listed, including those left out.
        QCOMPARE(w->model()->rowCount(), 6);

        // Rows left out are unchecked and say why.
        for (const QString& goods : {QStringLiteral("余额宝-转入"), QStringLiteral("洗衣液"), QStringLiteral("退款-T恤")}) {
            QVERIFY2(!checked(w, goods), qPrintable(goods));
            QVERIFY2(!cell(w, goods, BillImportWindow::ColReason).isEmpty(), qPrintable(goods));
        }
        // The refunded payment is offered netted: 99 - 30.
        QCOMPARE(cell(w, QStringLiteral("T恤"), BillImportWindow::ColReason), QStringLiteral("净额入账"));
        // 99.00 paid minus 30.00 refunded gives 69.00.
        QCOMPARE(cell(w, QStringLiteral("T恤"), BillImportWindow::ColAmount), QStringLiteral("69.00"));

        // A category chosen for one row of 老王面馆, remembered for the
        // counterparty, reaches the other row.
        answers.queueAnswer(MessageAnswer::Yes);
        pickCategory(w, rowOf(w, QStringLiteral("牛肉面")), m_noodles);
        QCOMPARE(cell(w, QStringLiteral("牛肉面"), BillImportWindow::ColCategory), QStringLiteral("面食"));
        // QTRY because the other row of the same counterparty may be filled after the pick
        // returns.
        QTRY_COMPARE(cell(w, QStringLiteral("早点"), BillImportWindow::ColCategory), QStringLiteral("面食"));
        // Chosen for this row only: the rule is not made.
        answers.queueAnswer(MessageAnswer::No);
        pickCategory(w, rowOf(w, QStringLiteral("T恤")), m_clothes);
        QCOMPARE(cell(w, QStringLiteral("T恤"), BillImportWindow::ColCategory), QStringLiteral("衣服"));

        QVERIFY(answers.unanswered().isEmpty());

        // Cleared so that lastText is the posting's own message.
        answers.clear();
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("过账(&P)")));
        // Checked rows are 牛肉面, 早点 and T恤, so three lines are written: two under noodles and the
        // netted 69.00 under clothes.
        QVERIFY2(answers.lastText().startsWith(QStringLiteral("已导入 3 笔")), qPrintable(answers.lastText()));
        QCOMPARE(ledgerLines(), 3);
        QCOMPARE(db().scalarInt(("select count(*) from consume_record where TreeNodeID='" + m_noodles + "'").c_str()), 2);
        // Rmoney holds the integer units of Money, so the comparison goes through units().
        QCOMPARE(db().scalarInt(("select Rmoney from consume_record where TreeNodeID='" + m_clothes + "'").c_str()),
                 yuan(69).units());

        // After posting the plan is made again: the posted rows are already imported.
        QTRY_VERIFY(!checked(w, QStringLiteral("牛肉面")));
        for (const QString& goods : {QStringLiteral("牛肉面"), QStringLiteral("早点"), QStringLiteral("T恤")})
            QVERIFY2(cell(w, goods, BillImportWindow::ColReason).contains(QStringLiteral("已导入")), qPrintable(goods));
        QVERIFY(w->countsLabel()->text().startsWith(QStringLiteral("将导入 0 笔")));
        // "Select all" leaves the imported rows out.
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("全选(&A)")));
        QVERIFY(!checked(w, QStringLiteral("牛肉面")));
        QVERIFY(w->countsLabel()->text().startsWith(QStringLiteral("将导入 0 笔")));

        // Posting again writes nothing twice.
        answers.clear();
        // The press itself must still work; only the ledger stays unchanged at three lines.
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("过账(&P)")));
        QCOMPARE(ledgerLines(), 3);
        QVERIFY(answers.unanswered().isEmpty());
    }

    void choicesInTheGridChangeWhatIsPosted()
    {
        // The account is added before the window opens, so that the account column offers it.
        const std::string card = testsupport::addAccount(db(), "招行卡");
        ScriptedAnswerer answers;
        BillImportWindow* w = openBill(answers, billPath());
        QVERIFY(w);
        // Both refund pair rows skipped; one noodle row unchecked by hand.
        typeInto(w, rowOf(w, QStringLiteral("T恤")), BillImportWindow::ColReason, QStringLiteral("都不记"));
        QTRY_VERIFY(!checked(w, QStringLiteral("T恤")));
        toggleCheck(w, rowOf(w, QStringLiteral("早点")));
        QTRY_VERIFY(!checked(w, QStringLiteral("早点")));
        // Only 牛肉面 is still checked, and it has no category yet.
        QTRY_VERIFY2(w->countsLabel()->text().startsWith(QStringLiteral("将导入 1 笔")), qPrintable(w->countsLabel()->text()));

        // A checked row without a category: the import fails as a whole.
        answers.clear();
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("过账(&P)")));
        // No lines at all are written, not even those that would be valid.
        QVERIFY2(answers.lastText().startsWith(QStringLiteral("导入失败...")), qPrintable(answers.lastText()));
        QCOMPARE(ledgerLines(), 0);

        // Another account from the grid's pick list.
        typeInto(w, rowOf(w, QStringLiteral("牛肉面")), BillImportWindow::ColAccount, QStringLiteral("招行卡"));
        QTRY_COMPARE(cell(w, QStringLiteral("牛肉面"), BillImportWindow::ColAccount), QStringLiteral("招行卡"));
        answers.queueAnswer(MessageAnswer::Yes);
        pickCategory(w, rowOf(w, QStringLiteral("牛肉面")), m_noodles);
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("过账(&P)")));
        QCOMPARE(ledgerLines(), 1);
        // The single line is the 26.00 row, stored as 260000 units, on the chosen card.
        QCOMPARE(ledgerLines(("Rmoney=260000 and BankId='" + card + "'").c_str()), 1);
        QVERIFY(answers.unanswered().isEmpty());
    }

    void categoryRememberedForAKeywordFromTheRowMenu()
    {
        ScriptedAnswerer answers;
        BillImportWindow* w = openBill(answers, billPath());
        QVERIFY(w);
        const int row = rowOf(w, QStringLiteral("牛肉面"));
        // The row's menu, then the keyword (the goods text, narrowed to "面").
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            auto* entry = menu->findChild<QAction*>(QStringLiteral("PMRuleKeyword"));
            QVERIFY(entry);
            menu->setActiveAction(entry);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // The dialog opened by the keyword entry is prefilled with the goods text; narrowing it to
        // 面 makes the rule match any goods containing that character.
        testsupport::whenModal<QInputDialog>([](QInputDialog* dialog) {
            QCOMPARE(dialog->textValue(), QStringLiteral("牛肉面"));
            dialog->setTextValue(QStringLiteral("面"));
            dialog->accept();
        });
        // After the keyword is accepted, the picker is asked for the category, so its id is queued
        // first.
        m_picks.push_back(m_noodles);
        const QRect cellRect = w->grid()->visualRect(w->model()->index(row, BillImportWindow::ColGoods));
        // The event carries both the cell's centre in viewport coordinates and the same point in
        // screen coordinates.
        QContextMenuEvent event(QContextMenuEvent::Mouse, cellRect.center(), w->grid()->viewport()->mapToGlobal(cellRect.center()));
        QApplication::sendEvent(w->grid()->viewport(), &event);
        QTRY_VERIFY(m_picks.empty());
        QCOMPARE(cell(w, QStringLiteral("牛肉面"), BillImportWindow::ColCategory), QStringLiteral("面食"));
        // A keyword rule is not a counterparty rule: 早点 of the same shop stays open.
        QCOMPARE(cell(w, QStringLiteral("早点"), BillImportWindow::ColCategory), QString());

        // Posted alone, the rule is stored; the next bill proposes it for
        // goods holding the keyword, whoever sold them.
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("全不选(&N)")));
        QTRY_VERIFY(!checked(w, QStringLiteral("牛肉面")));
        toggleCheck(w, rowOf(w, QStringLiteral("牛肉面")));
        QTRY_VERIFY(w->countsLabel()->text().startsWith(QStringLiteral("将导入 1 笔")));
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("过账(&P)")));
        QCOMPARE(ledgerLines(), 1);

        const QString next = m_home->file(QStringLiteral("alipay-june.csv"));
        // A different seller with goods holding 面, and only the header before it, so the new plan
        // has one row.
        writeText(next, QByteArray(kAlipayHead) +
                            "2024-06-02 12:00:00,餐饮美食,张记面馆,,炸酱面,支出,22.00,余额,交易成功,2024060222001100000009\t,M0009\t,,\n");
        answers.queueFile(next);
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("打开账单…(&O)")));
        QTRY_COMPARE(w->model()->rowCount(), 1);
        // The category comes from the stored keyword rule, not from any counterparty rule.
        QCOMPARE(cell(w, QStringLiteral("炸酱面"), BillImportWindow::ColCategory), QStringLiteral("面食"));
        QVERIFY(answers.unanswered().isEmpty());
    }

    void newDefaultAccountAsksBeforeDroppingChoices()
    {
        // A second account gives the default-account box another entry to move to.
        testsupport::addAccount(db(), "招行卡");
        ScriptedAnswerer answers;
        BillImportWindow* w = openBill(answers, billPath());
        QVERIFY(w);
        // The row's account before the change, which follows the default.
        const QString before = cell(w, QStringLiteral("早点"), BillImportWindow::ColAccount);
        QVERIFY(w->accountBox()->count() >= 2);
        // No: the category is kept for this row only.
        answers.queueAnswer(MessageAnswer::No);
        pickCategory(w, rowOf(w, QStringLiteral("牛肉面")), m_noodles);

        // Cancelled: the choice stays and so does the default.
        const int index = w->accountBox()->currentIndex();
        answers.clear();
        answers.queueAnswer(MessageAnswer::Cancel);
        w->accountBox()->setFocus();
        // Down from the first entry, Up otherwise, so the key always lands on another entry.
        QTest::keyClick(w->accountBox(), index == 0 ? Qt::Key_Down : Qt::Key_Up);
        // Changing the default with a choice in the grid asks once before going on.
        QCOMPARE(answers.messages().size(), std::size_t(1));
        // Cancel keeps the old entry selected.
        QCOMPARE(w->accountBox()->currentIndex(), index);
        QCOMPARE(cell(w, QStringLiteral("牛肉面"), BillImportWindow::ColCategory), QStringLiteral("面食"));

        // Confirmed: planned afresh on the new default.
        answers.queueAnswer(MessageAnswer::Ok);
        QTest::keyClick(w->accountBox(), index == 0 ? Qt::Key_Down : Qt::Key_Up);
        // The pick made earlier is gone, and the rows now carry the new default account.
        QTRY_COMPARE(cell(w, QStringLiteral("牛肉面"), BillImportWindow::ColCategory), QString());
        QCOMPARE(cell(w, QStringLiteral("早点"), BillImportWindow::ColAccount), w->accountBox()->currentText());
        QVERIFY(cell(w, QStringLiteral("早点"), BillImportWindow::ColAccount) != before);
        QVERIFY(answers.unanswered().isEmpty());
    }

    void budgetWarningAnsweredNoPostsNothing()
    {
        // A May 2024 budget of 10.00 on the noodles leaf with action 提示; the 26.00 noodle row
        // alone goes past it.
        engine::Statement q(db(), "insert into ZCbudget(BdgMonth, BdgType, BdgMan, BdgJe, UseJe, Action, UserId, Remark)"
                                  " values(:m, :t, :p, :je, 0, '提示', :u, ' ')");
        q.bind(":m", engine::BudgetMonthKey("2024-05-03")).bind(":t", m_noodles).bind(":p", kAdmin)
            .bind(":je", yuan(10)).bind(":u", kAdmin).exec();

        ScriptedAnswerer answers;
        BillImportWindow* w = openBill(answers, billPath());
        QVERIFY(w);
        answers.queueAnswer(MessageAnswer::Yes);
        pickCategory(w, rowOf(w, QStringLiteral("牛肉面")), m_noodles);
        answers.queueAnswer(MessageAnswer::No);
        pickCategory(w, rowOf(w, QStringLiteral("T恤")), m_clothes);
        answers.clear();
        // Queued after clear, so it answers the budget warning rather than a category question.
        answers.queueAnswer(MessageAnswer::No);   // the first warned line
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("过账(&P)")));
        // The warning names the leaf whose budget the lines exceed.
        QVERIFY(answers.texts().join('\n').contains(QStringLiteral("面食")));
        QCOMPARE(ledgerLines(), 0);
        // Counting the whole table shows that the T恤 line was not written either.
        QCOMPARE(db().scalarInt("select count(*) from consume_record"), 0);
        // Nothing posted, so nothing reads 已导入.
        QVERIFY(checked(w, QStringLiteral("牛肉面")));
        QVERIFY(answers.unanswered().isEmpty());
    }

    void defaultAccountIsOneThatMayPay()
    {
        // Sorted before every other account, but it may not pay.
        testsupport::addAccount(db(), "A定期存款", /*payable*/ false);
        ScriptedAnswerer answers;
        BillImportWindow* w = openBill(answers, billPath());
        QVERIFY(w);
        auto* account = w->findChild<QComboBox*>(QStringLiteral("ComboBoxBank"));
        QVERIFY(account);
        QVERIFY(account->findText(QStringLiteral("A定期存款")) >= 0);   // offered all the same
        // The default falls to the payable account 现金.
        QCOMPARE(account->currentText(), QStringLiteral("现金"));
    }

    void badFileIsNamedAndNothingIsShown()
    {
        const QString bad = m_home->file(QStringLiteral("坏账单.csv"));
        // The amount 26.0x cannot be read, so the whole file is rejected.
        writeText(bad, QByteArray(kAlipayHead) +
                           "2024-05-03 12:01:05,餐饮美食,老王面馆,,牛肉面,支出,26.0x,余额,交易成功,2024050322001100000001\t,,,\n");
        ScriptedAnswerer answers;
        BillImportWindow* w = openBill(answers, bad);
        QVERIFY(w);
        QCOMPARE(w->model()->rowCount(), 0);
        QVERIFY(!w->hasPlan());
        // The message names the file that failed.
        QVERIFY2(answers.lastText().contains(QStringLiteral("坏账单.csv")), qPrintable(answers.lastText()));
        answers.clear();
        // Posting with no plan still works as a press and writes nothing.
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("过账(&P)")));
        QCOMPARE(ledgerLines(), 0);
    }
};

// The class is declared in this file with Q_OBJECT, hence the moc include after QTEST_MAIN.
QTEST_MAIN(TestBillImport)
#include "test_bill_import.moc"
