// The restore dialog ("FResumeDB"): puts a backup in place of the database the
// session has open, and ends the program once the data changed.
#pragma once
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace engine { class Session; }

namespace ui {

class RestoreDialog : public QDialog {
    Q_OBJECT
public:
    explicit RestoreDialog(engine::Session& session, QWidget* parent = nullptr);
    QLineEdit* fileEdit() const { return m_file; }
    QPushButton* restoreButton() const { return m_restore; }
    QPushButton* browseButton() const { return m_browse; }

    // What ends the program after a successful restore (tests replace it).
    static void setProgramEnder(std::function<void()> ender);

private:
    void browse();
    void restore();

    engine::Session& m_session;
    QLineEdit* m_file;
    QPushButton* m_restore;
    QPushButton* m_browse;
};

} // namespace ui
