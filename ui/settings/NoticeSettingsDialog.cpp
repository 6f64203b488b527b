/*
 * Shows the greeting, its font, the lunar check box and the calendar hint kinds as the engine
 * reads them, and writes them all back in one NoticeSettings value. The font and colour are loaded
 * separately into m_font and m_colour. Only the font can be changed here, through ChooseFont; the
 * colour is written back exactly as it was read. Apply emits greetingChanged whether or not the
 * engine call succeeds, and it closes the dialog only on success.
 */
#include "ui/settings/NoticeSettingsDialog.h"

#include "engine/shell/Session.h"
#include "engine/shell/ShellSettings.h"
#include "ui/app/EngineAction.h"
#include "ui/app/ShellEvents.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/Text.h"
#include "ui/settings/DragList.h"
#include "ui/settings/SettingsDialogs.h"
#include "ui/settings/SettingsSeams.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

NoticeSettingsDialog::NoticeSettingsDialog(engine::Session& session, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("FScrollbar"));
    setWindowTitle(QStringLiteral("提示信息设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(ProgramFont());

    const auto notice = engine::ReadNoticeSettings(session, GreetingFontSpec(DefaultGreetingFont(), DefaultGreetingColour()));
    m_font = LoadGreetingFont(session, DefaultGreetingFont());
    m_colour = LoadGreetingColour(session, DefaultGreetingColour());

    m_greeting = new QPlainTextEdit(Utf8(notice.greeting));
    m_greeting->setObjectName(QStringLiteral("Memo1"));
    m_greeting->setFont(m_font);
    // The colour is applied as a style sheet on the edit's text, and no control in this dialog
    // changes it.
    m_greeting->setStyleSheet(QStringLiteral("QPlainTextEdit { color: %1; }").arg(m_colour.name()));
    m_greeting->setMinimumWidth(340);
    m_greeting->setFixedHeight(96);
    m_fontButton = new QPushButton(QStringLiteral("字体"));
    m_fontButton->setObjectName(QStringLiteral("BFont"));
    m_fontButton->setAutoDefault(false);
    auto* greetingBox = new QGroupBox(QStringLiteral("问候语"));
    auto* greetingLayout = new QHBoxLayout(greetingBox);
    greetingLayout->addWidget(m_greeting, 1);
    greetingLayout->addWidget(m_fontButton, 0, Qt::AlignTop);

    m_lunar = new QCheckBox(QStringLiteral("显示农历"));
    m_lunar->setObjectName(QStringLiteral("CBLunar"));
    m_lunar->setChecked(notice.showLunar);
    m_kinds = new DragList(QStringLiteral("CheckListBox1"));
    m_kinds->setSelectionMode(QAbstractItemView::SingleSelection);
    m_kinds->setToolTip(QStringLiteral("拖拽鼠标可改变上下顺序"));
    m_kinds->setMinimumHeight(160);
    for (const auto& kind : notice.kinds) {
        auto* item = new QListWidgetItem(Utf8(kind.label), m_kinds);
        // ItemIsEditable is absent, so a label cannot be renamed. Apply writes each label back
        // unchanged, together with its check state.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(kind.shown ? Qt::Checked : Qt::Unchecked);
    }
    // The dragged kind follows the mouse from row to row while it moves.
    m_kinds->onDragMove([this](DragList* from, int row) {
        // Drags that come from any other list are ignored, so the order of the kinds changes only
        // by moving rows within this list.
        if (from == m_kinds) m_kinds->moveCurrentTo(row);
    });
    auto* calendarBox = new QGroupBox(QStringLiteral("日历提示："));
    auto* calendarLayout = new QVBoxLayout(calendarBox);
    calendarLayout->addWidget(m_lunar);
    calendarLayout->addWidget(m_kinds, 1);

    QPushButton* cancel = nullptr;
    QHBoxLayout* buttons = NewOkCancelRow(m_apply, cancel);
    m_apply->setText(QStringLiteral("应  用"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addWidget(greetingBox);
    layout->addWidget(calendarBox, 1);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    connect(m_fontButton, &QPushButton::clicked, this, [this] { chooseFont(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void NoticeSettingsDialog::chooseFont()
{
    // A cancelled font dialog yields nothing, which leaves both m_font and the edit's font as they
    // were.
    if (const auto font = ChooseFont(m_font, this)) {
        m_font = *font;
        m_greeting->setFont(m_font);
    }
}

void NoticeSettingsDialog::apply()
{
    engine::NoticeSettings notice;
    notice.greeting = Std(m_greeting->toPlainText());
    notice.font = GreetingFontSpec(m_font, m_colour);
    notice.showLunar = m_lunar->isChecked();
    // The list order at apply time becomes the saved order. For example, after the third kind is
    // dragged to the top, it is written first.
    for (int i = 0; i < m_kinds->count(); ++i)
        notice.kinds.push_back({Std(m_kinds->item(i)->text()), m_kinds->item(i)->checkState() == Qt::Checked});
    const bool applied = RunEngineAction(this, [&] { engine::ApplyNoticeSettings(m_session, notice); });
    // The greeting is written before the rebuild, which alone can fail.
    emit ShellEvents::instance().greetingChanged();
    // When the engine call fails, the signal has still been sent, and the dialog stays open so the
    // user can try again or cancel.
    if (applied) accept();
}

} // namespace ui
