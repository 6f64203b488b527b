/*
 * Tracks the main window's MDI area and finds, raises and opens windows by object name.
 * FindOpenForm searches MDI children in creation order, then top-level widgets, both ignoring
 * case. OpenOrRaise and OpenOrRaiseDialog use it to reuse an open window before calling their
 * factory. ShowMdiChild and RunModalWindow name the new window and set it to delete on close, so
 * once it closes a later search no longer finds it.
 */
#include "ui/app/OpenWindows.h"

#include <QApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {
// A QPointer turns null when the area is destroyed, so the functions below fall back to top-level
// windows instead of touching a deleted area.
QPointer<QMdiArea> g_mdiArea;
}

QMdiArea* MainMdiArea() { return g_mdiArea; }
void SetMainMdiArea(QMdiArea* area) { g_mdiArea = area; }

QWidget* FindOpenForm(const QString& name)
{
    if (g_mdiArea) {
        for (QMdiSubWindow* sub : g_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
            QWidget* w = sub->widget();
            if (w && w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
        }
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

bool IsFormOpen(const QString& name) { return FindOpenForm(name) != nullptr; }

void BringToFront(QWidget* form)
{
    if (!form) return;
    // An MDI child's parent widget is its QMdiSubWindow, and it is the sub-window that gets
    // restored and activated.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
        if (sub->isMinimized()) sub->showNormal();
        sub->show();
        if (g_mdiArea) g_mdiArea->setActiveSubWindow(sub);
        return;
    }
    if (form->isMinimized()) form->showNormal();
    form->show();
    form->raise();
    form->activateWindow();
}

void ShowMdiChild(QWidget* form, const QString& name, bool maximised)
{
    form->setObjectName(name);
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (g_mdiArea) {
        QMdiSubWindow* sub = g_mdiArea->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(form->windowTitle());
        sub->setWindowIcon(form->windowIcon());
        if (maximised) sub->showMaximized();
        else sub->show();
        g_mdiArea->setActiveSubWindow(sub);
    } else {
        if (maximised) form->showMaximized();
        else form->show();
    }
}

QWidget* OpenOrRaise(const QString& name, const std::function<QWidget*()>& make, bool maximised)
{
    if (QWidget* open = FindOpenForm(name)) {
        BringToFront(open);
        return open;
    }
    QWidget* form = make();
    if (!form) return nullptr;
    ShowMdiChild(form, name, maximised);
    form->setFocus();
    return form;
}

QWidget* OpenOrRaiseDialog(const QString& name, const std::function<QWidget*(QWidget* parent)>& make)
{
    if (QWidget* open = FindOpenForm(name)) {
        BringToFront(open);
        return open;
    }
    // The dialog is parented to the main window rather than to the MDI area, so it stands beside
    // the MDI children.
    QWidget* dialog = make(MainMdiArea() ? MainMdiArea()->window() : nullptr);
    if (!dialog) return nullptr;
    dialog->setObjectName(name);
    dialog->show();
    return dialog;
}

void RunModalWindow(QWidget* form, const QString& name, QWidget* parent, bool maximised)
{
    if (!parent && g_mdiArea) parent = g_mdiArea->window();
    // A window of its own over the program, not an MDI child.
    form->setParent(parent, Qt::Window);
    form->setObjectName(name);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // The local loop keeps this call from returning until the form is destroyed, which
    // WA_DeleteOnClose brings about when it closes.
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (maximised) form->showMaximized();
    else form->show();
    loop.exec(QEventLoop::DialogExec);
}

} // namespace ui
