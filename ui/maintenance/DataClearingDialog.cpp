/*
 * Builds the data clearing dialog and runs a clearing from it. Every entry of
 * engine::ClearingOptions gets a check box in m_options, hidden ones included, and three group
 * boxes set all members of their group at once. selection() gathers the checked options.
 * clearData() works in a fixed order: the administrator check, the engine's refusal check, a
 * confirmation, then the backup and clearing under one progress window. Only after that does it
 * rebuild the calendar hints, announce dataCleared and show the text the engine builds from the
 * backup path.
 */
#include "ui/maintenance/DataClearingDialog.h"

#include "engine/Error.h"
#include "engine/calendar/CalendarMessages.h"
#include "engine/shell/Session.h"
#include "ui/app/EngineAction.h"
#include "ui/app/ShellEvents.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"
#include "ui/maintenance/MaintenanceSupport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <ctime>

namespace ui {

DataClearingDialog::DataClearingDialog(engine::Session& session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("FClearDB"));
    setWindowTitle(QStringLiteral("数据库初始化清空"));
    StyleMaintenanceDialog(this);

    auto* layout = new QVBoxLayout(this);
    auto* note = new QPlainTextEdit;
    note->setObjectName(QStringLiteral("Memo1"));
    note->setReadOnly(true);
    note->setPlainText(QStringLiteral("保留资料清空,将会清除所有收入和消费明细记录!\n清除前请做好数据备份,\n"
                                      "如果确定要做清空,请点击[清空]按钮"));
    // Four text lines plus 12 pixels for the frame, so the note shows fully without scrolling.
    note->setFixedHeight(note->fontMetrics().lineSpacing() * 4 + 12);
    layout->addWidget(note);

    auto* options = new QGroupBox;
    auto* grid = new QGridLayout(options);
    int shown = 0;
    // Visible boxes fill two columns in order: the third shown one has shown = 2, so it lands at
    // row 2 / 2 = 1, column 2 % 2 = 0.
    for (const auto& info : engine::ClearingOptions()) {
        auto* box = new QCheckBox(Utf8(info.caption), options);
        // Names come from the enum value, so each box can be found by option.
        box->setObjectName(QStringLiteral("Option%1").arg(static_cast<int>(info.option)));
        m_options[info.option] = box;
        // A hidden box still sits in m_options, so a group can check it and selection() can pick
        // it up.
        if (!info.shown) {
            box->hide();
            continue;
        }
        grid->addWidget(box, shown / 2, shown % 2);
        ++shown;
    }
    layout->addWidget(options);

    // A group sets its members, hidden ones included, to its own state.
    auto* groupRow = new QHBoxLayout;
    for (auto group : {engine::ClearGroup::MasterData, engine::ClearGroup::BusinessRecords, engine::ClearGroup::SystemTables}) {
        auto* box = new QCheckBox(Utf8(engine::ClearGroupCaption(group)));
        box->setObjectName(QStringLiteral("Group%1").arg(static_cast<int>(group)));
        m_groups[group] = box;
        groupRow->addWidget(box);
        // Reacts to clicked, not toggled, so only a user click spreads to members. m_options.at
        // requires every member of a group to be among ClearingOptions.
        connect(box, &QCheckBox::clicked, this, [this, group](bool checked) {
            for (auto option : engine::ClearGroupMembers(group)) m_options.at(option)->setChecked(checked);
        });
    }
    groupRow->addStretch(1);
    layout->addLayout(groupRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_clear = new QPushButton(QStringLiteral("清  空"));
    m_clear->setObjectName(QStringLiteral("BClear"));
    // Neither button takes the dialog's default, so Enter alone cannot start a clearing.
    m_clear->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取  消"));
    cancel->setObjectName(QStringLiteral("BCancel"));
    cancel->setAutoDefault(false);
    buttons->addWidget(m_clear);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(m_clear, &QPushButton::clicked, this, &DataClearingDialog::clearData);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

engine::ClearSelection DataClearingDialog::selection() const
{
    engine::ClearSelection s;
    // Hidden boxes count too, checked only through a group.
    for (const auto& [option, box] : m_options)
        if (box->isChecked()) s.insert(option);
    return s;
}

void DataClearingDialog::clearData()
{
    // The rights check comes first, before any database read.
    if (!m_session.CurrentUser.IsAdmin) {
        MessageService::information(this, Utf8(engine::NoClearingRightMessage));
        return;
    }
    const engine::ClearSelection chosen = selection();
    const QString failed = Utf8(engine::ClearingFailedHeading);
    // What staying records still name is refused before anything is asked or written.
    std::string refusal;
    // An engine failure while checking ends the method here; a non-empty refusal is shown next and
    // also stops it.
    if (!RunEngineAction(this, [&] { refusal = engine::ClearingRefusal(m_session.connection(), m_session.CurrentUser, chosen); },
                         failed))
        return;
    if (!refusal.empty()) {
        MessageService::information(this, Utf8(refusal));
        return;
    }
    // Any answer but Ok leaves the data untouched.
    if (MessageService::ask(this, QStringLiteral("信息提示:"), QStringLiteral("确定要做数据清空吗?"), MessageIcon::Information,
                            MessageButtons::OkCancelSafe) != MessageAnswer::Ok)
        return;
    std::string backup;
    const bool done = RunEngineAction(this, [&] {
        MaintenanceProgress progress(this, QStringLiteral("正在备份并清空数据……"));
        // ClearSessionData returns the backup path, and m_lastBackup takes it only when the action
        // succeeded.
        backup = engine::ClearSessionData(m_session, chosen, std::time(nullptr), progress.fn());
    }, failed);
    if (!done) return;
    m_lastBackup = Utf8(backup);
    // The hints of the start desktop came from the cleared tables.
    RunEngineAction(this, [&] { engine::RebuildCalendarMessages(m_session); }, QStringLiteral("刷新日历失败..."));
    // Other windows are told after the calendar is rebuilt, so anything they reload already sees
    // the new hints.
    emit ShellEvents::instance().dataCleared();
    MessageService::information(this, Utf8(engine::ClearingDoneText(backup)));
}

} // namespace ui
