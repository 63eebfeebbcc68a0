// What a broken file, a link out of a folder, a secret or a marker anyone could write does
// to the real server.
#include "ServerProcess.h"

#include "tests/support/broken_scenarios.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

using namespace ryxtest;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> HostileArgs = {"--REST", "--non_interactive", "127.0.0.1", "0"};

std::size_t linesWith(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (text.substr(start, end - start).find(part) != std::string::npos)
            ++n;
        start = end + 1;
    }
    return n;
}

}  // namespace

TEST(BrokenScenario, EachShapeGivesOneLineNamingTheFileAndACleanExit)
{
    for (const auto& c : kelmot::test::kBrokenScenarios) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        kelmot::test::layBrokenScenario(box.scenarioPath(), c);
        ServerProcess server(box, HostileArgs);
        EXPECT_EQ(server.waitExit(5000ms), std::optional<int>(2)) << server.output();
        std::string out = server.output();
        EXPECT_EQ(linesWith(out, "Cannot start: scenario " + box.scenarioPath() + ": " + c.cause), 1u) << out;
        EXPECT_EQ(out.find("terminate"), std::string::npos) << out;
    }
}

TEST(Containment, LinksOutOfTheUpdateAndScriptsFoldersAreRefused)
{
    Sandbox box;
    writeFile(box.path("outside/secret.txt"), "first line of a file outside\n");
    writeFile(box.path("outside/x.json"), R"({"type": 400, "resultLight": true, "actions": []})");
    writeFile(box.path("install/Update/good.zip"), "zip");
    fs::create_symlink(box.path("outside/secret.txt"), box.path("install/Update/evil.zip"));
    fs::create_symlink(box.path("outside/later.zip"), box.path("install/Update/dangling.zip"));
    fs::create_symlink("../../outside/not-yet", box.path("install/Update/relative.zip"));
    fs::create_symlink("good.zip", box.path("install/Update/alias.zip"));
    fs::create_symlink(box.path("outside"), box.path("config/RyxServerScripts/out"));
    box.writeScript("a", R"({"type": 400, "resultLight": true, "actions": []})");
    ServerProcess server(box, HostileArgs);
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();
    int diag = server.diagPort();
    ASSERT_GT(diag, 0) << server.output();
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);

    // Names of many short parts cost the check no more than their length, and a name or a
    // part longer than the file system takes is refused at once.
    std::string manyParts;
    for (int i = 0; i < 500000; ++i)
        manyParts += "a/";
    const std::string longPart(256, 'p');
    const std::string longestPart = std::string(251, 'q') + ".zip";
    writeFile(box.path("install/Update/" + longestPart), "zip");
    struct Case {
        const char* path;
        std::string body;
        int status;
    } cases[] = {
        {"/ryx/v1/update", R"([{"patchName": "evil.zip"}])", 400},
        {"/ryx/v1/update", R"([{"patchName": "dangling.zip"}])", 400},
        {"/ryx/v1/update", R"([{"patchName": "relative.zip"}])", 400},
        {"/ryx/v1/update", R"([{"patchName": "alias.zip"}])", 200},
        {"/ryx/v1/update", R"([{"patchName": "good.zip"}])", 200},
        {"/ryx/v1/scripts/F1", R"({"script": "out/secret.txt"})", 400},
        {"/ryx/v1/scripts/F1", R"({"script": "out/../a"})", 400},
        {"/ryx/v1/scripts/F1", R"({"script": "a\u0000b"})", 400},
        {"/ryx/v1/scripts/F1", R"({"script": "a"})", 200},
        {"/ryx/v1/update", R"([{"patchName": ")" + manyParts + R"(x"}])", 400},
        {"/ryx/v1/update", R"([{"patchName": ")" + longPart + R"("}])", 400},
        {"/ryx/v1/update", R"([{"patchName": ")" + longestPart + R"("}])", 200},
        {"/ryx/v1/scripts/F1", R"({"script": ")" + manyParts + R"(a"})", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body.substr(0, 80));
        auto r = client.Put(c.path, c.body, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status);
    }
    EXPECT_EQ(box.callsOf("installUpdates").size(), 3u);

    // The diagnostic port: a script through the link folder, and a name cut at a NUL.
    diagCommand(diag, "RUN out/x.json");
    EXPECT_TRUE(server.waitFor("Refused script name: out/x.json")) << server.output();
    diagCommand(diag, std::string("RUN a\0b", 7));
    EXPECT_TRUE(server.waitFor("Refused script name: a")) << server.output();
    // A name of 32,000 parts is refused before it holds the sequences up.
    diagCommand(diag, "RUN " + manyParts.substr(0, 64000) + "a");
    EXPECT_TRUE(server.waitFor("Refused script name: a/a/a/")) << server.output().substr(0, 2000);
    EXPECT_EQ(server.output().find(manyParts.substr(0, 1000)), std::string::npos) << "the name echoed whole";
    auto otx = client.Get("/ryx/v1/projects/None/otx");
    ASSERT_TRUE(otx);
    EXPECT_EQ(otx->status, 500);
    // The failed browse left no project selected and the browse flag as it was.
    auto selects = box.callsOf("selectProject");
    ASSERT_FALSE(selects.empty());
    EXPECT_EQ(selects.back(), "selectProject\t");
    ASSERT_FALSE(box.callsOf("setConfiguration").empty());
    EXPECT_EQ(box.callsOf("setConfiguration").back(), "setConfiguration\ttracing=false browseProjects=false");
    std::this_thread::sleep_for(200ms);
    std::string out = server.output();
    EXPECT_EQ(out.find("first line of a file outside"), std::string::npos) << out;
    // Refused, not run: a run of "a" would have lit the LED green.
    EXPECT_EQ(box.led(), "255,0,0");
}

TEST(Secrets, AddressesAndTracedBodiesAreMasked)
{
    Sandbox box;
    writeFile(box.path("broker.txt"), "https://user:tok3n@broker.invalid/b");
    chmod(box.path("broker.txt").c_str(), 0600);
    box.writeScenario(R"({"configuration": {"brokerUrlFile": ")" + box.path("broker.txt") + R"("},
        "serverConfiguration": {"serverAddresses": [{"ipAddress": "$$BROKERURL$$", "port": 58000},
                                                    {"ipAddress": "wss://svc:s3rv1ce@no-such-host.invalid", "port": 1},
                                                    {"ipAddress": "wss://svc:s/3?r#v@no-such-host.invalid", "port": 2},
                                                    {"ipAddress": "svc:schemel3ss@no-such-host.invalid", "port": 3},
                                                    {"ipAddress": "127.0.0.1", "port": 0}]}})");
    ServerProcess server(box, {"--REST", "--non_interactive"}, {{"BRAMKIT_TRACE", "3"}});
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();
    httplib::Client client("127.0.0.1", port);
    auto r = client.Put("/ryx/v1/tracing",
                        R"({"tracing": true, "password": "hunter2", "apiKey": 1234, "Token": "t0ken", "user": "ann",)"
                        R"( "pass\u0077ord": "hunter3", "pwd": "hunter4", "pin": 9876, "passphrase": "hunter5",)"
                        R"( "secret": {"inner": "hunter6"}, "tokens": ["hunter7"], "pw": "hunter8",)"
                        R"( "sessionId": "hunter9", "Cookie": "hunter10", "bearer": "hunter11", "otp": 3456,)"
                        R"( "header": "Bearer hunter17", "h": "Basic hunter18", "conn": "host=db;password=hunter19"})",
                        "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    ASSERT_TRUE(server.waitFor("REST API Request: PUT /ryx/v1/tracing")) << server.output();
    // A form body is no JSON: refused, and traced with its secrets masked all the same.
    r = client.Put("/ryx/v1/tracing", "tracing=1&pass%77ord=hunter12&user=ann&old_pw=hunter13",
                   "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    ASSERT_TRUE(server.waitFor("tracing=1&pass%77ord=***&user=ann&old_pw=***")) << server.output();
    // JSON that a byte-order mark or a form feed begins, and an address in a value.
    for (const std::string body : {"\xEF\xBB\xBF{\"password\":\"hunter14\"}", "\f{\"password\":\"hunter15\"}",
                                   "{\"tracing\":true,\"url\":\"wss://svc:hunter16@h\"}"}) {
        r = client.Put("/ryx/v1/tracing", body, "application/json");
        ASSERT_TRUE(r);
    }
    ASSERT_TRUE(server.waitFor("wss://svc:***@h")) << server.output();
    std::this_thread::sleep_for(100ms);
    std::string out = server.output();
    EXPECT_NE(out.find("server address: https://user:***@broker.invalid/b"), std::string::npos) << out;
    EXPECT_NE(out.find("startServer(wss://svc:***@no-such-host.invalid:1) failed. Exception caught : Cannot resolve "
                       "server address: wss://svc:***@no-such-host.invalid:1"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(R"("password": "***", "apiKey": ***, "Token": "***", "user": "ann")"), std::string::npos)
        << out;
    EXPECT_NE(out.find("startServer(wss://svc:***@no-such-host.invalid:2) failed."), std::string::npos) << out;
    EXPECT_NE(out.find("startServer(svc:***@no-such-host.invalid:3) failed."), std::string::npos) << out;
    for (const char* secret : {"tok3n", "hunter2", "1234", "t0ken", "s3rv1ce", "hunter3", "hunter4", "s/3?r#v",
                               "schemel3ss", "9876", "hunter5", "hunter6", "hunter7", "hunter8", "hunter9", "hunter10",
                               "hunter11", "3456", "hunter12", "hunter13", "hunter14", "hunter15",
                               "hunter16", "hunter17", "hunter18", "hunter19"})
        EXPECT_EQ(out.find(secret), std::string::npos) << secret << "\n" << out;
}

TEST(Interfaces, MarkerFileCountsOnlyWhenNoOtherUserCouldHaveWrittenIt)
{
    struct Case {
        const char* what;
        mode_t mode;
        bool otherOwner;
        const char* line;
    } cases[] = {
        {"writable by others", 0666, false, ".testing.device ignored: writable by other users"},
        {"writable by the group", 0664, false, ".testing.device ignored: writable by other users"},
        {"owned by another user", 0644, true, ".testing.device ignored: owned by another user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        writeFile(box.path(".testing.device"), "");
        chmod(box.path(".testing.device").c_str(), c.mode);
        if (c.otherOwner && (geteuid() != 0 || chown(box.path(".testing.device").c_str(), 65534, 65534) != 0)) {
            std::cout << "[  SKIPPED ] cannot give the marker file to another user\n";
            continue;
        }
        ServerProcess server(box, HostileArgs);
        ASSERT_GT(server.restPort(), 0) << server.output();
        ASSERT_TRUE(server.waitFor("REST API serves the loopback interface only: " + std::string(c.line)))
            << server.output();
        EXPECT_NE(server.output().find("REST API Listening in http://localhost:"), std::string::npos);
    }
}

TEST(DeepNesting, ScriptAndProjectFilesNestedTooDeepAreRefusedWithALine)
{
    Sandbox box;
    const std::string deep = kelmot::test::nestedObjects(100000);
    writeFile(box.path("projects/Deep/project.json"), deep);
    writeFile(box.path("projects/Fine/project.json"), R"({"vehicleInformations": [{"name": "Car", "otx": ["J1"]}]})");
    box.writeScenario(R"({"callLog": ")" + box.callLogPath() + R"(", "settings": {"projectsPath": ")" +
                      box.path("projects") + R"("}})");
    box.writeScript("deep.json", deep);
    ServerProcess server(box, HostileArgs);
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();
    int diag = server.diagPort();
    ASSERT_GT(diag, 0) << server.output();
    EXPECT_TRUE(server.waitFor("project " + box.path("projects/Deep/project.json") +
                               ": not valid JSON: nesting deeper than 100 levels"))
        << server.output().substr(0, 2000);

    diagCommand(diag, "RUN deep.json");
    EXPECT_TRUE(server.waitFor("Script could not be loaded: " + box.path("config/RyxServerScripts/deep.json") +
                               ": nesting deeper than 100 levels"))
        << server.output().substr(0, 2000);
    // Still serving, and the sound project is there.
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    auto r = client.Get("/ryx/v1/projects/Fine/otx");
    ASSERT_TRUE(r) << server.output().substr(0, 2000);
    EXPECT_EQ(r->body, R"({"otx":[{"name":"J1","vehicleInformation":"Car"}]})");
    EXPECT_EQ(server.waitExit(0ms), std::nullopt);
}

TEST(BadValues, AreRefusedAtStartWithTheirReason)
{
    const std::string wholeMs = "is not a whole number from 1 to 86400000";
    struct Case {
        const char* what;
        std::string addresses;  // the configured server addresses, when the command line has none
        std::map<std::string, std::string> env;
        std::string reason;     // after "Cannot start: "
    } cases[] = {
        {"an empty configured address", R"([{"ipAddress": "", "port": 58000}])", {}, "ipAddress \"\" is empty"},
        {"a configured address without ipAddress", R"([{"port": 58000}])", {}, "ipAddress is missing"},
        {"a NUL in a configured address", R"([{"ipAddress": "127.0.0.1\u0000x", "port": 0}])", {},
         "ipAddress \"127.0.0.1\\u0000x\" holds a NUL character"},
        {"a REST port beyond 16 bits", "", {{"RYX_SERVER_REST_PORT", "70000"}},
         "RYX_SERVER_REST_PORT \"70000\" is not a whole number from 0 to 65535"},
        {"a negative REST port", "", {{"RYX_SERVER_REST_PORT", "-1"}},
         "RYX_SERVER_REST_PORT \"-1\" is not a whole number from 0 to 65535"},
        {"a REST port that is no number", "", {{"RYX_SERVER_REST_PORT", "abc"}},
         "RYX_SERVER_REST_PORT \"abc\" is not a whole number from 0 to 65535"},
        {"a request deadline that would overflow", "", {{"RYX_SERVER_REQUEST_DEADLINE_MS", "9223372036854775807"}},
         "RYX_SERVER_REQUEST_DEADLINE_MS \"9223372036854775807\" " + wholeMs},
        {"a request deadline of 0", "", {{"RYX_SERVER_REQUEST_DEADLINE_MS", "0"}},
         "RYX_SERVER_REQUEST_DEADLINE_MS \"0\" " + wholeMs},
        {"a diagnostic-port deadline that would overflow", "", {{"RYX_CPP_DIAG_DEADLINE_MS", "9223372036854775807"}},
         "RYX_CPP_DIAG_DEADLINE_MS \"9223372036854775807\" " + wholeMs},
        {"a job wait that is no number", "", {{"RYX_SERVER_JOB_WAIT_MS", "5s"}},
         "RYX_SERVER_JOB_WAIT_MS \"5s\" " + wholeMs},
        {"a REST port after a blank", "", {{"RYX_SERVER_REST_PORT", " 8011"}},
         "RYX_SERVER_REST_PORT \" 8011\" is not a whole number from 0 to 65535"},
        {"a request deadline with a plus sign", "", {{"RYX_SERVER_REQUEST_DEADLINE_MS", "+500"}},
         "RYX_SERVER_REQUEST_DEADLINE_MS \"+500\" " + wholeMs},
        {"a REST port of minus zero", "", {{"RYX_SERVER_REST_PORT", "-0"}},
         "RYX_SERVER_REST_PORT \"-0\" is not a whole number from 0 to 65535"},
        {"a REST port with a leading zero", "", {{"RYX_SERVER_REST_PORT", "018190"}},
         "RYX_SERVER_REST_PORT \"018190\" is not a whole number from 0 to 65535"},
        // Given empty, a setting is no value of its kind either: not its default.
        {"an empty REST port", "", {{"RYX_SERVER_REST_PORT", ""}},
         "RYX_SERVER_REST_PORT \"\" is not a whole number from 0 to 65535"},
        {"an empty request deadline", "", {{"RYX_SERVER_REQUEST_DEADLINE_MS", ""}},
         "RYX_SERVER_REQUEST_DEADLINE_MS \"\" " + wholeMs},
        {"an empty diagnostic-port deadline", "", {{"RYX_CPP_DIAG_DEADLINE_MS", ""}},
         "RYX_CPP_DIAG_DEADLINE_MS \"\" " + wholeMs},
        {"an empty job wait", "", {{"RYX_SERVER_JOB_WAIT_MS", ""}}, "RYX_SERVER_JOB_WAIT_MS \"\" " + wholeMs},
        {"an empty scenario path", "", {{"RYX_CPP_SCENARIO", ""}}, "RYX_CPP_SCENARIO \"\" is empty"},
        {"an empty configuration folder", "", {{"BRAMKIT_CONFIG_PATH", ""}}, "BRAMKIT_CONFIG_PATH \"\" is empty"},
        {"an empty installation folder", "", {{"BRAMKIT_INSTALLATION_PATH", ""}},
         "BRAMKIT_INSTALLATION_PATH \"\" is empty"},
        {"an empty device folder", "", {{"RYX_SERVER_DEVICE_ROOT", ""}}, "RYX_SERVER_DEVICE_ROOT \"\" is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        box.writeScenario(R"({"callLog": ")" + box.callLogPath() + R"(", "serverConfiguration": {"serverAddresses": )" +
                          (c.addresses.empty() ? "[]" : c.addresses) + "}}");
        std::vector<std::string> args = {"--REST", "--non_interactive"};
        if (c.addresses.empty())
            args.insert(args.end(), {"127.0.0.1", "0"});
        ServerProcess server(box, args, c.env);
        EXPECT_EQ(server.waitExit(5000ms), std::optional<int>(2)) << server.output();
        std::string line = "Cannot start: " + (c.addresses.empty() ? c.reason
                                                                   : "scenario " + box.scenarioPath() + ": " + c.reason);
        EXPECT_EQ(linesWith(server.output(), line), 1u) << server.output();
        EXPECT_EQ(server.output().find("REST server started"), std::string::npos) << server.output();
    }
}

TEST(Secrets, EachAddressLineIsWholeWithItsUserInformationMasked)
{
    const std::string cannot = ") failed. Exception caught : Cannot resolve server address: ";
    struct Case {
        const char* address;
        int port;
        std::string line;
    } cases[] = {
        {"tok@no-such-host.invalid", 1,
         "startServer(***@no-such-host.invalid:1" + cannot + "***@no-such-host.invalid:1 code : -3"},
        {"svc:pw@no-such-host.invalid", 2,
         "startServer(svc:***@no-such-host.invalid:2" + cannot + "svc:***@no-such-host.invalid:2 code : -3"},
        {"wss://tok@no-such-host.invalid", 3,
         "startServer(wss://***@no-such-host.invalid:3" + cannot + "wss://***@no-such-host.invalid:3 code : -3"},
        {"wss://svc:pw@no-such-host.invalid", 4,
         "startServer(wss://svc:***@no-such-host.invalid:4" + cannot + "wss://svc:***@no-such-host.invalid:4 code : -3"},
        // An "@" in a path cannot be told from a token holding "/": the safe reading.
        {"wss://no-such-host.invalid/p@th", 5, "startServer(wss://***@th:5" + cannot + "wss://***@th:5 code : -3"},
        // A token with a blank and a quote, with a scheme and without.
        {"wss://svc:to ken\\\"x@no-such-host.invalid", 6,
         "startServer(wss://svc:***@no-such-host.invalid:6" + cannot + "wss://svc:***@no-such-host.invalid:6 code : -3"},
        {"to ken@no-such-host.invalid", 7,
         "startServer(***@no-such-host.invalid:7" + cannot + "***@no-such-host.invalid:7 code : -3"},
        {"no-such-host.invalid", 8,
         "startServer(no-such-host.invalid:8" + cannot + "no-such-host.invalid:8 code : -3"},
        {"https://user:tok@broker.invalid/b", 0, "server address: https://user:***@broker.invalid/b"},
        {"https://tok@broker.invalid/c", 0, "server address: https://***@broker.invalid/c"},
    };
    std::string addresses;
    for (const auto& c : cases)
        addresses += std::string(addresses.empty() ? "" : ", ") + R"({"ipAddress": ")" + c.address +
                     R"(", "port": )" + std::to_string(c.port) + "}";
    Sandbox box;
    box.writeScenario(R"({"serverConfiguration": {"serverAddresses": [)" + addresses + "]}}");
    ServerProcess server(box, {"--non_interactive"});
    ASSERT_TRUE(server.waitFor("server device: ")) << server.output();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(linesWith(server.output(), c.line), 1u) << server.output();
        EXPECT_NE(("\n" + server.output()).find("\n" + c.line + "\n"), std::string::npos) << "not the whole line";
    }
    for (const char* secret : {"tok@", "pw@", "to ken", "tok3n"})
        EXPECT_EQ(server.output().find(secret), std::string::npos) << secret;
}

TEST(Secrets, TheCallLogAndTheConsoleKeepNoTokenAndNoEndlessLine)
{
    Sandbox box;
    box.writeScenario(R"({"callLog": ")" + box.callLogPath() + R"(", "serverConfiguration": {"serverAddresses": [
        {"ipAddress": "https://user:tok3n@broker.invalid/b"}, {"ipAddress": "wss://svc:s3c ret@no-such-host.invalid"},
        {"ipAddress": "127.0.0.1", "port": 0}]}})");
    ServerProcess server(box, {"--REST", "--non_interactive"});
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();
    int diag = server.diagPort();
    ASSERT_GT(diag, 0) << server.output();

    // An update list of a megabyte, and a script name of 4,000 bytes in short parts.
    std::string list;
    for (int i = 0; list.size() < 1000 * 1000; ++i)
        list += std::string(list.empty() ? "[" : ",") + R"({"patchName": "package-)" + std::to_string(1000000 + i) +
                "-" + std::string(60, 'p') + R"(.zip"})";
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    auto r = client.Put("/ryx/v1/update", list + "]", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500);
    std::string name;
    while (name.size() < 4000)
        name += "a/";
    EXPECT_EQ(diagCommand(diag, "RUN " + name + "x.json"), "HANDLED");
    ASSERT_TRUE(server.waitFor("File not found: ")) << server.output().substr(0, 2000);

    // The log is the user's alone, its lines bounded, its tokens masked. It is held open, not
    // opened again for each line.
    std::size_t held = 0;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(server.pid()) + "/fd")) {
        std::error_code ec;
        held += fs::read_symlink(fd.path(), ec) == box.callLogPath() ? 1 : 0;
    }
    EXPECT_EQ(held, 1u);
    struct stat st {};
    ASSERT_EQ(stat(box.callLogPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string log = readFile(box.callLogPath());
    for (const auto& line : box.calls())
        EXPECT_LE(line.size(), 4200u) << line.substr(0, 200);
    EXPECT_LT(log.size(), 64u * 1024);
    EXPECT_NE(log.find("startServer\thttps://user:***@broker.invalid/b"), std::string::npos) << log.substr(0, 2000);
    for (const char* secret : {"tok3n", "s3c ret", "3c ret"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    // The console names a long path by its first 256 characters.
    std::string out = server.output();
    std::size_t at = out.find("File not found: ");
    EXPECT_EQ(out.substr(at, out.find('\n', at) - at),
              "File not found: " + (box.path("config/RyxServerScripts/") + name).substr(0, 256) + "...");
}
