// Measures elapsed wall-clock time on the steady clock.
#pragma once

#include <chrono>

namespace Bramkit {

class StopWatch {
public:
    // start: running from construction.
    explicit StopWatch(bool start = true);
    // (Re)starts the measurement from now.
    void start();
    // Stops and returns the seconds since start(); 0 when it never ran. A second stop gives the
    // same figure as the first.
    double stop();
    // Seconds so far, running or stopped.
    double getElapsedSeconds() const;
    bool isRunning() const { return m_running; }

private:
    std::chrono::steady_clock::time_point m_start{};
    std::chrono::steady_clock::duration m_elapsed{};
    bool m_running = false;
};

}  // namespace Bramkit
