// TFBackupDB and TFResumeDB: the backup and restore dialogs, and the backup
// offered when the main window closes. Both work on the database file the
// program has open.
#pragma once
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace ui {

class TFBackupDB : public QDialog {
    Q_OBJECT
public:
    explicit TFBackupDB(QWidget* parent = nullptr);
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

    QLineEdit* m_folder;
    QLineEdit* m_file;
    QPushButton* m_backup;
    QPushButton* m_browse;
    QString m_baseName;
    QString m_lastArchive;
};

class TFResumeDB : public QDialog {
    Q_OBJECT
public:
    explicit TFResumeDB(QWidget* parent = nullptr);
    QLineEdit* fileEdit() const { return m_file; }
    QPushButton* restoreButton() const { return m_restore; }
    QPushButton* browseButton() const { return m_browse; }

    // What ends the program after a successful restore (tests replace it).
    static void setProgramEnder(std::function<void()> ender);

private:
    void browse();
    void restore();

    QLineEdit* m_file;
    QPushButton* m_restore;
    QPushButton* m_browse;
};

// The "Yes" of the close query: backs up without a message on success. On a
// failure it shows the reason and returns false, so the window stays open.
bool RunBackupOnExit(QWidget* parent);

void RegisterBackupCommands();

} // namespace ui
