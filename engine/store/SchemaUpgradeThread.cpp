/*
 * Runs RunSchemaUpgrade on a thread started in the constructor. wait() joins that thread only once
 * and returns the stored result, and the destructor waits too.
 */
#include "engine/store/SchemaUpgradeThread.h"

namespace engine {

SchemaUpgradeThread::SchemaUpgradeThread(Database& db, UpgradeOptions options)
{
    m_thread = std::thread([this, &db, options = std::move(options)] { m_result = RunSchemaUpgrade(db, options); });
}

SchemaUpgradeThread::~SchemaUpgradeThread()
{
    wait();
}

const UpgradeResult& SchemaUpgradeThread::wait()
{
    if (!m_joined) {
        if (m_thread.joinable()) m_thread.join();
        m_joined = true;
    }
    return m_result;
}

} // namespace engine
