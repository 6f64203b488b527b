/*
 * Shared helpers for the maintenance dialogs: which database file to work on, a progress window
 * whose callback feeds the engine, a "..." button and a common dialog style.
 */
#include "ui/maintenance/MaintenanceSupport.h"

#include "engine/shell/Session.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Text.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>

namespace ui {

std::string DatabaseInUse(engine::Session& session)
{
    // An open connection wins; otherwise the maintenance path under the data folder is used.
    if (session.hasConnection()) return session.connection().path();
    return engine::MaintenanceDatabasePath(session.dataFolder());
}

MaintenanceProgress::MaintenanceProgress(QWidget* parent, const QString& label)
    : m_dialog(label, QString(), 0, 100, parent)
{
    m_dialog.setWindowTitle(Str(82));
    m_dialog.setWindowModality(Qt::WindowModal);
    // Runs quicker than 300 ms never show the window.
    m_dialog.setMinimumDuration(300);
    // Without a cancel button the running backup or restore cannot be stopped from here.
    m_dialog.setCancelButton(nullptr);
}

engine::ProgressFn MaintenanceProgress::fn()
{
    // The callback captures this, so it must not be called after the MaintenanceProgress is gone;
    // callers keep both in one scope.
    return [this](int percent) {
        m_dialog.setValue(percent);
        // Repaints the window during the engine's work while leaving out keys and clicks, so the
        // user cannot start anything else meanwhile.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

QPushButton* DotsButton()
{
    auto* b = new QPushButton(QStringLiteral("..."));
    b->setFixedWidth(32);
    b->setAutoDefault(false);
    return b;
}

void StyleMaintenanceDialog(QDialog* d)
{
    d->setFont(ProgramFont());
    d->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    d->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setMinimumWidth(460);
}

} // namespace ui
