/*
 * Builds the program's main frame: a title band over an MDI area with a stretched background
 * picture, a four-panel status bar, and a menu bar made from the signed-in user's menu tree. Menu
 * nodes become actions recursively; a few menu codes get fixed handlers, and every other action
 * goes through dispatch to RunCommand with its caption and hint. Two file-level globals are shared
 * with other units: the constructor registers this window in g_mainWindow, and startShowing calls
 * whatever opener SetStartDesktopOpener stored. Closing the window and logging out both start with
 * closeChildWindows. Closing then asks about a backup, while logging out runs m_login and ends the
 * application if that login is refused.
 */
#include "ui/shell/MainWindow.h"

#include "engine/Error.h"
#include "engine/shell/DataFolder.h"
#include "engine/Edition.h"
#include "engine/shell/SettingsKeys.h"
#include "engine/shell/StringTable.h"
#include "ui/kit/MessageService.h"
#include "ui/maintenance/BackupDialog.h"
#include "ui/app/CommandRegistry.h"
#include "ui/shell/Skins.h"
#include "ui/shell/LoginDialog.h"
#include "ui/app/OpenWindows.h"
#include "ui/app/ShellEvents.h"
#include "engine/shell/Session.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"
#include "ui/desktop/DesktopTheme.h"
#include "ui/shell/ProgramStart.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ui {

namespace {

// Set by the constructor; the destructor clears it only while it still points at that window, so a
// newer window's registration is kept.
MainWindow* g_mainWindow = nullptr;
// Empty until SetStartDesktopOpener is called; startShowing skips the call while it is empty.
std::function<void()> g_startDesktop;

QColor themeColour(unsigned c)
{
    // A stored theme colour of 0 is replaced by the fixed default 0xC5C4C4 before StoredColour
    // converts it.
    return StoredColour(c == 0 ? 0xC5C4C4 : c);
}

// The MDI area with the background picture stretched over it.
class BackgroundMdiArea : public QMdiArea {
public:
    BackgroundMdiArea()
    {
        // Loaded once; if the resource is missing the pixmap stays null and the area keeps its
        // default background.
        m_picture = JpegResource(QStringLiteral("backgroud"));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QMdiArea::resizeEvent(event);
        // The original picture is scaled on every resize, never the last scaled copy, so repeated
        // resizes lose no detail; aspect is ignored so the viewport is filled edge to edge.
        if (!m_picture.isNull())
            setBackground(QBrush(m_picture.scaled(viewport()->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }

private:
    QPixmap m_picture;
};

} // namespace

MainWindow* CurrentMainWindow() { return g_mainWindow; }
void SetStartDesktopOpener(std::function<void()> opener) { g_startDesktop = std::move(opener); }

MainWindow::MainWindow(engine::Session& session, QWidget* parent) : QMainWindow(parent), m_session(session)
{
    // Registered before anything else, so code run by the connections below can already reach this
    // window.
    g_mainWindow = this;
    setObjectName(QStringLiteral("FMainForm"));
    setFont(ProgramFont());
    // QLocale::setDefault changes the locale of every QLocale created afterwards in the whole
    // application, not only in this window.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    setWindowTitle(QString::fromUtf8(engine::ProductTitle));

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_band = new TitleBand;
    m_band->setThemeColour(themeColour(m_session.ThemeColour));
    layout->addWidget(m_band);
    m_mdi = new BackgroundMdiArea;
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    m_mdi->setViewMode(QMdiArea::SubWindowView);
    layout->addWidget(m_mdi, 1);
    setCentralWidget(central);
    // The destructor unregisters this area only if it is still the one registered.
    SetMainMdiArea(m_mdi);

    // Minimum widths of the four status panels; panel 2 gets stretch 1 below, so it takes all
    // width the others leave.
    const int widths[4] = {160, 130, 320, 50};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel;
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(widths[i]);
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    setUserPanel(QStringLiteral("欢迎您，"));
    m_panels[2]->setText(QStringLiteral("家庭理财好帮手  ") + QString::fromUtf8(engine::ProductTitle) +
                         QStringLiteral("  (版本 ") + QString::fromUtf8(engine::VersionText) + QStringLiteral(")"));

    m_windowList = new QMenu(this);
    m_windowList->setObjectName(QStringLiteral("WindowList"));
    // The list is rebuilt each time it opens, so it always shows the windows open at that moment.
    connect(m_windowList, &QMenu::aboutToShow, this, &MainWindow::rebuildWindowList);
    connect(m_band->tasksButton(), &QToolButton::clicked, this, [this] {
        m_windowList->popup(QCursor::pos());
    });

    // The greeting as the session holds it now; again whenever the notice
    // settings change it.
    auto showGreeting = [this] {
        auto& s = m_session;
        const QFont greetingFont = LoadGreetingFont(s, DefaultGreetingFont());
        const QColor colour = LoadGreetingColour(s, DefaultGreetingColour());
        // Only the first entry of the greeting list is shown; an empty list gives an empty
        // greeting.
        m_band->setGreeting(Utf8(s.greetingList().empty() ? std::string() : s.greetingList()[0]), greetingFont, colour);
    };
    showGreeting();
    // The lambda is copied into the connection with this as context, so it is dropped when the
    // window is destroyed.
    connect(&ShellEvents::instance(), &ShellEvents::greetingChanged, this, showGreeting);

    // The start desktop's theme colours the title band.
    connect(&ShellEvents::instance(), &ShellEvents::themeChanged, this,
            [this] { m_band->setThemeColour(themeColour(m_session.ThemeColour)); });

    makeTreeMenu();
    // The skin is applied after the menu exists, so the new menu bar is styled too.
    ApplyStoredSkin(m_session);
    // Default login used by logout; tests can replace it through setLoginFunction.
    m_login = [this] { return RunLogin(m_session); };
}

MainWindow::~MainWindow()
{
    if (g_mainWindow == this) g_mainWindow = nullptr;
    if (MainMdiArea() == m_mdi) SetMainMdiArea(nullptr);
}

void MainWindow::setUserPanel(const QString& prefix)
{
    const QString name = Utf8(m_session.CurrentUser.UserName);
    m_panels[0]->setText(prefix + name);
}

void MainWindow::makeTreeMenu()
{
    // Everything is reset first, so a user without an id, or a failed query, leaves an empty menu
    // bar rather than stale entries.
    menuBar()->clear();
    m_skinMenu = nullptr;
    m_tree.clear();
    if (m_session.CurrentUser.UserId.empty()) return;
    try {
        m_tree = engine::MakeTreeMenu(m_session.connection(), m_session.CurrentUser.UserId);
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
        return;
    }
    engine::PruneEditionMenu(m_tree);
    for (const auto& top : m_tree) {
        QMenu* menu = menuBar()->addMenu(Utf8(top.caption).trimmed());
        menu->setObjectName(QStringLiteral("Menu_") + Utf8(top.serial));
        addMenuNodes(menu, top.children);
    }
}

// Hidden nodes are skipped together with all their children.
void MainWindow::addMenuNodes(QMenu* menu, const std::vector<engine::MenuNode>& nodes)
{
    for (const auto& node : nodes) {
        if (node.hidden) continue;
        if (node.isSeparator()) {
            QAction* sep = menu->addSeparator();
            if (!node.hint.empty()) sep->setText(Utf8(node.hint));
            continue;
        }
        const QString caption = Utf8(node.caption).trimmed();
        // For the skin node, the tree's own children come first and the skin files found on disk
        // are appended after them; if several such nodes exist, m_skinMenu keeps the last.
        if (node.code == engine::menucode::ChangeSkin) {
            QMenu* sub = menu->addMenu(MenuImage(node.image), caption);
            sub->setObjectName(QStringLiteral("SkinMenu"));
            m_skinMenu = sub;
            addMenuNodes(sub, node.children);
            fillSkinMenu(sub);
            continue;
        }
        // A node with children always becomes a submenu, so its own code is never wired to an
        // action.
        if (!node.children.empty()) {
            QMenu* sub = menu->addMenu(MenuImage(node.image), caption);
            addMenuNodes(sub, node.children);
            continue;
        }
        QAction* action = menu->addAction(MenuImage(node.image), caption);
        wireAction(action, node);
    }
}

void MainWindow::wireAction(QAction* action, const engine::MenuNode& node)
{
    const QString caption = Utf8(node.caption).trimmed();
    const QString hint = Utf8(node.hint).trimmed();
    // The trimmed hint rides on the action's data.
    action->setData(hint);
    // The special codes return here and never reach dispatch.
    switch (node.code) {
    case engine::menucode::NoSkin:
        connect(action, &QAction::triggered, this, [this] {
            RemoveSkin();
            // An empty path is saved as the skin setting.
            SaveSkinSetting(m_session, QString());
            if (m_skinGroup)
                for (QAction* a : m_skinGroup->actions()) a->setChecked(false);
        });
        return;
    case engine::menucode::Logout:
        connect(action, &QAction::triggered, this, [this] { logout(); });
        return;
    case engine::menucode::Help:
        action->setShortcut(QKeySequence(Qt::Key_F1));
        connect(action, &QAction::triggered, this, &MainWindow::openHelp);
        return;
    case engine::menucode::Exit:
        // Going through close() means closeEvent runs, with its child-window check and backup
        // question.
        connect(action, &QAction::triggered, this, &QWidget::close);
        return;
    case engine::menucode::OnlineUpdate:
        // The updater beside the program, asked to answer even when there is
        // nothing new; it installs only after this program has ended.
        connect(action, &QAction::triggered, this, [this] {
            const QString updater = QDir(Utf8(engine::ExecutableFolder())).filePath(QString::fromLatin1(engine::UpdaterFileName));
            // The short-circuit means no start is attempted when the file is missing or not
            // executable.
            if (!QFileInfo(updater).isExecutable() || !QProcess::startDetached(updater, {QStringLiteral("--menu")}))
                MessageService::information(this, QStringLiteral("找不到升级程序：") + updater);
        });
        return;
    default:
        break;
    }
    // Actions whose hint is DownClick stay in the menu but are left unconnected.
    if (hint == QStringLiteral("DownClick")) return;
    // Caption and hint are captured by value, so the lambda does not depend on the node after the
    // tree changes.
    connect(action, &QAction::triggered, this, [this, caption, hint] { dispatch(caption, hint); });
}

void MainWindow::fillSkinMenu(QMenu* menu)
{
    QStringList files;
    try {
        files = SkinFiles(m_session);
    } catch (const engine::Error& e) {
        MessageService::error(this, Utf8(e.what()));
        // On failure no action group is made and only the tree's own skin entries remain.
        return;
    }
    m_skinGroup = new QActionGroup(this);
    m_skinGroup->setExclusive(true);
    const QString current = CurrentSkinSetting(m_session);
    for (const QString& file : files) {
        QAction* a = menu->addAction(MenuImage(23), file);
        // The index is the action's position in the whole menu, counting earlier tree entries;
        // with two entries already there, the first skin file becomes NewMenu_2.
        a->setObjectName(QStringLiteral("NewMenu_%1").arg(menu->actions().size() - 1));
        a->setCheckable(true);
        a->setActionGroup(m_skinGroup);
        // Both paths are cleaned first, so a path written as a//b still matches a/b.
        a->setChecked(QDir::cleanPath(current) == QDir::cleanPath(SkinPathFor(file)));
        connect(a, &QAction::triggered, this, [this, file] {
            const QString path = SkinPathFor(file);
            // The setting is saved only when the skin was really applied.
            if (ApplySkin(m_session, path)) SaveSkinSetting(m_session, path);
            else MessageService::information(nullptr, QStringLiteral("无法读取皮肤文件：") + file);
        });
    }
}

QAction* MainWindow::findMenuAction(const QString& caption) const
{
    // A std::function is needed because the lambda calls itself. The search is depth-first in menu
    // bar order; a hidden match is skipped but its submenu is still searched, and the first match
    // wins.
    std::function<QAction*(const QList<QAction*>&)> search = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* a : actions) {
            if (a->isSeparator()) continue;
            if (a->text().trimmed() == caption && a->isVisible()) return a;
            if (a->menu())
                if (QAction* found = search(a->menu()->actions())) return found;
        }
        return nullptr;
    };
    return search(menuBar()->actions());
}

void MainWindow::dispatch(const QString& caption, const QString& hint)
{
    // Status panel 1 shows the function just chosen.
    m_panels[1]->setText(caption.trimmed());
    RunCommand(caption.trimmed(), hint.trimmed());
}

void MainWindow::rebuildWindowList()
{
    m_windowList->clear();
    QMdiSubWindow* active = m_mdi->activeSubWindow();
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        QAction* a = m_windowList->addAction(sub->windowTitle());
        a->setCheckable(true);
        a->setChecked(sub == active);
        connect(a, &QAction::triggered, this, [this, sub] {
            sub->showMaximized();
            m_mdi->setActiveSubWindow(sub);
            m_panels[1]->setText(QStringLiteral("当前功能：") + sub->windowTitle());
        });
    }
    // A disabled placeholder keeps the popup from appearing empty.
    if (m_windowList->isEmpty()) m_windowList->addAction(QStringLiteral("（没有打开的窗口）"))->setEnabled(false);
}

void MainWindow::startShowing()
{
    bool showDesktop = true;
    // The setting defaults to true, so the desktop opens unless the user turned it off.
    showDesktop = m_session.settings().readBool(engine::settings::NavSection, engine::settings::NavVisible, true);
    if (showDesktop && g_startDesktop) g_startDesktop();
    m_band->startMarquee();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // showEvent also fires when the window is restored; a running marquee timer means startShowing
    // already ran, so the desktop is not opened again.
    if (!m_band->timer()->isActive()) startShowing();
}

bool MainWindow::closeChildWindows()
{
    // Each window asks about its own unsaved entries; one that is kept open
    // stops whatever wanted them all closed.
    QList<QPointer<QMdiSubWindow>> windows;
    // QPointer turns null if closing one window deletes another or itself, and such windows are
    // skipped.
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) windows << sub;
    for (const QPointer<QMdiSubWindow>& sub : windows)
        if (sub && !sub->close()) return false;
    // Windows that only hide when closed go as well.
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) delete sub;
    return true;
}

bool MainWindow::logout()
{
    // The windows are asked before the login: a sheet the user keeps stays
    // open with its entries, and nothing is logged out.
    if (!closeChildWindows()) return false;
    // Stopping the marquee here lets startShowing restart it after the new login.
    m_band->stopMarquee();
    // A missing login function counts as a refused login.
    if (!m_login || !m_login()) {
        // A refused login after logging out ends the program without the
        // backup question.
        hide();
        QApplication::exit(0);
        return false;
    }
    // After a logout the panel shows a different prefix from the one set at start-up.
    setUserPanel(QStringLiteral("当前登录用户："));
    // The hints of the user who left must not show to the one who came.
    RunCalendarRebuild();
    startShowing();
    return true;
}

void MainWindow::openHelp()
{
    // A help window of ours already open is brought forward.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Any visible top-level window other than this one whose title equals the product title
        // counts as the help window.
        if (w != this && w->isVisible() && w->windowTitle() == QString::fromUtf8(engine::ProductTitle)) {
            w->raise();
            w->activateWindow();
            return;
        }
    }
    const QString folder = Utf8(m_session.dataFolder());
    const QString helpFile = QDir(folder).filePath(QStringLiteral("QuorvantaHelp.html"));
    if (!QFileInfo::exists(helpFile)) {
        // The help page is copied out of the resources only when no file exists yet, so an
        // existing file is never overwritten.
        QFile::copy(QStringLiteral(":/help/QuorvantaHelp.html"), helpFile);
        // Permissions are set explicitly so the owner can write the copied file.
        QFile::setPermissions(helpFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther);
    }
    // This also catches a copy that failed above.
    if (!QFileInfo::exists(helpFile) || !QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile)))
        MessageService::information(this, QStringLiteral("无法打开帮助文件：") + helpFile);
}

void MainWindow::showAbout()
{
    // A stack dialog shown modally; the layout and labels belong to it and go with it.
    QDialog about(this);
    about.setObjectName(QStringLiteral("Fabout"));
    about.setWindowTitle(Str(68));
    about.setFont(ProgramFont());
    auto* layout = new QVBoxLayout(&about);
    auto* picture = new QLabel;
    LoadJpegResource(picture, QStringLiteral("ABOUT"));
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    auto* line = new QLabel(QString::fromUtf8(engine::ProductTitle) + QLatin1Char(' ') + QString::fromUtf8(engine::VersionText));
    line->setObjectName(QStringLiteral("VersionLine"));
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(line);
    auto* ok = new QPushButton(QStringLiteral("确 定"));
    connect(ok, &QPushButton::clicked, &about, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    about.exec();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The windows first: unsaved entries are settled before the backup, so the
    // backup holds what the user decided to keep.
    if (!closeChildWindows()) {
        event->ignore();
        return;
    }
    // Yes backs up, No closes without a backup, and Cancel keeps the window open.
    const auto answer = MessageService::ask(this, QStringLiteral("信息提示:"), QStringLiteral("退出前是否要进行数据备份？"),
                                            MessageIcon::Question, MessageButtons::YesNoCancel);
    if (answer == MessageAnswer::Cancel) {
        event->ignore();
        return;
    }
    if (answer == MessageAnswer::Yes) {
        // A backup that fails or is abandoned keeps the program running.
        if (!RunBackupOnExit(m_session, this)) {
            event->ignore();
            return;
        }
    }
    // The marquee stops only once the close is really accepted.
    m_band->stopMarquee();
    event->accept();
}

} // namespace ui
