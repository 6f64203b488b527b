// Window tests of the application shell: login, main window and menus, the
// close query, logout, skins, backup and restore, and the single instance.
#include "support/Modal.h"
#include "support/TestHome.h"
#include "support/Toolbar.h"

#include "engine/store/PasswordScrambler.h"
#include "engine/shell/SettingsKeys.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/ReportTemplate.h"
#include "ui/ledger/ExpenseSheet.h"
#include "ui/ledger/DaySheetWindow.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/GridModel.h"
#include "ui/maintenance/BackupDialog.h"
#include "ui/maintenance/RestoreDialog.h"
#include "engine/Error.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/EngineAction.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SingleInstance.h"
#include "ui/shell/Skins.h"
#include "ui/shell/LoginDialog.h"
#include "ui/shell/ProgramStart.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>

using testsupport::TestHome;
using ui::MessageAnswer;
using ui::ScriptedAnswerer;

class TestShell : public QObject {
    Q_OBJECT

private:
    // Stores the scrambled form of the password, with user id and password passed as bound
    // parameters.
    static void setPassword(engine::Database& db, const char* userId, const std::string& pw)
    {
        engine::Statement q(db, "update UserDoc set UserPassword=:pw where userid=:id");
        q.bind(":pw", engine::ScramblePassword(pw)).bind(":id", userId).exec();
    }
    // Adds a user that is neither admin nor query user, with the scrambled password "pw".
    static void addUser(engine::Database& db, const char* id, const char* code, const char* name)
    {
        engine::Statement q(db, "insert into UserDoc(userid, UserCode, UserName, UserPassword, admin, query)"
                                " values(:id, :code, :name, :pw, 0, 0)");
        q.bind(":id", id).bind(":code", code).bind(":name", name).bind(":pw", engine::ScramblePassword("pw")).exec();
    }
    // Captions of the menu bar's top-level entries, in the order shown.
    static QStringList topMenus(ui::MainWindow& w)
    {
        QStringList out;
        for (QAction* a : w.menuBar()->actions()) out << a->text();
        return out;
    }

private slots:
    void loginRefusesAndAccepts()
    {
        TestHome home;
        ScriptedAnswerer answers;
        int waits = 0;
        // The callback passed in counts its calls; the four failed attempts below expect exactly
        // one call.
        ui::LoginDialog login(home.db(), [&waits] { ++waits; });
        QCOMPARE(login.hintLabel()->text(), QStringLiteral("初始用户编号：admin\n初始登录口令：a"));

        struct Attempt { QString code; QString password; QString hint; bool forgotVisible; };
        // Each attempt gives a code and a password, the hint the dialog must show, and whether the
        // forgot-password button is visible afterwards.
        const Attempt attempts[] = {
            {QStringLiteral("nobody"), QStringLiteral("a"), QStringLiteral("此用户不存在！"), false},
            {QStringLiteral("admin' or '1'='1"), QStringLiteral("a"), QStringLiteral("此用户不存在！"), false},
            {QStringLiteral("admin"), QStringLiteral("b"), QStringLiteral("口令输入错误！"), true},
            {QStringLiteral("ADMIN"), QStringLiteral("a"), QStringLiteral("此用户不存在！"), true},
        };
        // The quoted code matches no user, so it is looked up as a whole code; "ADMIN" also fails,
        // so the code match depends on case, and once the button appears after the wrong password
        // it stays visible.
        for (const auto& a : attempts) {
            login.codeEdit()->setText(a.code);
            login.passwordEdit()->setText(a.password);
            login.loginButton()->click();
            QCOMPARE(login.hintLabel()->text(), a.hint);
            // A failed attempt shows its hint and starts a one-second timer, and the dialog is not
            // accepted.
            QVERIFY(login.hintTimer()->isActive());
            QCOMPARE(login.forgotButton()->isVisibleTo(&login), a.forgotVisible);
            QCOMPARE(login.result(), int(QDialog::Rejected));
            QCOMPARE(login.hintTimer()->interval(), 1000);
            // restoreHint is invoked directly so the loop need not wait: it puts back the initial
            // hint and stops the timer.
            QVERIFY(QMetaObject::invokeMethod(&login, "restoreHint"));
            QCOMPARE(login.hintLabel()->text(), ui::LoginDialog::initialHint());
            QVERIFY(!login.hintTimer()->isActive());
        }
        QCOMPARE(waits, 1);
        // Failed logins report through the hint label only, never through a message box.
        QVERIFY(answers.messages().empty());

        // The real timer puts the hint back after a second.
        login.loginButton()->click();
        QCOMPARE(login.hintLabel()->text(), QStringLiteral("此用户不存在！"));
        // QTRY keeps the event loop running for up to three seconds, so the real timer can fire.
        QTRY_COMPARE_WITH_TIMEOUT(login.hintLabel()->text(), ui::LoginDialog::initialHint(), 3000);

        // Enter in the code box moves on; Enter in the password box logs in.
        login.show();
        login.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        // The code is typed with spaces around it, and the login below still succeeds.
        login.codeEdit()->setText(QStringLiteral("  admin "));
        login.codeEdit()->setFocus();
        QTest::keyClick(login.codeEdit(), Qt::Key_Return);
        QVERIFY(login.passwordEdit()->hasFocus());
        login.passwordEdit()->setText(QStringLiteral("a"));
        QTest::keyClick(login.passwordEdit(), Qt::Key_Return);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        // The admin code logs in as user HRH00000001 with admin rights.
        QCOMPARE(login.confirmedUser().UserId, std::string("HRH00000001"));
        QVERIFY(login.confirmedUser().IsAdmin);
    }

    void passwordStoredWithCapitalsOnlyMatchesInLowerCase()
    {
        TestHome home;
        // The password is stored with a capital letter.
        setPassword(home.db(), "HRH00000001", "Secret9");
        ui::LoginDialog login(home.db(), {});
        login.codeEdit()->setText(QStringLiteral("admin"));
        login.passwordEdit()->setText(QStringLiteral("Secret9"));
        login.loginButton()->click();
        // Typing the stored form exactly is refused, while its lower-case form below is accepted.
        QCOMPARE(login.hintLabel()->text(), QStringLiteral("口令输入错误！"));
        login.passwordEdit()->setText(QStringLiteral("secret9"));
        login.loginButton()->click();
        QCOMPARE(login.result(), int(QDialog::Accepted));
    }

    void passwordHintForTheAdministrator()
    {
        TestHome home;
        setPassword(home.db(), "HRH00000001", "k7");
        // The stored answer has a trailing space, and the typed answer below without it still
        // matches.
        home.db().exec("update UserDoc set pasask='小狗的名字', pasans='旺财 ' where userid='HRH00000001'");
        ScriptedAnswerer answers;
        ui::LoginDialog login(home.db(), {});
        login.show();
        login.forgotButton()->click();
        QVERIFY(login.hintAreaOpen());
        QCOMPARE(login.questionLabel()->text(), QStringLiteral("密码提示问题：小狗的名字"));

        login.answerEdit()->setText(QStringLiteral("大黄"));
        login.confirmAnswerButton()->click();
        QCOMPARE(answers.lastText(), QStringLiteral("密码提示答案：输入错误！"));
        // A wrong answer leaves the code box empty.
        QVERIFY(login.codeEdit()->text().isEmpty());

        login.answerEdit()->setText(QStringLiteral("旺财"));
        login.confirmAnswerButton()->click();
        QCOMPARE(answers.lastText(), QStringLiteral("验证通过，请点登陆后修改用户密码！"));
        // A matching answer fills in the code and the stored password, closes the hint area and
        // hides the forgot button, so the next click logs in.
        QCOMPARE(login.codeEdit()->text(), QStringLiteral("admin"));
        QCOMPARE(login.passwordEdit()->text(), QStringLiteral("k7"));
        QVERIFY(!login.hintAreaOpen());
        QVERIFY(!login.forgotButton()->isVisibleTo(&login));
        login.loginButton()->click();
        QCOMPARE(login.result(), int(QDialog::Accepted));

        // Without a question no answer can match.
        home.db().exec("update UserDoc set pasask=' ', pasans=' ' where userid='HRH00000001'");
        ui::LoginDialog again(home.db(), {});
        again.forgotButton()->click();
        again.answerEdit()->setText(QStringLiteral(" "));
        again.confirmAnswerButton()->click();
        QCOMPARE(answers.lastText(), QStringLiteral("密码提示答案：输入错误！"));
    }

    void menusFollowTheUserAndHideTheEditionsFunctions()
    {
        TestHome home;
        ScriptedAnswerer answers;
        addUser(home.db(), "HRH00000002", "mum", "妈妈");
        // User HRH00000002 gets a menu of their own from these Menus rows, keyed by MUser, with
        // two top-level serials and their sub-entries.
        home.db().exec("insert into Menus(MUser,MSerial,MCode,MImage,MHint) values"
                       "('HRH00000002','01',1013,0,' '),('HRH00000002','0101',1015,0,' '),"
                       "('HRH00000002','0102',21,0,'receivable'),('HRH00000002','0103',31,1,'ysyf'),"
                       "('HRH00000002','02',65,19,' '),('HRH00000002','0201',68,21,' ')");

        home.loginAs("HRH00000001");
        {
            ui::MainWindow w(home.session());
            QCOMPARE(topMenus(w), (QStringList{QStringLiteral("账本登记"), QStringLiteral("账本查询"),
                                               QStringLiteral("账本分析"), QStringLiteral("资料维护"),
                                               QStringLiteral("系统设置"), QStringLiteral("窗口"), QStringLiteral("帮助")}));
            // The listed functions are left out of this edition's menus, even for the
            // administrator.
            for (const char* hidden : {"应收款登记", "应付款登记", "每日收入表", "库存资料维护", "库存金额流水",
                                       "客商往来查询", "客商余额查询", "经营历程分析", "客商通讯簿维护", "冲抵预收款",
                                       "冲抵预付款", "预收预付查询", "客商收支分析", "应收应付查询"})
                QVERIFY2(!w.findMenuAction(QString::fromUtf8(hidden)), hidden);
            QAction* loans = w.findMenuAction(QStringLiteral("借款欠款查询"));
            QVERIFY(loans);
            // A menu entry keeps its hint as the action's data.
            QCOMPARE(loans->data().toString(), QStringLiteral("ysyf"));
            QVERIFY(w.findMenuAction(QStringLiteral("每日支出表")));
            QCOMPARE(w.findMenuAction(QStringLiteral("帮助F1"))->shortcut(), QKeySequence(Qt::Key_F1));
            // The menu runs the command of its caption and names it in the status bar.
            w.findMenuAction(QStringLiteral("数据初始化"))->trigger();
            QWidget* clearing = ui::FindOpenForm(QStringLiteral("FClearDB"));
            QVERIFY(clearing);
            QCOMPARE(w.statusPanel(1)->text(), QStringLiteral("数据初始化"));
            delete clearing;
        }
        home.loginAs("HRH00000002");
        ui::MainWindow own(home.session());
        // The second user sees only the top-level menus that their own Menus rows produce, plus
        // the help menu.
        QCOMPARE(topMenus(own), (QStringList{QStringLiteral("账本登记"), QStringLiteral("帮助")}));
        QVERIFY(own.findMenuAction(QStringLiteral("支出登记")));
        QVERIFY(!own.findMenuAction(QStringLiteral("应收款登记")));
        QVERIFY(own.findMenuAction(QStringLiteral("借款欠款查询")));
        QVERIFY(!own.findMenuAction(QStringLiteral("收入登记")));
    }

    void commandsFindTheirWindowAgain()
    {
        TestHome home;
        home.loginAs("HRH00000001");
        ui::MainWindow w(home.session());
        int created = 0;
        // The command looks up the form by its upper-cased name before making a new one, so a
        // second run with the same hint only brings the open form forward.
        ui::RegisterCommand(QStringLiteral("测试窗口"), [&created](const QString&, const QString& hint) {
            const QString name = QStringLiteral("Ftest_") + hint;
            if (QWidget* open = ui::FindOpenForm(name.toUpper())) { ui::BringToFront(open); return; }
            ++created;
            auto* form = new QWidget;
            form->setWindowTitle(QStringLiteral("测试") + hint);
            ui::ShowMdiChild(form, name);
        });
        QVERIFY(ui::RunCommand(QStringLiteral("测试窗口"), QStringLiteral("1")));
        QVERIFY(ui::RunCommand(QStringLiteral("测试窗口"), QStringLiteral("1")));
        QVERIFY(ui::RunCommand(QStringLiteral("测试窗口"), QStringLiteral("2")));
        // Three runs with hints 1, 1 and 2 make only two forms, and IsFormOpen finds "ftest_2" in
        // lower case.
        QCOMPARE(created, 2);
        QCOMPARE(w.mdiArea()->subWindowList().size(), 2);
        QVERIFY(ui::IsFormOpen(QStringLiteral("ftest_2")));

        // The window list names every child and checks the active one.
        w.rebuildWindowList();
        const auto entries = w.windowListMenu()->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[1]->text(), QStringLiteral("测试2"));
        QVERIFY(entries[1]->isChecked());
        entries[0]->trigger();
        // Choosing an entry activates that child and puts its title, after the "当前功能：" prefix,
        // into status panel 1.
        QCOMPARE(w.statusPanel(1)->text(), QStringLiteral("当前功能：测试1"));
    }

    void closeQueryHasThreeAnswers()
    {
        TestHome home;
        home.loginAs("HRH00000001");
        ScriptedAnswerer answers;
        ui::MainWindow w(home.session());
        w.show();

        // Cancel keeps the window open and visible; the question comes with Yes, No and Cancel.
        answers.queueAnswer(ui::MessageAnswer::Cancel);
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(answers.lastText(), QStringLiteral("退出前是否要进行数据备份？"));
        QCOMPARE(answers.messages().back().buttons, ui::MessageButtons::YesNoCancel);

        answers.queueAnswer(ui::MessageAnswer::Yes);
        QVERIFY(w.close());
        const QDir back(home.file(QStringLiteral("BACK")));
        // Yes writes exactly one archive to the BACK folder and leaves no loose database copy
        // there.
        const auto archives = back.entryList({QStringLiteral("Quorvanta*.bak")}, QDir::Files);
        QCOMPARE(archives.size(), 1);
        QVERIFY(back.entryList({QStringLiteral("*.mdb")}, QDir::Files).isEmpty());

        ui::MainWindow second(home.session());
        second.show();
        answers.queueAnswer(ui::MessageAnswer::No);
        QVERIFY(second.close());
        // No closes the second window without making another archive.
        QCOMPARE(back.entryList({QStringLiteral("Quorvanta*.bak")}, QDir::Files).size(), 1);

        // A backup that cannot be written keeps the window open and says why.
        home.session().settings().writeString("系统设置", "备份路径", "/proc/no-such-place/");
        ui::MainWindow third(home.session());
        third.show();
        answers.queueAnswer(ui::MessageAnswer::Yes);
        QVERIFY(!third.close());
        QVERIFY(answers.lastText().startsWith(QStringLiteral("Cannot create ")));
        answers.queueAnswer(ui::MessageAnswer::No);
        QVERIFY(third.close());
        // Every queued answer has been used, so no question was skipped and none was asked more
        // often than expected.
        QVERIFY(answers.unanswered().isEmpty());
    }

    void logoutClosesWindowsAndShowsTheNewUser()
    {
        TestHome home;
        addUser(home.db(), "HRH00000002", "dad", "爸爸");
        home.loginAs("HRH00000001");
        ui::MainWindow w(home.session());
        w.show();
        ui::ShowMdiChild(new QWidget, QStringLiteral("Fsome"));
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        // The login function is replaced so logout can run without a real login dialog; here it
        // logs in the second user and reports success.
        w.setLoginFunction([&home] { home.loginAs("HRH00000002"); return true; });
        QVERIFY(w.logout());
        // Logout closes every child window, shows the new user's name, and restarts the marquee at
        // offset 0.
        QCOMPARE(w.mdiArea()->subWindowList().size(), 0);
        QCOMPARE(w.statusPanel(0)->text(), QStringLiteral("当前登录用户：爸爸"));
        QVERIFY(w.titleBand()->timer()->isActive());
        QCOMPARE(w.titleBand()->offset(), 0);

        // A refused login makes logout return false and hides the main window.
        w.setLoginFunction([] { return false; });
        QVERIFY(!w.logout());
        QVERIFY(!w.isVisible());
    }

    void unsavedSheetStopsLogoutAndClose()
    {
        // Every child window is asked first: a sheet the user keeps stops the
        // logout, or the closing before the backup question, and keeps its edit.
        TestHome home;
        home.loginAs("HRH00000001");
        ScriptedAnswerer answers;
        ui::MainWindow w(home.session());
        w.show();
        bool loginShown = false;
        w.setLoginFunction([&loginShown] { return loginShown = true; });
        auto* sheet = new ui::ExpenseSheet(home.session());
        QVERIFY(sheet->initialise());
        ui::ShowMdiChild(sheet, QStringLiteral("FConsume"));
        QPointer<ui::DaySheetWindow> kept(sheet);
        // An edit to the remark of row 0 leaves the sheet unsaved, so closing it raises the
        // unsaved question.
        sheet->model()->setData(sheet->model()->index(0, ui::DaySheetWindow::ColRemark), QStringLiteral("没保存的"));
        const QString unsaved = QStringLiteral("当前表单还没有保存，是否确定退出？");

        answers.queueAnswer(MessageAnswer::Cancel);
        // Cancel to the sheet's question stops the logout before the login function is called, and
        // the sheet stays with its edit.
        w.findMenuAction(QStringLiteral("注销"))->trigger();
        QCOMPARE(answers.texts(), QStringList{unsaved});
        QVERIFY(!loginShown);
        QVERIFY(kept);
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(kept->model()->text(0, ui::DaySheetWindow::ColRemark), QStringLiteral("没保存的"));

        answers.queueAnswer(MessageAnswer::Cancel);
        // Cancel stops the close too, and it stops before the backup question is asked.
        QVERIFY(!w.close());
        QCOMPARE(answers.texts(), (QStringList{unsaved, unsaved}));   // no backup question yet
        QVERIFY(kept);

        // Given up, the sheet goes first, then the backup question.
        answers.queueAnswer(MessageAnswer::Ok);
        answers.queueAnswer(MessageAnswer::No);
        // Ok gives up the sheet, and only then does the backup question come, answered here with
        // No.
        QVERIFY(w.close());
        QCOMPARE(answers.texts(), (QStringList{unsaved, unsaved, unsaved, QStringLiteral("退出前是否要进行数据备份？")}));
        // The sheet may be deleted later, from the event loop, so QTRY keeps processing events
        // until the guarded pointer clears.
        QTRY_VERIFY(!kept);
        QVERIFY(answers.unanswered().isEmpty());
    }

    void loginDialogKeepsItsSize()
    {
        // 295 pixels wide; failed attempts change only the hint's text, the
        // password-hint area alone changes the height.
        TestHome home;
        ScriptedAnswerer answers;
        ui::LoginDialog login(home.db(), {});
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        const QSize size = login.size();
        QCOMPARE(size.width(), 295);
        for (int attempt = 0; attempt < 3; ++attempt) {
            login.codeEdit()->setText(QStringLiteral("nobody"));
            login.loginButton()->click();
            QCOMPARE(login.hintLabel()->text(), QStringLiteral("此用户不存在！"));
            // Three failed attempts change the hint's text and leave the dialog's size unchanged.
            QCOMPARE(login.size(), size);
        }
        QVERIFY(login.forgotButton()->isVisible());
        // Waiting for the hint to return must not change the size either.
        QTRY_COMPARE_WITH_TIMEOUT(login.hintLabel()->text(), ui::LoginDialog::initialHint(), 3000);
        QCOMPARE(login.size(), size);
        login.forgotButton()->click();
        QCOMPARE(login.width(), 295);
        // Opening the hint area keeps the width of 295 and adds height, and closing it gives back
        // the first size.
        QVERIFY(login.height() > size.height());
        login.forgotButton()->click();
        QCOMPARE(login.size(), size);
    }

    void deletedSkinsAndTemplatesStayDeleted()
    {
        // Shipped files are installed once: what the user deleted or changed
        // stays so at the next start; a shipped file never installed comes.
        TestHome home;
        home.loginAs("HRH00000001");
        // An empty string means the skins were installed without error, and the report templates
        // call returns how many files it installed, two on the first start.
        QCOMPARE(ui::InstallShippedSkins(home.session()), QString());
        QCOMPARE(ui::InstallDefaultReportTemplates(home.path()), 2);
        const QStringList skins = ui::SkinFiles(home.session());
        QVERIFY(skins.size() >= 2);
        const QDir skinDir(ui::SkinFolder(home.session()));
        // The first skin and the Payout template are removed, and the Income template is
        // overwritten, as a user might do.
        QVERIFY(QFile::remove(skinDir.filePath(skins[0])));
        QVERIFY(QFile::remove(home.file(QStringLiteral("Payout.fr3"))));
        QFile income(home.file(QStringLiteral("Income.fr3")));
        QVERIFY(income.open(QIODevice::WriteOnly | QIODevice::Truncate));
        income.write("mine");
        income.close();

        // The next start.
        QCOMPARE(ui::InstallShippedSkins(home.session()), QString());
        // On the next start no template is installed again, the removed skin stays gone, and the
        // changed Income file keeps its content.
        QCOMPARE(ui::InstallDefaultReportTemplates(home.path()), 0);
        QCOMPARE(ui::SkinFiles(home.session()), skins.mid(1));
        QVERIFY(!QFileInfo::exists(home.file(QStringLiteral("Payout.fr3"))));
        QVERIFY(income.open(QIODevice::ReadOnly));
        QCOMPARE(income.readAll(), QByteArray("mine"));

        // A skin the list does not name (new in this version) is installed.
        QFile list(home.file(QStringLiteral(".shipped-files")));
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QByteArray listed = list.readAll();
        list.close();
        QVERIFY(listed.contains(("skin/" + skins[0]).toUtf8()));
        QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Dropping the removed skin's line makes it look never installed, so the next call
        // installs it again and the skin list is whole.
        list.write(QByteArray(listed).replace(("skin/" + skins[0] + "\n").toUtf8(), QByteArray()));
        list.close();
        QCOMPARE(ui::InstallShippedSkins(home.session()), QString());
        QCOMPARE(ui::SkinFiles(home.session()), skins);
    }

    void marqueeWrapsAround()
    {
        TestHome home;
        home.loginAs("HRH00000001");
        home.session().setGreeting("早上好\n记得记账");
        ui::MainWindow w(home.session());
        w.resize(800, 600);
        w.show();
        auto* band = w.titleBand();
        // Every line of the greeting scrolls past, as one line.
        QCOMPARE(band->marqueeText(), QStringLiteral("早上好  记得记账"));
        band->startMarquee();
        QCOMPARE(band->offset(), 0);
        int maxOffset = 0;
        bool wrapped = false;
        // The loop stops at the first tick whose offset falls below the highest seen, or after
        // 5000 ticks.
        for (int i = 0; i < 5000 && !wrapped; ++i) {
            band->tick();
            if (band->offset() < maxOffset) wrapped = true;
            maxOffset = std::max(maxOffset, band->offset());
        }
        QVERIFY(wrapped);
        // Right after wrapping the offset is 1, and before that it had climbed to within 200
        // pixels of the band's width.
        QCOMPARE(band->offset(), 1);
        QVERIFY(maxOffset > band->width() - 200);
    }

    void skinsAreListedAppliedAndRemembered()
    {
        TestHome home;
        home.loginAs("HRH00000001");
        ui::InstallShippedSkins(home.session());
        // A folder named like a skin file must not appear among the skins.
        QDir(ui::SkinFolder(home.session())).mkdir(QStringLiteral("notaskin.SKN")); // a folder is not a skin
        {
            ui::MainWindow w(home.session());
            QMenu* skins = w.skinMenu();
            QVERIFY(skins);
            QStringList names;
            // Only the checkable actions of the skin menu are skins; they match SkinFiles in
            // order.
            for (QAction* a : skins->actions())
                if (a->isCheckable()) names << a->text();
            QCOMPARE(names, ui::SkinFiles(home.session()));
            QVERIFY(names.size() >= 2);
            QVERIFY(!names.contains(QStringLiteral("notaskin.SKN")));
            for (QAction* a : skins->actions())
                if (a->text() == names[1]) a->trigger();
            // Choosing a skin stores its path under ./skin/ and sets an application style sheet.
            QCOMPARE(ui::CurrentSkinSetting(home.session()), QStringLiteral("./skin/") + names[1]);
            QVERIFY(!qApp->styleSheet().isEmpty());
        }
        {
            ui::MainWindow again(home.session());
            QAction* checked = nullptr;
            for (QAction* a : again.skinMenu()->actions())
                if (a->isChecked()) checked = a;
            QVERIFY(checked);
            QCOMPARE(checked->text(), ui::SkinFiles(home.session())[1]);
            again.findMenuAction(QStringLiteral("不使用皮肤"))->trigger();
            QCOMPARE(ui::CurrentSkinSetting(home.session()), QString());
            QVERIFY(qApp->styleSheet().isEmpty());
        }
    }

    void backupAndRestoreRoundTrip()
    {
        TestHome home;
        home.loginAs("HRH00000001");
        ScriptedAnswerer answers;
        int ended = 0;
        // The program ender is replaced with a counter, so a successful restore does not end the
        // test process.
        ui::RestoreDialog::setProgramEnder([&ended] { ++ended; });

        // Each maintenance command opens its dialog once; running it again
        // brings the open one forward.
        QVERIFY(ui::RunCommand(ui::Str(58), QString()));
        auto* backup = qobject_cast<ui::BackupDialog*>(ui::FindOpenForm(QStringLiteral("FBackupDB")));
        QVERIFY(backup);
        QVERIFY(ui::RunCommand(ui::Str(58), QString()));
        QCOMPARE(ui::FindOpenForm(QStringLiteral("FBackupDB")), backup);
        QVERIFY(backup->fileEdit()->text().startsWith(QStringLiteral("Quorvanta")));
        QVERIFY(backup->fileEdit()->text().endsWith(QStringLiteral(".mdb")));
        // A folder that cannot be made: the engine's reason under one heading.
        backup->folderEdit()->setText(home.file(QStringLiteral("Quorvanta.ini")) + QStringLiteral("/inside/"));
        backup->backupButton()->click();
        QVERIFY2(answers.lastText().startsWith(QStringLiteral("备份文件失败！\n")), qPrintable(answers.lastText()));
        QCOMPARE(answers.lastText().count(QStringLiteral("备份文件失败！")), 1);
        QVERIFY(backup->lastArchive().isEmpty());

        const QString folder = home.file(QStringLiteral("safe"));
        // The queued file answers the folder browser, and the dialog adds a trailing slash to the
        // folder it shows.
        answers.queueFile(folder);
        backup->browseButton()->click();
        QCOMPARE(backup->folderEdit()->text(), folder + QLatin1Char('/'));
        backup->backupButton()->click();
        QCOMPARE(answers.lastText(), QStringLiteral("备份文件成功！"));
        const QString archive = backup->lastArchive();
        QVERIFY(QFileInfo::exists(archive));
        // A successful backup stores its folder, with the trailing slash, as the backup path
        // setting.
        QCOMPARE(home.session().settings().readString("系统设置", "备份路径"), (folder + QLatin1Char('/')).toStdString());
        delete backup;

        // A row is changed after the backup, so the restore can be seen to bring back the old
        // value.
        home.db().exec("update BankType set ShortName='改过的名字' where BankId='BAK00000001'");

        // A file that is not an archive is refused and nothing changes.
        const QString fake = home.file(QStringLiteral("fake.bak"));
        QFile f(fake);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a zip");
        f.close();
        QVERIFY(ui::RunCommand(ui::Str(59), QString()));
        auto* restore = qobject_cast<ui::RestoreDialog*>(ui::FindOpenForm(QStringLiteral("FResumeDB")));
        QVERIFY(restore);
        restore->fileEdit()->setText(fake);
        answers.queueAnswer(ui::MessageAnswer::Ok);
        restore->restoreButton()->click();
        // The refusal names the file that is not a zip archive; the program is not ended, the
        // connection stays, and the changed row keeps its new value.
        QCOMPARE(answers.lastText().section(QLatin1Char('\n'), 0, 1),
                 QStringLiteral("恢复文件失败！\n不是 zip 压缩文件：") + fake);
        QCOMPARE(ended, 0);
        QVERIFY(home.session().hasConnection());
        QCOMPARE(home.db().scalarText("select ShortName from BankType where BankId='BAK00000001'"), std::string("改过的名字"));

        // Cancelled confirmation does nothing.
        restore->fileEdit()->setText(archive);
        // Cancel at the confirmation leaves everything as it was, and the ender is not called.
        answers.queueAnswer(ui::MessageAnswer::Cancel);
        restore->restoreButton()->click();
        QCOMPARE(ended, 0);

        answers.queueAnswer(ui::MessageAnswer::Ok);
        restore->restoreButton()->click();
        QCOMPARE(answers.lastText(), QStringLiteral("恢复文件成功,请重新登陆系统！"));
        QCOMPARE(ended, 1);
        // The engine reopened the database it swapped in; the program then ends.
        QVERIFY(home.session().hasConnection());
        // After the restore the changed row reads its backed-up value again, and no loose database
        // copy is left in the backup folder.
        QCOMPARE(home.db().scalarText("select ShortName from BankType where BankId='BAK00000001'"), std::string("现金"));
        QVERIFY(QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files).isEmpty());
        QVERIFY(answers.unanswered().isEmpty());
        delete restore;
    }

    // An engine refusal reaches the user as one heading and the reason; a
    // reason that already carries the caller's heading is not headed twice.
    void engineActionShowsTheReasonUnderOneHeading()
    {
        ScriptedAnswerer answers;
        const struct {
            const char* reason;
            const char* heading;
            const char* shown;
        } cases[] = {
            {"帐户已被引用", "", "保存失败...\n帐户已被引用"},
            {"磁盘已满", "备份文件失败！", "备份文件失败！\n磁盘已满"},
            {"备份文件失败！\n磁盘已满", "备份文件失败！", "备份文件失败！\n磁盘已满"},
        };
        for (const auto& c : cases) {
            bool ran = false;
            // The action throws the engine's error; RunEngineAction catches it, shows the reason
            // under the heading and returns false.
            const bool ok = ui::RunEngineAction(nullptr, [&] {
                ran = true;
                throw engine::Error(c.reason);
            }, QString::fromUtf8(c.heading));
            QVERIFY(ran);
            QVERIFY(!ok);
            // With an empty heading the reason appears under 保存失败..., and a reason that already
            // begins with the given heading is shown as it is.
            QCOMPARE(answers.lastText(), QString::fromUtf8(c.shown));
        }
        const int before = int(answers.messages().size());
        // An action that throws nothing returns true and shows no message.
        QVERIFY(ui::RunEngineAction(nullptr, [] {}));
        QCOMPARE(int(answers.messages().size()), before);
    }

    // The shared helpers press what a user presses: a disabled or missing
    // button cannot be pressed, and a shortcut reaches its action only through
    // the focused window.
    void toolbarHelpersPressLikeAUser()
    {
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        QToolBar* bar = ui::NewFormToolBar(&form);
        layout->addWidget(bar);
        int saved = 0;
        // AddFormAction puts the action on the toolbar under the given caption and object name,
        // and the test counts its triggers.
        QAction* save = ui::AddFormAction(bar, &form, QStringLiteral("保存(&S)"), QIcon(), QStringLiteral("BSave"));
        connect(save, &QAction::triggered, this, [&saved] { ++saved; });
        ui::AddFormAction(bar, &form, QStringLiteral("删除(&D)"), QIcon(), QStringLiteral("BDelete"))->setEnabled(false);
        auto* edit = new QLineEdit;
        layout->addWidget(edit);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        edit->setFocus();

        // The helper returns true only for an enabled button that carries the caption, so the
        // disabled delete button and the absent caption both give false.
        QVERIFY(testsupport::pressToolbarButton(&form, QStringLiteral("保存(&S)")));
        QCOMPARE(saved, 1);
        QVERIFY(!testsupport::pressToolbarButton(&form, QStringLiteral("删除(&D)")));
        QVERIFY(!testsupport::pressToolbarButton(&form, QStringLiteral("修改(&M)")));
        QVERIFY(testsupport::pressToolbarShortcut(&form, QKeySequence(Qt::ALT | Qt::Key_S)));
        // The shortcut reaches the action through the focused window, and QTRY keeps the event
        // loop running until the trigger arrives.
        QTRY_COMPARE_WITH_TIMEOUT(saved, 2, 3000);
        QVERIFY(!testsupport::pressToolbarShortcut(&form, QKeySequence(Qt::ALT | Qt::Key_D)));

        QString seen;
        // The handler catches any QDialog, including one opened with open(), which does not block,
        // and accepts it.
        testsupport::whenModal<QDialog>([&seen](QDialog* d) {
            seen = d->windowTitle();
            d->accept();
        });
        QDialog question(&form);
        question.setWindowTitle(QStringLiteral("问题"));
        question.open();
        QTRY_COMPARE_WITH_TIMEOUT(seen, QStringLiteral("问题"), 3000);
        QCOMPARE(question.result(), int(QDialog::Accepted));
        QVERIFY(!question.isVisible());
    }

    void pictureResources()
    {
        TestHome home;
        ScriptedAnswerer answers;
        QVector<QIcon> icons;
        // Names are matched without regard to case and empty entries are skipped, so four names
        // give three icons; with append the next call adds to the list.
        QVERIFY(ui::LoadImageListResources(icons, QStringLiteral("bmp_save,BMP_DEL,,BMP_EXIT")));
        QCOMPARE(icons.size(), 3);
        QVERIFY(ui::LoadImageListResources(icons, QStringLiteral("BMP_PRINT"), /*append*/ true));
        QCOMPARE(icons.size(), 4);
        QVERIFY(!ui::LoadImageListResources(icons, QStringLiteral("BMP_SAVE,BMP_NOSUCH")));
        // One unknown name makes the whole load fail, and the reason is shown.
        QVERIFY(answers.lastText().startsWith(QStringLiteral("装入图片资源失败！")));
        QLabel label;
        for (const char* name : {"WAITFOR", "backgroud", "ABOUT"})
            QVERIFY2(ui::LoadJpegResource(&label, QString::fromUtf8(name)), name);
        // A name that is not a resource makes the JPEG load return false.
        QVERIFY(!ui::LoadJpegResource(&label, QStringLiteral("nothing")));
    }

    void qtSpeaksChineseAndTitlesAreTheWindowsOwn()
    {
        // Qt's own dialogs and menus in Chinese; no display name that Qt would
        // append to every window title.
        ui::SetUpApplication();
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        QCOMPARE(QCoreApplication::translate("QLineEdit", "Select All"), QStringLiteral("全选"));
        QCoreApplication::setApplicationName(QStringLiteral("probe"));
        // With no display name set, Qt's display name is just the application name, so nothing
        // extra is added to window titles.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    }

    void secondStartRaisesTheFirstAndEndsSilently()
    {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each program started below gets a temporary home, the offscreen platform, and a suffix
        // built from this test process's id.
        env.insert(QStringLiteral("QUORVANTA_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString suffix = QStringLiteral("test%1").arg(QCoreApplication::applicationPid());
        env.insert(QStringLiteral("QUORVANTA_INSTANCE_SUFFIX"), suffix);
        // The same suffix set in this process makes serverName give the name the started program
        // listens on.
        qputenv("QUORVANTA_INSTANCE_SUFFIX", suffix.toUtf8());
        const QString name = ui::SingleInstance::serverName();

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(QStringLiteral(QUORVANTA_APP_PATH), {});
        QVERIFY(first.waitForStarted());
        QString state;
        // The first copy is polled for up to ten seconds until it reports that it waits at login.
        QVERIFY2(QTest::qWaitFor([&] {
                     state = ui::SingleInstance::request(QStringLiteral("state"), name, 500);
                     return state == QStringLiteral("login");
                 }, 10000),
                 qPrintable(QStringLiteral("state: ") + state));

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(QUORVANTA_APP_PATH), {});
        QVERIFY(second.waitForFinished(10000));
        // The second copy ends with code 0, and the first is still waiting at its login.
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(ui::SingleInstance::request(QStringLiteral("state"), name), QStringLiteral("login"));

        // The updater's request closes the login dialog: a refused login ends
        // the first copy.
        QCOMPARE(ui::SingleInstance::request(QStringLiteral("close-login"), name), QStringLiteral("ok"));
        // Closing the login ends the first copy with code 0, and its home then holds a database
        // file.
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("Quorvanta.mdb"))));
        // The suffix is removed again, so later tests in this process do not pick it up.
        qunsetenv("QUORVANTA_INSTANCE_SUFFIX");
    }
};

QTEST_MAIN(TestShell)
#include "test_shell.moc"
