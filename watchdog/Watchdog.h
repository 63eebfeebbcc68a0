// ryx_server_watchdog: keeps ryx_server running (server mode) or keeps TCP port
// forwardings on remote client-API servers (bridge mode).
#pragma once

#include "platform/ryx_cpp/PlimoApi.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace watchdog {

extern const std::string serverProgramName;  // "ryx_server"

// Returns 0 after the usage; not 0 when an exception ended the watch.
int watchdogMain(int argc, char** argv);
void printWatchdogUsage(const std::string& programPath);
void printMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Watch interval and restart pause: 5 s and 20 s, or RYX_WATCHDOG_INTERVAL_MS and
// RYX_WATCHDOG_PAUSE_MS (10 ms to a day; another value throws std::runtime_error).
std::chrono::milliseconds watchInterval();
std::chrono::milliseconds restartPause();

// Process id -> program name of the live processes other than this one. With
// RYX_WATCHDOG_SCOPE set, only processes whose environment carries the same setting take
// part, so that tests running side by side do not see each other's servers.
std::map<uint32_t, std::string> enumerateProcesses();
// Id of a running process named exactly "ryx_server", or 0.
uint32_t findServerProcess();
// Collects the exit status of ended servers that this program started.
void reapChildren();
// How long to wait before the next start: nothing, or, after servers that ended at once a few
// times in a row, a time that doubles with each (the console says why).
std::chrono::milliseconds restartBackOff(std::chrono::milliseconds pause);

// The server next to this program, by absolute path, with its argument vector.
std::vector<std::string> buildStartCommand(bool delayedStart, bool rest);
void restartServer(std::shared_ptr<ryx::PlimoApi> clientApi, bool delayedStart, bool rest);
void startRestartThread(std::shared_ptr<ryx::PlimoApi> clientApi, bool delayedStart, bool rest);

// "address:port", or the address alone for IPv6.
ryx::WString remoteKey(const ryx::RemoteServer& remote);
void runBridgeCycle();

}  // namespace watchdog
