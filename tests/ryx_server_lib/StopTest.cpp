// A stop of the real server, by PUT stop or a signal, ends the process whatever its clients
// are doing at that moment, and leaves it as an orderly stop does.
#include "ServerProcess.h"
#include "HostileClients.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <sstream>

using namespace ryxtest;

namespace {

const std::vector<std::string> StopArgs = {"--REST", "--non_interactive", "127.0.0.1", "0"};

// What a row works with: the server and its ports, and what its clients still hold.
struct StopRun {
    Sandbox& box;
    ServerProcess& server;
    int rest = 0;
    int diag = 0;
    std::vector<std::future<std::string>> runs;
    std::unique_ptr<NeverReaders> readers;
};

bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

void putStop(StopRun& run)
{
    httplib::Client client("127.0.0.1", run.rest);
    client.set_read_timeout(5, 0);
    auto r = client.Put("/ryx/v1/stop", "", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

// A long status text, so that each STATUS a client sends costs the server a long reply.
void longStatus(StopRun& run)
{
    ASSERT_EQ(diagCommand(run.diag, "RUN " + std::string(4000, 's')), "HANDLED");
}

// Runs `script` over the diagnostic port `count` times at once and waits for its first job.
void runQueued(StopRun& run, const std::string& script, int count, const std::string& firstJob)
{
    for (int i = 0; i < count; ++i)
        run.runs.push_back(std::async(std::launch::async,
                                      [diag = run.diag, script] { return diagCommand(diag, "RUN " + script, 30000ms); }));
    ASSERT_TRUE(pollUntil([&] { return !run.box.callsOf(firstJob).empty(); })) << run.server.output();
}

std::size_t callsAfter(const Sandbox& box, const std::string& mark, const std::string& name)
{
    auto calls = box.calls();
    auto at = std::find(calls.begin(), calls.end(), mark);
    return static_cast<std::size_t>(
        std::count_if(at, calls.end(), [&](const std::string& l) { return l == name || l.rfind(name + "\t", 0) == 0; }));
}

void signalled(StopRun& run, int sig)
{
    runQueued(run, "long.json", 1, "executeService");
    ASSERT_EQ(::kill(run.server.pid(), sig), 0);
}

void leftAsAnOrderlyStop(StopRun& run)
{
    EXPECT_NE(run.server.output().find("Shutting down ryx_server"), std::string::npos) << run.server.output();
    EXPECT_EQ(run.box.led(), "255,255,255");
    EXPECT_EQ(run.box.callsOf("cancelJobs").size(), 1u);
}

}  // namespace

TEST(Stop, EndsTheProcessWhateverItsClientsDo)
{
    struct Case {
        const char* what;
        std::string jobs;
        std::function<void(StopRun&)> load;
        std::function<void(StopRun&)> stop;
        std::function<void(StopRun&)> check;
        std::size_t consoleLimit = 0;
    } cases[] = {
        {"a diagnostic client that writes and never reads", R"({"durationMs": 20})",
         [](StopRun& run) {
             longStatus(run);
             run.readers = std::make_unique<NeverReaders>(run.diag, 1);
             ASSERT_EQ(run.readers->connected(), 1u);
         },
         putStop, [](StopRun&) {}},
        {"256 such clients, every place of the diagnostic port", R"({"durationMs": 20})",
         [](StopRun& run) {
             longStatus(run);
             run.readers = std::make_unique<NeverReaders>(run.diag, 256);
             ASSERT_EQ(run.readers->connected(), 256u);
             // Their writes end at the deadline, which frees the places for others.
             EXPECT_EQ(diagCommand(run.diag, "PING", 6000ms), "PONG");
         },
         putStop, [](StopRun&) {}},
        {"a sequence whose job hangs", R"({"hang": ["flash"]})",
         [](StopRun& run) { runQueued(run, "hang.json", 1, "executeFlashSessions"); }, putStop,
         [](StopRun& run) {
             EXPECT_NE(run.server.output().find("did not end; it is left running"), std::string::npos)
                 << run.server.output();
         }},
        {"20 sequences queued behind a running one", R"({"durationMs": 1000})",
         [](StopRun& run) { runQueued(run, "long.json", 20, "executeService"); }, putStop,
         [](StopRun& run) {
             // No action starts once the stop began.
             EXPECT_EQ(callsAfter(run.box, "setStatusText\tShutting down", "executeService"), 0u);
             EXPECT_EQ(callsAfter(run.box, "setStatusText\tShutting down", "selectProject\tP1"), 0u);
         }},
        {"SIGTERM while a sequence runs", R"({"durationMs": 30000})",
         [](StopRun&) {}, [](StopRun& run) { signalled(run, SIGTERM); }, leftAsAnOrderlyStop},
        {"SIGINT while a sequence runs", R"({"durationMs": 30000})",
         [](StopRun&) {}, [](StopRun& run) { signalled(run, SIGINT); }, leftAsAnOrderlyStop},
        {"the console failed once on a full disk", R"({"durationMs": 20})",
         [](StopRun& run) {
             // Names of their own: the same refusal again is not written again. Ten are written a second.
             for (int i = 0; i < 400 && std::filesystem::file_size(run.server.consolePath()) < 4096; ++i) {
                 EXPECT_EQ(diagCommand(run.diag, "RUN missing-" + std::to_string(i) + std::string(300, 'm') + ".json"),
                           "HANDLED");
                 std::this_thread::sleep_for(10ms);
             }
             ASSERT_GE(std::filesystem::file_size(run.server.consolePath()), 4096u);
             EXPECT_EQ(diagCommand(run.diag, "RUN missing.json"), "HANDLED");  // one more line fails
             std::filesystem::resize_file(run.server.consolePath(), 0);       // space is free again
         },
         putStop,
         [](StopRun& run) {
             EXPECT_NE(run.server.output().find("Shutting down ryx_server"), std::string::npos) << run.server.output();
         },
         4096},
        {"a diagnostic client that asks for refused sequences again and again", R"({"durationMs": 20})",
         [](StopRun& run) {
             DiagClient client(run.diag);
             const std::string missing = "RUN missing-" + std::string(200, 'm') + ".json";
             for (int i = 0; i < 3000; ++i)
                 ASSERT_EQ(client.ask(missing), "HANDLED");
             for (int i = 0; i < 1000; ++i)
                 ASSERT_EQ(client.ask("RUN ../" + std::to_string(i) + ".json"), "HANDLED");
         },
         putStop,
         [](StopRun& run) {
             // Every refusal is told or counted; written out they would be over a megabyte.
             std::string out = run.server.output();
             EXPECT_LT(out.size(), 32u * 1024);
             unsigned long long notFound = 0, refused = 0;
             std::istringstream lines(out);
             for (std::string line; std::getline(lines, line);) {
                 unsigned long long n = 0;
                 if (line.rfind("File not found: ", 0) == 0)
                     ++notFound;
                 else if (line.rfind("Refused script name: ", 0) == 0)
                     ++refused;
                 else if (std::sscanf(line.c_str(), "... repeated %llu times", &n) == 1)
                     notFound += n;
                 else if (std::sscanf(line.c_str(), "... %llu more refusals not shown", &n) == 1)
                     refused += n;
             }
             EXPECT_EQ(notFound, 3000u) << out.substr(0, 4000);
             EXPECT_EQ(refused, 1000u) << out.substr(0, 4000);
             // The count of the last ones comes before the stop's line.
             EXPECT_LT(out.rfind("... "), out.find("Shutting down ryx_server"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        box.writeScenario(R"({"callLog": ")" + box.callLogPath() + R"(",
            "projects": [{"name": "P1", "vehicleInformations": [{"name": "VI1", "otx": ["JobA"]}],
                          "targets": [{"name": "ECU1", "flashSessions": ["S1"]}]}],
            "jobs": )" + c.jobs + "}");
        box.writeScript("long.json", R"({"type": 400, "resultLight": true, "actions": [
            {"type": 403, "projectName": "P1", "vehicleInformation": "VI1"},
            {"type": 402, "serviceName": "JobA"}, {"type": 402, "serviceName": "JobA"}]})");
        box.writeScript("hang.json", R"({"type": 400, "resultLight": true, "actions": [
            {"type": 403, "projectName": "P1", "vehicleInformation": "VI1"},
            {"type": 421, "targetNames": ["ECU1"]}]})");
        ServerProcess server(box, StopArgs, {}, false, c.consoleLimit);
        StopRun run{box, server};
        run.rest = server.restPort();
        ASSERT_GT(run.rest, 0) << server.output();
        run.diag = server.diagPort();
        ASSERT_GT(run.diag, 0) << server.output();

        c.load(run);
        c.stop(run);
        EXPECT_EQ(server.waitExit(5000ms), std::optional<int>(0)) << server.output().substr(0, 4000);
        c.check(run);
        run.readers.reset();
        for (auto& r : run.runs)
            r.wait();
    }
}
