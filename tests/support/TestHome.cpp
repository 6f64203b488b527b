/*
 * Builds one throwaway data folder per test: the constructor makes the default database, upgrades
 * it, registers every command against the new session and records that session in a file-scope
 * pointer. The destructor clears the commands only when that pointer still names its own session.
 */
#include "support/TestHome.h"

#include "engine/store/Database.h"
#include "engine/store/SchemaUpgrade.h"
#include "ui/app/CommandRegistry.h"
#include "ui/kit/Resources.h"

#include <stdexcept>

namespace testsupport {

namespace {
// The session whose handlers the command registry holds (the newest home's).
engine::Session* g_commandsSession = nullptr;
} // namespace

TestHome::TestHome()
{
    if (!m_dir.isValid()) throw std::runtime_error("no temporary folder");
    ui::InitResources();
    m_session = std::make_unique<engine::Session>(m_dir.path().toStdString(), /*launchUpdater*/ false);
    m_session->createDefaultDatabase();
    // The upgrade runs twice on the same database, and either pass that reports failure throws its
    // message.
    for (int i = 0; i < 2; ++i) {
        const auto r = engine::RunSchemaUpgrade(m_session->connection());
        if (!r.ok) throw std::runtime_error(r.message);
    }
    ui::RegisterAllCommands(*m_session);
    g_commandsSession = m_session.get();
}

TestHome::~TestHome()
{
    // A home whose session has been replaced by a newer one's leaves the registry alone.
    if (g_commandsSession == m_session.get()) {
        // The handlers hold this session; none may outlive it.
        ui::ClearCommands();
        g_commandsSession = nullptr;
    }
}

void TestHome::loginAs(const std::string& userId)
{
    engine::Statement q(db(), "select userid, UserCode, UserName, admin, query from UserDoc where userid=:id");
    q.bind(":id", userId);
    if (!q.step()) throw std::runtime_error("no such user " + userId);
    engine::LoggedInUser u;
    u.UserId = q.text(0);
    u.UserCode = q.text(1);
    u.UserName = q.text(2);
    u.IsAdmin = q.int64(3) != 0;
    u.CanQuery = q.int64(4) != 0;
    m_session->CurrentUser = u;
}

} // namespace testsupport
