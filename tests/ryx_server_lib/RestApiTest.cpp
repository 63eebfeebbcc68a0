// The REST API of the real server over HTTP on 127.0.0.1.
#include "ServerProcess.h"
#include "ryx_server_lib/ServerApplication.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

using namespace ryxtest;

namespace {

const std::vector<std::string> RestArgs = {"--REST", "--non_interactive", "127.0.0.1", "0"};

std::string scenario(const Sandbox& box, const std::string& extra = "")
{
    return R"({"callLog": ")" + box.callLogPath() + R"(",
      "settings": {"projectsPath": "/data/projects", "tracesPath": "/data/traces", "reportsPath": "/data/reports"},
      "featureSwitches": [{"name": "Mode", "switches": [{"name": "Simulation", "enabled": false},
                                                        {"name": "Vehicle", "enabled": true}]}],
      "serverVersion": "9.1.0", "cosVersion": "4.2",
      "dpduVersions": [{"version": "1.1", "kind": 2}, {"version": "2.0", "kind": 1}],
      "projects": [{"name": "P1", "vehicleInformations": [{"name": "VI1", "otx": ["JobA", "JobB"]},
                                                          {"name": "VI2", "otx": ["JobA"]}]},
                   {"name": "Empty"}, {"name": "A/B", "vehicleInformations": [{"name": "VI1", "otx": ["Slash"]}]},
                   {"name": "Pr\u00fcf", "vehicleInformations": [{"name": "V\u00e9", "otx": ["\u00c4"]}]}])" +
           extra + "}";
}

// picojson writes "/" as "\/".
std::string picojsonEscape(const std::string& text)
{
    std::string r;
    for (char c : text)
        r += c == '/' ? std::string("\\/") : std::string(1, c);
    return r;
}

struct Answer {
    int status = 0;
    std::string body;
    std::string type;
    std::string exceptionWhat;  // the header the library's answer to an exception names it in
    std::string reason;         // of the status line
};

Answer send(httplib::Client& c, const std::string& method, const std::string& path, const std::string& body = "")
{
    httplib::Result r = method == "GET"    ? c.Get(path.c_str())
                        : method == "PUT"  ? c.Put(path.c_str(), body, "application/json")
                        : method == "POST" ? c.Post(path.c_str(), body, "application/json")
                                           : c.Delete(path.c_str());
    if (!r)
        return {-1, httplib::to_string(r.error()), ""};
    return {r->status, r->body, r->get_header_value("Content-Type"), r->get_header_value("EXCEPTION_WHAT"), r->reason};
}

class RestApi : public ::testing::Test {
protected:
    void start(const std::string& extra = "", std::map<std::string, std::string> env = {})
    {
        box.writeScenario(scenario(box, extra));
        server = std::make_unique<ServerProcess>(box, RestArgs, env);
        port = server->restPort();
        ASSERT_GT(port, 0) << server->output();
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_read_timeout(10, 0);
    }
    Sandbox box;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<httplib::Client> client;
    int port = 0;
};

}  // namespace

TEST_F(RestApi, EachRouteAnswersWithItsStatusAndJsonAndOtherPathsAndMethodsWith404)
{
    writeFile(box.path("install/Update/patch1.zip"), "x");
    start();
    // Names the client sent are not echoed whole beyond 256 characters.
    const std::string longName = std::string(200, 'n') + "/" + std::string(100, 'm');
    const std::string shownName = picojsonEscape(longName.substr(0, 256)) + "...";
    const std::string J = "application/json";
    const std::string ok = R"({"status":"OK"})";
    struct Row {
        const char* method;
        std::string path, body;
        int status;
        std::string answer, type;
    } rows[] = {
        {"GET", "/ryx/v1/health", "", 200, ok, J},
        {"GET", "/ryx/v1/health", "ignored body", 200, ok, J},
        {"GET", "/ryx/v1/version", "", 200, R"({"cosVersion":"4.2","dpduVersion":"2.0","version":"9.1.0"})", J},
        {"GET", "/ryx/v1/configurations", "", 200,
         R"({"ownPath":")" + picojsonEscape(box.path("install")) +
             R"(","projectsPath":"\/data\/projects","reportsPath":"\/data\/reports","tracesPath":"\/data\/traces"})",
         J},
        {"GET", "/ryx/v1/tracing", "", 200, R"({"tracing":false})", J},
        {"PUT", "/ryx/v1/tracing", R"({"tracing":"yes"} trailing text)", 200, ok, J},
        {"GET", "/ryx/v1/tracing", "", 200, R"({"tracing":true})", J},
        {"PUT", "/ryx/v1/tracing", R"({"tracing":0})", 200, ok, J},
        {"GET", "/ryx/v1/tracing", "", 200, R"({"tracing":false})", J},
        // The key of the top object counts, of a key given twice the last.
        {"PUT", "/ryx/v1/tracing", R"({"tracing":[],"x":{"tracing":false}})", 200, ok, J},
        {"GET", "/ryx/v1/tracing", "", 200, R"({"tracing":true})", J},
        {"PUT", "/ryx/v1/tracing", R"({"tracing":true,"tracing":""})", 200, ok, J},
        {"GET", "/ryx/v1/tracing", "", 200, R"({"tracing":false})", J},
        {"GET", "/ryx/v1/simulation", "", 200, R"({"enabled":false})", J},
        {"PUT", "/ryx/v1/simulation", R"({"enable":true})", 200, ok, J},
        {"GET", "/ryx/v1/simulation", "", 200, R"({"enabled":true})", J},
        {"PUT", "/ryx/v1/simulation", R"({"enable":false})", 200, ok, J},
        {"GET", "/ryx/v1/simulation", "", 200, R"({"enabled":false})", J},
        {"GET", "/ryx/v1/projects/P1/otx", "", 200,
         R"({"otx":[{"name":"JobA","vehicleInformation":"VI1"},{"name":"JobB","vehicleInformation":"VI1"},)"
         R"({"name":"JobA","vehicleInformation":"VI2"}]})",
         J},
        {"GET", "/ryx/v1/projects/Empty/otx", "", 200, R"({"otx":[]})", J},
        {"GET", "/ryx/v1/projects/Pr%C3%BCf/otx", "", 200,
         "{\"otx\":[{\"name\":\"\xC3\x84\",\"vehicleInformation\":\"V\xC3\xA9\"}]}", J},
        {"GET", "/ryx/v1/projects/ABC/otx", "", 500, R"({"errorCode":"10","errorMessage":"Project not found: ABC"})", J},
        // An encoded "/" belongs to its segment: a name may hold one, and it never splits a path.
        {"GET", "/ryx/v1/projects/A%2FB/otx", "", 200, R"({"otx":[{"name":"Slash","vehicleInformation":"VI1"}]})", J},
        {"GET", "/ryx/v1/projects/P1%2Fotx", "", 404, "", ""},
        {"GET", "/ryx%2Fv1/health", "", 404, "", ""},
        {"GET", "/ryx/v1/projects//otx", "", 500, R"({"errorCode":"10","errorMessage":"Project not found: "})", J},
        {"GET", "/ryx/v1/projects/" + std::string(300, 'n') + "/otx", "", 500,
         R"({"errorCode":"10","errorMessage":"Project not found: )" + std::string(256, 'n') + R"(..."})", J},
        {"PUT", "/ryx/v1/update", "[]", 200, ok, J},
        {"PUT", "/ryx/v1/update", R"([{"patchName":"patch1.zip","other":1}])", 200, ok, J},
        {"PUT", "/ryx/v1/update", R"([{"patchName":"missing.zip"}])", 500,
         // Named from the installation folder, which stays unsaid.
         R"({"errorCode":"-30","errorMessage":"Update package not found: Update\/missing.zip"})",
         J},
        {"PUT", "/ryx/v1/update", R"([{"patchName":")" + longName + R"("}])", 500,
         R"({"errorCode":"-30","errorMessage":"Update package not found: Update\/)" + shownName + R"("})", J},
        {"PUT", "/ryx/v1/scripts/F1", R"({"script":""})", 200, ok, J},
        {"PUT", "/ryx/v1/scripts/F2", R"({"script":42})", 200, ok, J},
        {"PUT", "/ryx/v1/scripts/F3", R"({"script":"a.json"})", 400, "", ""},
        {"PUT", "/ryx/v1/scripts/f1", R"({"script":"a.json"})", 400, "", ""},
        {"PUT", "/ryx/v1/sequence/abort", "", 200, ok, J},
        // Paths and methods without a route.
        {"GET", "/ryx/v1/projects/ABC", "", 404, "", ""},
        {"GET", "/ryx/v1/health/", "", 404, "", ""},
        {"GET", "/ryx/v1/unknown", "", 404, "", ""},
        {"GET", "/ryx/v1/", "", 404, "", ""},
        {"PUT", "/ryx/v1/health", "", 404, "", ""},
        {"GET", "/ryx/v1/stop", "", 404, "", ""},
        {"GET", "/ryx/v2/health", "", 404, "", ""},
        {"POST", "/ryx/v1/stop", "", 404, "", ""},
        {"DELETE", "/ryx/v1/health", "", 404, "", ""},
    };
    // The status line carries the reason of the final status, not the "OK" set before the handler ran.
    const std::map<int, std::string> reasons = {
        {200, "OK"}, {400, "Bad Request"}, {404, "Not Found"}, {500, "Internal Server Error"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.method) + " " + row.path + " " + row.body);
        Answer a = send(*client, row.method, row.path, row.body);
        EXPECT_EQ(a.status, row.status);
        EXPECT_EQ(a.body, row.answer);
        EXPECT_EQ(a.type, row.type);
        EXPECT_EQ(a.reason, reasons.at(row.status));
    }
    // The update went to the update folder of the installation, in body order.
    auto updates = box.callsOf("installUpdates");
    ASSERT_EQ(updates.size(), 4u);
    EXPECT_EQ(updates[0], "installUpdates\t");
    EXPECT_EQ(updates[1], "installUpdates\t" + box.path("install") + "/Update/patch1.zip");
    // Browsing the projects leaves none selected and the browse flag as it was.
    auto selects = box.callsOf("selectProject");
    ASSERT_FALSE(selects.empty());
    EXPECT_EQ(selects.back(), "selectProject\t");
    EXPECT_EQ(box.callsOf("setConfiguration").back(), "setConfiguration\ttracing=false browseProjects=false");
    // Disabling simulation turns the first other switch on.
    EXPECT_EQ(box.callsOf("setFeatureSwitches").back(), "setFeatureSwitches\tSimulation=false,Vehicle=true");
    EXPECT_EQ(box.callsOf("setFeatureSwitches").front(), "setFeatureSwitches\tSimulation=true,Vehicle=false");

    EXPECT_EQ(send(*client, "PUT", "/ryx/v1/stop", "{}").body, ok);
    EXPECT_EQ(server->waitExit(5000ms), std::optional<int>(0)) << server->output();
}

TEST_F(RestApi, BadBodiesAreRefusedAndChangeNothing)
{
    start();
    std::string deep = std::string(101, '[') + std::string(101, ']');
    std::string deepObject;
    for (int i = 0; i < 101; ++i)
        deepObject += "{\"tracing\":";
    deepObject += "1" + std::string(101, '}');
    // JSON of another kind, or without the key: as a handler that reads it so fails, with the
    // library's answer to an exception (500, no body, the exception's text in a header).
    struct Row {
        std::string path, body;
        int status = 400;
    } rows[] = {
        {"tracing", ""}, {"tracing", "{"}, {"tracing", deepObject}, {"tracing", "[]", 500}, {"tracing", "true", 500},
        {"tracing", R"({"Tracing":true})", 500}, {"tracing", R"("tracing")", 500},
        {"simulation", ""}, {"simulation", "{"}, {"simulation", deep}, {"simulation", R"({"enabled":true})", 500},
        {"simulation", "[{\"enable\":true}]", 500},
        {"update", ""}, {"update", "["}, {"update", deep},
        {"update", "{}", 500}, {"update", R"({"patchName":"a"})", 500}, {"update", R"([{"patchName":"ok.zip"},1])", 500},
        {"update", R"([{"name":"a"}])", 500}, {"update", R"([{"name":"a"},)"},
        {"update", R"([{"patchName":"../../etc/passwd"}])"}, {"update", R"([{"patchName":"/etc/passwd"}])"},
        {"update", R"([{"patchName":"C:\\Windows\\x"}])"}, {"update", R"([{"patchName":"a/../../b"}])"},
        {"update", R"([{"patchName":"ok.zip"},{"patchName":"..\\x"}])"}, {"update", R"([{"patchName":""}])"},
        {"scripts/F1", ""}, {"scripts/F1", "{"}, {"scripts/F1", deep}, {"scripts/F1", "[]", 500},
        {"scripts/F1", R"({"name":"a.json"})", 500}, {"scripts/F1", R"({"script":"../a.json"})"},
        {"scripts/F1", R"({"script":"/etc/passwd"})"}, {"scripts/F2", R"({"script":"D:x.json"})"},
        {"scripts/F2", R"({"script":"sub/../../x.json"})"}, {"scripts/F2", R"({"script":"..\\x.json"})"},
        // The button is looked at after the body was parsed, before its key is taken.
        {"scripts/F3", "{"}, {"scripts/F3", "[]"}, {"scripts/f1", R"({"name":"a.json"})"},
    };
    auto before = box.calls().size();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path + " " + row.body.substr(0, 60));
        Answer a = send(*client, "PUT", "/ryx/v1/" + row.path, row.body);
        EXPECT_EQ(a.status, row.status);
        EXPECT_EQ(a.body, "");
        EXPECT_EQ(a.exceptionWhat.empty(), row.status != 500) << a.exceptionWhat;
    }
    // Not one call reached the client library.
    auto calls = box.calls();
    std::vector<std::string> after(calls.begin() + static_cast<long>(before), calls.end());
    EXPECT_TRUE(after.empty()) << after.front();
    EXPECT_EQ(send(*client, "GET", "/ryx/v1/health").status, 200);
}

TEST_F(RestApi, LibraryFailuresBecomeErrorAnswers)
{
    // Start-up reads settings, versions and configuration too: the faults skip those calls.
    start(R"(, "faults": [
        {"call": "getSettings", "code": -7, "message": "settings gone", "skip": 1},
        {"call": "getServerVersion", "code": 0, "message": "no version", "skip": 1},
        {"call": "getFeatureSwitches", "code": 2147483647, "message": "own", "detail": "switch detail"},
        {"call": "getConfiguration", "code": -2147483648, "message": "config \u00e4", "skip": 2},
        {"call": "installUpdates", "code": 31, "message": "cannot install"},
        {"call": "getPortForwardings", "code": 32, "message": "no forwardings"}
    ])");
    struct Row {
        std::string method, path, body, code, message;
    } rows[] = {
        {"GET", "configurations", "", "-7", "settings gone"},
        {"GET", "tracing", "", "-7", "settings gone"},
        {"GET", "version", "", "0", "no version"},
        {"GET", "simulation", "", "2147483647", "switch detail"},
        {"PUT", "simulation", R"({"enable":true})", "2147483647", "switch detail"},
        {"GET", "projects/P1/otx", "", "-2147483648", "config \xC3\xA4"},
        {"PUT", "tracing", R"({"tracing":true})", "-2147483648", "config \xC3\xA4"},
        {"PUT", "update", "[]", "31", "cannot install"},
        {"PUT", "sequence/abort", "", "32", "no forwardings"},
        {"PUT", "scripts/F1", R"({"script":"x.json"})", "32", "no forwardings"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method + " " + row.path);
        Answer a = send(*client, row.method, "/ryx/v1/" + row.path, row.body);
        EXPECT_EQ(a.status, 500);
        EXPECT_EQ(a.body, R"({"errorCode":")" + row.code + R"(","errorMessage":")" + row.message + "\"}");
        EXPECT_EQ(a.type, "application/json");
    }
    EXPECT_EQ(send(*client, "GET", "/ryx/v1/health").status, 200);
}

TEST_F(RestApi, IdleKeepAliveConnectionsDoNotBlockNewClients)
{
    start();
    // Three times the workers the pool starts with hold idle connections: some never send
    // a byte, others made one request and keep their connection open.
    std::vector<int> idle(24, -1);
    std::vector<std::unique_ptr<httplib::Client>> kept(16);
    std::vector<std::thread> openers;
    for (std::size_t i = 0; i < idle.size(); ++i)
        openers.emplace_back([&, i] {
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
                idle[i] = fd;
            else
                ::close(fd);
        });
    for (std::size_t i = 0; i < kept.size(); ++i)
        openers.emplace_back([&, i] {
            kept[i] = std::make_unique<httplib::Client>("127.0.0.1", port);
            kept[i]->set_keep_alive(true);
            kept[i]->set_read_timeout(10, 0);
            send(*kept[i], "GET", "/ryx/v1/health");
        });
    for (auto& t : openers)
        t.join();
    for (int fd : idle)
        ASSERT_GE(fd, 0);
    std::this_thread::sleep_for(1000ms);  // all of them are idle now

    httplib::Client fresh("127.0.0.1", port);
    fresh.set_connection_timeout(5, 0);
    fresh.set_read_timeout(5, 0);
    Answer a = send(fresh, "GET", "/ryx/v1/health");
    EXPECT_EQ(a.status, 200);
    for (int fd : idle)
        ::close(fd);
}

TEST_F(RestApi, BoundedLoadLosesNoAnswer)
{
    // No call log: the load measures the server, not the log file.
    box.writeScenario(R"({"serverVersion": "9.1.0", "cosVersion": "4.2"})");
    server = std::make_unique<ServerProcess>(box, RestArgs);
    port = server->restPort();
    ASSERT_GT(port, 0) << server->output();
    const char* paths[] = {"/ryx/v1/health", "/ryx/v1/version", "/ryx/v1/tracing", "/ryx/v1/simulation",
                           "/ryx/v1/configurations"};
    std::atomic<int> answered{0}, failed{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 16; ++t)
        clients.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            c.set_read_timeout(5, 0);
            for (int i = 0; i < 2000; ++i) {
                auto r = c.Get(paths[(i + t) % 5]);
                if (r && r->status == 200 && !r->body.empty())
                    ++answered;
                else
                    ++failed;
            }
        });
    for (auto& c : clients)
        c.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(answered.load(), 16 * 2000);
}

TEST(RestListener, SecondServerOnTheSamePortFailsClearly)
{
    Sandbox box;
    ServerProcess first(box, RestArgs);
    int port = first.restPort();
    ASSERT_GT(port, 0) << first.output();
    Sandbox other;
    ServerProcess second(other, RestArgs, {{"RYX_SERVER_REST_PORT", std::to_string(port)}});
    auto code = second.waitExit(10000ms);
    ASSERT_TRUE(code.has_value()) << second.output();
    EXPECT_EQ(*code, ryx_server::ExitRestServerFailed) << second.output();
    EXPECT_NE(second.output().find("REST server could not be started on port " + std::to_string(port)),
              std::string::npos)
        << second.output();
    EXPECT_EQ(second.output().find("REST server started"), std::string::npos);
    // The first one still owns the port and answers.
    httplib::Client c("127.0.0.1", port);
    auto r = c.Get("/ryx/v1/health");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST(RestAnswers, VersionWithoutDpduAndSwitchNamesInOtherCase)
{
    Sandbox box;
    box.writeScenario(R"({"dpduVersions": [{"version": "3", "kind": 2}],
        "featureSwitches": [{"name": "A", "switches": [{"name": "simulation", "enabled": true}]},
                            {"name": "B", "switches": [{"name": "Simulation", "enabled": true}]},
                            {"name": "C", "switches": [{"name": "Other", "enabled": true}]}]})");
    ServerProcess server(box, RestArgs);
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();
    httplib::Client c("127.0.0.1", port);
    auto r = c.Get("/ryx/v1/version");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, R"({"cosVersion":"1.0","version":"1.0.0"})");
    r = c.Get("/ryx/v1/simulation");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, R"({"enabled":true})");
    // Disabling stops after the group where both changes were made.
    r = c.Put("/ryx/v1/simulation", R"({"enable":false})", "application/json");
    ASSERT_TRUE(r);
    r = c.Get("/ryx/v1/simulation");
    EXPECT_EQ(r->body, R"({"enabled":false})");
}
