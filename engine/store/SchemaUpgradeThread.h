// SchemaUpgradeThread: runs the schema upgrade once on a worker thread at start-up. The
// owner must not touch the connection until wait() has returned; wait() is
// called before the login dialog's first query, so the worker and the windows
// never use the connection at the same time.
#pragma once
#include "engine/store/SchemaUpgrade.h"

#include <thread>

namespace engine {

class Database;

class SchemaUpgradeThread {
public:
    // Starts at once (created running).
    explicit SchemaUpgradeThread(Database& db, UpgradeOptions options = {});
    ~SchemaUpgradeThread();
    SchemaUpgradeThread(const SchemaUpgradeThread&) = delete;
    SchemaUpgradeThread& operator=(const SchemaUpgradeThread&) = delete;

    // Blocks until the upgrade has ended; returns its result (idempotent).
    const UpgradeResult& wait();
    bool finished() const { return m_joined; }

private:
    // The worker writes m_result, so every member it touches is declared (and
    // therefore constructed) before m_thread, and the thread itself is started
    // in the constructor's body, once the object is complete.
    UpgradeResult m_result;
    bool m_joined = false;
    std::thread m_thread;
};

} // namespace engine
