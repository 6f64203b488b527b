// The update dialog: the offered files with their version and date, a state
// picture per file (in progress, done, failed), the progress of the current
// download, "升 级" / "取 消" and "不再升级此版本". After an update the first
// button shows the change log ("查看更新") and the second finishes ("完 成").
// Closing the dialog records a skipped version when the box is checked and
// then starts the main program again (through the restart function given).
#pragma once
#include "updater/core/Updater.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace ravelup {

class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    // The item data role that holds a row's state (a RowState as int).
    static constexpr int StateRole = Qt::UserRole + 1;

    UpdateDialog(Updater& updater, CheckResult offer, std::function<void()> restart, QWidget* parent = nullptr);

    // Closes the main program's login dialog: the update is offered now.
    void closeMainProgramLogin();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void upgradeClicked();
    void setRowState(int row, RowState state, const QString& message);
    void showProgress(qint64 received, qint64 total);
    void setBusy(bool busy);

    Updater& m_updater;
    CheckResult m_offer;
    std::function<void()> m_restart;
    QTreeWidget* m_files;
    QLabel* m_status;
    QProgressBar* m_progress;
    QPushButton* m_upgrade;
    QPushButton* m_cancel;
    QCheckBox* m_skip;
    bool m_busy = false;
};

// The state pictures of the file rows, by RowState (None has none).
QIcon StatePicture(RowState state);

} // namespace ravelup
