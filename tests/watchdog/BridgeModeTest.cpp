// Bridge mode against the client library's scenario: the remotes it lists come and go
// while the watchdog runs.
#include "Processes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <thread>

using namespace wdtest;
using Clock = std::chrono::steady_clock;

namespace {

const std::string DefaultForwarding = R"("enabled": true, "host": "", "sourcePort": 8011, "targetPort": 9011)";

std::string remote(const std::string& address, const std::string& forwarding = DefaultForwarding,
                   const std::string& extra = R"("ports": [58000])")
{
    return R"({"address": ")" + address + R"(", )" + extra + R"(, "portForwarding": {)" + forwarding + "}}";
}

class BridgeMode : public ::testing::Test {
protected:
    void writeScenario(const std::vector<std::string>& remotes, const std::string& faults = "")
    {
        std::string list;
        for (const auto& r : remotes)
            list += (list.empty() ? "" : ", ") + r;
        writeFileAtomically(box.path("scenario.json"), R"({"callLog": ")" + box.path("calls.log") +
                                                           R"(", "remoteServers": [)" + list + "], \"faults\": [" +
                                                           faults + "]}");
    }

    Child& startWatchdog(const std::string& mode = "--bridge")
    {
        watchdog = std::make_unique<Child>(watchdogBinary(), std::vector<std::string>{mode},
                                           std::map<std::string, std::string>{
                                               {"RYX_CPP_SCENARIO", box.path("scenario.json")},
                                               {"RYX_WATCHDOG_INTERVAL_MS", "40"},
                                           },
                                           box.path("watchdog.txt"), box.root());
        return *watchdog;
    }

    std::vector<std::string> calls(const std::string& name) const
    {
        std::vector<std::string> r;
        std::istringstream in(readFile(box.path("calls.log")));
        for (std::string l; std::getline(in, l);)
            if (l == name || l.rfind(name + "\t", 0) == 0)
                r.push_back(l.size() > name.size() ? l.substr(name.size() + 1) : "");
        return r;
    }
    int callCount(const std::string& name, const std::string& args) const
    {
        auto c = calls(name);
        return static_cast<int>(std::count(c.begin(), c.end(), args));
    }
    int passes() const { return static_cast<int>(calls("getRemoteServers").size()); }

    // Waits until `more` further passes have begun.
    bool waitPasses(int more, std::chrono::milliseconds limit = 10s) const
    {
        int target = passes() + more;
        auto end = Clock::now() + limit;
        while (passes() < target) {
            if (Clock::now() > end)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    Folder box;
    std::unique_ptr<Child> watchdog;
};

TEST_F(BridgeMode, CreatesEachForwardingOnceOnTheRemotesMeantForThisComputer)
{
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    writeScenario({
        remote("10.0.0.1", DefaultForwarding, R"("ports": [58000, 58001])"),
        remote("10.0.0.2", R"("enabled": true, "host": "other-computer", "sourcePort": 8011, "targetPort": 9011)"),
        remote("10.0.0.3", std::string(R"("enabled": true, "host": ")") + host +
                               R"(", "sourcePort": 8012, "targetPort": 9012)"),
        remote("10.0.0.4", R"("enabled": false, "host": "", "sourcePort": 8011, "targetPort": 9011)"),
        remote("10.0.0.5", DefaultForwarding, R"("ports": [58000], "portForwardings": [{"name": "old", "ports": [9011]}])"),
        remote("fe80::5"),
        remote("10.0.0.7", DefaultForwarding, R"("ports": [58000], "enabled": false)"),
        remote("10.0.0.8", DefaultForwarding, R"("ports": [58000], "reachable": false)"),
        remote("10.0.0.9", R"("enabled": true, "host": "", "sourcePort": 8011, "targetPort": 73547)"),
        remote("10.0.0.10", DefaultForwarding, R"("ports": [])"),
        remote("10.0.0.11", R"("enabled": true, "host": "", "sourcePort": 0, "targetPort": 9011)"),
        remote("wss://svc:t0k/en@10.0.0.12"),
        remote("wss://svc:t0 k\\\"en@10.0.0.13"),
    });
    Child& wd = startWatchdog();
    ASSERT_TRUE(waitPasses(11)) << wd.output();
    wd.kill();

    auto created = calls("createPortForwarding");
    std::sort(created.begin(), created.end());
    // The call log keeps no token either.
    EXPECT_EQ(created, (std::vector<std::string>{"10.0.0.1:58000\t8011\t9011", "10.0.0.3:58000\t8012\t9012",
                                                 "fe80::5\t8011\t9011", "wss://svc:***@10.0.0.12:58000\t8011\t9011",
                                                 "wss://svc:***@10.0.0.13:58000\t8011\t9011"}));
    std::string out = wd.output();
    for (const char* line : {"created port forwarding on server: 10.0.0.1:58000, on ports: 8011 <-> 9011\n",
                             "created port forwarding on server: 10.0.0.3:58000, on ports: 8012 <-> 9012\n",
                             "created port forwarding on server: fe80::5, on ports: 8011 <-> 9011\n",
                             "created port forwarding on server: wss://svc:***@10.0.0.12:58000, on ports: 8011 <-> 9011\n",
                             "created port forwarding on server: wss://svc:***@10.0.0.13:58000, on ports: 8011 <-> 9011\n"})
        EXPECT_EQ(countOf(out, line), 1) << out;
    EXPECT_EQ(out.find("t0k/en"), std::string::npos) << out;
    EXPECT_EQ(out.find("t0 k"), std::string::npos) << out;
    EXPECT_EQ(out.find("catched"), std::string::npos) << out;

    // Kept connections, whether the forwarding was ours or there before, are made once
    // and probed every pass.
    for (const char* key : {"10.0.0.1:58000", "10.0.0.3:58000", "fe80::5", "10.0.0.5:58000"}) {
        EXPECT_EQ(callCount("connectRemoteApi", key), 1) << key;
        EXPECT_GE(callCount("getPortForwardings", key), 10) << key;
        EXPECT_EQ(callCount("disconnect", key), 0) << key;
    }
    // Remotes that are not for us are asked every pass, and hung up every time.
    for (const char* key : {"10.0.0.2:58000", "10.0.0.4:58000", "10.0.0.9:58000", "10.0.0.11:58000"}) {
        int connects = callCount("connectRemoteApi", key);
        EXPECT_GE(connects, 10) << key;
        EXPECT_LE(connects - callCount("disconnect", key), 1) << key << ": connections left open";
    }
    EXPECT_GE(callCount("connectRemoteApi", "10.0.0.8:58000"), 10);
    auto connects = calls("connectRemoteApi");
    for (const auto& key : connects)
        EXPECT_TRUE(key.rfind("10.0.0.7", 0) != 0 && key.rfind("10.0.0.10", 0) != 0) << key;
}

TEST_F(BridgeMode, DropsVanishedRemotesAndConnectsThemAgainWithoutASecondForwarding)
{
    const std::vector<std::string> all{remote("10.0.0.1"), remote("10.0.0.2"), remote("10.0.0.3"),
                                       remote("to ken@10.0.0.4")};
    writeScenario(all);
    Child& wd = startWatchdog("-b");
    ASSERT_TRUE(wd.waitFor("on server: 10.0.0.3:58000", 5s)) << wd.output();
    ASSERT_TRUE(wd.waitFor("on server: ***@10.0.0.4:58000", 5s)) << wd.output();

    writeScenario({remote("10.0.0.2", DefaultForwarding, R"("ports": [58000], "reachable": false)"),
                   remote("10.0.0.3"), remote("to ken@10.0.0.4", DefaultForwarding, R"("ports": [58000], "reachable": false)")});
    ASSERT_TRUE(wd.waitFor("Removing broken conneciton to remote api:10.0.0.2:58000'\n", 5s)) << wd.output();
    ASSERT_TRUE(wd.waitFor("Removing broken conneciton to remote api:10.0.0.1:58000'\n", 5s)) << wd.output();
    std::string out = wd.output();
    EXPECT_NE(out.find("PlimoApiException catched: Remote client API does not answer: 10.0.0.1:58000'\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("remote api:10.0.0.3"), std::string::npos) << out;
    // A key with a blank in its user information is masked whole, in the key and in the message.
    ASSERT_TRUE(wd.waitFor("Removing broken conneciton to remote api:***@10.0.0.4:58000'\n", 5s)) << wd.output();
    EXPECT_NE(wd.output().find("PlimoApiException catched: Remote client API does not answer: ***@10.0.0.4:58000'\n"),
              std::string::npos)
        << wd.output();
    EXPECT_EQ(wd.output().find("to ken"), std::string::npos) << wd.output();
    EXPECT_EQ(callCount("disconnect", "10.0.0.1:58000"), 1);
    EXPECT_EQ(callCount("disconnect", "10.0.0.2:58000"), 1);
    ASSERT_TRUE(waitPasses(3));
    EXPECT_EQ(countOf(wd.output(), "Removing broken"), 3) << "removed once only";

    writeScenario(all);
    ASSERT_TRUE(waitPasses(10)) << wd.output();
    wd.kill();

    // The remotes still list what was created for them, so nothing is created twice.
    for (const char* key : {"10.0.0.1:58000", "10.0.0.2:58000", "10.0.0.3:58000"})
        EXPECT_EQ(callCount("createPortForwarding", std::string(key) + "\t8011\t9011"), 1) << key;
    EXPECT_EQ(callCount("connectRemoteApi", "10.0.0.1:58000"), 2);
    EXPECT_EQ(callCount("connectRemoteApi", "10.0.0.3:58000"), 1);
    EXPECT_EQ(countOf(wd.output(), "Removing broken"), 3) << wd.output();
}

TEST_F(BridgeMode, AFailedRemoteIsTriedAgainButAFailedListEndsTheWatchdog)
{
    writeScenario({remote("10.0.0.1")}, R"({"call": "connectRemoteApi", "code": 7, "message": "line busy", "times": 1},
                                          {"call": "getRemoteServers", "code": 8, "message": "list failed", "skip": 5})");
    Child& wd = startWatchdog();
    auto code = wd.waitExit(10s);
    ASSERT_TRUE(code.has_value()) << wd.output();
    EXPECT_NE(*code, 0);
    std::string out = wd.output();
    auto failed = out.find("Exception catched: line busy'\n");
    auto created = out.find("created port forwarding on server: 10.0.0.1:58000, on ports: 8011 <-> 9011\n");
    auto ended = out.find("main: Exception catched: list failed'\n");
    ASSERT_NE(failed, std::string::npos) << out;
    ASSERT_NE(created, std::string::npos) << out;
    ASSERT_NE(ended, std::string::npos) << out;
    EXPECT_LT(failed, created);
    EXPECT_LT(created, ended);
    EXPECT_EQ(passes(), 6);
}

}  // namespace
