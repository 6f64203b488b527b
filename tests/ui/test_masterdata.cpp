// Window tests of the master data: the category tree window and its picker,
// the people list with the person card, the accounts window in both modes with
// the account card and the balance adjustment, and their commands.
//
// With QUORVANTA_SHOTS=<folder> set, the cards, the picker and the adjustment
// dialog are also saved as pictures there.
#include "support/TestHome.h"
#include "support/Windows.h"
#include "support/Builders.h"
#include "support/Events.h"
#include "support/Modal.h"
#include "support/Toolbar.h"

#include "engine/Error.h"
#include "engine/masterdata/BankAccounts.h"
#include "engine/masterdata/CategoryTree.h"
#include "engine/masterdata/People.h"
#include "engine/store/PasswordScrambler.h"
#include "ui/ledger/ExpenseSheet.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridPrinter.h"
#include "ui/kit/ListWindowFrame.h"
#include "ui/kit/MessageService.h"
#include "ui/masterdata/AccountCardDialog.h"
#include "ui/masterdata/AccountListWindow.h"
#include "ui/masterdata/BalanceAdjustmentDialog.h"
#include "ui/masterdata/CategoryPickerDialog.h"
#include "ui/masterdata/CategoryTreeWindow.h"
#include "ui/masterdata/MasterDataCommands.h"
#include "ui/masterdata/PeopleListWindow.h"
#include "ui/masterdata/PersonCardDialog.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>

using testsupport::TestHome;
using testsupport::whenModal;
using testsupport::yuan;
using ui::MessageAnswer;
using ui::ScriptedAnswerer;

namespace {

// Person id used to log in in most tests and as both userid and Customer in the ledger lines they
// add; personDeleteRules shows this person's own row cannot be deleted.
const std::string kAdmin = "HRH00000001";

// One ledger line, enough for the rules that look at consume_record.
void addLedgerLine(engine::Database& db, const char* recordId, const std::string& treeNodeId, const char* bankId,
                   const char* customer, std::int64_t yuan)
{
    // Writes an expense row with a fixed date and a one-space remark; the single :c placeholder
    // fills both userid and Customer, so the line counts as that person's in the people and
    // account rules.
    engine::Statement q(db, "insert into consume_record(recordid, recordtype, Rmoney, BankId, Rdate, userid, Customer,"
                            " TreeNodeID, remark) values(:r, '支出', :m, :b, '2024-03-01', :c, :c, :t, ' ')");
    // The amount goes through Money::fromYuan, so the table holds engine units, not yuan; callers
    // pass signed yuan such as -20 or 200, and each bind returns the statement so the chain ends
    // in exec.
    q.bind(":r", recordId).bind(":m", engine::Money::fromYuan(yuan)).bind(":b", bankId).bind(":c", customer)
        .bind(":t", treeNodeId).exec();
}

// The first column of the first row as a number; missing: a value no column holds.
std::int64_t value(engine::Database& db, const std::string& sql, const std::string& v = {})
{
    // Binding happens only for a non-empty v, so SQL without a :v placeholder (such as a plain
    // count(*)) can be passed with no value; a caller cannot bind an empty string this way.
    engine::Statement q(db, sql);
    if (!v.empty()) q.bind(":v", v);
    // With no row the int64 minimum comes back, which no expected balance or count in these tests
    // equals, so a missing row fails the comparison instead of passing as 0.
    return q.step() ? q.int64(0) : std::numeric_limits<std::int64_t>::min();
}

// Used for count(*) queries and also for small flag columns such as beactive and Iskzf, read
// through value() and narrowed to int.
int count(engine::Database& db, const std::string& sql, const std::string& v = {})
{
    return static_cast<int>(value(db, sql, v));
}

// Names the category whose in-place editor is open (after "新增").
void nameInPlace(ui::CategoryTreeWindow& w, const QString& name)
{
    // The in-place editor is the index widget at the current index; qobject_cast gives null if it
    // is missing or not a line edit, and QVERIFY then fails the test and returns from this helper
    // only.
    auto* editor = qobject_cast<QLineEdit*>(w.treeView()->indexWidget(w.treeView()->currentIndex()));
    QVERIFY(editor);
    editor->setText(name);
    // Commits the editor's text to the node, as the "新增下级" steps in the tests rely on before
    // saving.
    w.treeView()->finishEditing();
}

std::string scalarText(engine::Database& db, const std::string& sql, const std::string& value)
{
    engine::Statement q(db, sql);
    q.bind(":v", value);
    // Text columns come back as the stored text, so padded columns (Remark, BankCard) keep their
    // trailing space and callers compare against it or trim in SQL.
    return q.step() ? q.text(0) : std::string("<none>");
}

// Moves the focus out of edit to next and lets the leave check run.
void leave(QLineEdit* edit, QWidget* next)
{
    // The field must really hold the focus first, and processEvents delivers that focus-in;
    // without it the later focus change would not be a leave from this field and the check would
    // not run.
    edit->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // TabFocusReason makes the move look like tabbing onward; the person card test shows that
    // moving to the cancel button this way skips the check.
    next->setFocus(Qt::TabFocusReason);
    // Some callers check that the leave check said nothing: drain, not wait.
    testsupport::drainEvents();
}

// Saves a picture only when QUORVANTA_SHOTS names a folder; otherwise it returns before showing
// anything, so tests behave the same without the variable.
void shot(QWidget* w, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORVANTA_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    // Grows the widget to at least its size hint so the picture is not clipped; it never shrinks a
    // widget already larger.
    w->resize(w->size().expandedTo(w->sizeHint()));
    // Showing is a side effect kept by the caller: the picker, for example, is already visible
    // before its own show() call when pictures are on.
    w->show();
    // A QVERIFY failure here ends only this helper, though the test is still marked failed.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    testsupport::drainEvents();
    // The file is name plus ".png" in the folder, created above with mkpath if needed; an existing
    // file of that name is overwritten by QPixmap::save.
    w->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Lists the captions of the direct children in tree order; an unknown parent gives an empty list,
// so comparisons against an expected order fail instead of crashing.
QStringList captionsUnder(ui::CategoryTreeWindow& w, const QString& parent)
{
    QStringList out;
    engine::CategoryNode* p = w.findNode(parent);
    if (!p) return out;
    // Node text is kept as a UTF-8 std::string; ui::Utf8 turns it into the QString the comparisons
    // need.
    for (const auto& c : p->children) out << ui::Utf8(c->text);
    return out;
}

// Linear search over the model's rows for the first exact text match in one column; -1 when none
// matches, which the callers check with row >= 0.
int rowOf(ui::GridModel* model, int column, const QString& text)
{
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->text(r, column) == text) return r;
    return -1;
}

} // namespace

// Qt Test runs each private slot as one test; most build their own TestHome and ScriptedAnswerer,
// so data and answered messages do not carry over from one slot to the next.
class TestMasterData : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all slots: the resources supply the toolbar icons checked in
    // treeEditSaveAndReload, and the program font is set for every window built later.
    void initTestCase()
    {
        ui::InitResources();
        QApplication::setFont(ui::ProgramFont());
    }

    // ------------------------------------------------------------ category trees

    void treeEditSaveAndReload()
    {
        // The captions used below (食品酒水, 早餐, 晚餐 and the 15 income-tree rows) are those this home
        // starts with.
        TestHome home;
        home.loginAs(kAdmin);
        // Messages are recorded in answers instead of shown; answers queued with queueAnswer are
        // meant to be used up, which the final unanswered() check asserts.
        ScriptedAnswerer answers;
        auto& db = home.db();
        // Read before any change so the renamed category can later be checked to keep this same
        // id.
        const std::string breakfastId =
            scalarText(db, "select TreeNodeID from TreeStruMx where TreeNodeCaption=:v", "早餐");

        // Consume selects the expense tree; the Earning kind gives the "收入类型维护" title instead.
        ui::CategoryTreeWindow w(home.session(), engine::CategoryKind::Consume);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("支出类型维护"));
        QVERIFY(!w.isModified());
        // Collects the toolbar texts in order, skipping separators, so the expected list states
        // both the set of commands and their order.
        QStringList toolbar;
        for (QAction* a : w.findChild<QToolBar*>()->actions())
            if (!a->isSeparator()) toolbar << a->text();
        QCOMPARE(toolbar, (QStringList{"保存(&S)", "删除(&D)", "重命名(&R)", "新增(&N)", "新增下级(&L)", "上移(&U)",
                                       "下移(&W)", "移出(&O)", "移入(&I)", "关闭(&C)"}));
        // Every command needs an icon; the failing action's text is printed to name it.
        for (QAction* a : w.findChild<QToolBar*>()->actions())
            if (!a->isSeparator()) QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));

        // A new child of 食品酒水, named in place.
        w.treeView()->setCurrentItem(w.itemOf(w.findNode(QStringLiteral("食品酒水"))));
        // pressToolbarButton returns whether a button with that exact text (mnemonic included) was
        // found and pressed.
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("新增下级(&L)")));
        // The new node becomes current with the in-place editor open, a default name and a
        // generated id starting with "TID".
        engine::CategoryNode* added = w.treeView()->currentNode();
        QVERIFY(added);
        QCOMPARE(added->parent, w.findNode(QStringLiteral("食品酒水")));
        QVERIFY(QString::fromStdString(added->rec.NodeId).startsWith(QStringLiteral("TID")));
        auto* editor = qobject_cast<QLineEdit*>(w.treeView()->indexWidget(w.treeView()->currentIndex()));
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("新项目"));
        // Only typed into the editor; the node still has its default name until focus leaves the
        // item.
        editor->setText(QStringLiteral("夜宵"));

        // 晚餐 one up, with the toolbar command; moving on takes the name over.
        w.treeView()->setCurrentItem(w.itemOf(w.findNode(QStringLiteral("晚餐"))));
        // Changing the current item committed the editor, which is why the node's text already
        // holds the new name.
        QCOMPARE(added->text, std::string("夜宵"));
        // The start order under 食品酒水 is 早餐, 午餐, 晚餐, so one step up puts 晚餐 before 午餐, as the
        // reloaded list below shows.
        w.action(QStringLiteral("TBUp"))->trigger();
        QVERIFY(w.isModified());

        // An empty name is refused and the old one kept.
        w.itemOf(added)->setText(0, QStringLiteral("   "));
        // QTRY waits because the refusal is shown only after the editor closes (see
        // refusedEmptyNameKeepsTheFocusInTheTree); three spaces count as empty, so the name is
        // trimmed before the check.
        QTRY_COMPARE(answers.lastText(), QStringLiteral("分类名称不能为空，请重新输入！"));
        QCOMPARE(w.itemOf(added)->text(0), QStringLiteral("夜宵"));

        // Rename in place; the save takes the text of the editor still open.
        w.treeView()->setCurrentItem(w.itemOf(w.findNode(QStringLiteral("早餐"))));
        // Opens the editor on 早餐; the save below runs while it is still open.
        w.action(QStringLiteral("TBRename"))->trigger();
        editor = qobject_cast<QLineEdit*>(w.treeView()->indexWidget(w.treeView()->currentIndex()));
        QVERIFY(editor);
        editor->setText(QStringLiteral("  早点  "));
        // The save takes the open editor's text and trims it: "  早点  " is stored as "早点", as the
        // reloaded window shows.
        w.action(QStringLiteral("TBSave"))->trigger();
        // A successful save reports success and clears the modified flag.
        QCOMPARE(answers.lastText(), QStringLiteral("记录保存成功！"));
        QVERIFY(!w.isModified());

        // A second window reads the tree back from the database, so its order and captions are
        // what the save wrote.
        ui::CategoryTreeWindow again(home.session(), engine::CategoryKind::Consume);
        // 夜宵 was added as the last child, after 烟酒茶饮, while 晚餐 moved ahead of 午餐.
        QCOMPARE(captionsUnder(again, QStringLiteral("食品酒水")),
                 (QStringList{"早点", "晚餐", "午餐", "买菜", "水果零食", "烟酒茶饮", "夜宵"}));
        // The id stays with the renamed category, so ledger lines keep it.
        QVERIFY(again.findNode(QStringLiteral("早点")));
        QCOMPARE(again.findNode(QStringLiteral("早点"))->rec.NodeId, breakfastId);
        // The code is the zero-based position under the parent, four digits: 夜宵 is the seventh
        // child, so "0006"; the first child gets "0000", as the income test shows.
        QCOMPARE(scalarText(db, "select TreeNodeCode from TreeStruMx where TreeNodeCaption=:v", "夜宵"),
                 std::string("0006"));
        // The income tree was not touched.
        QCOMPARE(count(db, "select count(*) from TreeStruMx where TreeCode='earning_type'"), 15);
        // No queued answer was left over.
        QVERIFY(answers.unanswered().isEmpty());
    }

    // Keyboard moves in the income tree, then closing with unsaved changes.
    void treeKeysMovesAndCloseQuestion()
    {
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        // Heap-allocated with WA_DeleteOnClose, so closing may delete it; the QPointer below tells
        // whether it still exists.
        auto* w = new ui::CategoryTreeWindow(home.session(), engine::CategoryKind::Earning);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<ui::CategoryTreeWindow> alive(w);
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("收入类型维护"));

        auto* salary = w->findNode(QStringLiteral("工资收入"));
        w->treeView()->setCurrentItem(w->itemOf(salary));
        w->treeView()->setFocus();
        // Ctrl+Down swaps with the next sibling: 工资收入 goes from first to second, after 奖金收入.
        QTest::keyClick(w->treeView(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(captionsUnder(*w, QStringLiteral("职业收入")),
                 (QStringList{"奖金收入", "工资收入", "加班收入", "兼职收入"}));
        // Ctrl+Right makes the node a child of its following sibling, here 加班收入.
        QTest::keyClick(w->treeView(), Qt::Key_Right, Qt::ControlModifier);   // into 加班收入
        QCOMPARE(salary->parent, w->findNode(QStringLiteral("加班收入")));
        // Ctrl+Left moves the node out to its grandparent, placed just before its former parent.
        QTest::keyClick(w->treeView(), Qt::Key_Left, Qt::ControlModifier);    // out again, before 加班收入
        // One more Ctrl+Up restores the start order, and the moved node stays current through all
        // of it.
        QTest::keyClick(w->treeView(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(captionsUnder(*w, QStringLiteral("职业收入")),
                 (QStringList{"工资收入", "奖金收入", "加班收入", "兼职收入"}));
        QCOMPARE(w->treeView()->currentNode(), salary);
        // Shift+Ctrl is not a move.
        QTest::keyClick(w->treeView(), Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(captionsUnder(*w, QStringLiteral("职业收入")).first(), QStringLiteral("工资收入"));
        // The moves marked the tree modified, which is why closing asks below.
        QVERIFY(w->isModified());

        // Unsaved changes: Cancel keeps the window, OK closes it and drops them.
        answers.queueAnswer(MessageAnswer::Cancel);
        // With the Cancel answer queued the close is abandoned: the window stays alive and
        // visible.
        w->action(QStringLiteral("TBClose"))->trigger();
        QCOMPARE(answers.lastText(), QStringLiteral("当前修改内容还没有保存，是否确定退出？"));
        QVERIFY(alive && w->isVisible());
        answers.queueAnswer(MessageAnswer::Ok);
        w->action(QStringLiteral("TBClose"))->trigger();
        // The OK answer closes the window; QTRY waits because the deletion from WA_DeleteOnClose
        // happens later, and either a deleted or a hidden window passes.
        QTRY_VERIFY_WITH_TIMEOUT(!alive || !alive->isVisible(), 5000);
        // Nothing was saved, so 工资收入 still has its code "0000" in the table.
        QCOMPARE(scalarText(home.db(), "select TreeNodeCode from TreeStruMx where TreeNodeCaption=:v", "工资收入"),
                 std::string("0000"));
        QVERIFY(answers.unanswered().isEmpty());
    }

    // Drag and drop in the expense tree: a category cannot be dropped on itself or on anything
    // under it.
    void treeDragRefusedOnItselfAndDescendants()
    {
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        ui::CategoryTreeWindow w(home.session(), engine::CategoryKind::Consume);
        // Tall enough that the rows used below lie inside the viewport, where their rectangles
        // give usable event positions.
        w.resize(500, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* view = w.treeView();
        auto* food = w.findNode(QStringLiteral("食品酒水"));
        auto* home_ = w.findNode(QStringLiteral("居家物业"));
        auto* lunch = w.findNode(QStringLiteral("午餐"));
        view->setCurrentItem(w.itemOf(food));
        // The view keeps the dragged node and checks targets against it; the mime data is what the
        // model gives for the current row, as a real drag would carry.
        view->setDraggedNode(food);
        std::unique_ptr<QMimeData> mime(view->model()->mimeData({view->currentIndex()}));

        // Positions are item centres so each event lands on the wanted row rather than between
        // rows.
        auto centreOf = [&](engine::CategoryNode* node) { return view->visualItemRect(w.itemOf(node)).center(); };
        auto dragOver = [&](engine::CategoryNode* target) {
            // Each move event starts fresh; whether the view accepted it after sendEvent tells
            // whether a drop there would be allowed.
            QDragMoveEvent move(centreOf(target), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &move);
            return move.isAccepted();
        };
        // The enter event must be accepted first, or the view would not judge later move events at
        // all.
        QDragEnterEvent enter(centreOf(home_), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(dragOver(home_));
        // A move over the dragged node itself is refused.
        QVERIFY(!dragOver(food));    // itself
        QVERIFY(!dragOver(lunch));   // its own child
        QVERIFY(dragOver(home_));

        // A drop on a descendant changes nothing, also when it arrives anyway.
        QVERIFY(!w.dropNode(food, lunch));
        QVERIFY(!w.isModified());

        const QPoint at = view->visualItemRect(w.itemOf(home_)).center();
        // A real drop on 居家物业 makes 食品酒水 its last child, both in the node tree and in the rebuilt
        // items.
        QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
        QCOMPARE(food->parent, home_);
        QCOMPARE(home_->children.back().get(), food);
        QVERIFY(w.itemOf(food) && w.itemOf(food)->parent() == w.itemOf(home_));
        QVERIFY(w.isModified());
        // The drop rebuilt the items: the view holds no dragged item any more.
        QVERIFY(!view->draggedNode());
        // Dropped on empty space: the last top-level category.
        view->setDraggedNode(food);
        // A null target stands for empty space: the node becomes the last top-level category.
        QVERIFY(w.dropNode(food, nullptr));
        QCOMPARE(w.tree().roots().back().get(), food);
        // Cleared so the view keeps no pointer to a node after the test.
        view->setDraggedNode(nullptr);
    }

    // Delete rules in the expense tree: a parent with children and a category with ledger lines
    // are refused, others are asked about.
    void treeDeleteRules()
    {
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        auto& db = home.db();
        const std::string lunchId = scalarText(db, "select TreeNodeID from TreeStruMx where TreeNodeCaption=:v", "午餐");
        // A ledger line on 午餐 makes it a category in use, the second refused case below.
        addLedgerLine(db, "XFH00000001", lunchId, "BAK00000001", kAdmin.c_str(), -20);

        ui::CategoryTreeWindow w(home.session(), engine::CategoryKind::Consume);
        w.show();
        // Each refused case pairs a caption with the exact message expected, checked in a loop.
        struct Case { const char* caption; const char* message; };
        const Case refused[] = {
            {"食品酒水", "如果要删除此分类，必须先删除或移出此分类下的所有子分类。"},
            {"午餐", "项目'午餐'已经发生业务，不能删除！"},
        };
        // For each case the delete is refused with its message and the node stays; 食品酒水 is refused
        // for its children before any ledger check could apply.
        for (const auto& c : refused) {
            w.treeView()->setCurrentItem(w.itemOf(w.findNode(QString::fromUtf8(c.caption))));
            w.action(QStringLiteral("TBDelete"))->trigger();
            QCOMPARE(answers.lastText(), QString::fromUtf8(c.message));
            QVERIFY(w.findNode(QString::fromUtf8(c.caption)));
        }

        w.treeView()->setCurrentItem(w.itemOf(w.findNode(QStringLiteral("买菜"))));
        // Cancel at the question keeps 买菜; the OK answer after it removes it.
        answers.queueAnswer(MessageAnswer::Cancel);
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("删除(&D)")));
        QCOMPARE(answers.lastText(), QStringLiteral("确定删除当前项目吗？"));
        QVERIFY(w.findNode(QStringLiteral("买菜")));
        answers.queueAnswer(MessageAnswer::Ok);
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("删除(&D)")));
        // Removed from the window's tree only; the table still has the row until the save.
        QVERIFY(!w.findNode(QStringLiteral("买菜")));
        // The deletion reaches the table only with the save.
        QCOMPARE(count(db, "select count(*) from TreeStruMx where TreeNodeCaption=:v", "买菜"), 1);
        // The selection moved on to the neighbour.
        QVERIFY(w.treeView()->currentNode());
        // After the deletion the current item is the next sibling, 水果零食, which followed 买菜.
        QCOMPARE(ui::Utf8(w.treeView()->currentNode()->text), QStringLiteral("水果零食"));
        // The save writes the tree back: 买菜's row is gone and 午餐's stays.
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("保存(&S)")));
        QCOMPARE(count(db, "select count(*) from TreeStruMx where TreeNodeCaption=:v", "买菜"), 0);
        QCOMPARE(count(db, "select count(*) from TreeStruMx where TreeNodeCaption=:v", "午餐"), 1);
        QVERIFY(answers.unanswered().isEmpty());
    }

    // Category picker: which levels open, what counts as a choosable leaf, and the keys and clicks
    // that choose.
    void pickerLeafParentAndKeys()
    {
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        auto& db = home.db();
        // A third level, which the picker keeps folded.
        ui::CategoryTreeWindow editor(home.session(), engine::CategoryKind::Consume);
        editor.show();
        editor.treeView()->setCurrentItem(editor.itemOf(editor.findNode(QStringLiteral("早餐"))));
        QVERIFY(testsupport::pressToolbarButton(&editor, QStringLiteral("新增下级(&L)")));
        nameInPlace(editor, QStringLiteral("豆浆油条"));
        QVERIFY(testsupport::pressToolbarButton(&editor, QStringLiteral("保存(&S)")));

        ui::CategoryPickerDialog picker(engine::CategoryKind::Consume);
        // load fills the picker from the database before it is shown.
        QVERIFY(picker.load(db));
        shot(&picker, QStringLiteral("masterdata-picker"));
        picker.show();
        QCOMPARE(picker.windowTitle(), QStringLiteral("选择项目"));
        QCOMPARE(picker.selectButton()->text(), QStringLiteral("选择(&S)"));
        // The first top-level item is open and its second-level items are open too, so the
        // third-level child is present but not shown expanded.
        QTreeWidgetItem* food = picker.treeView()->topLevelItem(0);
        QCOMPARE(food->text(0), QStringLiteral("食品酒水"));
        QVERIFY(food->isExpanded());
        QCOMPARE(food->child(0)->text(0), QStringLiteral("早餐"));
        QVERIFY(food->child(0)->isExpanded());     // second level open
        QCOMPARE(food->child(0)->child(0)->text(0), QStringLiteral("豆浆油条"));

        // A category with children: the message, and the picker stays.
        QVERIFY(picker.selectCaption(QStringLiteral("早餐")));
        // Choosing a non-leaf shows the message and leaves the picker open.
        picker.selectButton()->click();
        QCOMPARE(answers.lastText(), QStringLiteral("请选择此分类的明细项！"));
        QVERIFY(picker.isVisible());
        // Double-click on it does nothing.
        const int before = int(answers.messages().size());
        // Emitting the signal directly stands in for a double-click without needing screen
        // positions.
        emit picker.treeView()->itemDoubleClicked(picker.treeView()->currentItem(), 0);
        QCOMPARE(int(answers.messages().size()), before);
        QVERIFY(picker.isVisible());

        // Enter on a leaf chooses it.
        QVERIFY(picker.selectCaption(QStringLiteral("午餐")));
        // Return on a leaf accepts the dialog and fills choice() from that category.
        QTest::keyClick(picker.treeView(), Qt::Key_Return);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.choice().Caption, std::string("午餐"));
        QCOMPARE(picker.choice().NodeId, scalarText(db, "select TreeNodeID from TreeStruMx where TreeNodeCaption=:v", "午餐"));
        // An expense category carries no stock id and a margin rate of 0.
        QCOMPARE(picker.choice().StockId, std::string());
        QCOMPARE(picker.choice().MarginRate, 0);

        // Through SelectCategory, with a double-click on a leaf.
        engine::CategoryChoice choice;
        // whenModal runs the callback on the next modal picker, so the test can act inside
        // SelectCategory's exec.
        whenModal<ui::CategoryPickerDialog>([](ui::CategoryPickerDialog* p) {
            QVERIFY(p->selectCaption(QStringLiteral("利息收入")));
            emit p->treeView()->itemDoubleClicked(p->treeView()->currentItem(), 0);
        });
        // This overload takes the kind as a lowercase name; the double-click on a leaf accepts and
        // SelectCategory returns true with the choice filled.
        QVERIFY(ui::SelectCategory(home.session(), QStringLiteral("earning"), choice));
        QCOMPARE(choice.Caption, std::string("利息收入"));
        // Esc closes without a choice.
        whenModal<ui::CategoryPickerDialog>([](ui::CategoryPickerDialog* p) { QTest::keyClick(p->treeView(), Qt::Key_Escape); });
        // Escape rejects: SelectCategory returns false and leaves choice as it was.
        QVERIFY(!ui::SelectCategory(home.session(), engine::CategoryKind::Consume, choice));
        QCOMPARE(choice.Caption, std::string("利息收入"));
        QVERIFY(answers.unanswered().isEmpty());
    }

    void refusedEmptyNameKeepsTheFocusInTheTree()
    {
        // The refusal of an empty name waits until the in-place editor has
        // closed, and the focus then returns to the category: keys typed next
        // go to the tree, not to the expense sheet open beside it.
        TestHome home;
        home.loginAs(kAdmin);
        // Records whether the in-place editor was still visible when the message came, and moves
        // the focus to another widget as a real message box would.
        struct Answerer : ScriptedAnswerer {
            QTreeWidget* view = nullptr;
            QWidget* elsewhere = nullptr;
            bool editorOpenAtMessage = false;
            MessageAnswer ask(QWidget* parent, const QString& caption, const QString& text, ui::MessageIcon icon,
                              ui::MessageButtons buttons) override
            {
                QWidget* editor = view->indexWidget(view->currentIndex());
                editorOpenAtMessage = editor && editor->isVisible();
                // A real message box takes the focus away while it is open.
                if (elsewhere) elsewhere->setFocus(Qt::OtherFocusReason);
                // The scripted answer is then given as usual, so lastText still records the
                // message.
                return ScriptedAnswerer::ask(parent, caption, text, icon, buttons);
            }
        } answers;

        QMainWindow frame;
        auto* area = new QMdiArea;
        frame.setCentralWidget(area);
        // ShowMdiChild places windows in the area set here; it is reset at the end so later tests
        // do not use this area after the frame is gone.
        ui::SetMainMdiArea(area);
        frame.resize(1000, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        // The expense sheet is opened first, and its date is kept to show later that no key
        // reached it.
        auto* sheet = new ui::ExpenseSheet(home.session());
        QVERIFY(sheet->initialise());
        ui::ShowMdiChild(sheet, QStringLiteral("FConsume"));
        const QDate sheetDate = sheet->dateEdit()->date();
        auto* tree = new ui::CategoryTreeWindow(home.session(), engine::CategoryKind::Consume);
        ui::ShowMdiChild(tree, QStringLiteral("Ftype_tree_2"));
        answers.view = tree->treeView();
        // The date edit is where the focus goes when the message is shown, as a real message box
        // would leave it.
        answers.elsewhere = sheet->dateEdit();

        tree->treeView()->setCurrentItem(tree->itemOf(tree->findNode(QStringLiteral("早餐"))));
        tree->treeView()->setFocus();
        QTRY_VERIFY(tree->treeView()->hasFocus());
        QVERIFY(testsupport::pressToolbarButton(tree, QStringLiteral("重命名(&R)")));
        auto* editor = qobject_cast<QLineEdit*>(tree->treeView()->indexWidget(tree->treeView()->currentIndex()));
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        // Select all, delete and Return empty the editor and commit, which starts the refusal.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(answers.lastText(), QStringLiteral("分类名称不能为空，请重新输入！"));
        // By the time the message was shown the editor had closed.
        QVERIFY(!answers.editorOpenAtMessage);
        QTRY_VERIFY(tree->treeView()->hasFocus());
        QCOMPARE(tree->treeView()->currentItem()->text(0), QStringLiteral("早餐"));

        // Keys go to whatever holds the focus; from 早餐, two Down steps pass 午餐 and reach 晚餐.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(tree->treeView()->currentItem()->text(0), QStringLiteral("晚餐"));
        // The date is unchanged, so neither key went to the sheet.
        QCOMPARE(sheet->dateEdit()->date(), sheetDate);
        ui::SetMainMdiArea(nullptr);
    }

    void cardFieldWithLeaveCheckDiesCleanly()
    {
        // A card closed while its checked field has the focus: the field's
        // last focus-out comes from ~QWidget, when it is no QLineEdit any more,
        // and must neither read it as one (the sanitizer build checks) nor run
        // the check.
        ScriptedAnswerer answers;
        // Counts the check's runs; the check returns text, which would otherwise be shown as a
        // message.
        int checks = 0;
        auto* card = new QDialog;
        auto* field = new QLineEdit(QStringLiteral("有内容"), card);
        auto* other = new QLineEdit(card);
        // The second argument is passed as null here; the lambda is the check run when the field
        // loses focus.
        ui::InstallLeaveCheck(field, nullptr, [&checks] { ++checks; return QStringLiteral("不对"); });
        card->show();
        QVERIFY(QTest::qWaitForWindowActive(card));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Deleted while focused, so the focus-out comes from ~QWidget during destruction.
        delete field;   // as a card's row that goes away
        // Delivers anything queued by the deletion before the card itself goes.
        QApplication::processEvents();
        QVERIFY(other->isVisible());
        delete card;
        QApplication::processEvents();
        // The check never ran and no message was recorded, through both deletions.
        QCOMPARE(checks, 0);
        QVERIFY(answers.messages().empty());
    }

    void enterConfirmsCardsAndTheAdjustment()
    {
        // OK is the default button: Enter in a field that has no use of its
        // own for it confirms the dialog.
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        auto& db = home.db();
        // A cash account card built by hand with a 20-yuan balance, enough for the adjustment
        // dialog.
        engine::BankAccountCard cash;
        cash.BankId = "BAK00000001";
        cash.BankName = "现金";
        cash.ShortName = "现金";
        cash.RMoney = engine::Money::fromYuan(20);

        // Shows the dialog, asserts OK is the default button, focuses the field and presses Return
        // there.
        auto pressEnter = [](QDialog& dialog, QPushButton* ok, QWidget* field) {
            dialog.show();
            QVERIFY(ok->isDefault());
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
        };
        ui::BalanceAdjustmentDialog adjust(cash);
        // "12.5" is accepted as an amount with cents, and amount() gives the same value as
        // Money::fromDouble(12.5).
        adjust.increaseEdit()->setText(QStringLiteral("12.5"));
        pressEnter(adjust, adjust.okButton(), adjust.increaseEdit());
        QCOMPARE(adjust.result(), int(QDialog::Accepted));
        QCOMPARE(adjust.amount(), engine::Money::fromDouble(12.5));

        // The third argument is the edition; 1 matches the household row of personCardRights.
        ui::PersonCardDialog person(home.session(), engine::LoadPersonCard(db, kAdmin, home.session().CurrentUser), 1);
        person.birthdayEdit()->setText(QStringLiteral("5月1日"));
        pressEnter(person, person.okButton(), person.birthdayEdit());
        QCOMPARE(person.result(), int(QDialog::Accepted));

        // A new, empty account card; Return in the payable checkbox still reaches the default OK
        // button.
        ui::AccountCardDialog account(home.session(), engine::BankAccountCard{}, /*isNew*/ true);
        pressEnter(account, account.okButton(), account.payableCheck());
        // OK ran its checks: the card is still empty.
        QVERIFY(answers.lastText().contains(QStringLiteral("不能为空")));
        // OK's checks failed on the empty card, so the dialog was not accepted.
        QCOMPARE(account.result(), int(QDialog::Rejected));
    }

    // Picking from an empty tree tells the user and opens the maintenance window instead.
    void pickerOnEmptyTreeOpensMaintenance()
    {
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        // Registering the commands is needed so SelectCategory can open the maintenance window by
        // its name.
        ui::RegisterMasterDataCommands(home.session());
        // Removes every income row so the picker has nothing to offer.
        home.db().exec("delete from TreeStruMx where TreeCode='earning_type'");
        engine::CategoryChoice choice;
        QVERIFY(!ui::SelectCategory(home.session(), engine::CategoryKind::Earning, choice));
        QCOMPARE(answers.lastText(), QStringLiteral("请先维护收入类型分类树，再进行选择！"));
        QWidget* opened = ui::FindOpenForm(QStringLiteral("Ftype_tree_1"));
        QVERIFY(opened);
        auto* tree = qobject_cast<ui::CategoryTreeWindow*>(opened);
        QVERIFY(tree);
        QCOMPARE(tree->kind(), engine::CategoryKind::Earning);
        // The maintenance window opens on the empty income tree.
        QVERIFY(tree->tree().empty());
        // The maintenance window starts the first category with "新增".
        QVERIFY(testsupport::pressToolbarButton(tree, QStringLiteral("新增(&N)")));
        // On an empty tree "新增" creates the first top-level category.
        QCOMPARE(tree->tree().size(), std::size_t(1));
        // Cleared so the window holds no unsaved change when it is deleted below.
        tree->tree().setModified(false);
        delete opened;
    }

    // ------------------------------------------------------------ people

    void personCardAddsWithChecks()
    {
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        auto& db = home.db();
        ui::PeopleListWindow w(home.session());
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("人员资料维护"));
        // At the start only the logged-in person is listed.
        QCOMPARE(w.model()->rowCount(), 1);

        // The card opens modally from TBAdd below; whenModal runs these checks inside it.
        whenModal<ui::PersonCardDialog>([&](ui::PersonCardDialog* card) {
            shot(card, QStringLiteral("masterdata-person-new"));
            QVERIFY(card->isNewPerson());
            // The password field hides its text.
            QVERIFY(card->passwordEdit()->echoMode() == QLineEdit::Password);
            // The number of another person, caught on leaving the field.
            card->codeEdit()->setText(QStringLiteral("admin"));
            leave(card->codeEdit(), card->nameEdit());
            QCOMPARE(answers.lastText(), QStringLiteral("当前编号出现重复!请重新填写."));
            // The refusal puts the focus back on the code field with its text selected for
            // retyping.
            QVERIFY(card->codeEdit()->hasFocus());
            QCOMPARE(card->codeEdit()->selectedText(), QStringLiteral("admin"));
            // Leaving for the cancel button asks nothing.
            const int before = int(answers.messages().size());
            leave(card->codeEdit(), card->cancelButton());
            QCOMPARE(int(answers.messages().size()), before);

            // The checks of OK, in order.
            struct Step { const char* code; const char* name; const char* password; const char* message; };
            // The checks run in this order and the first failing one is reported: blank code,
            // blank name, empty password, then duplicate code; spaces count as blank.
            const Step steps[] = {
                {"  ", "张三", "abc1", "用户编号不能为空,请确定用户编号!"},
                {"zhang", " ", "abc1", "姓名不能为空,请确定姓名!"},
                {"zhang", "张三", "", "登陆密码不能为空,请确定登陆密码!"},
                {"admin", "张三", "abc1", "当前编号出现重复!请重新填写."},
            };
            // Each step leaves the card open and pressOk returns false.
            for (const auto& s : steps) {
                card->codeEdit()->setText(QString::fromUtf8(s.code));
                card->nameEdit()->setText(QString::fromUtf8(s.name));
                card->passwordEdit()->setText(QString::fromUtf8(s.password));
                QVERIFY(!testsupport::pressOk(card));
                QCOMPARE(answers.lastText(), QString::fromUtf8(s.message));
                QVERIFY(card->isVisible());
            }
            // A unique code with the earlier name and password passes all checks; relation and sex
            // are filled too.
            card->codeEdit()->setText(QStringLiteral("zhang"));
            card->relationEdit()->setText(QStringLiteral("儿子"));
            card->sexCombo()->setCurrentIndex(0);
            QVERIFY(testsupport::pressOk(card));
        });
        // TBAdd opens the card; the callback above ran inside it.
        w.action(QStringLiteral("TBAdd"))->trigger();

        // The login message shows the number and hides the password.
        const QString said = answers.lastText();
        // The message after adding names the new person and code; the password it must not contain
        // is checked next.
        QVERIFY(said.startsWith(QStringLiteral("您已经改变了当前用户的登陆编号和登陆密码，请牢记您的编号与密码。\n张三 的登陆编号为：zhang")));
        QVERIFY(!said.contains(QStringLiteral("abc1")));
        // The new person is added to the list and becomes the current row.
        QCOMPARE(w.model()->rowCount(), 2);
        const int row = rowOf(w.model(), ui::PeopleListWindow::ColUserCode, QStringLiteral("zhang"));
        QVERIFY(row >= 0);
        QCOMPARE(w.model()->text(row, ui::PeopleListWindow::ColRelation), QStringLiteral("儿子"));
        QCOMPARE(w.currentId(), w.model()->text(row, ui::PeopleListWindow::ColUserId));
        // Stored scrambled; the list carries no password column at all.
        const std::string stored = scalarText(db, "select UserPassword from UserDoc where UserCode=:v", "zhang");
        QVERIFY(stored != "abc1");
        QCOMPARE(engine::UnscramblePassword(stored), std::string("abc1"));
        // The model's column keys are searched case-insensitively for "Password".
        for (int c = 0; c < w.model()->columnCount(); ++c)
            QVERIFY(!w.model()->column(c).key.contains(QStringLiteral("Password"), Qt::CaseInsensitive));

        // Changing the same person without touching number or password says nothing.
        const auto before = answers.messages().size();
        // Opened through 修改 on the current row: not new, and the card shows the password in its
        // field.
        whenModal<ui::PersonCardDialog>([](ui::PersonCardDialog* card) {
            QVERIFY(!card->isNewPerson());
            QCOMPARE(card->passwordEdit()->text(), QStringLiteral("abc1"));
            card->birthdayEdit()->setText(QStringLiteral("3月5日"));
            QVERIFY(testsupport::pressOk(card));
        });
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("修改(&U)")));
        // Keeping code and password unchanged adds no message.
        QCOMPARE(answers.messages().size(), before);
        // trim strips any padding the store adds, as the trailing space of Remark and BankCard
        // shows.
        QCOMPARE(scalarText(db, "select trim(Birthday) from UserDoc where UserCode=:v", "zhang"), std::string("3月5日"));
        QVERIFY(answers.unanswered().isEmpty());
    }

    // Password typing: only digits and lowercase letters are let through.
    void personCardPasswordKeys()
    {
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        engine::PersonCard person = engine::LoadPersonCard(home.db(), kAdmin, home.session().CurrentUser);
        ui::PersonCardDialog card(home.session(), person);
        card.show();
        QVERIFY(QTest::qWaitForWindowActive(&card));
        QLineEdit* pw = card.passwordEdit();
        pw->clear();
        pw->setFocus();
        // Digits and lowercase letters are typed without a message.
        QTest::keyClicks(pw, QStringLiteral("ab9"));
        QCOMPARE(pw->text(), QStringLiteral("ab9"));
        QVERIFY(answers.messages().empty());
        // An uppercase letter, a CJK character, a hyphen and a space are each refused with the
        // message and the text unchanged.
        for (const QString& keys : {QStringLiteral("A"), QStringLiteral("中"), QStringLiteral("-"), QStringLiteral(" ")}) {
            answers.clear();
            // A key that brings this character (QTest types Latin-1 only).
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, keys);
            QApplication::sendEvent(pw, &press);
            QCOMPARE(pw->text(), QStringLiteral("ab9"));
            QCOMPARE(answers.lastText(), QStringLiteral("密码只能输入数字0..9和小写字母a..z"));
        }
        // Backspace is allowed and edits normally.
        QTest::keyClick(pw, Qt::Key_Backspace);
        QCOMPARE(pw->text(), QStringLiteral("ab"));
        // Enter moves on to the relation field.
        QTest::keyClick(pw, Qt::Key_Return);
        QVERIFY(card.relationEdit()->hasFocus());
        // ...but not without a user number.
        card.codeEdit()->clear();
        // With the code field empty, Return in the relation field keeps the focus there.
        QTest::keyClick(card.relationEdit(), Qt::Key_Return);
        QVERIFY(card.relationEdit()->hasFocus());
    }

    // Expected state of the rights controls per case: person's id, whether the logged-in user is
    // an administrator, the edition, and checked, enabled and shown flags.
    void personCardRights_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<bool>("userIsAdmin");
        QTest::addColumn<int>("edition");
        QTest::addColumn<bool>("adminChecked");
        QTest::addColumn<bool>("adminEnabled");
        QTest::addColumn<bool>("adminShown");
        QTest::addColumn<bool>("queryEnabled");
        QTest::addColumn<bool>("queryShown");
        QTest::addColumn<bool>("hintShown");
        QTest::addColumn<bool>("rightsLabelShown");
        // The administrator's own card: advanced rights checked but locked, the viewing right
        // hidden, hint fields shown.
        QTest::newRow("administrator's card") << "HRH00000001" << true << 2 << true << false << true << false << false
                                              << true << true;
        // Another person's card seen by an administrator: both rights can be changed, and the hint
        // question and answer are hidden.
        QTest::newRow("other person, by an administrator")
            << "HRH00000002" << true << 2 << false << true << true << true << true << false << true;
        // Own card without rights: rights shown but locked, hint fields shown; the hint fields
        // appear only on one's own card.
        QTest::newRow("own card, without rights")
            << "HRH00000002" << false << 2 << false << false << true << false << true << false << true;
        // Edition 1 hides the rights and hint controls and shows the advanced right as checked.
        QTest::newRow("household edition") << "HRH00000002" << true << 1 << true << false << false << false << false
                                           << false << false;
    }

    void personCardRights()
    {
        QFETCH(QString, person);
        QFETCH(bool, userIsAdmin);
        QFETCH(int, edition);
        TestHome home;
        // The second person is added before logging in so the login can use that person.
        testsupport::addPersonRow(home.db(), {.id = "HRH00000002", .code = "li", .name = "李四"});
        home.loginAs(userIsAdmin ? kAdmin : "HRH00000002");
        ScriptedAnswerer answers;
        const auto user = home.session().CurrentUser;
        const engine::PersonCard card = engine::LoadPersonCard(home.db(), ui::Std(person), user);
        ui::PersonCardDialog w(home.session(), card, edition);
        // QTEST compares each value with the same-named column of the current row.
        QTEST(w.adminCheck()->isChecked(), "adminChecked");
        QTEST(w.adminCheck()->isEnabled(), "adminEnabled");
        QTEST(!w.adminCheck()->isHidden(), "adminShown");
        QTEST(w.queryCheck()->isEnabled(), "queryEnabled");
        QTEST(!w.queryCheck()->isHidden(), "queryShown");
        QTEST(!w.questionEdit()->isHidden() && !w.answerEdit()->isHidden(), "hintShown");
        QTEST(!w.rightsLabel()->isHidden(), "rightsLabelShown");
        // Only where the advanced right can be changed: checking it hides the viewing right,
        // unchecking shows it again.
        if (w.adminCheck()->isEnabled()) {
            // The viewing right only matters without advanced rights.
            w.adminCheck()->setChecked(true);
            QVERIFY(w.queryCheck()->isHidden());
            w.adminCheck()->setChecked(false);
            QVERIFY(!w.queryCheck()->isHidden());
        }
        // A picture of the administrator's own card in edition 2 only.
        if (person == QStringLiteral("HRH00000001") && edition == 2) shot(&w, QStringLiteral("masterdata-person-admin"));
    }

    // Deleting people: the logged-in administrator is refused, a person with ledger lines is asked
    // about, one without is removed.
    void personDeleteRules()
    {
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        auto& db = home.db();
        testsupport::addPersonRow(db, {.id = "HRH00000002", .code = "li", .name = "李四"});
        testsupport::addPersonRow(db, {.id = "HRH00000003", .code = "wang", .name = "王五"});
        // A -30-yuan line of the second person, on the cash account.
        addLedgerLine(db, "XFH00000001", "TID00000002", "BAK00000001", "HRH00000002", -30);
        // The check of 0 after the deletion holds only if these 300000 units equal the 30 yuan the
        // line moved.
        db.exec("update BankType set RMoney=300000 where BankId='BAK00000001'"); // the refund raised the cash
        ui::PeopleListWindow w(home.session());
        QCOMPARE(w.model()->rowCount(), 3);

        QVERIFY(w.selectId(QStringLiteral("HRH00000001")));
        // The logged-in person cannot be deleted, only edited.
        w.action(QStringLiteral("TBDelete"))->trigger();
        QCOMPARE(answers.lastText(), QStringLiteral("当前用户只可以修改姓名、编号与密码等，不可以删除。"));
        QCOMPARE(w.model()->rowCount(), 3);

        // With ledger lines: the question; Cancel keeps everything.
        QAction* del = w.action(QStringLiteral("TBDelete"));
        QVERIFY(w.selectId(QStringLiteral("HRH00000002")));
        answers.queueAnswer(MessageAnswer::Cancel);
        del->trigger();
        QCOMPARE(answers.lastText(),
                 QStringLiteral("当前人员登记有收支记录,如果删除将无法再查询到该人员的记录,是否要真的删除?"));
        QCOMPARE(w.model()->rowCount(), 3);
        // Cancel made no backup: the BACK folder does not exist yet.
        QVERIFY(!QDir(home.file(QStringLiteral("BACK"))).exists());
        // OK: a backup first, then the person and the lines go, and the
        // balance the line had moved is moved back.
        answers.queueAnswer(MessageAnswer::Ok);
        // OK makes one backup, removes the person's lines, moves the cash balance back to 0 and
        // drops the person's row.
        del->trigger();
        QCOMPARE(w.model()->rowCount(), 2);
        QCOMPARE(count(db, "select count(*) from consume_record where Customer=:v", "HRH00000002"), 0);
        QCOMPARE(value(db, "select RMoney from BankType where BankId=:v", "BAK00000001"), 0);
        const QStringList backups = QDir(home.file(QStringLiteral("BACK"))).entryList({QStringLiteral("*.bak")});
        QCOMPARE(backups.size(), 1);
        // The message names the backup file by its full path.
        QVERIFY2(answers.lastText().contains(QDir(home.file(QStringLiteral("BACK"))).filePath(backups[0])),
                 qPrintable(answers.lastText()));

        // Without ledger lines: gone at once.
        QVERIFY(w.selectId(QStringLiteral("HRH00000003")));
        const auto before = answers.messages().size();
        // No ledger lines: removed with no question and no message.
        del->trigger();
        QCOMPARE(answers.messages().size(), before);
        QCOMPARE(w.model()->rowCount(), 1);
        QVERIFY(answers.unanswered().isEmpty());
    }

    void personListWithoutRightsShowsOwnRow()
    {
        TestHome home;
        testsupport::addPersonRow(home.db(), {.id = "HRH00000002", .code = "li", .name = "李四"});
        home.loginAs("HRH00000002");
        ScriptedAnswerer answers;
        ui::PeopleListWindow w(home.session());
        // Without rights the list holds just the logged-in person's own row.
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.model()->text(0, ui::PeopleListWindow::ColUserName), QStringLiteral("李四"));
        // The sex column shows text, not a stored id.
        QCOMPARE(w.model()->text(0, ui::PeopleListWindow::ColSexId), QStringLiteral("男"));
    }

    // ------------------------------------------------------------ accounts

    void accountCardAddsAndChecksDuplicates()
    {
        // Account card: duplicate checks on leaving a field and on OK, and the locked payable flag
        // of the cash account.
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        auto& db = home.db();
        // Maintenance mode hides the balance column, shows the payable column and has a popup menu
        // but no refresh command, unlike the balance query.
        ui::AccountListWindow w(home.session(), engine::BankListMode::Maintenance);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("银行资料维护"));
        QCOMPARE(w.titleLabel()->text(), QStringLiteral("银行资料维护"));
        QCOMPARE(w.model()->rowCount(), 1);
        QVERIFY(w.grid()->isColumnHidden(ui::AccountListWindow::ColRMoney));
        QVERIFY(!w.grid()->isColumnHidden(ui::AccountListWindow::ColIskzf));
        QVERIFY(!w.action(QStringLiteral("TBRefresh")));
        QVERIFY(w.popupMenu());

        whenModal<ui::AccountCardDialog>([&](ui::AccountCardDialog* card) {
            shot(card, QStringLiteral("masterdata-account-new"));
            QVERIFY(card->isNewAccount());
            // The holder list starts with "所有" and nothing is selected, so a holder must be
            // picked.
            QCOMPARE(card->holderCombo()->itemText(0), QStringLiteral("所有"));
            QCOMPARE(card->holderCombo()->currentIndex(), -1);
            QVERIFY(card->payableCheck()->isEnabled());
            // "现金" is the existing cash account's name; leaving the field reports the duplicate
            // and keeps the focus there.
            card->bankNameEdit()->setText(QStringLiteral("现金"));
            leave(card->bankNameEdit(), card->shortNameEdit());
            QCOMPARE(answers.lastText(), QStringLiteral("当前帐户出现重复!请重新填写."));
            QVERIFY(card->bankNameEdit()->hasFocus());
            card->bankNameEdit()->setText(QStringLiteral("工商银行牡丹卡"));
            // The short name is checked separately against existing short names.
            card->shortNameEdit()->setText(QStringLiteral("现金"));
            leave(card->shortNameEdit(), card->cardEdit());
            QCOMPARE(answers.lastText(), QStringLiteral("当前帐户简称出现重复!请重新填写."));
            card->shortNameEdit()->setText(QStringLiteral("工行卡"));
            // With names unique, OK still refuses without a holder.
            QVERIFY(!testsupport::pressOk(card));
            QCOMPARE(answers.lastText(), QStringLiteral("持有人不能为空,请选择持有人!"));
            // Picking "所有" lets OK pass once the card number is filled.
            QVERIFY(card->selectHolder(QStringLiteral("所有")));
            card->cardEdit()->setText(QStringLiteral("6222 0000 1111"));
            QVERIFY(testsupport::pressOk(card));
        });
        w.action(QStringLiteral("TBAdd"))->trigger();
        QCOMPARE(w.model()->rowCount(), 2);
        const std::string id = ui::Std(w.currentId());
        QVERIFY(id != "BAK00000001");
        // The "所有" holder is stored as "%".
        QCOMPARE(scalarText(db, "select Owner from BankType where BankId=:v", id), std::string("%"));
        // The card number is stored with a trailing space, as the Remark is below.
        QCOMPARE(scalarText(db, "select BankCard from BankType where BankId=:v", id), std::string("6222 0000 1111 "));
        // The new account is current after the add, and its row shows the holder and short name.
        const int row = w.grid()->currentIndex().row();
        QCOMPARE(w.model()->text(row, ui::AccountListWindow::ColUserName), QStringLiteral("所有"));
        QCOMPARE(w.model()->text(row, ui::AccountListWindow::ColShortName), QStringLiteral("工行卡"));

        // The cash account: payable and locked, also after a change.
        QVERIFY(w.selectId(QStringLiteral("BAK00000001")));
        // The callback runs when 修改 opens the card below, after the table's payable flag was
        // cleared.
        whenModal<ui::AccountCardDialog>([](ui::AccountCardDialog* card) {
            QVERIFY(!card->isNewAccount());
            QVERIFY(card->payableCheck()->isChecked());
            // For the cash account the payable box is checked and disabled whatever the table
            // holds, and editedCard keeps it set.
            QVERIFY(!card->payableCheck()->isEnabled());
            QCOMPARE(card->holderCombo()->currentText(), QStringLiteral("所有"));
            card->remarkEdit()->setText(QStringLiteral("钱包"));
            QVERIFY(card->editedCard().Iskzf);
            QVERIFY(testsupport::pressOk(card));
        });
        db.exec("update BankType set Iskzf=0 where BankId='BAK00000001'");
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("修改(&U)")));
        // After OK the stored flag is -1 again, the value for true in this column.
        QCOMPARE(value(db, "select Iskzf from BankType where BankId=:v", "BAK00000001"), std::int64_t(-1));
        QCOMPARE(scalarText(db, "select Remark from BankType where BankId=:v", "BAK00000001"), std::string("钱包 "));
        QVERIFY(answers.unanswered().isEmpty());
    }

    // Changing an account keeps its balance and totals, and a duplicate short name is refused at
    // OK.
    void accountChangeKeepsTotalsAndRefusesDuplicateShortName()
    {
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        auto& db = home.db();
        // Balance 500, borrow 80 and loan 30 yuan; the change below must keep these.
        testsupport::addAccountRow(db, {.id = "BAK00000002", .shortName = "招行", .name = "招商银行", .balance = yuan(500), .borrow = yuan(80), .loan = yuan(30)});
        ui::AccountListWindow w(home.session(), engine::BankListMode::Maintenance);
        w.show();
        QVERIFY(w.selectId(QStringLiteral("BAK00000002")));
        whenModal<ui::AccountCardDialog>([&](ui::AccountCardDialog* card) {
            QCOMPARE(card->bankNameEdit()->text(), QStringLiteral("招商银行"));
            card->shortNameEdit()->setText(QStringLiteral("现金"));
            QVERIFY(!testsupport::pressOk(card));
            // The OK refusal carries a save-failure prefix before the same duplicate text the
            // leave check shows.
            QCOMPARE(answers.lastText(), QStringLiteral("保存失败...\n当前帐户简称出现重复!请重新填写."));
            QVERIFY(card->isVisible());
            card->shortNameEdit()->setText(QStringLiteral("招行一卡通"));
            QVERIFY(testsupport::pressOk(card));
        });
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("修改(&U)")));
        QCOMPARE(scalarText(db, "select ShortName from BankType where BankId=:v", "BAK00000002"), std::string("招行一卡通"));
        // Borrow and balance are unchanged by the card's save.
        QCOMPARE(value(db, "select Borrow from BankType where BankId=:v", "BAK00000002"), yuan(80).units());
        QCOMPARE(value(db, "select RMoney from BankType where BankId=:v", "BAK00000002"), yuan(500).units());
    }

    // Deleting accounts: none with ledger lines goes at once, one with lines is only retired, the
    // cash account stays.
    void accountDeleteOrRetire()
    {
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        auto& db = home.db();
        // 甲 has no ledger lines; 乙 has two lines and a -400 balance.
        testsupport::addAccountRow(db, {.id = "BAK00000002", .shortName = "甲", .name = "甲银行", .balance = yuan(0)});
        testsupport::addAccountRow(db, {.id = "BAK00000003", .shortName = "乙", .name = "乙银行", .balance = yuan(-400)});
        // 乙: an expense of 200 and an adjustment of -200; the amounts sum to 0.
        addLedgerLine(db, "XFH00000001", "TID00000002", "BAK00000003", kAdmin.c_str(), 200);
        addLedgerLine(db, "BTZ00000001", " ", "BAK00000003", kAdmin.c_str(), -200);
        ui::AccountListWindow w(home.session(), engine::BankListMode::Maintenance);
        QCOMPARE(w.model()->rowCount(), 3);
        QAction* del = w.action(QStringLiteral("TBDelete"));

        // No line refers to it: deleted outright, without a question.
        QVERIFY(w.selectId(QStringLiteral("BAK00000002")));
        // No ledger lines: the row is gone with no question.
        del->trigger();
        QCOMPARE(count(db, "select count(*) from BankType where BankId=:v", "BAK00000002"), 0);
        QVERIFY(answers.messages().empty());

        // Lines refer to it: asked first, then only retired.
        QVERIFY(w.selectId(QStringLiteral("BAK00000003")));
        // With Cancel the account stays active.
        answers.queueAnswer(MessageAnswer::Cancel);
        del->trigger();
        QCOMPARE(answers.lastText(), QStringLiteral("当前帐户存在余额,如果删除将无法再使用此帐户,是否要真的删除?"));
        QCOMPARE(count(db, "select beactive from BankType where BankId=:v", "BAK00000003"), 1);
        QVERIFY(w.selectId(QStringLiteral("BAK00000003")));
        answers.queueAnswer(MessageAnswer::Ok);
        del->trigger();
        // After OK the account is retired, not deleted: selectId fails because retired accounts
        // leave the list, while the table row stays.
        QVERIFY(!w.selectId(QStringLiteral("BAK00000003")));
        QCOMPARE(count(db, "select beactive from BankType where BankId=:v", "BAK00000003"), 0);
        // Retiring also clears the payable flag, and the balance and both lines are kept.
        QCOMPARE(count(db, "select Iskzf from BankType where BankId=:v", "BAK00000003"), 0);
        QCOMPARE(value(db, "select RMoney from BankType where BankId=:v", "BAK00000003"), yuan(-400).units());
        QCOMPARE(count(db, "select count(*) from consume_record where BankId=:v", "BAK00000003"), 2);

        // The cash account stays.
        QVERIFY(w.selectId(QStringLiteral("BAK00000001")));
        del->trigger();
        // The cash account is refused with its message, leaving it as the only row.
        QCOMPARE(answers.lastText(), QStringLiteral("现金帐户是系统帐户，不能删除。"));
        QCOMPARE(w.model()->rowCount(), 1);
        QVERIFY(answers.unanswered().isEmpty());
    }

    // Balance adjustment: the live result label, amount validation, and the ledger line it writes.
    void balanceAdjustment()
    {
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        auto& db = home.db();
        // An account with a 200-yuan balance to adjust.
        testsupport::addAccountRow(db, {.id = "BAK00000002", .shortName = "建行", .name = "建设银行", .balance = yuan(200)});
        ui::AccountListWindow w(home.session(), engine::BankListMode::Maintenance);
        w.show();
        QVERIFY(w.selectId(QStringLiteral("BAK00000002")));

        whenModal<ui::BalanceAdjustmentDialog>([&](ui::BalanceAdjustmentDialog* d) {
            shot(d, QStringLiteral("masterdata-adjust"));
            QCOMPARE(d->windowTitle(), QStringLiteral("帐户余额调整单"));
            // The current balance shows as "200"; the increase starts at "0.00" and the date at
            // today.
            QCOMPARE(d->currentLabel()->text(), QStringLiteral("200"));
            QCOMPARE(d->increaseEdit()->text(), QStringLiteral("0.00"));
            QCOMPARE(d->dateEdit()->date(), QDate::currentDate());
            d->increaseEdit()->setText(QStringLiteral("-50"));
            // The label follows the typed increase: 200 + (-50) gives 150.
            QCOMPARE(d->afterLabel()->text(), QStringLiteral("150"));
            // Not a number: the label keeps its value, OK refuses.
            d->increaseEdit()->setText(QStringLiteral("-5x"));
            // Text that is not a number leaves the label at the last valid result.
            QCOMPARE(d->afterLabel()->text(), QStringLiteral("150"));
            QVERIFY(!testsupport::pressOk(d));
            QCOMPARE(answers.lastText(), QStringLiteral("\"-5x\"不是合法的数值！"));
            QVERIFY(d->isVisible());
            // Nor is an amount below the cent; the label does not take it either.
            d->increaseEdit()->setText(QStringLiteral("-50.125"));
            QCOMPARE(d->afterLabel()->text(), QStringLiteral("150"));
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QCOMPARE(answers.lastText(), QStringLiteral("\"-50.125\"不是合法的数值！"));
            QVERIFY(d->isVisible());
            d->increaseEdit()->setText(QStringLiteral("-50"));
            // The chosen date becomes the ledger line's date.
            d->dateEdit()->setDate(QDate(2024, 3, 9));
            QVERIFY(testsupport::pressOk(d));
            QCOMPARE(d->amount(), engine::Money::fromYuan(-50));
        });
        w.action(QStringLiteral("TBAdjust"))->trigger();
        // The balance drops by the 50 yuan to 150.
        QCOMPARE(value(db, "select RMoney from BankType where BankId=:v", "BAK00000002"), yuan(150).units());
        engine::Statement q(db, "select recordid, RecordType, Rmoney, Rdate, userid, Customer from consume_record"
                                " where BankId='BAK00000002'");
        QVERIFY(q.step());
        // One line for the account: a "BTZ" id, the account name followed by "余额调整" as type, -50
        // yuan, the chosen date, and the logged-in id as both userid and Customer.
        QVERIFY(QString::fromStdString(q.text(0)).startsWith(QStringLiteral("BTZ")));
        QCOMPARE(q.text(1), std::string("建设银行余额调整"));
        QCOMPARE(q.int64(2), yuan(-50).units());
        QCOMPARE(q.text(3), std::string("2024-03-09"));
        QCOMPARE(q.text(4), kAdmin);
        QCOMPARE(q.text(5), kAdmin);
        // No second line for the account.
        QVERIFY(!q.step());

        // An adjustment of 0 writes nothing.
        QVERIFY(w.selectId(QStringLiteral("BAK00000002")));
        // The default increase of 0 is accepted but nothing is written.
        whenModal<ui::BalanceAdjustmentDialog>([](ui::BalanceAdjustmentDialog* d) { QVERIFY(testsupport::pressOk(d)); });
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("余额调整(&G)")));
        // consume_record still holds only the one line, and the balance stays 150.
        QCOMPARE(count(db, "select count(*) from consume_record"), 1);
        QCOMPARE(value(db, "select RMoney from BankType where BankId=:v", "BAK00000002"), yuan(150).units());
        QVERIFY(answers.unanswered().isEmpty());
    }

    // Balance query: footer sums, which rows each user sees, refresh, and print.
    void balanceQuerySumsAndRights()
    {
        TestHome home;
        auto& db = home.db();
        testsupport::addPersonRow(db, {.id = "HRH00000002", .code = "li", .name = "李四"});
        // The third person may view others' data; the second may not.
        testsupport::addPersonRow(db, {.id = "HRH00000003", .code = "wang", .name = "王五", .canQuery = true});
        // Runs before the accounts below are added, so only the cash account gets 10 yuan.
        db.exec("update BankType set RMoney=" + std::to_string(engine::Money::fromYuan(10).units()));
        testsupport::addAccountRow(db, {.id = "BAK00000002", .shortName = "李卡", .name = "李四工资卡", .owner = "HRH00000002", .balance = yuan(300), .borrow = yuan(20), .loan = yuan(5)});
        testsupport::addAccountRow(db, {.id = "BAK00000003", .shortName = "王折", .name = "王五存折", .owner = "HRH00000003", .balance = yuan(1000), .borrow = yuan(0), .loan = yuan(200)});
        testsupport::addAccountRow(db, {.id = "BAK00000004", .shortName = "旧折", .name = "旧存折", .owner = "HRH00000002", .balance = yuan(999)});
        // The retired account is left out of every sum: 10 + 300 + 1000 = 1310, borrow 20, loan 5
        // + 200 = 205.
        db.exec("update BankType set beactive=0 where BankId='BAK00000004'");
        ScriptedAnswerer answers;

        struct Case { std::string user; int rows; const char* balance; const char* borrow; const char* loan; };
        const Case cases[] = {
            {kAdmin, 3, "1310.00", "20.00", "205.00"},
            {"HRH00000003", 3, "1310.00", "20.00", "205.00"},   // may view others' data
            {"HRH00000002", 1, "300.00", "20.00", "5.00"},      // own accounts only, not those of all people
        };
        for (const auto& c : cases) {
            // Each case logs in again on the same home, so the same data is seen by a different
            // user.
            home.loginAs(c.user);
            ui::AccountListWindow w(home.session(), engine::BankListMode::BalanceQuery);
            QCOMPARE(w.windowTitle(), QStringLiteral("银行帐户余额"));
            QCOMPARE(w.model()->rowCount(), c.rows);
            QCOMPARE(w.grid()->footerText(ui::AccountListWindow::ColBankName), QStringLiteral("合计:"));
            QCOMPARE(w.grid()->footerText(ui::AccountListWindow::ColRMoney), QString::fromUtf8(c.balance));
            QCOMPARE(w.grid()->footerText(ui::AccountListWindow::ColBorrow), QString::fromUtf8(c.borrow));
            QCOMPARE(w.grid()->footerText(ui::AccountListWindow::ColLoan), QString::fromUtf8(c.loan));
            // Query mode hides the payable column and has no add, change or delete commands and no
            // popup menu, but it has refresh.
            QVERIFY(w.grid()->isColumnHidden(ui::AccountListWindow::ColIskzf));
            QVERIFY(!w.action(QStringLiteral("TBAdd")) && !w.action(QStringLiteral("TBChange"))
                    && !w.action(QStringLiteral("TBDelete")));
            QVERIFY(!w.popupMenu());
            QVERIFY(w.action(QStringLiteral("TBRefresh")));
            // The detail opens the account's flow (tested with the flow window).
            QAction* detail = w.action(QStringLiteral("TBDetail"));
            QVERIFY(detail && detail->isEnabled());
        }

        // Refresh picks up a change made elsewhere and stays on the account
        // the user was on.
        home.loginAs(kAdmin);
        ui::AccountListWindow w(home.session(), engine::BankListMode::BalanceQuery);
        w.show();
        // The chosen account is not on the first row, so keeping it after refresh is a real test.
        QVERIFY(w.selectId(QStringLiteral("BAK00000003")));
        QVERIFY(w.grid()->currentIndex().row() > 0);
        db.exec("update BankType set RMoney=RMoney+" + std::to_string(engine::Money::fromYuan(1).units())
                + " where BankId='BAK00000003'");
        // The new zero-balance account is listed first and shifts the rows down.
        testsupport::addAccountRow(db, {.id = "BAK00000005", .shortName = "工卡", .name = "工商银行", .balance = yuan(0)});   // listed first
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("刷新(&R)")));
        // The sum takes the extra yuan: 1310 + 1 = 1311.00, and the selection follows the account
        // id, not the row.
        QCOMPARE(w.grid()->footerText(ui::AccountListWindow::ColRMoney), QStringLiteral("1311.00"));
        QCOMPARE(w.currentId(), QStringLiteral("BAK00000003"));

        // Print: landscape, the caption as page title, the sums on the last page.
        QString title;
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        QStringList lastPage;
        // The hook gets the document instead of a print dialog, so its title, orientation and page
        // texts can be read.
        ui::PrintDocument::setDialogHook([&](const ui::PrintDocument& doc, ui::PrintDocument::DialogKind) {
            title = doc.documentTitle();
            orientation = doc.pageLayout().orientation();
            lastPage = doc.pageTexts().last();
        });
        w.action(QStringLiteral("TBPrint"))->trigger();
        // Removed at once so later printing opens the normal dialog.
        ui::PrintDocument::setDialogHook({});
        QCOMPARE(title, QStringLiteral("银行帐户余额"));
        QCOMPARE(orientation, QPageLayout::Landscape);
        QVERIFY(lastPage.contains(QStringLiteral("合计:")));
        QVERIFY(lastPage.contains(QStringLiteral("1311.00")));
        // Everything fits on one page.
        QVERIFY(lastPage.contains(QStringLiteral("第1页 共1页")));
        QVERIFY(answers.unanswered().isEmpty());
    }

    void exportWritesFiles()
    {
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        QTemporaryDir out;
        ui::AccountListWindow accounts(home.session(), engine::BankListMode::BalanceQuery);
        ui::PeopleListWindow people(home.session());
        const QString accountsFile = out.filePath(QStringLiteral("accounts.xlsx"));
        const QString peopleFile = out.filePath(QStringLiteral("people.xlsx"));
        // queueFile answers the next file prompt with this path.
        answers.queueFile(accountsFile);
        accounts.action(QStringLiteral("TBExport"))->trigger();
        answers.queueFile(peopleFile);
        people.action(QStringLiteral("TBExport"))->trigger();
        // Both files were written with content.
        QVERIFY(QFileInfo(accountsFile).size() > 0);
        QVERIFY(QFileInfo(peopleFile).size() > 0);
        // The last message reports the people export: one record, the logged-in person only.
        QVERIFY(answers.lastText().startsWith(QStringLiteral("导出成功，共 1 条记录。")));
        QVERIFY(answers.unanswered().isEmpty());
    }

    void listFrameFollowsItsRecords()
    {
        // The frame under every list window: back on the same record after a
        // reload that moved it, on the neighbour after a removal, and a list
        // that cannot be read says why and shows nothing stale.
        struct List : ui::ListWindowFrame {
            // The rows loadRows returns on the next reload; the test edits them between reloads.
            std::vector<QVariantList> rows;
            bool fail = false;
            List()
                : ListWindowFrame({ui::GridColumn::hiddenField(QStringLiteral("id")),
                                   ui::GridColumn::text(QStringLiteral("name"), QStringLiteral("名称"), 10)},
                                  0, 1)
            {
            }
            // Throwing engine::Error is how a failed read reaches the frame.
            std::vector<QVariantList> loadRows() override
            {
                if (fail) throw engine::Error("数据库无法读取");
                return rows;
            }
        };
        ScriptedAnswerer answers;
        List list;
        list.rows = {{QStringLiteral("1"), QStringLiteral("甲")}, {QStringLiteral("2"), QStringLiteral("乙")},
                     {QStringLiteral("3"), QStringLiteral("丙")}};
        // The first reload selects the first row.
        list.reload();
        QCOMPARE(list.currentId(), QStringLiteral("1"));
        QVERIFY(list.selectId(QStringLiteral("2")));
        // A new first row shifts id 2 down one position.
        list.rows.insert(list.rows.begin(), {QStringLiteral("0"), QStringLiteral("零")});
        list.reloadAndSelect(list.currentId());
        QCOMPARE(list.currentId(), QStringLiteral("2"));
        // reloadAndSelect finds id 2 at its new row, 2.
        QCOMPARE(list.grid()->currentIndex().row(), 2);
        // An unknown id is refused and the current row stays.
        QVERIFY(!list.selectId(QStringLiteral("9")));
        QCOMPARE(list.currentId(), QStringLiteral("2"));

        QVERIFY(list.selectId(QStringLiteral("3")));
        const int row = list.grid()->currentIndex().row();
        list.rows.pop_back();
        // The last row was removed, so the frame moves to the row before it, id 2.
        list.reloadAfterRemoving(row);
        QCOMPARE(list.currentId(), QStringLiteral("2"));

        list.fail = true;
        list.reload();
        // The error's text is shown as the message, and the grid is emptied with no current id.
        QCOMPARE(answers.lastText(), QStringLiteral("数据库无法读取"));
        QCOMPARE(list.model()->rowCount(), 0);
        QVERIFY(list.currentId().isEmpty());
    }

    // ------------------------------------------------------------ commands

    void commandsOpenOneWindowEach_data()
    {
        // Each row: the menu caption, a hint that picks the window, the window's expected name,
        // and its title.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("income tree") << "收入类型维护" << "Earning" << "Ftype_tree_1" << "收入类型维护";
        QTest::newRow("expense tree") << "支出类型维护" << "Consume" << "Ftype_tree_2" << "支出类型维护";
        QTest::newRow("people") << "人员资料维护" << "" << "Fpersonnel" << "人员资料维护";
        QTest::newRow("accounts") << "银行帐户设置" << "BankDoc" << "FBankDoc_1" << "银行资料维护";
        QTest::newRow("balances") << "帐户余额查询" << "BankQry" << "FBankDoc_2" << "银行帐户余额";
        // The hint is matched without regard to case.
        QTest::newRow("balances, hint in other case") << "帐户余额查询" << "bankqry" << "FBankDoc_2" << "银行帐户余额";
    }

    void commandsOpenOneWindowEach()
    {
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QString, name);
        QFETCH(QString, title);
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        ui::RegisterMasterDataCommands(home.session());
        // MasterDataWindowName gives the name the window opens under for this caption and hint.
        QCOMPARE(ui::MasterDataWindowName(caption, hint), name);
        QVERIFY(ui::RunCommand(caption, hint));
        QPointer<QWidget> first = ui::FindOpenForm(name);
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), title);
        // Running the command again opens no second window with that name.
        QVERIFY(ui::RunCommand(caption, hint));
        QCOMPARE(testsupport::openWindowsNamed(name), 1);
        // Deleted directly so no window stays open for later rows.
        delete first.data();
        QVERIFY(answers.messages().empty());
    }
};

// Generates main() with a QApplication; the moc include is needed because the Q_OBJECT class is
// defined in this .cpp.
QTEST_MAIN(TestMasterData)
#include "test_masterdata.moc"
