#include "watchdog/Watchdog.h"

#include "ryx_server_lib/Console.h"
#include "ryx_server_lib/ServerAddresses.h"
#include "platform/ryx_cpp/Settings.h"
#include "ryx_server_lib/Utf8.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

extern char** environ;

namespace watchdog {

using ryx::PlimoApi;
using ryx::PlimoApiException;
using ryx::WString;
using ryx_server::utf8;
using ryx_server::wide;

const std::string serverProgramName = "ryx_server";

namespace {

std::thread restartThread;
std::map<WString, std::shared_ptr<PlimoApi>> remoteConnections;
std::map<WString, std::shared_ptr<ryx::PortForwardingHandle>> portForwardings;
std::shared_ptr<PlimoApi> bridgeApi;
WString hostName;
WString hostAddress;

constexpr const char* ScopeSetting = "RYX_WATCHDOG_SCOPE";

// A server that ends this soon after its start, this many times in a row, would end so
// whenever it is started (a bad setting, say): it is started again ever later, up to the
// longest wait, and the console says so.
constexpr std::chrono::seconds QuickExit{3};
constexpr int QuickExitsBeforeWaiting = 3;
constexpr std::chrono::milliseconds ShortestBackOff{1000};
constexpr std::chrono::milliseconds LongestBackOff{5 * 60 * 1000};

struct Started {
    std::mutex mutex;
    pid_t pid = 0;
    std::chrono::steady_clock::time_point at;
    int quickExits = 0;
    int lastStatus = 0;
} started;

// What the exit status of a server tells of its end.
std::string endOf(int status)
{
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string end = "exit code " + std::to_string(code);
    if (code == 2)
        end += ": it cannot start, as its \"Cannot start\" line says";
    return end;
}

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool environmentHolds(const std::string& pid, const std::string& entry)
{
    std::string env = readWhole("/proc/" + pid + "/environ");
    std::size_t start = 0;
    while (start < env.size()) {
        std::size_t end = env.find('\0', start);
        if (end == std::string::npos)
            end = env.size();
        if (env.compare(start, end - start, entry) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string ownFolder()
{
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

// A remote's key, or a message that may quote it, for the console: user information masked.
std::string shownKey(const WString& key) { return ryx_server::maskAddress(utf8(key)); }
std::string shownMessage(const PlimoApiException& e, const WString& key = {})
{
    return ryx_server::maskUserInfo(utf8(e.getMessage()), utf8(key));
}

// The remote is dropped: a failure to hang up changes nothing for this pass.
void hangUp(const std::shared_ptr<PlimoApi>& remote)
{
    try {
        remote->disconnect();
    } catch (...) {
    }
}

bool validPort(uint32_t port) { return port != 0 && port <= 0xFFFF; }

// Steps of one remote after its connection; true when the connection is kept.
bool forwardRemote(const WString& key, const std::shared_ptr<PlimoApi>& remote)
{
    auto configuration = remote->getConfiguration();
    if (!configuration)
        return false;
    const auto& settings = configuration->portForwarding;
    bool forUs = settings.host.empty() || settings.host == hostName ||
                 (!hostAddress.empty() && settings.host == hostAddress);
    if (!forUs)
        return false;
    // A port beyond 16 bits would be cut on creation and never be found again.
    if (!settings.enabled || !validPort(settings.sourcePort) || !validPort(settings.targetPort))
        return false;
    if (auto existing = remote->getPortForwardings()) {
        for (const auto& group : existing->groups)
            for (const auto& entry : group.entries)
                if (entry.port == settings.targetPort) {
                    // Kept and probed like ours, so it is not connected anew every pass.
                    remoteConnections[key] = remote;
                    return true;
                }
    }
    auto handle = remote->createPortForwarding(static_cast<uint16_t>(settings.sourcePort),
                                               static_cast<uint16_t>(settings.targetPort));
    if (!handle)
        return false;
    remoteConnections[key] = remote;
    portForwardings[key] = handle;
    printMessage("created port forwarding on server: %s, on ports: %u <-> %u\n", shownKey(key).c_str(),
                 settings.sourcePort, settings.targetPort);
    return true;
}

void readHostIdentity()
{
    char buffer[1024];
    std::memset(buffer, 0, sizeof buffer);
    gethostname(buffer, sizeof buffer - 1);
    hostName = wide(buffer);
    hostAddress.clear();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(buffer, nullptr, &hints, &found) == 0 && found) {
        char text[INET_ADDRSTRLEN] = {};
        auto* address = reinterpret_cast<sockaddr_in*>(found->ai_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            hostAddress = wide(text);
        freeaddrinfo(found);
    }
}

void joinRestartThread()
{
    if (restartThread.joinable())
        restartThread.join();
}

}  // namespace

// Shorter times would start servers as fast as a server that cannot start ends.
constexpr std::chrono::milliseconds ShortestWait{10};

std::chrono::milliseconds watchInterval()
{
    return ryx::millisecondsSetting("RYX_WATCHDOG_INTERVAL_MS", std::chrono::seconds(5), ShortestWait);
}

std::chrono::milliseconds restartPause()
{
    return ryx::millisecondsSetting("RYX_WATCHDOG_PAUSE_MS", std::chrono::seconds(20), ShortestWait);
}

void printMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

void printWatchdogUsage(const std::string& programPath)
{
    for (const std::string& line : {"Usage: " + programPath + " [option]", std::string("Valid options (one option only): "),
                                     std::string("   --bridge or -b if you want the automatic socket bridge functionality"),
                                     std::string("   --server or -s for the server keepalive "),
                                     std::string("Extra option can be:"), std::string("   --delayedStart")})
        ryx_server::printLine(line);
}

std::map<uint32_t, std::string> enumerateProcesses()
{
    std::map<uint32_t, std::string> table;
    const char* scope = ryx::givenSetting(ScopeSetting);
    std::string scopeEntry = scope ? std::string(ScopeSetting) + "=" + scope : std::string();
    const uint32_t self = static_cast<uint32_t>(getpid());
    const uid_t ownUser = ::geteuid();
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        std::string pid = it->path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        uint32_t id = static_cast<uint32_t>(std::strtoul(pid.c_str(), nullptr, 10));
        if (id == 0 || id == self)
            continue;
        // "pid (name) state ...": the name may hold spaces and parentheses itself.
        std::string stat = readWhole("/proc/" + pid + "/stat");
        std::size_t open = stat.find('(');
        std::size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open || close + 2 >= stat.size())
            continue;  // ended meanwhile
        char state = stat[close + 2];
        if (state == 'Z' || state == 'X')
            continue;  // ended, only its exit status is left
        if (!scopeEntry.empty() && !environmentHolds(pid, scopeEntry))
            continue;
        // Another user's process of the same name is not our server: it could keep ours down.
        struct stat owner {};
        if (::stat(("/proc/" + pid).c_str(), &owner) != 0 || owner.st_uid != ownUser)
            continue;
        table[id] = stat.substr(open + 1, close - open - 1);
    }
    return table;
}

uint32_t findServerProcess()
{
    // Exact: a part of the name would also find "ryx_server_watchdog".
    for (const auto& [id, name] : enumerateProcesses())
        if (name == serverProgramName)
            return id;
    return 0;
}

void reapChildren()
{
    int status = 0;
    for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;) {
        std::lock_guard lock(started.mutex);
        if (pid != started.pid)
            continue;
        bool quick = std::chrono::steady_clock::now() - started.at < QuickExit;
        started.quickExits = quick ? started.quickExits + 1 : 0;
        started.lastStatus = status;
        started.pid = 0;
    }
}

// A server runs when the process list shows it by name, or when this watchdog started one that
// has not ended: between the spawn and the program's start it has no name yet, and with a short
// pause a second server was started beside it and the end of the first went uncounted.
bool serverPresent()
{
    {
        std::lock_guard lock(started.mutex);
        if (started.pid != 0)
            return true;
    }
    return findServerProcess() != 0;
}

std::chrono::milliseconds restartBackOff(std::chrono::milliseconds pause)
{
    reapChildren();  // a server that ended since the last look is counted before the next start
    int quickExits = 0;
    int status = 0;
    {
        std::lock_guard lock(started.mutex);
        quickExits = started.quickExits;
        status = started.lastStatus;
    }
    if (quickExits < QuickExitsBeforeWaiting)
        return std::chrono::milliseconds(0);
    auto wait = std::max(pause, ShortestBackOff);
    for (int i = QuickExitsBeforeWaiting; i < quickExits && wait < LongestBackOff; ++i)
        wait *= 2;
    wait = std::min(wait, LongestBackOff);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(wait.count()) / 1000.0);
    ryx_server::printLine(serverProgramName + " ended within " + std::to_string(QuickExit.count()) +
                          " s of its start " + std::to_string(quickExits) + " times in a row (" + endOf(status) +
                          "); it is started again in " + seconds + " s");
    return wait;
}

std::vector<std::string> buildStartCommand(bool delayedStart, bool rest)
{
    std::vector<std::string> command{ownFolder() + "/" + serverProgramName, "--non_interactive", "--watchdogPresent"};
    if (delayedStart)
        command.push_back("--delayedStart");
    if (rest)
        command.push_back("--REST");
    return command;
}

void restartServer(std::shared_ptr<PlimoApi> clientApi, bool delayedStart, bool rest)
{
    ryx_server::printLine("restarting server: " + serverProgramName);
    std::vector<std::string> command = buildStartCommand(delayedStart, rest);
    std::vector<char*> argv;
    for (auto& a : command)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // No shell; a session of its own, so the server outlives this terminal and its signals.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    std::unique_lock lock(started.mutex);  // before the child can end and be reaped
    int error = posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (error == 0) {
        started.pid = pid;
        started.at = std::chrono::steady_clock::now();
    }
    lock.unlock();
    if (error != 0)
        printMessage("could not start %s: %s\n", argv[0], std::strerror(error));
}

void startRestartThread(std::shared_ptr<PlimoApi> clientApi, bool delayedStart, bool rest)
{
    joinRestartThread();
    restartThread = std::thread(restartServer, std::move(clientApi), delayedStart, rest);
}

WString remoteKey(const ryx::RemoteServer& remote)
{
    if (remote.address.find(u"::") != WString::npos || remote.ports.empty())
        return remote.address;
    return remote.address + u":" + wide(std::to_string(remote.ports.front()));
}

void runBridgeCycle()
{
    auto remotes = bridgeApi->getRemoteServers();
    for (const auto& server : remotes) {
        if (!server || !server->enabled || server->address.empty() || server->ports.empty())
            continue;
        WString key = remoteKey(*server);
        if (remoteConnections.count(key))
            continue;
        std::shared_ptr<PlimoApi> remote;
        bool kept = false;
        try {
            remote = bridgeApi->connectRemoteApi(key);
            if (!remote)
                continue;
            kept = forwardRemote(key, remote);
        } catch (const PlimoApiException& e) {
            printMessage("Exception catched: %s'\n", shownMessage(e, key).c_str());
        } catch (...) {
            printMessage("Unknown Exception catched'\n");
        }
        if (remote && !kept)
            hangUp(remote);
    }

    std::set<WString> broken;
    for (const auto& [key, remote] : remoteConnections) {
        try {
            remote->getPortForwardings();
        } catch (const PlimoApiException& e) {
            printMessage("PlimoApiException catched: %s'\n", shownMessage(e, key).c_str());
            broken.insert(key);
            hangUp(remote);
        } catch (...) {
            printMessage("Unknown Exception catched'\n");
            broken.insert(key);
            hangUp(remote);
        }
    }
    for (const auto& key : broken) {
        printMessage("Removing broken conneciton to remote api:%s'\n", shownKey(key).c_str());
        remoteConnections.erase(key);
        portForwardings.erase(key);
    }
}

int watchdogMain(int argc, char** argv)
{
    std::string program = argc > 0 && argv[0] ? argv[0] : "ryx_server_watchdog";
    if (argc < 2) {
        printWatchdogUsage(program);
        return 0;
    }
    std::string mode = argv[1];
    bool bridge = mode == "--bridge" || mode == "-b";
    bool server = mode == "--server" || mode == "-s";
    bool delayedStart = false;
    bool rest = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--delayedStart")
            delayedStart = true;
        if (a == "--REST")
            rest = true;
    }

    int exitCode = 0;
    try {
        if (bridge) {
            readHostIdentity();
            bridgeApi = ryx::getPlimoApi();
            bridgeApi->initialize();
        } else if (server) {
            ryx::RyxGlobals::init();
        } else {
            printWatchdogUsage(program);
            return 0;
        }
        auto clientApi = ryx::getPlimoApi();
        const auto interval = watchInterval();
        const auto pause = restartPause();
        ryx::givenSetting(ScopeSetting);  // an empty scope is refused at start, not at the first look
        for (;;) {
            if (bridge) {
                runBridgeCycle();
            } else {
                reapChildren();
                if (!serverPresent()) {
                    if (auto wait = restartBackOff(pause); wait.count() > 0) {
                        std::this_thread::sleep_for(wait);
                        reapChildren();
                        if (serverPresent())
                            continue;  // one was started meanwhile
                    }
                    ryx_server::printLine("RYX server not present. Starting it...");
                    startRestartThread(clientApi, delayedStart, rest);
                    std::this_thread::sleep_for(pause);
                    // The next check sees the server the restart started, not the moment before.
                    joinRestartThread();
                }
            }
            std::this_thread::sleep_for(interval);
        }
    } catch (const PlimoApiException& e) {
        printMessage("main: Exception catched: %s'\n", shownMessage(e).c_str());
        exitCode = 1;
    } catch (const std::exception& e) {
        printMessage("main: Exception catched: %s'\n", ryx_server::maskUserInfo(e.what()).c_str());
        exitCode = 1;
    } catch (...) {
        printMessage("main: Unknown Exception catched'\n");
        exitCode = 1;
    }
    joinRestartThread();
    return exitCode;
}

}  // namespace watchdog
