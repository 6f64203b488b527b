// quorvanta-shots: renders the program's windows over a data folder to PNG
// files, so that a person can look at what the program shows without clicking
// through it. Usage: quorvanta-shots --home DIR --out DIR
#include "engine/Edition.h"
#include "engine/shell/Session.h"
#include "engine/store/SchemaUpgrade.h"
#include "engine/store/TextRules.h"
#include "engine/loans/ReceivablesQuery.h"
#include "engine/queries/FlowQuery.h"
#include "ui/loans/LoanDetailDialog.h"
#include "ui/loans/ReceivablesWindow.h"
#include "ui/queries/FlowWindow.h"
#include "ui/kit/RowSourceModel.h"
#include "ui/queries/MonthlyBalanceWindow.h"
#include "ui/queries/PersonSharesWindow.h"
#include "ui/queries/CategoryLinesDialog.h"
#include "ui/queries/StatisticsWindow.h"
#include "ui/masterdata/CategoryTreeView.h"
#include "ui/kit/MessageService.h"
#include "ui/ledger/DaySheetWindow.h"
#include "ui/ledger/ExpenseBudgetWindow.h"
#include "ui/masterdata/BudgetMonthPickerDialog.h"
#include "ui/ledger/TransferSheet.h"
#include "ui/loans/LoanSheet.h"
#include "ui/loans/RepaymentSheet.h"
#include "ui/masterdata/DocumentPickerDialog.h"
#include "ui/app/OpenWindows.h"
#include "ui/bills/BillImportWindow.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/Text.h"
#include "ui/maintenance/BackupDialog.h"
#include "ui/maintenance/DataClearingDialog.h"
#include "ui/maintenance/RestoreDialog.h"
#include "ui/app/CommandRegistry.h"
#include "ui/shell/MainWindow.h"
#include "ui/kit/ReportTemplate.h"
#include "ui/shell/Skins.h"
#include "ui/shell/LoginDialog.h"
#include "ui/shell/SplashScreen.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Resources.h"
#include "engine/queries/DailySummary.h"
#include "ui/queries/DailySummaryWindow.h"
#include "ui/queries/DayDetailDialog.h"
#include "engine/calendar/CalendarMessages.h"
#include "engine/shell/NavigationButtons.h"
#include "engine/shell/Themes.h"
#include "ui/desktop/NavigationBar.h"
#include "ui/desktop/StartDesktop.h"
#include <QMouseEvent>
#include "engine/calendar/Notepad.h"
#include "engine/masterdata/People.h"
#include "ui/calendar/NoteDialog.h"
#include "ui/calendar/NoteListDialog.h"
#include "engine/calendar/CalendarMessages.h"
#include "ui/calendar/DayDetailsDialog.h"
#include "ui/calendar/FestivalCardDialog.h"
#include "ui/calendar/FestivalSettingsDialog.h"
#include <QPlainTextEdit>
#include "ui/settings/DateDialog.h"
#include "ui/settings/InputMethodSettingsDialog.h"
#include "ui/settings/NavigationSettingsDialog.h"
#include "ui/settings/NoticeSettingsDialog.h"

#include <QSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QDir>
#include <QElapsedTimer>
#include "ui/settings/FunctionPickerDialog.h"
#include "ui/settings/MenuMaintenanceWindow.h"
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QDateEdit>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QItemSelectionModel>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QString g_out;
int g_count = 0;

void settle(int ms = 80)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void save(const QImage& image, const QString& name)
{
    const QString path = QDir(g_out).filePath(name + QStringLiteral(".png"));
    if (image.save(path)) {
        ++g_count;
        std::printf("%s\n", qPrintable(path));
    } else {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
}

void shoot(QWidget* w, const QString& name)
{
    w->show();
    settle();
    save(w->grab().toImage(), name);
}

// Daily summaries: last month (a whole month of the demo household) of
// either kind, and the detail of that month's busiest expense day.
void shootDailySummaries(ui::MainWindow& main, engine::Session& session)
{
    const QDate month = QDate::currentDate().addMonths(-1);
    for (auto kind : {engine::DailyKind::Income, engine::DailyKind::Expense}) {
        auto* window = new ui::DailySummaryWindow(session, kind);
        main.mdiArea()->addSubWindow(window)->showMaximized();
        window->yearBox()->setCurrentIndex(window->yearBox()->findData(month.year()));
        window->monthBox()->setCurrentIndex(month.month() - 1);
        // The chart of the month shown first goes away by deferred deletion,
        // which only an event loop of its own runs; settle() does not.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle(200);
        save(main.grab().toImage(), QStringLiteral("76-%1").arg(window->windowTitle()));
        main.mdiArea()->closeAllSubWindows();
    }
    engine::DailySummaryFilter filter;
    filter.year = month.year();
    filter.month = month.month();
    const auto days = engine::QueryDailySummary(session.connection(), filter, session.CurrentUser);
    std::size_t busiest = 0;
    for (std::size_t d = 0; d < days.size(); ++d)
        if (days[d] > days[busiest]) busiest = d;
    const QString day = QStringLiteral("%1-%2-%3").arg(month.year()).arg(month.month()).arg(busiest + 1);
    const auto lines = engine::DayLines(session.connection(), day.toStdString(), "%", engine::PersonTie::LinePerson, "XFH",
                                        session.CurrentUser);
    if (!lines.empty()) {
        ui::DayDetailDialog detail(QString::fromStdString(engine::NormalizeDayText(day.toStdString())), lines, &main);
        shoot(&detail, QStringLiteral("77-查询明细-每日"));
    }
}

// Receivables: both modes with settled items shown, and the detail of the
// loan with the most repayments, as a double click opens it.
void shootReceivables(ui::MainWindow& main, engine::Session& session)
{
    for (auto mode : {engine::ReceivablesMode::LoansAndItems, engine::ReceivablesMode::Prepayments}) {
        auto* window = new ui::ReceivablesWindow(session, mode);
        main.mdiArea()->addSubWindow(window)->showMaximized();
        window->viewAllBox()->setChecked(true);
        settle(150);
        save(main.grab().toImage(), QStringLiteral("70-%1-查看所有").arg(window->windowTitle()));
        main.mdiArea()->closeAllSubWindows();
    }
    engine::ReceivablesFilter all;
    all.viewAll = true;
    const auto lists = engine::QueryReceivables(session.connection(), all, session.CurrentUser);
    engine::LoanDetailRows richest;
    for (const auto* rows : {&lists.upper, &lists.lower})
        for (const auto& r : *rows) {
            auto detail = engine::LoanDetail(session.connection(), r.recordid);
            if (detail.lines.size() > richest.lines.size()) richest = std::move(detail);
        }
    if (!richest.lines.empty()) {
        ui::LoanDetailDialog detail(richest, &main);
        shoot(&detail, QStringLiteral("71-查询明细"));
    }
}

// The monthly balance of this year and of last year (twelve months), for
// everybody and for one holder, and the per-person shares since 2009, each
// maximised in the main window at its size.
void shootMonthly(ui::MainWindow& main, engine::Session& session)
{
    // Charts drop the axes of the last query with deleteLater, which only a
    // running event loop carries out; the shots run before it, so they do it.
    auto saveCharts = [&main](const QString& name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        save(main.grab().toImage(), name);
    };
    auto* monthly = new ui::MonthlyBalanceWindow(session);
    main.mdiArea()->addSubWindow(monthly)->showMaximized();
    settle(200);
    saveCharts(QStringLiteral("72-每月结余表"));
    monthly->yearBox()->stepDown();
    settle(300);
    if (monthly->personBox()->count() > 2) monthly->personBox()->setCurrentIndex(2);
    settle(600);
    saveCharts(QStringLiteral("73-每月结余表-去年-%1").arg(monthly->personBox()->currentText()));
    main.mdiArea()->closeAllSubWindows();

    auto* shares = new ui::PersonSharesWindow(session);
    main.mdiArea()->addSubWindow(shares)->showMaximized();
    settle(200);
    saveCharts(QStringLiteral("74-收支比例分析"));
    main.mdiArea()->closeAllSubWindows();
}

// The flow by account on the account with the most lines (its question, if
// any, is answered Cancel), and by person on the first person.
void shootFlow(ui::MainWindow& main, engine::Session& session, bool accountOnly = false)
{
    std::string busiest;
    std::size_t most = 0;
    for (const auto& a : engine::LoadQueryAccounts(session.connection())) {
        if (a.id == engine::AllKey) continue;
        engine::FlowFilter f;
        f.accountKey = a.id;
        const std::size_t n = engine::RunFlowQuery(session.connection(), f, session.CurrentUser).size();
        if (n > most) {
            most = n;
            busiest = a.name;
        }
    }
    const struct {
        const char* caption;
        const char* hint;
        const char* box;
        QString choice;
        const char* name;
    } shots[] = {{"帐户流水查询", "bank", "CBAccount", QString::fromStdString(busiest), "60-按帐户查询收支流水"},
                 {"人员流水查询", "user", "CBPerson", QString(), "61-按人员查询收支流水"}};
    for (const auto& s : shots) {
        if (accountOnly && &s != &shots[0]) break;
        ui::RunCommand(QString::fromUtf8(s.caption), QString::fromLatin1(s.hint));
        settle(150);
        auto* sub = main.mdiArea()->activeSubWindow();
        auto* flow = sub ? qobject_cast<ui::FlowWindow*>(sub->widget()) : nullptr;
        if (!flow) continue;
        auto* box = flow->findChild<QComboBox*>(QString::fromLatin1(s.box));
        if (s.choice.isEmpty()) {
            // A person's own lines: the holder of an account is rarely set.
            flow->findChild<QRadioButton*>(QStringLiteral("RBLinePerson"))->setChecked(true);
            for (int i = 1; i < box->count() && (i == 1 || flow->flowModel()->rowCount() == 0); ++i)
                box->setCurrentIndex(i);
        }
        else box->setCurrentIndex(qMax(0, box->findText(s.choice)));
        settle(300);
        std::printf("%s: %d rows\n", s.caption, flow->flowModel()->rowCount());
        save(main.grab().toImage(), QString::fromUtf8(s.name));
        main.mdiArea()->closeAllSubWindows();
        settle(50);
    }
}

// Statistics: both kinds over the whole tree, the expense window with its
// first category selected, and the detail of the category with the most
// money, as a double click on its row opens it.
void shootStatistics(ui::MainWindow& main, engine::Session& session)
{
    for (auto kind : {engine::StatisticsKind::Expense, engine::StatisticsKind::Income}) {
        auto* window = new ui::StatisticsWindow(session, kind);
        main.mdiArea()->addSubWindow(window)->showMaximized();
        settle(250);
        save(main.grab().toImage(), QStringLiteral("72-%1").arg(window->windowTitle()));
        if (kind == engine::StatisticsKind::Expense && window->tree()->topLevelItem(0) &&
            window->tree()->topLevelItem(0)->childCount() > 0) {
            window->tree()->setCurrentItem(window->tree()->topLevelItem(0)->child(0));
            settle(250);
            save(main.grab().toImage(), QStringLiteral("73-%1-%2").arg(window->windowTitle(),
                                                                      window->tree()->currentItem()->text(0)));
        }
        main.mdiArea()->closeAllSubWindows();
    }
    engine::StatisticsFilter filter;
    filter.from = "2009-01-01";
    filter.to = engine::CurrentDateText();
    const auto leaves = engine::QueryCategoryBreakdown(session.connection(), filter, "", true, session.CurrentUser);
    if (leaves.rows.empty()) return;
    const auto& top = leaves.rows.front();
    const auto lines = engine::QueryCategoryLines(session.connection(), filter, top.typeId, session.CurrentUser);
    ui::CategoryLinesDialog detail(lines, ui::Utf8(top.caption), ui::Utf8(filter.from), ui::Utf8(filter.to), &main);
    shoot(&detail, QStringLiteral("74-查询明细"));
}

// The main window with one of its menus dropped down, painted together.
void shootMenu(ui::MainWindow& main, int index, const QString& name)
{
    const auto actions = main.menuBar()->actions();
    if (index >= actions.size() || !actions[index]->menu()) return;
    QMenu* menu = actions[index]->menu();
    const QRect item = main.menuBar()->actionGeometry(actions[index]);
    menu->popup(main.menuBar()->mapToGlobal(item.bottomLeft()));
    settle(120);
    QImage image = main.grab().toImage();
    QPainter p(&image);
    const QPoint at = main.mapFromGlobal(menu->mapToGlobal(QPoint(0, 0)));
    p.drawImage(at, menu->grab().toImage());
    // Open the first submenu too, when it has one, to show the levels.
    for (QAction* a : menu->actions()) {
        if (a->menu() && a->isVisible()) {
            menu->setActiveAction(a);
            a->menu()->popup(menu->mapToGlobal(menu->actionGeometry(a).topRight()));
            settle(120);
            p.drawImage(main.mapFromGlobal(a->menu()->mapToGlobal(QPoint(0, 0))), a->menu()->grab().toImage());
            a->menu()->hide();
            break;
        }
    }
    p.end();
    menu->hide();
    save(image, name);
}


// ---- Loans: the loan and repayment sheets of both modes, each loaded with
// the latest day of the demo household that has such lines; the document
// picker with two open loans chosen, and the repayment sheet they make.
void shootLoanWindows(ui::MainWindow& main, ui::ScriptedAnswerer& answers)
{
    struct Window {
        int caption;
        const char* hint;
        const char* name;
        const char* file;
    };
    const Window windows[] = {{19, "borrow", "Fborrowloan_1", "60-借入登记单"},
                              {17, "loan", "Fborrowloan_2", "61-借出登记单"},
                              {20, "borrow", "Fpayoff_1", "62-借入还款登记单"},
                              {18, "loan", "Fpayoff_2", "63-借出还款登记单"}};
    for (const Window& w : windows) {
        ui::RunCommand(ui::Str(w.caption), QString::fromLatin1(w.hint));
        settle(150);
        auto* sheet = qobject_cast<ui::EntrySheetFrame*>(ui::FindOpenForm(QString::fromLatin1(w.name)));
        if (!sheet) continue;
        for (int back = 0; back < 400 && !sheet->modifying(); ++back) {
            sheet->dateEdit()->setDate(QDate::currentDate().addDays(-back));
            sheet->loadForModification();
        }
        settle(150);
        save(main.grab().toImage(), QString::fromUtf8(w.file));

        auto* repayments = qobject_cast<ui::RepaymentSheet*>(sheet);
        if (repayments) {
            // The picker is modal: chosen and shot while it is open.
            const QString pickerFile = QString::fromUtf8(w.file).left(2) + QStringLiteral("-单据提取");
            QTimer::singleShot(300, [pickerFile] {
                auto* picker = qobject_cast<ui::DocumentPickerDialog*>(QApplication::activeModalWidget());
                if (!picker) return;
                const int rows = picker->grid()->model()->rowCount();
                picker->grid()->selectRow(0);
                if (rows > 1) {
                    picker->grid()->selectionModel()->select(
                        picker->grid()->model()->index(rows - 1, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
                }
                settle(80);
                save(picker->grab().toImage(), pickerFile);
                picker->okButton()->click();
            });
            repayments->dateEdit()->setDate(QDate::currentDate());
            if (repayments->pickLoans()) {
                settle(150);
                save(main.grab().toImage(), QString::fromUtf8(w.file) + QStringLiteral("-调用借款单"));
            }
        }
        // Nothing is saved: close without questions.
        answers.queueAnswer(ui::MessageAnswer::Ok);
        main.mdiArea()->closeAllSubWindows();
        answers.clear();
    }
}
// The notepad as the member with the most notes sees it: the card on his
// latest note (a new one typed in when nobody has notes), another member's
// public note shown read-only, and the list of his notes.
void shootNotepad(ui::MainWindow& main, engine::Session& session)
{
    engine::Database& db = session.connection();
    const engine::LoggedInUser loggedIn = session.CurrentUser;
    const auto people = engine::ListPeople(db, loggedIn);
    std::vector<engine::Note> notes;
    for (const auto& person : people) {
        auto theirs = engine::ListNotes(db, person.UserId);
        if (theirs.size() <= notes.size()) continue;
        notes = std::move(theirs);
        session.CurrentUser.UserId = person.UserId;
        session.CurrentUser.UserName = person.UserName;
    }
    const QString me = QString::fromStdString(session.CurrentUser.UserId);
    const auto dayOf = [](const engine::Note& n) {
        return QDate::fromString(QString::fromStdString(n.NDate), QStringLiteral("yyyy-MM-dd"));
    };
    if (notes.empty()) {
        ui::NoteDialog card(session, me, QStringLiteral("***"), QDate::currentDate(), &main);
        card.subjectEdit()->setText(QStringLiteral("交物业费"));
        card.textEdit()->setPlainText(QStringLiteral("月底前到物业中心交下半年物业费，带上缴费单。"));
        shoot(&card, QStringLiteral("85-记事本"));
    } else {
        ui::NoteDialog card(session, me, QString::fromStdString(notes.back().NSubject), dayOf(notes.back()), &main);
        shoot(&card, QStringLiteral("85-记事本"));
    }
    for (const auto& person : people) {
        if (person.UserId == session.CurrentUser.UserId) continue;
        const auto theirs = engine::ListNotes(db, person.UserId);
        const auto shown = std::find_if(theirs.begin(), theirs.end(),
                                        [](const engine::Note& n) { return n.NType == engine::NotePublic; });
        if (shown == theirs.end()) continue;
        ui::NoteDialog card(session, QString::fromStdString(shown->NUserId), QString::fromStdString(shown->NSubject),
                            dayOf(*shown), &main);
        shoot(&card, QStringLiteral("85-记事本-他人公开"));
        break;
    }
    if (!notes.empty()) {
        ui::NoteListDialog list(notes, &main);
        // The tool's screen is smaller than the 1280 x 800 the pictures stand
        // for: widen the list to its columns as such a screen would let it.
        list.show();
        settle();
        int width = list.width() - list.grid()->viewport()->width();
        for (int c : list.grid()->visibleColumns()) width += list.grid()->columnWidth(c);
        list.resize(std::clamp(width, list.width(), 1240), list.height());
        shoot(&list, QStringLiteral("86-记事本明细"));
    }
    session.CurrentUser = loggedIn;
}

// The start desktop in each of the four themes, maximised in the main window,
// over the demo household's calendar hints; the stored theme is put back.
void shootStartDesktop(ui::MainWindow& main, engine::Session& session)
{
    const std::string stored = engine::ReadThemeName(session.settings());
    for (const engine::Theme& theme : engine::Themes()) {
        engine::WriteThemeName(session.settings(), theme.name);
        ui::ShowStartDesktop(session);
        settle(300);
        save(main.grab().toImage(), QStringLiteral("05-启动桌面-%1").arg(QString::fromUtf8(theme.caption)));
        if (&theme == &engine::Themes().front()) {
            // The mouse over the first navigation button.
            if (auto* desktop = qobject_cast<ui::StartDesktop*>(ui::FindOpenForm(ui::StartDesktopName()))) {
                const QPointF at = ui::NavigationBar::buttonRect(0).center();
                QMouseEvent move(QEvent::MouseMove, at, desktop->navigationBar()->mapToGlobal(at), Qt::NoButton,
                                 Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(desktop->navigationBar(), &move);
                settle();
                save(main.grab().toImage(), QStringLiteral("05-启动桌面-导航按钮"));
            }
        }
        main.mdiArea()->closeAllSubWindows();
        settle();
    }
    engine::WriteThemeName(session.settings(), stored);
}

// Festivals and day details: the festival list, a card being filled in, and
// the details of the busiest day of the demo household's calendar.
void shootFestivals(ui::MainWindow& main, engine::Session& session)
{
    {
        ui::FestivalSettingsDialog settings(session, &main);
        shoot(&settings, QStringLiteral("95-节日设置"));
    }
    {
        ui::FestivalCardDialog card(session, &main);
        card.monthBox()->setEditText(QStringLiteral("10"));
        card.dayBox()->setEditText(QStringLiteral("18"));
        card.nameEdit()->setText(QStringLiteral("结婚纪念日"));
        card.descriptionMemo()->setPlainText(QStringLiteral("订好餐厅，买一束花。"));
        shoot(&card, QStringLiteral("96-节日卡片"));
    }
    // Every hint kind, whatever the demo settings switch on.
    engine::CalendarKindSettings kinds;
    for (const char* label : {engine::CalendarIncome, engine::CalendarExpense, engine::CalendarTransfer,
                              engine::CalendarLentDue, engine::CalendarBorrowedDue, engine::CalendarReceivableDue,
                              engine::CalendarPayableDue, engine::CalendarNotes})
        kinds.push_back({label, true});
    const auto messages = engine::RebuildCalendarMessages(session.connection(), kinds, session.CurrentUser);
    const engine::CalendarMessage* busiest = nullptr;
    for (const auto& m : messages)
        if (engine::ParseDayKey(m.key) && (!busiest || m.lines.size() > busiest->lines.size())) busiest = &m;
    if (busiest) {
        ui::DayDetailsDialog details(session, QString::fromStdString(busiest->key), &main);
        shoot(&details, QStringLiteral("97-查看详细"));
    }
}

} // namespace

// The settings dialogs over the demo household's settings; the input method
// dialog lists what this desktop offers (or says that it offers nothing).
void shootSettingsDialogs(engine::Session& session)
{
    {
        ui::NavigationSettingsDialog dialog(session);
        shoot(&dialog, QStringLiteral("91-导航栏设置"));
    }
    {
        ui::NoticeSettingsDialog dialog(session);
        shoot(&dialog, QStringLiteral("92-提示信息设置"));
    }
    {
        const std::string before = session.imeName();
        ui::InputMethodSettingsDialog dialog(session);
        shoot(&dialog, QStringLiteral("93-输入法设置"));
        dialog.reject();
        session.setImeName(before);
    }
    {
        ui::DateDialog dialog(QDate::currentDate());
        shoot(&dialog, QStringLiteral("94-选择一个日期"));
    }
}

// ---- Menu maintenance with the administrator's menu loaded and open, the
// lending entry selected; then the function picker, offering what three
// deleted entries leave to pick.
void shootMenuMaintenance(ui::MainWindow& main, ui::ScriptedAnswerer& answers)
{
    ui::RunCommand(QStringLiteral("菜单维护"), QString());
    settle(150);
    auto* sub = main.mdiArea()->activeSubWindow();
    auto* window = sub ? qobject_cast<ui::MenuMaintenanceWindow*>(sub->widget()) : nullptr;
    if (!window) return;
    window->personBox()->setCurrentIndex(window->personBox()->findText(QStringLiteral("系统管理员")));
    if (QTreeWidgetItem* item = window->findItem(QStringLiteral("借出登记"))) window->treeView()->setCurrentItem(item);
    settle(150);
    save(main.grab().toImage(), QStringLiteral("87-菜单维护"));

    for (const char* gone : {"银行转帐", "关于", "数据备份"}) {
        if (QTreeWidgetItem* item = window->findItem(QString::fromUtf8(gone))) {
            window->treeView()->setCurrentItem(item);
            answers.queueAnswer(ui::MessageAnswer::Ok);
            window->action(QStringLiteral("MDelete"))->trigger();
        }
    }
    QTimer::singleShot(300, [] {
        if (auto* picker = qobject_cast<ui::FunctionPickerDialog*>(QApplication::activeModalWidget())) {
            save(picker->grab().toImage(), QStringLiteral("88-可选择功能"));
            picker->reject();
        }
    });
    window->action(QStringLiteral("MInsert"))->trigger();
    // The close question: leave without saving.
    answers.queueAnswer(ui::MessageAnswer::Ok);
    main.mdiArea()->closeAllSubWindows();
    answers.clear();
}

// The bill import window over the demo household with an Alipay bill of the
// test fixtures loaded (the screenshot script runs from the source folder).
void shootBillImport(ui::MainWindow& main)
{
    const QDir fixtures(QStringLiteral("tests/data/bills"));
    const QStringList bills = fixtures.entryList({QStringLiteral("*alipay*.csv")}, QDir::Files, QDir::Name);
    ui::RunCommand(QStringLiteral("导入账单"), QString());
    settle(150);
    auto* sub = main.mdiArea()->activeSubWindow();
    auto* window = sub ? qobject_cast<ui::BillImportWindow*>(sub->widget()) : nullptr;
    if (window && !bills.isEmpty() && window->openBill(fixtures.filePath(bills.front()))) {
        settle(150);
        save(main.grab().toImage(), QStringLiteral("89-导入账单"));
    }
    main.mdiArea()->closeAllSubWindows();
}

// The data clearing dialog with one group checked, as an administrator sees
// it before pressing "清  空" (nothing is cleared).
void shootDataClearing(engine::Session& session)
{
    auto* dialog = new ui::DataClearingDialog(session);
    dialog->groupBox(engine::ClearGroup::BusinessRecords)->click();
    shoot(dialog, QStringLiteral("98-数据库初始化清空"));
    delete dialog;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ui::InitResources();
    QString home;
    // "flow": the flow windows alone, "flow-account" the account flow alone
    // (for measuring them); "notes": the notepad's dialogs alone; "desktop":
    // the start desktop alone; "menus": menu maintenance alone.
    QString only;
    g_out = QStringLiteral("shots");
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--home")) home = args[++i];
        else if (args[i] == QStringLiteral("--out")) g_out = args[++i];
        else if (args[i] == QStringLiteral("--only")) only = args[++i];
    }
    if (home.isEmpty()) {
        std::fprintf(stderr, "usage: quorvanta-shots --home DIR [--out DIR]\n");
        return 2;
    }
    QDir().mkpath(g_out);
    ui::InstallFontSubstitutes();
    QApplication::setFont(ui::ProgramFont());

    engine::Session session(home.toStdString(), /*launchUpdater*/ false);
    const auto choice = session.chooseDatabase();
    if (choice.action == engine::DatabaseChoice::Action::CreateDefault) session.createDefaultDatabase();
    else session.openDatabase(choice.path);
    engine::RunSchemaUpgrade(session.connection());
    ui::InstallShippedSkins(session);
    ui::InstallDefaultReportTemplates(home);
    ui::RegisterAllCommands(session);

    {
        ui::SplashScreen splash(session.connection());
        splash.finish();
        shoot(&splash, QStringLiteral("01-splash"));
    }
    {
        ui::LoginDialog login(session.connection(), {});
        shoot(&login, QStringLiteral("02-login"));
        login.forgotButton()->setVisible(true);
        login.forgotButton()->click();
        settle();
        save(login.grab().toImage(), QStringLiteral("03-login-hint"));
    }
    const auto check = engine::CheckLogin(session.connection(), "admin", "a");
    session.CurrentUser = check.user;

    ui::MainWindow main(session);
    main.resize(1280, 800);
    main.show();
    settle(200);
    if (only.startsWith(QStringLiteral("flow"))) {
        ui::ScriptedAnswerer answers;
        shootFlow(main, session, only == QStringLiteral("flow-account"));
        return g_count > 0 ? 0 : 1;
    }
    if (only == QStringLiteral("notes")) {
        shootNotepad(main, session);
        return g_count > 0 ? 0 : 1;
    }
    if (only == QStringLiteral("menus")) {
        ui::ScriptedAnswerer answers;
        shootMenuMaintenance(main, answers);
        return g_count > 0 ? 0 : 1;
    }
    if (only == QStringLiteral("desktop")) {
        engine::RebuildCalendarMessages(session);
        shootStartDesktop(main, session);
        return g_count > 0 ? 0 : 1;
    }
    // Let the greeting scroll into view, as a person would see it.
    for (int i = 0; i < 420; ++i) main.titleBand()->tick();
    save(main.grab().toImage(), QStringLiteral("10-main"));
    engine::RebuildCalendarMessages(session);
    shootStartDesktop(main, session);
    for (int i = 0; i < main.menuBar()->actions().size(); ++i)
        shootMenu(main, i, QStringLiteral("11-main-menu-%1").arg(i + 1));

    // Windows never wait for an answer here: messages are recorded instead.
    ui::ScriptedAnswerer answers;
    shootReceivables(main, session);
    shootMonthly(main, session);
    shootFlow(main, session);
    shootStatistics(main, session);

    // Every window the command registry can open, one at a time; entry sheets
    // show a day of the demo household loaded for change.
    int n = 20;
    for (const QString& caption : ui::RegisteredCommands()) {
        if (caption == QStringLiteral("关于")) continue; // modal, shot below
        // Modal settings dialogs, shot on their own below.
        if (caption == QStringLiteral("提示信息设置") || caption == QStringLiteral("输入法设置") ||
            caption == QStringLiteral("导航栏设置"))
            continue;
        const auto before = QApplication::topLevelWidgets();
        ui::RunCommand(caption, QString());
        settle(150);
        if (auto* sub = main.mdiArea()->activeSubWindow()) {
            const QDate day = QDate::currentDate().addDays(-1);
            if (auto* sheet = qobject_cast<ui::DaySheetWindow*>(sub->widget())) {
                sheet->dateEdit()->setDate(day);
                sheet->loadForModification();
            } else if (auto* transfer = qobject_cast<ui::TransferSheet*>(sub->widget())) {
                // Transfers are rarer than expenses: the latest day of the month that has one.
                for (int back = 1; back < 40 && !transfer->modifying(); ++back) {
                    transfer->dateEdit()->setDate(QDate::currentDate().addDays(-back));
                    transfer->loadForModification();
                }
            }
            settle(150);
        }
        QImage image = main.grab().toImage();
        QPainter p(&image);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (before.contains(w) || !w->isVisible() || w == &main) continue;
            p.drawImage(main.mapFromGlobal(w->mapToGlobal(QPoint(0, 0))), w->grab().toImage());
            save(w->grab().toImage(), QStringLiteral("%1-%2").arg(n).arg(caption));
            w->close();
        }
        p.end();
        if (!main.mdiArea()->subWindowList().isEmpty()) save(image, QStringLiteral("%1-%2").arg(n).arg(caption));
        // Loaded sheets were not changed: close them without questions.
        answers.queueAnswer(ui::MessageAnswer::Ok);
        main.mdiArea()->closeAllSubWindows();
        answers.clear();
        ++n;
    }

    // The expense budget query over this month, where the overruns are, and
    // the month picker its button opens.
    {
        ui::RunCommand(QStringLiteral("预算支出查询"), QStringLiteral("yscx"));
        settle(150);
        if (auto* sub = main.mdiArea()->activeSubWindow()) {
            if (auto* budget = qobject_cast<ui::ExpenseBudgetWindow*>(sub->widget())) {
                budget->monthBox()->setText(QDate::currentDate().toString(QStringLiteral("yyyy-M")));
                budget->action(QStringLiteral("TBRefresh"))->trigger();
                settle(150);
                save(main.grab().toImage(), QStringLiteral("80-预算支出查询-本月"));
                QTimer::singleShot(300, [] {
                    if (auto* picker = qobject_cast<ui::BudgetMonthPickerDialog*>(QApplication::activeModalWidget())) {
                        save(picker->grab().toImage(), QStringLiteral("81-选择预算月"));
                        picker->reject();
                    }
                });
                budget->findChild<QPushButton*>(QStringLiteral("BMonth"))->click();
            }
        }
        main.mdiArea()->closeAllSubWindows();
    }

    shootDailySummaries(main, session);
    shootLoanWindows(main, answers);
    shootNotepad(main, session);
    shootFestivals(main, session);
    shootSettingsDialogs(session);
    shootMenuMaintenance(main, answers);
    shootBillImport(main);
    shootDataClearing(session);

    // The about box is modal: shoot it while it is open.
    QTimer::singleShot(300, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("Fabout") && w->isVisible()) {
                save(w->grab().toImage(), QStringLiteral("90-about"));
                w->close();
            }
        }
    });
    main.showAbout();

    std::printf("%d pictures written to %s\n", g_count, qPrintable(g_out));
    return g_count > 0 ? 0 : 1;
}
