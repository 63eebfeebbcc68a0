// The ryx_server program: command line, start-up, console, stop and exit codes.
#include "ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

using namespace ryxtest;

namespace {

std::size_t at(const std::string& text, const std::string& part)
{
    auto p = text.find(part);
    return p == std::string::npos ? SIZE_MAX : p;
}

}  // namespace

TEST(Program, StartsWithRestAndStopsThroughTheApi)
{
    Sandbox box;
    box.writeScenario(R"({"callLog": ")" + box.callLogPath() + R"(", "settings": {"projectsPath": "/p"},
        "serverVersion": "9.1.0", "cosVersion": "4.2", "hardwareType": 100})");
    // "--REST" first: the address and the port still are the first two positional arguments.
    ServerProcess server(box, {"--REST", "--non_interactive", "127.0.0.1", "0", "--watchdogPresent", "--dbus", "--sovd"});
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();
    ASSERT_TRUE(server.waitFor("REST server started"));
    httplib::Client client("127.0.0.1", port);
    auto r = client.Put("/ryx/v1/stop", "ignored", "text/plain");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, R"({"status":"OK"})");
    EXPECT_EQ(server.waitExit(5000ms), std::optional<int>(0)) << server.output();
    std::string out = server.output();
    const char* lines[] = {"server address: 127.0.0.1:", "project path: /p", "server version: 9.1.0",
                           "cos version: 4.2", "server device: Raspberry", "REST API Listening in http://localhost:",
                           "REST server started", "SOVD server started", "Shutting down ryx_server",
                           "REST API stop listening in http://localhost:"};
    std::size_t last = 0;
    for (const char* l : lines) {
        SCOPED_TRACE(l);
        std::size_t p = at(out, l);
        ASSERT_NE(p, SIZE_MAX) << out;
        EXPECT_GE(p, last);
        last = p;
    }
    EXPECT_EQ(at(out, "Enter 'q'"), SIZE_MAX);
    auto stops = box.callsOf("stopServer");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].rfind("stopServer\t127.0.0.1:", 0), 0u);
    EXPECT_EQ(box.callsOf("setStatusText\tShutting down").size(), 1u);
    EXPECT_EQ(box.callsOf("stopSovdServer").size(), 1u);
}

TEST(Program, ConsoleKeyQStops)
{
    Sandbox box;
    ServerProcess server(box, {"127.0.0.1", "0"}, {}, true);
    ASSERT_TRUE(server.waitFor("Enter 'q' and Enter to exit")) << server.output();
    server.writeStdin("Qx");
    EXPECT_FALSE(server.waitExit(600ms).has_value());
    server.writeStdin("q");
    EXPECT_EQ(server.waitExit(5000ms), std::optional<int>(0)) << server.output();
}

TEST(Program, HelpMissingAddressAndExceptionsGiveTheirExitCodes)
{
    struct Case {
        std::vector<std::string> args;
        std::string faults;
        int code;
        std::vector<std::string> lines;
        bool libraryTouched;
    } cases[] = {
        {{"--help"}, "", 0, {"Usage: ", " ryx_server <adapter name or ip address> <port number>", " ryx_server eth0"}, false},
        {{"127.0.0.1", "x-helpy"}, "", 0, {"Usage: "}, false},
        {{"?"}, "", 0, {"Usage: "}, false},
        {{}, "", 1, {"Missing ServerAddresses configuration", "Usage: ", "Shutting down ryx_server"}, true},
        {{"--delayedStart"}, "", 1, {"starting server with a 2sec delay (from restart request)", "Missing ServerAddresses"},
         true},
        {{"--non_interactive", "127.0.0.1", "0"}, R"([{"call": "getServerVersion", "code": 44, "message": "no version",
           "detail": "version detail"}])", 2, {"Exception caught: version detail code: 44", "Shutting down ryx_server"}, true},
        {{"--non_interactive", "127.0.0.1", "0"}, R"([{"call": "startServer", "code": -4, "message": "busy"}])", 2,
         {"Exception caught: busy code: -4"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
        Sandbox box;
        box.writeScenario(R"({"callLog": ")" + box.callLogPath() + R"(", "faults": )" +
                          (c.faults.empty() ? "[]" : c.faults) + "}");
        ServerProcess server(box, c.args);
        EXPECT_EQ(server.waitExit(5000ms), std::optional<int>(c.code)) << server.output();
        for (const auto& l : c.lines)
            EXPECT_NE(at(server.output(), l), SIZE_MAX) << l << "\n" << server.output();
        EXPECT_EQ(!box.calls().empty(), c.libraryTouched);
    }
}

TEST(Program, ConfiguredAddressesWithPlaceholdersAndRetries)
{
    Sandbox box;
    writeFile(box.path("broker.txt"), "https://override.invalid/b\n");
    box.writeScenario(R"({"callLog": ")" + box.callLogPath() + R"(",
        "configuration": {"brokerUrl": "https://configured.invalid/a", "brokerUrlFile": ")" + box.path("broker.txt") + R"("},
        "serverConfiguration": {"serverAddresses": [{"ipAddress": "$$BROKERURL$$", "port": 58000},
                                                    {"ipAddress": "127.0.0.1", "port": 0}],
                                "startSequence": ")" + box.path("elsewhere/start.json") + R"("},
        "faults": [{"call": "startServer", "code": 3, "message": "no network", "times": 2}]})");
    // The device's own start sequence may name its script by a path.
    writeFile(box.path("elsewhere/start.json"), R"({"type": 400, "resultLight": true, "actions": []})");
    ServerProcess server(box, {"--non_interactive"});
    // Both addresses fail in the first pass; the second pass starts them.
    ASSERT_TRUE(server.waitFor("waiting for network...", 5000ms)) << server.output();
    ASSERT_TRUE(server.waitFor("Running start sequence: " + box.path("elsewhere/start.json"), 5000ms))
        << server.output();
    std::string out = server.output();
    EXPECT_NE(at(out, "startServer(https://override.invalid/b\n) failed. Exception caught : no network code : 3"),
              SIZE_MAX)
        << out;
    EXPECT_NE(at(out, "startServer(127.0.0.1:0) failed. Exception caught : no network code : 3"), SIZE_MAX);
    EXPECT_NE(at(out, "server address: https://override.invalid/b\n"), SIZE_MAX);
    EXPECT_NE(at(out, "server address: 127.0.0.1:"), SIZE_MAX);
    for (int i = 0; i < 300 && box.led() != "0,255,0"; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(box.led(), "0,255,0");
}

TEST(Program, MarkerFileOpensTheListenerToAllInterfaces)
{
    Sandbox box;
    writeFile(box.path(".testing.device"), "");
    ServerProcess server(box, {"--REST", "--non_interactive", "127.0.0.1", "0"});
    ASSERT_TRUE(server.waitFor("REST API Listening in http://0.0.0.0:")) << server.output();
    int port = server.restPort();
    httplib::Client client("127.0.0.1", port);
    auto r = client.Get("/ryx/v1/health");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}
