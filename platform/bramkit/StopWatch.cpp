/*
 * Gives the time since the last start, read live from the clock while running and from a stored
 * duration once stopped.
 */
#include "platform/bramkit/StopWatch.h"

namespace Bramkit {

StopWatch::StopWatch(bool run)
{
    if (run) start();
}

void StopWatch::start()
{
    m_start = std::chrono::steady_clock::now();
    m_elapsed = {};
    m_running = true;
}

double StopWatch::stop()
{
    if (m_running) {
        m_elapsed = std::chrono::steady_clock::now() - m_start;
        // Cleared before getElapsedSeconds, which then returns the stored duration.
        m_running = false;
    }
    return getElapsedSeconds();
}

double StopWatch::getElapsedSeconds() const
{
    auto d = m_running ? std::chrono::steady_clock::now() - m_start : m_elapsed;
    return std::chrono::duration<double>(d).count();
}

}  // namespace Bramkit
