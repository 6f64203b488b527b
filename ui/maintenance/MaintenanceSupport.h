// What the backup and restore dialogs share: the database file they work on,
// the progress window of their long part and their look.
#pragma once
#include "engine/maintenance/BackupRestore.h"

#include <QProgressDialog>
#include <string>

class QDialog;
class QPushButton;
class QWidget;

namespace engine { class Session; }

namespace ui {

// The database file in use (the maintenance path when none is open); backups
// and restores work on it.
std::string DatabaseInUse(engine::Session& session);

// A progress window for the long part of a backup or restore.
class MaintenanceProgress {
public:
    MaintenanceProgress(QWidget* parent, const QString& label);
    engine::ProgressFn fn();

private:
    QProgressDialog m_dialog;
};

// The small "..." button beside a path field.
QPushButton* DotsButton();
// Program font, above other windows, no help button, deleted on close.
void StyleMaintenanceDialog(QDialog* d);

} // namespace ui
