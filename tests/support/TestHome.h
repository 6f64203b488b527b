// A fresh data folder with a complete database and a session installed as the
// program's, with every command registered for it, for window tests.
#pragma once
#include "engine/shell/Session.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

class TestHome {
public:
    TestHome();
    ~TestHome();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    engine::Session& session() { return *m_session; }
    engine::Database& db() { return m_session->connection(); }
    // Logs the given user in (CurrentUser) without the dialog.
    void loginAs(const std::string& userId);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<engine::Session> m_session;
};

} // namespace testsupport
