/*
 * Lets the user pick the preferred input method among those installed and try it at once. Every
 * choice, the first one offered included, goes through use, which sets it both in the session and
 * as the preferred method. The name in use when the dialog opened is kept; cancelling passes it to
 * use again. Applying writes the choice through the engine and closes only when that succeeds.
 * With no method installed the warning line shows and applying is disabled.
 */
#include "ui/settings/InputMethodSettingsDialog.h"

#include "engine/shell/Session.h"
#include "engine/shell/ShellSettings.h"
#include "ui/app/EngineAction.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/InputMethod.h"
#include "ui/kit/Text.h"
#include "ui/settings/SettingsSeams.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

InputMethodSettingsDialog::InputMethodSettingsDialog(engine::Session& session, QWidget* parent)
    : QDialog(parent), m_session(session), m_before(Utf8(session.imeName()))
{
    setObjectName(QStringLiteral("FIMESet"));
    setWindowTitle(QStringLiteral("输入法设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(ProgramFont());

    const QStringList installed = InstalledInputMethods();
    m_methods = new QComboBox;
    m_methods->setObjectName(QStringLiteral("ComboBox1"));
    m_methods->setMinimumWidth(240);
    m_methods->addItems(installed);
    m_none = new QLabel(QStringLiteral("没有找到可用的输入法：系统中没有运行 ibus 或 fcitx5 输入法框架，或其中没有安装输入法。"));
    m_none->setObjectName(QStringLiteral("LNone"));
    m_none->setWordWrap(true);
    m_none->setStyleSheet(QStringLiteral("QLabel { color: #b00000; }"));
    m_none->setVisible(installed.isEmpty());

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("常用输入法名称:")));
    row->addWidget(m_methods, 1);
    QPushButton* cancel = nullptr;
    QHBoxLayout* buttons = NewOkCancelRow(m_apply, cancel);
    m_apply->setText(QStringLiteral("应  用"));
    // With nothing installed there is nothing to apply; only cancelling is left.
    m_apply->setEnabled(!installed.isEmpty());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(row);
    layout->addWidget(m_none);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // The third method is offered first, as it always was; with fewer the
    // first. The offered one is in use at once, like any later choice.
    if (!installed.isEmpty()) {
        // With 2 methods the first (index 0) is offered, with 5 the third (index 2).
        m_methods->setCurrentIndex(installed.size() >= 3 ? 2 : 0);
        // The change signal is connected only below, so this first choice is used here by hand and
        // not twice.
        use(m_methods->currentText());
    }
    connect(m_methods, &QComboBox::currentTextChanged, this, [this](const QString& name) { use(name); });
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void InputMethodSettingsDialog::use(const QString& name)
{
    m_session.setImeName(Std(name));
    SetPreferredInputMethod(name);
}

void InputMethodSettingsDialog::apply()
{
    const std::string name = Std(m_methods->currentText());
    // On failure the dialog stays open and the choice stays in use.
    if (RunEngineAction(this, [&] { engine::ApplyInputMethod(m_session, name); })) accept();
}

void InputMethodSettingsDialog::reject()
{
    // The cancel button and Escape both reach this override, so either way the earlier method is
    // back in the session and as the preferred one.
    use(m_before);
    QDialog::reject();
}

} // namespace ui
