// Server mode with the real ryx_server next to the watchdog.
#include "Processes.h"

#include "tests/support/broken_scenarios.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <tuple>

namespace fs = std::filesystem;
using namespace wdtest;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto Interval = 200ms;

// A copy of sleep named like the server, run by the user nobody in the given scope; 0 when
// this test cannot start a process as another user.
pid_t startDecoyOfAnotherUser(const std::string& folder, const std::string& scope)
{
    if (geteuid() != 0)
        return 0;
    std::string program = folder + "/ryx_server";
    std::error_code ec;
    fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing, ec);
    if (ec || ::chmod(folder.c_str(), 0755) != 0 || ::chmod(program.c_str(), 0755) != 0)
        return 0;
    pid_t pid = fork();
    if (pid == 0) {
        setenv("RYX_WATCHDOG_SCOPE", scope.c_str(), 1);
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(125);
        execl(program.c_str(), "ryx_server", "60", static_cast<char*>(nullptr));
        _exit(127);
    }
    for (auto end = Clock::now() + 10s; Clock::now() < end; std::this_thread::sleep_for(10ms)) {
        struct stat owner {};
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return 0;
        if (::stat(("/proc/" + std::to_string(pid)).c_str(), &owner) == 0 && owner.st_uid == 65534 &&
            readFile("/proc/" + std::to_string(pid) + "/comm") == "ryx_server\n")
            return pid;
    }
    endProcess(pid);
    return 0;
}

class ServerMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        marker = "server-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        port = freePort();
        for (const char* d : {"config/RyxServerScripts", "install/Update", "projects"})
            fs::create_directories(box.path(d));
        for (const char* c : {"red", "green", "blue"}) {
            std::string led = box.path(std::string("device/sys/class/leds/2.") + c + "/brightness");
            fs::create_directories(fs::path(led).parent_path());
            writeFileAtomically(led, "0");
        }
        writeFileAtomically(box.path("scenario.json"),
                            R"({"serverConfiguration": {"serverAddresses": [{"ipAddress": "127.0.0.1", "port": 0}]}})");
        env = {
            {"RYX_CPP_SCENARIO", box.path("scenario.json")},
            {"BRAMKIT_CONFIG_PATH", box.path("config")},
            {"BRAMKIT_INSTALLATION_PATH", box.path("install")},
            {"RYX_SERVER_DEVICE_ROOT", box.path("device")},
            {"RYX_SERVER_REST_PORT", std::to_string(port)},
            {"RYX_WATCHDOG_SCOPE", marker},
            {"RYX_WATCHDOG_INTERVAL_MS", std::to_string(Interval.count())},
            {"RYX_WATCHDOG_PAUSE_MS", "500"},
        };
    }

    void TearDown() override
    {
        // The watchdog first, so that it starts nothing more; then what it started.
        if (watchdog)
            watchdog->kill();
        for (pid_t pid : servers())
            endProcess(pid);
        EXPECT_TRUE(servers().empty());
    }

    Child& startWatchdog(const std::vector<std::string>& args)
    {
        watchdog = std::make_unique<Child>(watchdogBinary(), args, env, box.path("watchdog.txt"), box.root());
        return *watchdog;
    }

    std::vector<pid_t> servers() const { return processesWith("ryx_server", "RYX_WATCHDOG_SCOPE=" + marker); }

    // Servers other than `old`, waited for up to `limit`.
    std::vector<pid_t> waitForServer(pid_t old, std::chrono::milliseconds limit) const
    {
        auto end = Clock::now() + limit;
        for (;;) {
            auto found = servers();
            found.erase(std::remove(found.begin(), found.end(), old), found.end());
            if (!found.empty() || Clock::now() > end)
                return found;
            std::this_thread::sleep_for(10ms);
        }
    }

    static inline int counter = 0;
    Folder box;
    std::string marker;
    int port = 0;
    std::map<std::string, std::string> env;
    std::unique_ptr<Child> watchdog;
};

TEST_F(ServerMode, StartsTheMissingServerAndStartsItAgainAfterItWasKilled)
{
    Child& wd = startWatchdog({"-s", "--REST"});
    ASSERT_TRUE(waitForHealth(port, 15s)) << wd.output();
    auto first = servers();
    ASSERT_EQ(first.size(), 1u) << wd.output();
    EXPECT_EQ(countOf(wd.output(), "RYX server not present. Starting it...\n"), 1);
    EXPECT_EQ(countOf(wd.output(), "restarting server: ryx_server\n"), 1);

    ::kill(first[0], SIGKILL);
    auto second = waitForServer(first[0], 10s);
    ASSERT_EQ(second.size(), 1u) << wd.output();
    ASSERT_TRUE(waitForHealth(port, 10s)) << "no answer after the kill\n" << wd.output();

    // The killed server was the watchdog's child: its exit status is collected.
    auto end = Clock::now() + 10s;
    while (fs::exists("/proc/" + std::to_string(first[0])) && Clock::now() < end)
        std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(first[0]))) << "the killed server is left a zombie";

    // Several checks with the server running start nothing more.
    std::this_thread::sleep_for(8 * Interval);
    EXPECT_EQ(servers(), second);
    EXPECT_EQ(countOf(wd.output(), "restarting server: ryx_server\n"), 2) << wd.output();
}

TEST_F(ServerMode, LeavesARunningServerAlone)
{
    Child server(serverBinary(), {"--non_interactive", "--REST"}, env, box.path("server.txt"), box.root());
    ASSERT_TRUE(waitForHealth(port, 15s)) << server.output();
    Child& wd = startWatchdog({"--server"});
    std::this_thread::sleep_for(8 * Interval);
    EXPECT_EQ(wd.output().find("not present"), std::string::npos) << wd.output();
    EXPECT_EQ(servers(), std::vector<pid_t>{server.pid()});

    // It was watching: once the server is gone it starts one.
    server.kill();
    EXPECT_TRUE(wd.waitFor("restarting server: ryx_server\n", Interval + 3s)) << wd.output();
    EXPECT_EQ(waitForServer(server.pid(), 3s).size(), 1u);
}

TEST_F(ServerMode, StartsTheServerByPathInASessionOfItsOwn)
{
    Child& wd = startWatchdog({"--server", "--REST", "--delayedStart", "--other"});
    auto found = waitForServer(0, 5s);
    ASSERT_EQ(found.size(), 1u) << wd.output();
    std::vector<std::string> expected{serverBinary(), "--non_interactive", "--watchdogPresent", "--delayedStart",
                                      "--REST"};
    EXPECT_EQ(commandLineOf(found[0]), expected);
    auto stat = statFieldsOf(found[0]);
    ASSERT_EQ(stat.size(), 5u);
    EXPECT_EQ(stat[1], std::to_string(wd.pid())) << "started through a shell or another process";
    EXPECT_EQ(stat[3], std::to_string(found[0])) << "not the leader of a session of its own";
    EXPECT_EQ(stat[4], "0") << "still has a controlling terminal";
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(found[0]) + "/fd/0"), "/dev/null");
}

TEST_F(ServerMode, PrintsTheUsageForAMissingOrUnknownMode)
{
    const std::vector<std::vector<std::string>> cases{
        {}, {"--Server"}, {"-S"}, {"--BRIDGE"}, {"-B"}, {"--delayedStart", "--server"}, {"server"}};
    for (const auto& args : cases) {
        Child wd(watchdogBinary(), args, env, box.path("usage.txt"), box.root());
        auto code = wd.waitExit(5s);
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        ASSERT_TRUE(code.has_value()) << joined;
        EXPECT_EQ(*code, 0) << joined;
        EXPECT_EQ(wd.output(), "Usage: " + watchdogBinary() +
                                   " [option]\n"
                                   "Valid options (one option only): \n"
                                   "   --bridge or -b if you want the automatic socket bridge functionality\n"
                                   "   --server or -s for the server keepalive \n"
                                   "Extra option can be:\n"
                                   "   --delayedStart\n")
            << joined;
    }
    EXPECT_TRUE(servers().empty());
}

TEST_F(ServerMode, AnotherUsersProcessOfTheServersNameIsNoServer)
{
    Folder decoyFolder;
    pid_t decoy = startDecoyOfAnotherUser(decoyFolder.root(), marker);
    if (decoy == 0)
        GTEST_SKIP() << "cannot run a process as another user here";
    Child& wd = startWatchdog({"-s", "--REST"});
    EXPECT_TRUE(waitForHealth(port, 10s)) << wd.output();
    EXPECT_EQ(countOf(wd.output(), "RYX server not present. Starting it...\n"), 1) << wd.output();
    // The real one goes down: it is started again, the decoy still running.
    auto real = waitForServer(decoy, 10s);
    ASSERT_EQ(real.size(), 1u);
    ::kill(real[0], SIGKILL);
    auto end = Clock::now() + 10s;
    while (countOf(wd.output(), "restarting server: ryx_server\n") < 2 && Clock::now() < end)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(countOf(wd.output(), "restarting server: ryx_server\n"), 2) << wd.output();
    EXPECT_TRUE(waitForHealth(port, 5s)) << wd.output();
    EXPECT_TRUE(alive(decoy));
    endProcess(decoy);
}

TEST_F(ServerMode, IntervalsOutOfRangeAreRefusedAtStart)
{
    const std::string range = "is not a whole number from 10 to 86400000";
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"RYX_WATCHDOG_INTERVAL_MS", "0", range},
        {"RYX_WATCHDOG_PAUSE_MS", "0", range},
        {"RYX_WATCHDOG_INTERVAL_MS", "9223372036854775807", range},
        {"RYX_WATCHDOG_PAUSE_MS", "-5", range},
        {"RYX_WATCHDOG_INTERVAL_MS", "1s", range},
        // Given empty, a setting is no value of its kind either: not its default.
        {"RYX_WATCHDOG_INTERVAL_MS", "", range},
        {"RYX_WATCHDOG_PAUSE_MS", "", range},
        {"RYX_WATCHDOG_SCOPE", "", "is empty"},
        {"RYX_CPP_SCENARIO", "", "is empty"},
    };
    for (const auto& [name, value, reason] : cases) {
        SCOPED_TRACE(name + "=" + value);
        auto bad = env;
        bad[name] = value;
        Child wd(watchdogBinary(), {"-s", "--REST"}, bad, box.path("bad.txt"), box.root());
        EXPECT_EQ(wd.waitExit(5s), std::optional<int>(1)) << wd.output().substr(0, 2000);
        EXPECT_EQ(wd.output(), "main: Exception catched: " + name + " \"" + value + "\" " + reason + "'\n");
        for (pid_t pid : servers())
            endProcess(pid);
    }
    EXPECT_TRUE(servers().empty());
}

TEST_F(ServerMode, AServerThatEndsAtOnceIsStartedAgainEverLaterAndTheConsoleSaysWhy)
{
    // A setting only the server reads and refuses: every server ends at its start.
    env["RYX_SERVER_REQUEST_DEADLINE_MS"] = "0";
    env["RYX_WATCHDOG_INTERVAL_MS"] = "10";
    env["RYX_WATCHDOG_PAUSE_MS"] = "10";
    Child& wd = startWatchdog({"-s", "--REST"});
    const std::string why = "ryx_server ended within 3 s of its start 3 times in a row (exit code 2: it cannot "
                            "start, as its \"Cannot start\" line says); it is started again in 1.0 s";
    ASSERT_TRUE(wd.waitFor(why, 5s)) << wd.output().substr(0, 2000);
    std::this_thread::sleep_for(3500ms);
    // Three at once, then after 1 s and 2 s more: not a start every few milliseconds.
    int starts = countOf(wd.output(), "restarting server: ryx_server\n");
    EXPECT_GE(starts, 4) << wd.output().substr(0, 2000);
    EXPECT_LE(starts, 6) << wd.output().substr(0, 2000);
    EXPECT_NE(wd.output().find("it is started again in 2.0 s"), std::string::npos) << wd.output().substr(0, 2000);
    EXPECT_NE(wd.output().find("Cannot start: RYX_SERVER_REQUEST_DEADLINE_MS \"0\""), std::string::npos);
    EXPECT_TRUE(alive(wd.pid()));
}

TEST_F(ServerMode, BrokenScenarioGivesOneLineAndACleanEnd)
{
    for (const auto& c : kelmot::test::kBrokenScenarios) {
        SCOPED_TRACE(c.what);
        std::string scenario = box.path(std::string("broken-") + c.what + ".json");
        kelmot::test::layBrokenScenario(scenario, c);
        auto broken = env;
        broken["RYX_CPP_SCENARIO"] = scenario;
        Child wd(watchdogBinary(), {"-s"}, broken, box.path("broken.txt"), box.root());
        EXPECT_EQ(wd.waitExit(5s), std::optional<int>(1)) << wd.output();
        EXPECT_EQ(wd.output().rfind("main: Exception catched: scenario " + scenario + ": " + c.cause, 0), 0u)
            << wd.output();
        EXPECT_EQ(countOf(wd.output(), "\n"), 1) << wd.output();
    }

    // Broken while the watchdog runs: every server it starts says why it ends, and the
    // watchdog goes on watching.
    Child& wd = startWatchdog({"-s", "--REST"});
    ASSERT_TRUE(waitForHealth(port, 10s)) << wd.output();
    writeFileAtomically(box.path("scenario.json"), R"({"settings": )");
    auto first = servers();
    ASSERT_EQ(first.size(), 1u);
    ::kill(first[0], SIGKILL);
    std::string line = "Cannot start: scenario " + box.path("scenario.json") + ": not valid JSON";
    auto end = Clock::now() + 5s;
    while (countOf(wd.output(), line) < 2 && Clock::now() < end)
        std::this_thread::sleep_for(20ms);
    EXPECT_GE(countOf(wd.output(), line), 2) << wd.output();
    EXPECT_EQ(wd.output().find("terminate"), std::string::npos) << wd.output();
    EXPECT_TRUE(alive(wd.pid()));
}

}  // namespace
