// The backup dialog ("FBackupDB"), and the backup offered when the main
// window closes. Both work on the database file the session has open.
#pragma once
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace engine { class Session; }

namespace ui {

class BackupDialog : public QDialog {
    Q_OBJECT
public:
    explicit BackupDialog(engine::Session& session, QWidget* parent = nullptr);
    QLineEdit* folderEdit() const { return m_folder; }
    QLineEdit* fileEdit() const { return m_file; }
    QPushButton* backupButton() const { return m_backup; }
    QPushButton* browseButton() const { return m_browse; }
    QString baseName() const { return m_baseName; }
    // The archive written by the last successful backup.
    QString lastArchive() const { return m_lastArchive; }

private:
    void browse();
    void backup();

    engine::Session& m_session;
    QLineEdit* m_folder;
    QLineEdit* m_file;
    QPushButton* m_backup;
    QPushButton* m_browse;
    QString m_baseName;
    QString m_lastArchive;
};

// The "Yes" of the close query: backs up without a message on success. On a
// failure it shows the reason and returns false, so the window stays open.
bool RunBackupOnExit(engine::Session& session, QWidget* parent);

} // namespace ui
