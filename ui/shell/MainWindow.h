// MainWindow: the MDI frame of the program. Builds the user's menu from table
// Menus, dispatches menu clicks through the command registry, shows the title
// band with the scrolling greeting, the window list and the status bar, and
// offers logout, skins, help, the about box and a backup on closing.
#pragma once
#include "engine/shell/MenuModel.h"
#include "ui/shell/TitleBand.h"

#include <QMainWindow>
#include <QPointer>
#include <vector>

class QActionGroup;
class QLabel;
class QMdiArea;
class QMenu;

namespace engine { class Session; }

namespace ui {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(engine::Session& session, QWidget* parent = nullptr);
    ~MainWindow() override;

    QMdiArea* mdiArea() const { return m_mdi; }
    QLabel* statusPanel(int i) const { return m_panels[i]; }
    TitleBand* titleBand() const { return m_band; }
    QMenu* windowListMenu() const { return m_windowList; }
    QMenu* skinMenu() const { return m_skinMenu; }
    // The built menu tree (after pruning), for checks.
    const std::vector<engine::MenuNode>& menuTree() const { return m_tree; }

    // Finds a visible menu action by its trimmed caption (nullptr when absent
    // or hidden).
    QAction* findMenuAction(const QString& caption) const;

    // What showing the window does: start desktop (when one is registered and
    // wanted), marquee offset to 0, timer on.
    void startShowing();
    // "注销": asks every child window to close, then logs in again. False when a
    // window stayed open (nothing else happens) or when the login was refused
    // (the program ends).
    bool logout();
    void openHelp();
    void showAbout();
    void rebuildWindowList();

    // Seam for tests and the login after logout.
    using LoginFunction = std::function<bool()>;
    void setLoginFunction(LoginFunction f) { m_login = std::move(f); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void makeTreeMenu();
    void addMenuNodes(QMenu* menu, const std::vector<engine::MenuNode>& nodes);
    void wireAction(QAction* action, const engine::MenuNode& node);
    void fillSkinMenu(QMenu* menu);
    void dispatch(const QString& caption, const QString& hint);
    void setUserPanel(const QString& prefix);
    // Closes every child window; false when one refused (it stays open).
    bool closeChildWindows();

    QMdiArea* m_mdi;
    TitleBand* m_band;
    QLabel* m_panels[4];
    QMenu* m_windowList;
    QMenu* m_skinMenu = nullptr;
    QActionGroup* m_skinGroup = nullptr;
    engine::Session& m_session;
    std::vector<engine::MenuNode> m_tree;
    LoginFunction m_login;
};

// The program's main window, while it exists.
MainWindow* CurrentMainWindow();

// The start desktop hook: the start-desktop unit installs the function that
// opens it; until then showing the main window opens nothing there.
void SetStartDesktopOpener(std::function<void()> opener);

} // namespace ui
