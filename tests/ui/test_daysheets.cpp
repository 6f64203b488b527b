// Window tests of the expense and income day sheets: entering and saving lines
// (balances move), the line checks and refusals, the budget questions, the
// cross-month rule, loading a day for change, the modal edit of one record,
// the income sheet and the commands.
//
// With QUORVANTA_SHOTS=<folder> set, a filled expense and income sheet are also
// saved as pictures there.
#include "support/TestHome.h"
#include "support/Builders.h"
#include "support/Events.h"
#include "support/Toolbar.h"

#include "engine/ledger/BalanceChecker.h"
#include "engine/ledger/DaySheet.h"
#include "engine/store/TextRules.h"
#include "engine/Edition.h"
#include "engine/store/PasswordScrambler.h"
#include "engine/store/Database.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridEditors.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/ReportTemplate.h"
#include "ui/ledger/ExpenseSheet.h"
#include "ui/ledger/IncomeSheet.h"
#include "ui/ledger/LedgerCommands.h"
#include "ui/masterdata/CategoryPickerDialog.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <deque>
#include <memory>

using testsupport::TestHome;
using testsupport::yuan;
using ui::DaySheetWindow;
using ui::MessageAnswer;
using ui::ScriptedAnswerer;

namespace {

// User id that init logs in as; the cross-month test relies on this user having the rights that
// kPlain lacks, and its display name is what the person box and the Customer column show by
// default.
const char* const kAdmin = "HRH00000001";
// Second user. init adds it as a person row, so it can be a line's person, and the cross-month
// test logs in as it because it lacks the rights to change another month.
const char* const kPlain = "HRH00000002";
// Question shown after every successful save, offering to print. Tests queue No for it, so each
// saving test has one more answer queued than its other questions need.
const QString kPrintQuestion = QStringLiteral("单据存盘成功，是否需要打印？");

QString today()
{
    // Uses the same yyyy-MM-dd form that the sheet's date column shows and the engine stores, so
    // results can be compared as plain text.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Fixture for the day-sheet windows. init builds a fresh TestHome, and with it a fresh database,
// for each test slot and replaces the category picker with a script. cleanup tears the window down
// before the home, so no sheet outlives the database it writes to.
class TestDaySheets : public QObject {
    Q_OBJECT

private:
    // Owns the per-test home and database. It is replaced in init and reset last in cleanup.
    std::unique_ptr<TestHome> m_home;
    // Sheet under test. open() replaces it, and cleanup resets it before m_home.
    std::unique_ptr<DaySheetWindow> m_form;
    // Consumed front first, one caption per picker call; pick() asserts the queue is empty once
    // the picker has run.
    std::deque<QString> m_picks;   // captions the scripted category picker chooses
    // One entry per picker call, recorded even when nothing is queued, so tests can check which
    // category tree a sheet asks for.
    QList<engine::CategoryKind> m_pickedTrees;
    QStringList m_searches;   // what the picker was asked to search for

    engine::Database& db() { return m_home->db(); }
    ui::DataGrid* grid() { return m_form->grid(); }
    ui::GridModel* model() { return m_form->model(); }
    // Rows and columns come from the DaySheetWindow column constants, so tests address cells the
    // way the sheet lays them out.
    QModelIndex at(int row, int column) { return model()->index(row, column); }

    engine::Money balance(const char* bankId)
    {
        // Reads the stored running balance of one account; each test compares it against the sum
        // of the lines posted to that account.
        engine::Statement q(db(), "select RMoney from BankType where BankId=:id");
        q.bind(":id", bankId);
        // An unknown id yields a default-constructed Money, the same value that tests expect for
        // an account whose lines have all gone.
        return q.step() ? q.money(0) : engine::Money();
    }

    std::int64_t count(const std::string& sql) { return db().scalarInt(sql); }

    std::string categoryId(const char* caption)
    {
        // Looks up a category's node id by its caption; the scripted picker and storeDay both
        // resolve captions this way.
        engine::Statement q(db(), "select TreeNodeID from TreeStruMx where TreeNodeCaption=:c");
        q.bind(":c", caption);
        // Empty when no caption matches, which is how the scripted picker tells that a pick has
        // failed.
        return q.step() ? q.text(0) : std::string();
    }

    void budget(const char* caption, const char* person, double amount, const char* action, double used = 0)
    {
        // Adds one budget row for the current month's key: category, person, limit, amount already
        // used and the action. As budgetWarnsAndBlocks shows, "提示" warns and "拦截" blocks.
        engine::Statement q(db(), "insert into ZCbudget(BdgMonth, BdgType, BdgMan, BdgJe, UseJe, Action, UserId, Remark)"
                                  " values(:m, :t, :p, :je, :use, :a, :u, ' ')");
        // The month key comes from today's date, so the budget applies to the lines these tests
        // enter with today's date.
        q.bind(":m", engine::BudgetMonthKey(engine::CurrentDateText())).bind(":t", categoryId(caption))
            .bind(":p", person).bind(":je", yuan(amount)).bind(":use", yuan(used)).bind(":a", action)
            .bind(":u", kAdmin).exec();
    }

    engine::Money used(const char* caption, const char* person)
    {
        // Not filtered by month: it takes the first row for the category and person, so each test
        // adds at most one budget per pair.
        engine::Statement q(db(), "select UseJe from ZCbudget where BdgType=:t and BdgMan=:p");
        q.bind(":t", categoryId(caption)).bind(":p", person);
        return q.step() ? q.money(0) : engine::Money();
    }

    // Posts lines straight through the engine, as an earlier session would have.
    std::vector<std::string> storeDay(engine::SheetKind kind, const QString& date, const char* person,
                                      const std::vector<std::pair<const char*, double>>& lines,
                                      const char* bankId = engine::CashAccountId)
    {
        engine::LoggedInUser user;
        // Builds the posting user from UserDoc. An id with no row gives an empty result and posts
        // nothing.
        engine::Statement q(db(), "select userid, UserName, admin from UserDoc where userid=:id");
        q.bind(":id", person);
        if (!q.step()) return {};
        user.UserId = q.text(0);
        user.UserName = q.text(1);
        user.IsAdmin = q.int64(2) != 0;
        engine::DaySheet sheet;
        sheet.kind = kind;
        sheet.today = date.toStdString();
        // Every line shares the same date, person and account; only the category and amount vary.
        for (const auto& [caption, amount] : lines) {
            engine::DaySheetLine l;
            l.recordtype = caption;
            l.TreeNodeID = categoryId(caption);
            l.Rmoney = yuan(amount);
            l.BankId = bankId;
            l.Rdate = date.toStdString();
            l.Customer = person;
            sheet.lines.push_back(l);
        }
        // Returns the record numbers in line order; tests index them, for example numbers[1] for
        // the second line, to check that a later save kept the same record.
        return engine::PostDaySheet(db(), sheet, user);
    }

    template <typename Sheet>
    void open()
    {
        // The sheet is built over the current session, so whoever is logged in at this point
        // decides which people and rights it sees.
        m_form = std::make_unique<Sheet>(m_home->session());
        QVERIFY(m_form->initialise());
        // A fixed size keeps the saved pictures comparable between runs.
        m_form->resize(1100, 520);
        m_form->show();
        // Key events are only delivered to a mapped window, so the test waits for exposure before
        // typing anything.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        // Key clicks sent to the grid's viewport need the grid to have focus.
        m_form->focusGrid();
    }

    // Typing a value into a cell and pressing Enter, as a person does.
    void typeInto(int row, int column, const QString& text)
    {
        // The cell is made current before editing, so the grid's Enter handling then moves on from
        // the right cell.
        grid()->setCurrentIndex(at(row, column));
        grid()->edit(at(row, column));
        // The editor can be a plain line edit, a combo box or a DropDownEdit; for the latter two
        // the keys go to their inner line edit.
        QWidget* editor = grid()->activeEditor();
        QVERIFY(editor);
        QLineEdit* line = qobject_cast<QLineEdit*>(editor);
        if (auto* combo = qobject_cast<QComboBox*>(editor)) line = combo->lineEdit();
        if (auto* drop = qobject_cast<ui::DropDownEdit*>(editor)) line = drop->lineEdit();
        QVERIFY(line);
        // Clearing the old text first makes the typed value replace the cell rather than append to
        // it.
        line->selectAll();
        line->del();
        // QTest::keyClicks maps characters to keys, so any text holding a non-ASCII character is
        // inserted directly instead.
        bool ascii = true;
        for (const QChar c : text) ascii = ascii && c.unicode() < 0x80;
        if (ascii) QTest::keyClicks(line, text);
        else line->insert(text);
        // Return commits the value, which the sheet then checks; the wait below lasts until the
        // editor has closed, so the model already holds the accepted or refused value.
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_VERIFY(grid()->activeEditor() == nullptr);
    }

    // A category chosen by typing into the category cell (which opens the picker).
    void pick(int row, const QString& caption)
    {
        // Queued before the key press, because the picker opens and returns within the key event.
        m_picks.push_back(caption);
        grid()->setCurrentIndex(at(row, DaySheetWindow::ColRecordType));
        // Typing a letter into the category cell opens the picker with that letter as its search
        // text; the expense test sees "z" recorded.
        QTest::keyClick(grid()->viewport(), Qt::Key_Z);
        // An empty queue proves the picker really ran and took this caption.
        QVERIFY(m_picks.empty());
        QCOMPARE(model()->text(row, DaySheetWindow::ColRecordType), caption);
    }

    // A complete line: category, amount, and optionally another account.
    void enterLine(int row, const QString& caption, const QString& amount, const QString& account = {})
    {
        pick(row, caption);
        typeInto(row, DaySheetWindow::ColRmoney, amount);
        // Without an account, the line keeps the account that choosing the category filled in.
        if (!account.isEmpty()) typeInto(row, DaySheetWindow::ColBankId, account);
    }

    // 保存 pressed on the toolbar; true when the sheet was posted.
    bool pressSave(DaySheetWindow* form = nullptr)
    {
        // Defaults to the fixture's sheet; a modal sheet can be passed in instead.
        form = form ? form : m_form.get();
        QSignalSpy posted(form, &DaySheetWindow::posted);
        // True only when the button was found and exactly one posted signal came, so a refused,
        // blocked or empty save returns false.
        return testsupport::pressToolbarButton(form, QStringLiteral("保存(&S)")) && posted.count() == 1;
    }

    // 修改 pressed on the toolbar; true when the header date's lines were loaded.
    bool pressModify()
    {
        // A press the sheet refuses, or that finds no lines, leaves it out of modifying state and
        // returns false.
        return testsupport::pressToolbarButton(m_form.get(), QStringLiteral("修改(&U)")) && m_form->modifying();
    }

    void pressDeleteLine() { QVERIFY(testsupport::pressToolbarButton(m_form.get(), QStringLiteral("删除行(&D)"))); }

    void newLine()
    {
        QVERIFY(testsupport::pressToolbarButton(m_form.get(), QStringLiteral("新增行(&N)")));
        // Lets the row addition and the move of the current cell finish before the test looks at
        // the grid.
        QApplication::processEvents();
    }

    void shot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUORVANTA_SHOTS");
        // Pictures are only taken when the environment variable names a folder; otherwise this
        // does nothing.
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        m_form->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_home->loginAs(kAdmin);
        // kPlain becomes a second person who can be chosen on a line.
        testsupport::addPersonRow(db(), {.id = kPlain, .code = "zs", .name = "张三"});
        testsupport::addAccountRow(db(), {.id = "BAK00000002", .shortName = "工商银行"});
        // This account cannot pay: the expense sheet never offers it, while the income sheet does,
        // and it is the first income account in the list.
        testsupport::addAccountRow(db(), {.id = "BAK00000003", .shortName = "定期存款", .payable = false});
        // Report templates are installed into the test home, presumably for the print offer; every
        // test declines that offer.
        ui::InstallDefaultReportTemplates(m_home->path());
        m_picks.clear();
        m_pickedTrees.clear();
        m_searches.clear();
        // Each call records the search text and tree kind, then hands out the next queued caption.
        // An empty queue acts as a cancelled picker, and a caption with no node id is refused.
        ui::SetCategoryPicker([this](engine::CategoryKind kind, engine::CategoryChoice& choice, QWidget*, const QString& search) {
            m_searches << search;
            m_pickedTrees << kind;
            if (m_picks.empty()) return false;
            const QString caption = m_picks.front();
            m_picks.pop_front();
            choice.Caption = caption.toStdString();
            choice.NodeId = categoryId(caption.toUtf8().constData());
            return !choice.NodeId.empty();
        });
    }

    void cleanup()
    {
        // The window goes first, then the real picker is restored with an empty function, and only
        // then the database, so nothing still open can reach a freed home.
        m_form.reset();
        ui::SetCategoryPicker({});
        m_home.reset();
    }

    void closingWithUnsavedLinesAsksFirst()
    {
        // Serves queued answers to the sheet's message boxes and records every text it is shown;
        // it lives for the whole test so that every question is caught.
        ScriptedAnswerer answers;
        open<ui::ExpenseSheet>();
        // An untouched sheet closes without a question.
        QVERIFY(!m_form->hasUnsavedChanges());
        enterLine(0, QStringLiteral("早餐"), QStringLiteral("6"));
        QVERIFY(m_form->hasUnsavedChanges());
        // Cancel to the close question must keep the window open with its line intact.
        answers.queueAnswer(ui::MessageAnswer::Cancel);
        QVERIFY(!m_form->close());
        QVERIFY(m_form->isVisible());
        QCOMPARE(answers.lastText(), QStringLiteral("当前表单还没有保存，是否确定退出？"));
        QCOMPARE(model()->text(0, DaySheetWindow::ColRmoney), QStringLiteral("6.00"));

        // After saving there is nothing to lose.
        answers.queueAnswer(ui::MessageAnswer::No); // the print offer
        QVERIFY(pressSave());
        QVERIFY(!m_form->hasUnsavedChanges());
        // Taken after saving, so any question asked on close would raise this count.
        const auto asked = answers.messages().size();
        QVERIFY(m_form->close());
        QCOMPARE(answers.messages().size(), asked);
        QVERIFY(answers.unanswered().isEmpty());
    }

    void expenseSheetIsEnteredAndSaved()
    {
        ScriptedAnswerer answers;
        open<ui::ExpenseSheet>();
        QCOMPARE(m_form->windowTitle(), QStringLiteral("支出登记单"));
        // Only payable accounts are offered; BAK00000003 is left out because init marked it as
        // unable to pay.
        QCOMPARE(m_form->accountNames(), (QStringList{QStringLiteral("工商银行"), QStringLiteral("现金")}));
        QCOMPARE(m_form->personBox()->currentText(), QStringLiteral("系统管理员"));
        QCOMPARE(model()->rowCount(), 1);   // an empty line to type into

        // Choosing the category fills the line's defaults and moves on to the amount.
        pick(0, QStringLiteral("早餐"));
        // The expense sheet asks the picker for the Consume tree.
        QCOMPARE(m_pickedTrees, QList<engine::CategoryKind>{engine::CategoryKind::Consume});
        QCOMPARE(m_searches, QStringList{QStringLiteral("z")});   // the key that opened the picker
        // Choosing a category fills in the first offered account, the user's display name and
        // today's date.
        QCOMPARE(model()->text(0, DaySheetWindow::ColBankId), QStringLiteral("工商银行"));
        QCOMPARE(model()->text(0, DaySheetWindow::ColCustomer), QStringLiteral("系统管理员"));
        QCOMPARE(model()->text(0, DaySheetWindow::ColRdate), today());
        QCOMPARE(grid()->currentIndex(), at(0, DaySheetWindow::ColRmoney));
        typeInto(0, DaySheetWindow::ColRmoney, QStringLiteral("12.5"));
        QCOMPARE(grid()->currentIndex(), at(0, DaySheetWindow::ColBankId));   // Enter goes on to the next cell
        typeInto(0, DaySheetWindow::ColBankId, QStringLiteral("现金"));

        // Choosing again puts the account back to the first of the list.
        pick(0, QStringLiteral("午餐"));
        // Re-picking resets the account, overwriting the cash account that was typed just before.
        QCOMPARE(model()->text(0, DaySheetWindow::ColBankId), QStringLiteral("工商银行"));
        typeInto(0, DaySheetWindow::ColRemark, QStringLiteral("和同事"));

        newLine();
        QCOMPARE(model()->rowCount(), 2);
        QCOMPARE(grid()->currentIndex().row(), 1);
        // A second line of 30 on cash; the footer sums both lines, 12.5 + 30 = 42.50.
        enterLine(1, QStringLiteral("买菜"), QStringLiteral("30"), QStringLiteral("现金"));
        QCOMPARE(grid()->footerText(DaySheetWindow::ColRecordType), QStringLiteral("合计:"));
        QCOMPARE(grid()->footerText(DaySheetWindow::ColRmoney), QStringLiteral("42.50"));
        shot(QStringLiteral("daysheet-expense"));

        answers.queueAnswer(MessageAnswer::No);   // the print offer
        QVERIFY(pressSave());
        QCOMPARE(answers.texts(), QStringList{kPrintQuestion});
        QVERIFY(answers.unanswered().isEmpty());

        // The lunch line kept the bank account its re-pick chose, so the bank goes to -12.5 and
        // cash to -30, 30 being the vegetables line.
        QCOMPARE(balance("BAK00000002"), yuan(-12.5));
        QCOMPARE(balance(engine::CashAccountId), yuan(-30));
        // Expense record numbers start with XFH; the two lines become two records.
        QCOMPARE(count("select count(*) from consume_record where recordid like 'XFH%'"), 2);
        // Trimmed because the stored remark may carry padding; the line here had one typed.
        QCOMPARE(db().scalarText("select trim(remark) from consume_record where recordtype='午餐'"), std::string("和同事"));
        // Customer stores the user id, not the display name that the grid shows.
        QCOMPARE(db().scalarText("select Customer from consume_record where recordtype='买菜'"), std::string(kAdmin));
        // Stored account balances must still agree with the records after the post.
        QVERIFY(engine::CheckBalances(db()).ok());

        // A new sheet again.
        QVERIFY(!m_form->modifying());
        // A successful save leaves a new, empty sheet with no lines at all.
        QCOMPARE(m_form->lineCount(), 0);
        answers.clear();
        // Saving that empty sheet is refused with a message and posts nothing.
        QVERIFY(!pressSave());
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("没有可以保存的记录！")});
    }

    void typedCharacterSearchesTheCategoryPicker()
    {
        // The real picker: the character typed into the category cell opens it
        // at the first detail item holding that character; typing on refines
        // the search, Backspace takes a character back, Enter chooses.
        ui::SetCategoryPicker({});
        ScriptedAnswerer answers;
        open<ui::ExpenseSheet>();
        QStringList seen;
        // A zero-delay timer fires inside the modal picker's own event loop, once the picker is
        // open and active.
        QTimer::singleShot(0, [&] {
            auto* picker = qobject_cast<ui::CategoryPickerDialog*>(QApplication::activeModalWidget());
            if (!picker) return;
            QTreeWidget* view = picker->treeView();
            auto type = [view](const QString& text) {
                QTest::sendKeyEvent(QTest::Click, view, Qt::Key_unknown, text, Qt::NoModifier);
            };
            seen << view->currentItem()->text(0);
            type(QStringLiteral("健"));
            seen << view->currentItem()->text(0);
            QTest::keyClick(view, Qt::Key_Backspace);
            seen << view->currentItem()->text(0);
            type(QStringLiteral("险"));
            seen << view->currentItem()->text(0) + QLatin1Char('|') + picker->searchText();
            QTest::keyClick(view, Qt::Key_Return);
        });
        // Closes any modal still open after ten seconds, so a picker the script failed to find
        // cannot hang the run.
        QTimer::singleShot(10000, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        grid()->setCurrentIndex(at(0, DaySheetWindow::ColRecordType));
        QTest::sendKeyEvent(QTest::Click, grid()->viewport(), Qt::Key_unknown, QStringLiteral("保"), Qt::NoModifier);
        // Trace: opened on 保 the picker stands on 维修保养; 健 narrows the search to 保健, giving 保健用品;
        // Backspace goes back to 保 and 维修保养; 险 makes the search 保险, which picks the 保险 item.
        QCOMPARE(seen, (QStringList{QStringLiteral("维修保养"), QStringLiteral("保健用品"), QStringLiteral("维修保养"),
                                    QStringLiteral("保险|保险")}));
        QCOMPARE(model()->text(0, DaySheetWindow::ColRecordType), QStringLiteral("保险"));
        // Choosing in the real picker moves the cursor on to the amount, just as the scripted
        // choice does.
        QCOMPARE(grid()->currentIndex(), at(0, DaySheetWindow::ColRmoney));
        QVERIFY(answers.messages().empty());
    }

    void typedValuesAreRefused()
    {
        ScriptedAnswerer answers;
        open<ui::ExpenseSheet>();
        enterLine(0, QStringLiteral("早餐"), QStringLiteral("8"));

        // A unit sign after the number is refused with a message naming the text, and the cell
        // keeps the earlier 8.00.
        typeInto(0, DaySheetWindow::ColRmoney, QStringLiteral("8元"));
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("\"8元\"不是合法的数值！")});
        QCOMPARE(model()->text(0, DaySheetWindow::ColRmoney), QStringLiteral("8.00"));
        // Amounts are entered in cents: what is typed is what is shown and summed.
        answers.clear();
        // More than two decimals cannot be held in cents, so the value is refused and the stored
        // amount stays 8 yuan.
        typeInto(0, DaySheetWindow::ColRmoney, QStringLiteral("1.23456"));
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("\"1.23456\"不是合法的数值！")});
        QCOMPARE(model()->money(0, DaySheetWindow::ColRmoney), engine::Money::fromYuan(8));

        // Unknown names are refused without a word.
        answers.clear();
        // An account that does not exist reverts the cell to its earlier value, with no message.
        typeInto(0, DaySheetWindow::ColBankId, QStringLiteral("招商银行"));
        QCOMPARE(model()->text(0, DaySheetWindow::ColBankId), QStringLiteral("工商银行"));
        typeInto(0, DaySheetWindow::ColBankId, QStringLiteral("定期存款"));   // not payable: not offered
        QCOMPARE(model()->text(0, DaySheetWindow::ColBankId), QStringLiteral("工商银行"));
        // A person the box does not hold is likewise reverted in silence.
        typeInto(0, DaySheetWindow::ColCustomer, QStringLiteral("李四"));
        QCOMPARE(model()->text(0, DaySheetWindow::ColCustomer), QStringLiteral("系统管理员"));
        QVERIFY(answers.messages().empty());

        // The person box keeps the focus until it names one of its people.
        m_form->activateWindow();
        m_form->personBox()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(m_form->personBox()->hasFocus());
        // A name that is not among the box's people keeps the focus in the box.
        m_form->personBox()->setEditText(QStringLiteral("李四"));
        grid()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(m_form->personBox()->hasFocus());
        // A name from the list lets the focus go to the grid.
        m_form->personBox()->setEditText(QStringLiteral("系统管理员"));
        grid()->setFocus(Qt::TabFocusReason);
        // The focus must stay: let the person box's deferred check run, then look.
        testsupport::drainEvents();
        QVERIFY(grid()->hasFocus());
        QVERIFY(answers.messages().empty());

        // A refused amount typed just before saving stops the save.
        grid()->setCurrentIndex(at(0, DaySheetWindow::ColRmoney));
        grid()->edit(at(0, DaySheetWindow::ColRmoney));
        auto* money = qobject_cast<ui::DropDownEdit*>(grid()->activeEditor());
        QVERIFY(money);
        money->lineEdit()->setText(QStringLiteral("x9"));
        QVERIFY(!pressSave());
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("\"x9\"不是合法的数值！")});
        // The refused save wrote no records at all.
        QCOMPARE(count("select count(*) from consume_record"), 0);
    }

    void lineChecksRunWhenTheLineIsLeft_data()
    {
        // The last column is where the cursor must land after the refusal.
        QTest::addColumn<QString>("category");   // empty: none chosen
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("column");
        QTest::newRow("amount without category") << QString() << "5" << "请填写支出类型！" << int(DaySheetWindow::ColRecordType);
        QTest::newRow("category without amount") << "早餐" << QString() << "请填写支出金额！" << int(DaySheetWindow::ColRmoney);
        QTest::newRow("amount zero") << "早餐" << "0" << "请填写支出金额！" << int(DaySheetWindow::ColRmoney);
    }

    void lineChecksRunWhenTheLineIsLeft()
    {
        QFETCH(QString, category);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QFETCH(int, column);
        ScriptedAnswerer answers;
        open<ui::ExpenseSheet>();
        // Only the parts the data row gives are filled, so each row leaves out exactly one of
        // them.
        if (!category.isEmpty()) pick(0, category);
        if (!amount.isEmpty()) typeInto(0, DaySheetWindow::ColRmoney, amount);
        // Typing alone asks nothing; the checks wait until the line is left.
        QVERIFY(answers.messages().empty());

        // Leaving the line by the new-line command: the check stops it.
        newLine();
        QCOMPARE(answers.texts(), QStringList{message});
        // The refusal also stops the new line from being added.
        QCOMPARE(model()->rowCount(), 1);
        // The cursor moves to the cell that needs filling; the move is retried because it may
        // happen after a deferred event.
        QTRY_COMPARE(grid()->currentIndex(), at(0, column));

        // Saving checks the line in edit the same way, and writes nothing.
        answers.clear();
        // The cursor is moved away first, so the check must move it back by itself.
        grid()->setCurrentIndex(at(0, DaySheetWindow::ColRemark));
        QVERIFY(!pressSave());
        QCOMPARE(answers.texts(), QStringList{message});
        QCOMPARE(grid()->currentIndex(), at(0, column));
        QCOMPARE(count("select count(*) from consume_record"), 0);
    }

    void lineWithoutCategoryIsDropped()
    {
        ScriptedAnswerer answers;
        open<ui::ExpenseSheet>();
        enterLine(0, QStringLiteral("早餐"), QStringLiteral("3"));
        newLine();
        QCOMPARE(model()->rowCount(), 2);
        // Account, date and person, but neither category nor amount.
        typeInto(1, DaySheetWindow::ColBankId, QStringLiteral("现金"));
        typeInto(1, DaySheetWindow::ColRdate, today());
        typeInto(1, DaySheetWindow::ColCustomer, QStringLiteral("系统管理员"));
        grid()->setCurrentIndex(at(1, DaySheetWindow::ColRemark));
        // Leaving the line upward removes it without any question, because it has no category.
        QTest::keyClick(grid()->viewport(), Qt::Key_Up);
        QTRY_COMPARE(model()->rowCount(), 1);
        QVERIFY(answers.messages().empty());   // no question, no message
        QCOMPARE(model()->text(0, DaySheetWindow::ColRecordType), QStringLiteral("早餐"));

        // An appended line left untouched goes too, and a blank new sheet saves nothing.
        newLine();
        QCOMPARE(model()->rowCount(), 2);
        // A blank line just appended goes the same way when it is left.
        QTest::keyClick(grid()->viewport(), Qt::Key_Up);
        QTRY_COMPARE(model()->rowCount(), 1);
        QVERIFY(answers.messages().empty());
    }

    void deletingALineAsksFirst()
    {
        ScriptedAnswerer answers;
        open<ui::ExpenseSheet>();
        enterLine(0, QStringLiteral("早餐"), QStringLiteral("3"));
        newLine();
        enterLine(1, QStringLiteral("午餐"), QStringLiteral("4"));
        QCOMPARE(grid()->footerText(DaySheetWindow::ColRmoney), QStringLiteral("7.00"));

        // The first line is made current, so it is the line the delete acts on.
        grid()->setCurrentIndex(at(0, DaySheetWindow::ColRmoney));
        // Cancel to the delete question keeps both lines.
        answers.queueAnswer(MessageAnswer::Cancel);
        pressDeleteLine();
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("确定删除当前记录吗？")});
        QCOMPARE(model()->rowCount(), 2);

        answers.queueAnswer(MessageAnswer::Ok);
        pressDeleteLine();
        QCOMPARE(model()->rowCount(), 1);
        QCOMPARE(model()->text(0, DaySheetWindow::ColRecordType), QStringLiteral("午餐"));
        // The footer drops from 3 + 4 = 7 to 4 once the first line is gone.
        QCOMPARE(grid()->footerText(DaySheetWindow::ColRmoney), QStringLiteral("4.00"));

        // The grid's own menu deletes the same way.
        answers.queueAnswer(MessageAnswer::Ok);
        // The context-menu action is found by its object name and goes through the same question,
        // answered Ok here.
        m_form->gridMenu()->findChild<QAction*>(QStringLiteral("N2"))->trigger();
        QCOMPARE(model()->rowCount(), 0);
        QVERIFY(answers.unanswered().isEmpty());
    }

    void budgetWarnsAndBlocks()
    {
        // Breakfast limit 10, warn only; lunch limit 20 with 15 already used, so 5 is left, and
        // over-spending is blocked; dinner limit 50, warn only.
        budget("早餐", kAdmin, 10, "提示");
        budget("午餐", kAdmin, 20, "拦截", 15);
        budget("晚餐", kAdmin, 50, "提示");
        const QString breakfastWarning =
            QStringLiteral("预算类型：早餐、支出人：系统管理员 的可用预算不足。\n当前可用预算为：10元。是否要继续存盘？");

        ScriptedAnswerer answers;
        open<ui::ExpenseSheet>();
        enterLine(0, QStringLiteral("早餐"), QStringLiteral("12"));
        newLine();
        // A line equal to the amount left raises no question, so the check only fires when the
        // amount left is exceeded.
        enterLine(1, QStringLiteral("晚餐"), QStringLiteral("50"));   // exactly what is left: passes

        // Warn, answer No: nothing is written, the sheet keeps its lines.
        answers.queueAnswer(MessageAnswer::No);
        // No to the warning cancels the whole save, and the sheet keeps both lines for another
        // try.
        QVERIFY(!pressSave());
        QCOMPARE(answers.texts(), QStringList{breakfastWarning});
        QCOMPARE(count("select count(*) from consume_record"), 0);
        QCOMPARE(m_form->lineCount(), 2);

        // Answer Yes: saved, and the used budget rises.
        answers.clear();
        answers.queueAnswer(MessageAnswer::Yes);
        answers.queueAnswer(MessageAnswer::No);   // print offer
        QVERIFY(pressSave());
        QCOMPARE(answers.texts(), (QStringList{breakfastWarning, kPrintQuestion}));
        // Yes posts both lines, and each budget's used amount grows by the line's amount.
        QCOMPARE(used("早餐", kAdmin), yuan(12));
        QCOMPARE(used("晚餐", kAdmin), yuan(50));

        // Block: a refusal with the amount left written plainly; every line is named.
        answers.clear();
        // Lunch 5.5 is over the 5 left, which blocks. Breakfast 1 meets 10 - 12 = -2 left, which
        // warns. Both messages are shown, one for each line.
        enterLine(0, QStringLiteral("午餐"), QStringLiteral("5.5"));
        newLine();
        enterLine(1, QStringLiteral("早餐"), QStringLiteral("1"));
        answers.queueAnswer(MessageAnswer::Yes);
        QVERIFY(!pressSave());
        QCOMPARE(answers.texts(),
                 (QStringList{QStringLiteral("预算类型：午餐、支出人：系统管理员 的可用预算不足。\n当前可用预算为：5元。"
                                             "已被拦截，请修改后再存盘!"),
                              QStringLiteral("预算类型：早餐、支出人：系统管理员 的可用预算不足。\n当前可用预算为：-2元。"
                                             "是否要继续存盘？")}));
        // The block only offers Ok; the warning offers Yes or No.
        QCOMPARE(answers.messages().front().buttons, ui::MessageButtons::Ok);
        QCOMPARE(answers.messages().back().buttons, ui::MessageButtons::YesNo);
        // Yes to the warning cannot outweigh the block: nothing more is written, and lunch's used
        // amount stays at 15.
        QCOMPARE(count("select count(*) from consume_record"), 2);
        QCOMPARE(used("午餐", kAdmin), yuan(15));
    }

    void loadedDayIsChangedInPlace()
    {
        // Two expense lines on cash for today, 12.5 + 20, give -32.5.
        const auto numbers = storeDay(engine::SheetKind::Expense, today(), kAdmin, {{"早餐", 12.5}, {"午餐", 20}});
        QCOMPARE(balance(engine::CashAccountId), yuan(-32.5));
        // An income line on the same day, which the expense sheet must not load.
        storeDay(engine::SheetKind::Income, today(), kAdmin, {{"工资收入", 100}});

        ScriptedAnswerer answers;
        open<ui::ExpenseSheet>();
        // A day without lines: said so, and the sheet stays new.
        m_form->dateEdit()->setDate(QDate::currentDate().addDays(-1));
        QVERIFY(!pressModify());
        QCOMPARE(answers.texts(),
                 QStringList{QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) +
                             QStringLiteral(" 您没有录入任何支出记录。")});
        QVERIFY(!m_form->modifying());

        // A sheet with lines asks before it is replaced.
        answers.clear();
        enterLine(0, QStringLiteral("买菜"), QStringLiteral("9"));
        m_form->dateEdit()->setDate(QDate::currentDate());
        // The sheet holds an unsaved line, so the modify press first asks whether to give it up;
        // Cancel keeps it.
        answers.queueAnswer(MessageAnswer::Cancel);
        QVERIFY(!pressModify());
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("当前表单还没有保存，是否确定要放弃此表单？")});
        QCOMPARE(model()->text(0, DaySheetWindow::ColRecordType), QStringLiteral("买菜"));
        answers.queueAnswer(MessageAnswer::Ok);
        QVERIFY(pressModify());
        QVERIFY(m_form->modifying());
        // Only the two expense lines are loaded, not the income line.
        QCOMPARE(model()->rowCount(), 2);   // the expense lines only
        QCOMPARE(model()->text(0, DaySheetWindow::ColBankId), QStringLiteral("现金"));
        QCOMPARE(model()->text(1, DaySheetWindow::ColRmoney), QStringLiteral("20.00"));

        // No new lines on a loaded day.
        newLine();
        // A loaded day takes no new lines; the new-line press changes nothing.
        QCOMPARE(model()->rowCount(), 2);

        answers.clear();
        typeInto(1, DaySheetWindow::ColRmoney, QStringLiteral("25"));
        answers.queueAnswer(MessageAnswer::No);
        QVERIFY(pressSave());
        QCOMPARE(answers.texts(), QStringList{kPrintQuestion});
        // Cash becomes -(12.5 + 25) + 100 = 62.5.
        QCOMPARE(balance(engine::CashAccountId), yuan(-37.5 + 100));
        // The changed line keeps its record number, so it was updated in place rather than posted
        // anew.
        QCOMPARE(db().scalarText(("select recordid from consume_record where Rmoney=" +
                                  std::to_string(yuan(25).units())).c_str()),
                 numbers[1]);
        QCOMPARE(count("select count(*) from consume_record where recordid like 'XFH%'"), 2);
        QCOMPARE(count("select count(*) from consume_record where recordid like 'SRH%'"), 1);
        // A saved change returns the sheet to a new, empty state.
        QVERIFY(!m_form->modifying());

        // Thinned out to nothing, the day's stored lines go.
        m_form->dateEdit()->setDate(QDate::currentDate());
        QVERIFY(pressModify());
        answers.queueAnswer(MessageAnswer::Ok);
        answers.queueAnswer(MessageAnswer::Ok);
        // Two Ok answers were queued, one for each delete question.
        pressDeleteLine();
        pressDeleteLine();
        QCOMPARE(model()->rowCount(), 0);
        answers.queueAnswer(MessageAnswer::No);
        // Saving the emptied, loaded day deletes its stored expense lines; cash goes back to the
        // income's 100.
        QVERIFY(pressSave());
        QCOMPARE(count("select count(*) from consume_record where recordid like 'XFH%'"), 0);
        QCOMPARE(balance(engine::CashAccountId), yuan(100));
        QVERIFY(engine::CheckBalances(db()).ok());
    }

    void loadedLineOnAnAccountNoLongerOfferedIsNotSaved()
    {
        // Stored on the bank account, which is then made unable to pay.
        storeDay(engine::SheetKind::Expense, today(), kAdmin, {{"早餐", 4}}, "BAK00000002");
        db().exec("update BankType set Iskzf=0 where BankId='BAK00000002'");
        ScriptedAnswerer answers;
        open<ui::ExpenseSheet>();
        QVERIFY(pressModify());
        // The loaded line still shows the withdrawn account by name.
        QCOMPARE(model()->text(0, DaySheetWindow::ColBankId), QStringLiteral("工商银行"));
        typeInto(0, DaySheetWindow::ColRmoney, QStringLiteral("5"));
        QVERIFY(!pressSave());
        // The save fails with a message naming the line and the account; the balance is untouched,
        // and the sheet stays loaded.
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("保存失败...\n第1行：帐户“工商银行”不在帐户列表中")});
        QCOMPARE(balance("BAK00000002"), yuan(-4));
        QVERIFY(m_form->modifying());

        // Choosing an offered account lets it through.
        answers.clear();
        typeInto(0, DaySheetWindow::ColBankId, QStringLiteral("现金"));
        answers.queueAnswer(MessageAnswer::No);
        QVERIFY(pressSave());
        // Moving the line to cash takes the bank back to zero and puts the 5 on cash.
        QCOMPARE(balance("BAK00000002"), engine::Money());
        QCOMPARE(balance(engine::CashAccountId), yuan(-5));
    }

    void otherMonthIsRefusedWithoutAdvancedRights()
    {
        const QDate lastMonth = QDate::currentDate().addMonths(-1);
        const QString day = lastMonth.toString(QStringLiteral("yyyy-MM-dd"));
        // A line of kPlain's from last month.
        storeDay(engine::SheetKind::Expense, day, kPlain, {{"早餐", 6}});

        m_home->loginAs(kPlain);
        {
            ScriptedAnswerer answers;
            open<ui::ExpenseSheet>();
            // A user without the rights sees only themselves in the person box.
            QCOMPARE(m_form->personBox()->count(), 1);   // only the user
            m_form->dateEdit()->setDate(lastMonth);
            QVERIFY(pressModify());
            typeInto(0, DaySheetWindow::ColRmoney, QStringLiteral("7"));
            QVERIFY(!pressSave());
            // Changing last month is refused with the engine's cross-month message, and the stored
            // 6 stays.
            QCOMPARE(answers.texts(), QStringList{QString::fromUtf8(engine::CrossMonthMessage)});
            QCOMPARE(balance(engine::CashAccountId), yuan(-6));
            QVERIFY(m_form->modifying());   // the sheet keeps its state
            // The sheet is dropped inside the block, before this block's answerer ends and before
            // the login changes back.
            m_form.reset();
        }

        // An advanced user may change it.
        m_home->loginAs(kAdmin);
        ScriptedAnswerer answers;
        open<ui::ExpenseSheet>();
        m_form->dateEdit()->setDate(lastMonth);
        QVERIFY(pressModify());
        // The loaded line shows kPlain's name even though the admin opened the sheet.
        QCOMPARE(model()->text(0, DaySheetWindow::ColCustomer), QStringLiteral("张三"));
        typeInto(0, DaySheetWindow::ColRmoney, QStringLiteral("7"));
        answers.queueAnswer(MessageAnswer::No);
        QVERIFY(pressSave());
        QCOMPARE(balance(engine::CashAccountId), yuan(-7));
    }

    void oneRecordIsChangedInAModalWindow()
    {
        const auto numbers = storeDay(engine::SheetKind::Expense, today(), kAdmin, {{"早餐", 10}, {"午餐", 20}});
        ScriptedAnswerer answers;
        // Queued before the call, because every question is asked while the modal window runs.
        answers.queueAnswer(MessageAnswer::No);   // print offer
        // What the modal window showed, read while it is open.
        QString name, firstCategory;
        bool window = false, modifying = false, modifyEnabled = true, saved = false, newAfterSave = false;
        int rows = -1;
        // Fires inside the modal window's event loop; it records what the window shows, edits and
        // saves, then closes it, so the blocking call below can return.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<DaySheetWindow*>(QApplication::activeModalWidget());
            if (!form) return;
            name = form->objectName();
            window = form->isWindow();
            modifying = form->modifying();
            // The action is found by object name; the test expects it to be disabled in this
            // window.
            modifyEnabled = form->action(QStringLiteral("ToolButton6"))->isEnabled();
            rows = form->model()->rowCount();
            firstCategory = form->model()->text(0, DaySheetWindow::ColRecordType);
            // The amount is set straight in the model, skipping the cell editor.
            form->model()->setData(form->model()->index(0, DaySheetWindow::ColRmoney), QStringLiteral("22"));
            saved = pressSave(form);
            newAfterSave = !form->modifying();   // a new sheet in the same window
            testsupport::pressToolbarButton(form, QStringLiteral("关闭(&C)"));
        });
        // Never hang on a window that was not found above.
        QTimer::singleShot(10000, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        // Opens only the record with the second number, for today and the admin's name; this run
        // returns 1.
        QCOMPARE(ui::EditExpenseRecord(m_home->session(), today(), QStringLiteral("系统管理员"), QString::fromStdString(numbers[1])), 1);
        QCOMPARE(name, QStringLiteral("FConsumeEdit"));
        QVERIFY(window && modifying && !modifyEnabled);
        // Only the chosen record is loaded: one lunch row.
        QCOMPARE(rows, 1);
        QCOMPARE(firstCategory, QStringLiteral("午餐"));
        QVERIFY(saved && newAfterSave);
        QCOMPARE(answers.texts(), QStringList{kPrintQuestion});
        // Cash is -(10 + 22) = -32, and the breakfast record keeps its first number.
        QCOMPARE(balance(engine::CashAccountId), yuan(-32));
        QCOMPARE(count("select count(*) from consume_record where recordid like 'XFH%'"), 2);
        QCOMPARE(db().scalarText(("select recordid from consume_record where Rmoney=" +
                                  std::to_string(yuan(10).units())).c_str()),
                 numbers[0]);
    }

    void incomeSheetIsSaved()
    {
        // A blocking budget of 1 on breakfast shows that saving income never consults budgets.
        budget("早餐", kAdmin, 1, "拦截");
        ScriptedAnswerer answers;
        open<ui::IncomeSheet>();
        QCOMPARE(m_form->windowTitle(), QStringLiteral("收入登记单"));
        // The amount column's header changes to the income wording.
        QCOMPARE(model()->headerData(DaySheetWindow::ColRmoney, Qt::Horizontal).toString(), QStringLiteral("收入金额"));
        // Every account can receive money, payable or not.
        QCOMPARE(m_form->accountNames(),
                 (QStringList{QStringLiteral("定期存款"), QStringLiteral("工商银行"), QStringLiteral("现金")}));
        pick(0, QStringLiteral("工资收入"));
        // The income sheet asks the picker for the Earning tree.
        QCOMPARE(m_pickedTrees, QList<engine::CategoryKind>{engine::CategoryKind::Earning});
        typeInto(0, DaySheetWindow::ColRmoney, QStringLiteral("1000"));
        typeInto(0, DaySheetWindow::ColBankId, QStringLiteral("现金"));
        newLine();
        // No account is typed, so this line takes the first offered account, BAK00000003, which
        // receives the 3.21.
        enterLine(1, QStringLiteral("利息收入"), QStringLiteral("3.21"));
        shot(QStringLiteral("daysheet-income"));

        // The income checks use income words.
        newLine();
        // An amount without a category, then a new-line press, brings the income wording of the
        // check.
        typeInto(2, DaySheetWindow::ColRmoney, QStringLiteral("1"));
        newLine();
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("请填写收入类型！")});
        answers.clear();
        answers.queueAnswer(MessageAnswer::Ok);
        pressDeleteLine();
        // The income delete question is worded slightly differently from the expense one.
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("确定删除当前记录？")});

        answers.clear();
        answers.queueAnswer(MessageAnswer::No);
        QVERIFY(pressSave());
        QCOMPARE(answers.texts(), QStringList{kPrintQuestion});   // no budget question
        // Cash 1000, BAK00000003 3.21, two income records, and breakfast's used amount still zero.
        QCOMPARE(balance(engine::CashAccountId), yuan(1000));
        QCOMPARE(balance("BAK00000003"), yuan(3.21));
        QCOMPARE(count("select count(*) from consume_record where recordid like 'SRH%'"), 2);
        QCOMPARE(used("早餐", kAdmin), engine::Money());

        // Changing the income day leaves expense lines of the same day alone.
        storeDay(engine::SheetKind::Expense, today(), kAdmin, {{"早餐", 0.5}});
        // Modify loads only the two income lines, not the expense line just stored.
        QVERIFY(pressModify());
        QCOMPARE(model()->rowCount(), 2);
        typeInto(0, DaySheetWindow::ColRmoney, QStringLiteral("900"));
        answers.queueAnswer(MessageAnswer::No);
        QVERIFY(pressSave());
        // Cash is 900 - 0.5 = 899.5, and the expense record survives the income save.
        QCOMPARE(balance(engine::CashAccountId), yuan(899.5));
        QCOMPARE(count("select count(*) from consume_record where recordid like 'XFH%'"), 1);
        QVERIFY(engine::CheckBalances(db()).ok());
    }

    void commandsOpenOneSheetEach()
    {
        ScriptedAnswerer answers;
        // Commands are run by name; the sheet is then found by its object name.
        QVERIFY(ui::RunCommand(QStringLiteral("支出登记"), QString()));
        QWidget* sheet = ui::FindOpenForm(QStringLiteral("FConsume"));
        QVERIFY(qobject_cast<ui::ExpenseSheet*>(sheet));
        // A second run of the command returns the open sheet instead of making another.
        QVERIFY(ui::RunCommand(QStringLiteral("支出登记"), QString()));
        QCOMPARE(ui::FindOpenForm(QStringLiteral("FConsume")), sheet);
        int sheets = 0;
        // Counts expense sheets among the top-level windows to prove that there is only one.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ui::ExpenseSheet*>(w)) ++sheets;
        QCOMPARE(sheets, 1);
        QVERIFY(ui::RunCommand(QStringLiteral("收入登记"), QString()));
        QWidget* income = ui::FindOpenForm(QStringLiteral("Fearning"));
        QVERIFY(qobject_cast<ui::IncomeSheet*>(income));
        QVERIFY(answers.messages().empty());
        sheet->close();
        income->close();
        // Closing is waited on, because the window may be removed after a deferred event.
        QTRY_VERIFY(!ui::FindOpenForm(QStringLiteral("FConsume")));

        // Without a payable account the expense sheet does not open; income still does.
        db().exec("update BankType set Iskzf=0");
        QVERIFY(ui::RunCommand(QStringLiteral("支出登记"), QString()));
        QCOMPARE(answers.texts(), QStringList{QString::fromUtf8(engine::NoUsableAccountMessage)});
        QVERIFY(!ui::FindOpenForm(QStringLiteral("FConsume")));
        // Income needs no payable account, so its sheet still opens.
        QVERIFY(ui::RunCommand(QStringLiteral("收入登记"), QString()));
        income = ui::FindOpenForm(QStringLiteral("Fearning"));
        QVERIFY(income);
        income->close();
    }
};

QTEST_MAIN(TestDaySheets)
#include "test_daysheets.moc"
