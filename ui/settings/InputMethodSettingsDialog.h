// "输入法设置": the preferred input method, chosen from what the desktop's input
// method framework (ibus, fcitx5) offers. The choice is in use as soon as it is
// made; applying writes it, cancelling goes back to the one used before.
#pragma once
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

namespace engine { class Session; }

namespace ui {

class InputMethodSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit InputMethodSettingsDialog(engine::Session& session, QWidget* parent = nullptr);

    QComboBox* methodBox() const { return m_methods; }
    // The line that says no input method was found (hidden when there are some).
    QLabel* noneLabel() const { return m_none; }
    QPushButton* applyButton() const { return m_apply; }

    void reject() override;

private:
    void use(const QString& name);
    void apply();

    engine::Session& m_session;
    QString m_before;
    QComboBox* m_methods;
    QLabel* m_none;
    QPushButton* m_apply;
};

} // namespace ui
