/*
 * Starts RunSchemaUpgrade on a worker thread at construction. wait() joins it once and returns the
 * stored result, and the destructor also waits.
 */
#include "engine/store/TdbThread.h"

namespace engine {

TdbThread::TdbThread(Database& db, UpgradeOptions options)
{
    m_thread = std::thread([this, &db, options = std::move(options)] { m_result = RunSchemaUpgrade(db, options); });
}

TdbThread::~TdbThread()
{
    wait();
}

const UpgradeResult& TdbThread::wait()
{
    if (!m_joined) {
        if (m_thread.joinable()) m_thread.join();
        m_joined = true;
    }
    return m_result;
}

} // namespace engine
