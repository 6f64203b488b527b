/*
 * A list window over the household's people. loadRows asks engine::ListPeople for what the
 * session's current user may see and turns each person into a row in the column order given to the
 * ListWindowFrame base. Add and change both build a PersonCardDialog and hand it to openCard,
 * which installs a saver bound to the session's connection and user, then reselects the saved
 * person once the card is accepted. Delete calls engine::DeletePerson up to twice: it asks the
 * user only when the engine says a question is needed, and finds the backup folder before the
 * second, forced call.
 */
#include "ui/masterdata/PeopleListWindow.h"

#include "engine/Error.h"
#include "engine/maintenance/BackupRestore.h"
#include "engine/masterdata/People.h"
#include "engine/shell/Session.h"
#include "ui/app/EngineAction.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/MessageService.h"
#include "ui/masterdata/PersonCardDialog.h"
#include "ui/kit/Text.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Fonts.h"

namespace ui {

// The column list must follow the Column enum, because loadRows fills each row by position.
// ColUserId and ColUserCode name two of these columns for the frame.
PeopleListWindow::PeopleListWindow(engine::Session& session, QWidget* parent)
    : ListWindowFrame({GridColumn::hiddenField(QStringLiteral("userid")),
                       GridColumn::text(QStringLiteral("UserCode"), QStringLiteral("用户编号"), 16),
                       GridColumn::text(QStringLiteral("UserName"), QStringLiteral("姓  名"), 32),
                       GridColumn::text(QStringLiteral("Relation"), QStringLiteral("关  系"), 32),
                       GridColumn::text(QStringLiteral("Birthday"), QStringLiteral("生  日"), 16),
                       GridColumn::text(QStringLiteral("Sexid"), QStringLiteral("性  别"), 10)},
                      ColUserId, ColUserCode, parent),
      m_session(session)
{
    setWindowTitle(Str(43));
    setFont(ProgramFont());

    QVector<QIcon> icons;
    LoadImageListResources(icons, QStringLiteral("BMP_SAVE,BMP_MODIF,BMP_DEL,BMP_EXCEL,BMP_EXIT"));
    // The list is forced to five entries, so icons[0] to icons[4] stay in range even if fewer
    // images load.
    icons.resize(5);
    addToolAction(QStringLiteral("增加(&S)"), icons[0], QStringLiteral("TBAdd"), [this] { addPerson(); });
    addToolAction(QStringLiteral("修改(&U)"), icons[1], QStringLiteral("TBChange"), [this] { changePerson(); });
    addToolAction(QStringLiteral("删除(&D)"), icons[2], QStringLiteral("TBDelete"), [this] { deletePerson(); });
    addExportAction(icons[3]);
    addCloseAction(icons[4]);
    setRecordActions([this] { changePerson(); }, [this] { addPerson(); });
    setReloadOnShow(true);
    // The list is filled once here and again each time the window is shown.
    reload();
}

std::vector<QVariantList> PeopleListWindow::loadRows()
{
    std::vector<QVariantList> rows;
    for (const auto& p : engine::ListPeople(m_session.connection(), m_session.CurrentUser))
        rows.push_back({Utf8(p.UserId), Utf8(p.UserCode), Utf8(p.UserName), Utf8(p.Relation), Utf8(p.Birthday),
                        Utf8(p.SexId)});
    return rows;
}

void PeopleListWindow::openCard(PersonCardDialog& card)
{
    auto& db = m_session.connection();
    // The saver captures the connection by reference and a copy of the user, so a later change of
    // CurrentUser does not reach an open card.
    const engine::LoggedInUser user = m_session.CurrentUser;
    card.setSaver([&db, user](const engine::PersonCard& c) { engine::SavePersonCard(db, c, user); });
    if (card.exec() != QDialog::Accepted) return;
    // editedCard keeps UserId from the opened card, so a new person is found again by the id
    // NewPersonCard gave them.
    reloadAndSelect(Utf8(card.editedCard().UserId));
}

void PeopleListWindow::addPerson()
{
    engine::PersonCard person;
    try {
        // If the engine cannot prepare a new card, the message is shown and no card opens.
        person = engine::NewPersonCard(m_session.connection());
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
        return;
    }
    PersonCardDialog card(m_session, person, engine::EditionLevel, this);
    openCard(card);
}

void PeopleListWindow::changePerson()
{
    const QString userId = currentId();
    if (userId.isEmpty()) {
        addPerson();
        return;
    }
    engine::PersonCard person;
    try {
        // A load failure shows the reason and reloads the list, so the grid reflects the table as
        // it is now.
        person = engine::LoadPersonCard(m_session.connection(), Std(userId), m_session.CurrentUser);
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
        reload();
        return;
    }
    PersonCardDialog card(m_session, person, engine::EditionLevel, this);
    openCard(card);
}

void PeopleListWindow::deletePerson()
{
    const std::string userId = Std(currentId());
    if (userId.empty()) return;
    auto& db = m_session.connection();
    const engine::LoggedInUser user = m_session.CurrentUser;
    engine::PersonDeleteResult r;
    // asked starts true, so a first call that needs no question counts as confirmed.
    bool asked = true;
    const bool ran = RunEngineAction(this, [&] {
        // The first call is not forced. Any outcome other than NeedsQuestion is the final result.
        r = engine::DeletePerson(db, userId, user, false);
        if (r.outcome != engine::PersonDeleteOutcome::NeedsQuestion) return;
        asked = MessageService::confirm(this, Utf8(r.message));
        if (!asked) return;
        // The person's ledger lines go too: the data is backed up first.
        const std::string backups = engine::BackupFolder(m_session.dataFolder(), m_session.settings());
        r = engine::DeletePerson(db, userId, user, true, backups);
    }, QStringLiteral("删除失败..."));
    // A failed engine action or a declined question leaves the list untouched.
    if (!ran || !asked) return;
    if (r.outcome == engine::PersonDeleteOutcome::Refused) {
        MessageService::information(this, Utf8(r.message));
        return;
    }
    // The current row is removed from the grid before any message from the engine is shown.
    reloadAfterRemoving(grid()->currentIndex().row());
    if (!r.message.empty()) MessageService::information(this, Utf8(r.message));
}

} // namespace ui
