// Window tests of menu maintenance: choosing a person (and the copy of the
// default menu a person without one gets), the insert commands with the
// function picker, moves by key and by drag and drop, deleting, saving, the
// close question, and the main menu the saved tree gives at the next start.
#include "support/Modal.h"
#include "support/TestHome.h"
#include "support/Toolbar.h"
#include "support/Windows.h"

#include "engine/store/Database.h"
#include "engine/store/PasswordScrambler.h"
#include "ui/app/CommandRegistry.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/settings/FunctionPickerDialog.h"
#include "ui/settings/MenuMaintenanceWindow.h"
#include "ui/shell/MainWindow.h"

#include <QComboBox>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

#include <memory>

using testsupport::TestHome;
using testsupport::whenModal;
using ui::MessageAnswer;
using ui::MenuMaintenanceWindow;
using ui::ScriptedAnswerer;

namespace {

const QString kSaved = QStringLiteral("菜单保存成功！");

// Another member of the household, listed before "admin" (user numbers sort
// "02" < "admin"), without a menu of their own.
void addPerson(engine::Database& db)
{
    engine::Statement q(db, "insert into UserDoc(userid, UserCode, UserName, UserPassword, admin, query)"
                            " values('HRH00000002', '02', '小明', :pw, 0, 0)");
    q.bind(":pw", engine::ScramblePassword("pw")).exec();
}

std::int64_t rowsOf(engine::Database& db, const char* user)
{
    engine::Statement q(db, "select count(*) from Menus where MUser=:u");
    q.bind(":u", user);
    q.step();
    return q.int64(0);
}

QStringList childCaptions(const QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i) out << item->child(i)->text(0);
    return out;
}

QStringList topCaptions(const QTreeWidget* tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(0);
    return out;
}

} // namespace

class TestMenuMaintenance : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<MenuMaintenanceWindow> m_window;

    MenuMaintenanceWindow& open()
    {
        m_window = std::make_unique<MenuMaintenanceWindow>(m_home->session());
        m_window->resize(500, 700);
        m_window->show();
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window.get())) qWarning("window not active");
        return *m_window;
    }

    // Chooses the person with the keyboard, as a user steps through the list.
    static void choosePerson(MenuMaintenanceWindow& w, const QString& name)
    {
        QComboBox* box = w.personBox();
        box->setFocus();
        for (int i = 0; i <= box->count() && box->currentText() != name; ++i) QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentText(), name);
    }

    // Clicks the node as a user does.
    static void select(MenuMaintenanceWindow& w, const QString& caption)
    {
        QTreeWidgetItem* item = w.findItem(caption);
        QVERIFY2(item, qPrintable(caption));
        auto* view = w.treeView();
        view->scrollToItem(item);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualItemRect(item).center());
        QCOMPARE(view->currentItem(), item);
    }

    // A key pressed in the tree; shortcuts reach only the active window.
    static void press(MenuMaintenanceWindow& w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (QApplication::activeWindow() != &w) {
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
        }
        w.treeView()->setFocus();
        QTest::keyClick(w.treeView(), Qt::Key(key), modifiers);
    }

    // Picks caption in the function picker once it opens.
    static void pickWhenAsked(const QString& caption)
    {
        whenModal<ui::FunctionPickerDialog>([caption](ui::FunctionPickerDialog* d) {
            int row = -1;
            for (std::size_t i = 0; i < d->functions().size(); ++i)
                if (QString::fromStdString(d->functions()[i].caption) == caption) row = int(i);
            QVERIFY2(row >= 0, qPrintable(caption));
            auto* grid = d->grid();
            const QRect rect = grid->visualRect(d->model()->index(row, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
            QVERIFY(testsupport::pressOk(d));
        });
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        addPerson(m_home->db());
    }

    void cleanup()
    {
        if (m_window) m_window->hide();
        m_window.reset();
        m_home.reset();
    }

    void personWithoutMenuGetsACopyAndTheMainMenuFollowsTheSave()
    {
        ScriptedAnswerer answers;
        auto& w = open();
        QCOMPARE(w.objectName(), QStringLiteral("GrMenusetup"));
        QCOMPARE(w.windowTitle(), QStringLiteral("菜单维护"));
        QCOMPARE(w.treeView()->topLevelItemCount(), 0);   // nothing before a person is chosen
        QCOMPARE(w.personBox()->count(), 2);
        QVERIFY(!w.action(QStringLiteral("MInsert"))->isEnabled());

        choosePerson(w, QStringLiteral("小明"));
        QCOMPARE(answers.lastText(), kSaved);
        QCOMPARE(rowsOf(m_home->db(), "HRH00000002"), rowsOf(m_home->db(), "standard"));
        QCOMPARE(w.owner(), QStringLiteral("HRH00000002"));
        QVERIFY(w.action(QStringLiteral("MInsert"))->isEnabled());
        QVERIFY(!w.isModified());
        QVERIFY(!w.action(QStringLiteral("MSave"))->isEnabled());
        QCOMPARE(topCaptions(w.treeView()).first(), QStringLiteral("账本登记"));

        // Help to the front, expense entry before income entry.
        select(w, QStringLiteral("帮助"));
        for (int i = 0; i < 6; ++i) press(w, Qt::Key_Up, Qt::AltModifier);
        select(w, QStringLiteral("收入登记"));
        press(w, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(w.isModified());
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("保存(&S)")));
        QCOMPARE(answers.lastText(), kSaved);
        QVERIFY(!w.isModified());

        // A caption edited in place marks the menu changed, but the row keeps
        // its function, so the main menu keeps the function's name.
        select(w, QStringLiteral("支出登记"));
        press(w, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != w.treeView());
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("Mine"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(w.findItem(QStringLiteral("Mine")));   // the editor hands its text over queued
        QVERIFY(w.isModified());
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("保存(&S)")));
        QVERIFY(!w.isModified());

        // The main window of that person shows the saved order at its next
        // start; other people keep theirs.
        m_home->loginAs("HRH00000002");
        {
            ui::MainWindow main(m_home->session());
            const auto tops = main.menuBar()->actions();
            QVERIFY(tops.size() >= 2);
            QCOMPARE(tops[0]->text().trimmed(), QStringLiteral("帮助"));
            QCOMPARE(tops[1]->text().trimmed(), QStringLiteral("账本登记"));
            const auto entries = tops[1]->menu()->actions();
            QCOMPARE(entries[0]->text().trimmed(), QStringLiteral("支出登记"));
            QCOMPARE(entries[1]->text().trimmed(), QStringLiteral("收入登记"));
        }
        m_home->loginAs("HRH00000001");
        ui::MainWindow admins(m_home->session());
        QCOMPARE(admins.menuBar()->actions()[0]->text().trimmed(), QStringLiteral("账本登记"));
        QVERIFY(answers.unanswered().isEmpty());
    }

    void insertCommandsPlaceThePickedFunction()
    {
        ScriptedAnswerer answers;
        auto& w = open();
        choosePerson(w, QStringLiteral("小明"));

        // A fresh copy holds every function: nothing to pick, nothing opens.
        select(w, QStringLiteral("收入登记"));
        press(w, Qt::Key_Insert);
        QCOMPARE(answers.lastText(), QStringLiteral("没有可以添加的功能！"));
        QVERIFY(!w.isModified());

        // Functions deleted (not yet saved) can be picked again.
        for (const char* gone : {"银行转帐", "关于", "数据备份"}) {
            select(w, QString::fromUtf8(gone));
            answers.queueAnswer(MessageAnswer::Ok);
            press(w, Qt::Key_Delete);
            QVERIFY2(!w.findItem(QString::fromUtf8(gone)), gone);
        }

        struct Case {
            int key;
            Qt::KeyboardModifiers modifiers;
            const char* selected;
            const char* picked;
            const char* parent;   // the node the picked one lands under
            int index;
        };
        const Case cases[] = {
            {Qt::Key_Insert, Qt::NoModifier, "收入登记", "银行转帐", "账本登记", 0},  // before the selected node
            {Qt::Key_A, Qt::ControlModifier, "收入登记", "关于", "账本登记", -1},      // last of its siblings
            {Qt::Key_N, Qt::ControlModifier, "关于", "数据备份", "关于", 0},          // last child of the selected node
        };
        for (const auto& c : cases) {
            select(w, QString::fromUtf8(c.selected));
            pickWhenAsked(QString::fromUtf8(c.picked));
            press(w, c.key, c.modifiers);
            QTreeWidgetItem* added = w.findItem(QString::fromUtf8(c.picked));
            QVERIFY2(added && added->parent(), c.picked);
            QCOMPARE(added->parent()->text(0), QString::fromUtf8(c.parent));
            const int index = c.index < 0 ? added->parent()->childCount() - 1 : c.index;
            QCOMPARE(added->parent()->indexOfChild(added), index);
            QCOMPARE(w.treeView()->currentItem(), added);
        }

        // The picker offers only what the menu lacks, and cancelling adds nothing.
        select(w, QStringLiteral("收入登记"));
        answers.queueAnswer(MessageAnswer::Ok);
        press(w, Qt::Key_Delete);
        QStringList offered;
        whenModal<ui::FunctionPickerDialog>([&offered](ui::FunctionPickerDialog* d) {
            QCOMPARE(d->objectName(), QStringLiteral("Fgnlist"));
            QCOMPARE(d->windowTitle(), QStringLiteral("可选择功能"));
            for (const auto& f : d->functions()) offered << QString::fromStdString(f.caption);
            QTest::mouseClick(d->button(QStringLiteral("BCancel")), Qt::LeftButton);
        });
        select(w, QStringLiteral("支出登记"));
        press(w, Qt::Key_Insert);
        QCOMPARE(offered, QStringList{QStringLiteral("收入登记")});
        QVERIFY(!w.findItem(QStringLiteral("收入登记")));

        // Saved: the picked rows carry the default menu's hint.
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("保存(&S)")));
        QCOMPARE(answers.lastText(), kSaved);
        engine::Statement q(m_home->db(), "select MSerial, MImage from Menus where MUser='HRH00000002' and MCode=58");
        QVERIFY(q.step());
        QCOMPARE(q.text(0).size(), std::size_t(6));   // under 关于, under 账本登记
        QCOMPARE(q.integer(1), 12);
        QVERIFY(answers.unanswered().isEmpty());
    }

    void movesKeepChildrenAndStopAtTheEdges()
    {
        ScriptedAnswerer answers;
        auto& w = open();
        choosePerson(w, QStringLiteral("小明"));
        QTreeWidgetItem* lend = w.findItem(QStringLiteral("借出登记"));
        QTreeWidgetItem* entries = w.findItem(QStringLiteral("账本登记"));
        const QStringList lendChildren = childCaptions(lend);
        QCOMPARE(lendChildren.size(), 2);

        // Nothing to move past at the edges: no change.
        select(w, QStringLiteral("账本登记"));
        press(w, Qt::Key_Up, Qt::AltModifier);
        press(w, Qt::Key_Left, Qt::AltModifier);
        select(w, QStringLiteral("退出"));
        press(w, Qt::Key_Down, Qt::AltModifier);
        press(w, Qt::Key_Right, Qt::AltModifier);
        QVERIFY(!w.isModified());

        struct Step { int key; const char* parent; int index; };
        const int lendAt = entries->indexOfChild(lend);
        const Step steps[] = {
            {Qt::Key_Up, "账本登记", lendAt - 1},
            {Qt::Key_Down, "账本登记", lendAt},
            {Qt::Key_Left, nullptr, 0},                // out, just before 账本登记
            {Qt::Key_Right, "账本登记", -1},           // into the next sibling, as its last child
            {Qt::Key_Left, nullptr, 0},
        };
        select(w, QStringLiteral("借出登记"));
        for (const auto& s : steps) {
            press(w, s.key, Qt::AltModifier);
            QCOMPARE(w.treeView()->currentItem(), lend);
            if (s.parent) {
                QCOMPARE(lend->parent(), entries);
                const int index = s.index < 0 ? entries->childCount() - 1 : s.index;
                QCOMPARE(entries->indexOfChild(lend), index);
            } else {
                QVERIFY(!lend->parent());
                QCOMPARE(w.treeView()->indexOfTopLevelItem(lend), 0);
                QCOMPARE(w.treeView()->topLevelItem(1), entries);
            }
            QCOMPARE(childCaptions(lend), lendChildren);
            QVERIFY(lend->isExpanded());
        }
        QVERIFY(w.isModified());

        // The same moves through the pop-up menu, opened by a right click that
        // selects the node under the mouse.
        QTreeWidgetItem* income = w.findItem(QStringLiteral("收入登记"));
        auto* view = w.treeView();
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, view->visualItemRect(income).center());
        QCOMPARE(view->currentItem(), income);
        QVERIFY(w.popupMenu()->actions().contains(w.action(QStringLiteral("MDown"))));
        w.popupMenu()->close();
        w.action(QStringLiteral("MDown"))->trigger();
        QCOMPARE(entries->indexOfChild(income), 1);

        // Saved and read back: the rows of the moved node keep its children.
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("保存(&S)")));
        engine::Statement q(m_home->db(), "select MSerial from Menus where MUser='HRH00000002' and MCode=18");
        QVERIFY(q.step());
        QCOMPARE(q.text(0), std::string("0001"));
    }

    void deleteAsksWithTheChildrenCount()
    {
        ScriptedAnswerer answers;
        auto& w = open();
        choosePerson(w, QStringLiteral("小明"));
        QTreeWidgetItem* entries = w.findItem(QStringLiteral("账本登记"));
        const int before = entries->childCount();

        select(w, QStringLiteral("借出登记"));
        answers.queueAnswer(MessageAnswer::Cancel);
        press(w, Qt::Key_Delete);
        QCOMPARE(answers.lastText(), QStringLiteral("[借出登记] 有 2 个下级节点。\n\n请确认是否删除此节点？"));
        QVERIFY(w.findItem(QStringLiteral("借出登记")));
        QVERIFY(!w.isModified());

        QTreeWidgetItem* next = w.findItem(QStringLiteral("借入登记"));
        answers.queueAnswer(MessageAnswer::Ok);
        press(w, Qt::Key_Delete);
        QVERIFY(!w.findItem(QStringLiteral("借出登记")));
        QVERIFY(!w.findItem(QStringLiteral("借出还款")));   // its child went with it
        QCOMPARE(entries->childCount(), before - 1);
        QCOMPARE(w.treeView()->currentItem(), next);
        QVERIFY(w.isModified());

        // A node without children is asked about plainly; Delete outside the
        // tree deletes nothing.
        select(w, QStringLiteral("收入登记"));
        answers.clear();
        w.personBox()->setFocus();
        QTest::keyClick(w.personBox(), Qt::Key_Delete);
        QVERIFY(w.findItem(QStringLiteral("收入登记")));
        QVERIFY(answers.messages().empty());
        answers.queueAnswer(MessageAnswer::Ok);
        press(w, Qt::Key_Delete);
        QCOMPARE(answers.lastText(), QStringLiteral("请确认是否删除此节点？"));
        QVERIFY(!w.findItem(QStringLiteral("收入登记")));
    }

    void dragAndDropRefusesItselfAndItsDescendants()
    {
        ScriptedAnswerer answers;
        auto& w = open();
        choosePerson(w, QStringLiteral("小明"));
        auto* view = w.treeView();
        QTreeWidgetItem* entries = w.findItem(QStringLiteral("账本登记"));
        QTreeWidgetItem* lend = w.findItem(QStringLiteral("借出登记"));
        QTreeWidgetItem* help = w.findItem(QStringLiteral("帮助"));
        select(w, QStringLiteral("账本登记"));
        view->setDraggedItem(entries);
        std::unique_ptr<QMimeData> mime(view->model()->mimeData({view->currentIndex()}));

        auto pointOf = [&](QTreeWidgetItem* item) {
            view->scrollToItem(item);
            return view->visualItemRect(item).center();
        };
        auto dragOver = [&](QTreeWidgetItem* target) {
            QDragMoveEvent move(pointOf(target), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &move);
            return move.isAccepted();
        };
        // One whole drag as Qt delivers it: entering the tree, moving to the
        // point, dropping there (the drop is sent even where the move was
        // refused).
        auto dragTo = [&](const QPoint& at) {
            QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &enter);
            QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &move);
            QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &drop);
            return enter.isAccepted() && move.isAccepted() && drop.isAccepted();
        };
        QDragEnterEvent enter(pointOf(help), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(dragOver(help));
        QVERIFY(!dragOver(entries));   // itself
        QVERIFY(!dragOver(lend));      // its child
        QVERIFY(!dragOver(w.findItem(QStringLiteral("借出还款"))));   // its grandchild

        // A drop on a descendant changes nothing.
        QVERIFY(!dragTo(pointOf(lend)));
        QVERIFY(!entries->parent());
        QVERIFY(!w.isModified());

        const int entryChildren = entries->childCount();
        QVERIFY(dragTo(pointOf(help)));
        QCOMPARE(entries->parent(), help);
        QCOMPARE(help->indexOfChild(entries), help->childCount() - 1);
        QCOMPARE(entries->childCount(), entryChildren);
        QVERIFY(w.isModified());

        // Onto empty space: the last top-level node.
        view->setDraggedItem(lend);
        view->collapseAll();
        const QPoint below(10, view->viewport()->height() - 3);
        QVERIFY(!view->itemAt(below));
        QVERIFY(dragTo(below));
        QCOMPARE(view->topLevelItem(view->topLevelItemCount() - 1), lend);
        QVERIFY(!view->draggedItem());   // the drag ended with its drop

        // A drag the tree did not start itself is refused as it enters, and a
        // drop arriving anyway moves nothing.
        const QStringList topBefore = topCaptions(view);
        const QStringList helpBefore = childCaptions(help);
        QDragEnterEvent foreign(pointOf(help), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &foreign);
        QVERIFY(!foreign.isAccepted());
        QVERIFY(!dragTo(pointOf(help)));
        QVERIFY(!dragTo(below));
        QCOMPARE(topCaptions(view), topBefore);
        QCOMPARE(childCaptions(help), helpBefore);
    }

    void saveButtonCloseQuestionAndFailures()
    {
        ScriptedAnswerer answers;
        auto& w = open();
        choosePerson(w, QStringLiteral("小明"));
        answers.clear();
        QVERIFY(!testsupport::pressToolbarButton(&w, QStringLiteral("保存(&S)")));   // disabled

        select(w, QStringLiteral("收入登记"));
        press(w, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(w.action(QStringLiteral("MSave"))->isEnabled());

        // A refused write: the message, the stored menu unchanged, still modified.
        m_home->db().exec("create trigger refuse before insert on Menus when new.MCode = 1015"
                          " begin select raise(abort, '不许保存'); end");
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("保存(&S)")));
        QCOMPARE(answers.lastText(), QStringLiteral("菜单保存失败！\n不许保存"));
        QCOMPARE(m_home->db().scalarText("select MSerial from Menus where MUser='HRH00000002' and MCode=1014"),
                 std::string("0000"));
        QVERIFY(w.isModified());

        // Closing unsaved asks; Cancel keeps the window open, OK closes it.
        answers.queueAnswer(MessageAnswer::Cancel);
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("退出(&C)")));
        QCOMPARE(answers.lastText(), QStringLiteral("已经修改，尚未保存。是否确定退出？"));
        QVERIFY(w.isVisible());

        // Another person while unsaved asks too; Cancel keeps the menu shown.
        answers.queueAnswer(MessageAnswer::Cancel);
        w.personBox()->setFocus();
        QTest::keyClick(w.personBox(), Qt::Key_Down);
        QCOMPARE(answers.lastText(), QStringLiteral("已经修改，尚未保存。是否放弃修改，装载所选人员的菜单？"));
        QCOMPARE(answers.messages().back().buttons, ui::MessageButtons::OkCancel);
        QCOMPARE(w.owner(), QStringLiteral("HRH00000002"));
        QCOMPARE(w.personBox()->currentText(), QStringLiteral("小明"));

        answers.queueAnswer(MessageAnswer::Ok);
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("退出(&C)")));
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(answers.unanswered().isEmpty());
    }

    void loadFailureClosesTheWindowOnly()
    {
        ScriptedAnswerer answers;
        auto& w = open();
        m_home->db().exec("drop table Menus");
        choosePerson(w, QStringLiteral("小明"));
        QCOMPARE(answers.lastText(), QStringLiteral("菜单初始化装载失败！"));
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(w.treeView()->topLevelItemCount(), 0);
    }

    void commandOpensOneWindow()
    {
        QVERIFY(ui::RunCommand(QStringLiteral("菜单维护"), QString()));
        QVERIFY(ui::RunCommand(QStringLiteral("菜单维护"), QString()));
        QCOMPARE(testsupport::openWindowsNamed(QStringLiteral("GrMenusetup")), 1);
        testsupport::deleteOpenWindows<MenuMaintenanceWindow>();
    }
};

QTEST_MAIN(TestMenuMaintenance)
#include "test_menu_maintenance.moc"
