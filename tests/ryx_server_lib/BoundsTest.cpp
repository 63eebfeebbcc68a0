// The REST listener under concurrency, bounds and malformed requests, on 127.0.0.1 only.
#include "ServerProcess.h"
#include "HostileClients.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <future>
#include <thread>

using namespace ryxtest;

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> BoundsArgs = {"--REST", "--non_interactive", "127.0.0.1", "0"};

// A server built with the address sanitizer, as this test is then, holds what its allocator
// keeps aside (freed memory in quarantine, shadow memory): its figures are not its own.
#ifdef __SANITIZE_ADDRESS__
constexpr bool ServerMemoryIsItsOwn = false;
#else
constexpr bool ServerMemoryIsItsOwn = true;
#endif

// Two projects with a vehicle information of the same name and different jobs.
const char* const TwoProjects = R"({"projects": [
    {"name": "P1", "vehicleInformations": [{"name": "Car", "otx": ["A1", "A2"]}]},
    {"name": "P2", "vehicleInformations": [{"name": "Car", "otx": ["B1"]}]}]})";

std::size_t threadsOf(pid_t pid)
{
    std::error_code ec;
    std::size_t n = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/task", ec), end;
         !ec && it != end; it.increment(ec))
        ++n;
    return n;
}

// A body in chunks of 64 KiB, with its last chunk.
std::string chunked(const std::string& body)
{
    std::string out;
    for (std::size_t at = 0; at < body.size(); at += 65536) {
        std::size_t n = std::min<std::size_t>(65536, body.size() - at);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        out += size + body.substr(at, n) + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// What the server's end of the connection from `clientPort` holds unsent, in bytes.
std::size_t unsentTo(int serverPort, int clientPort)
{
    std::ifstream in("/proc/net/tcp");
    char local[32], remote[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", serverPort);
    std::snprintf(remote, sizeof remote, "0100007F:%04X", clientPort);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string slot, l, r, state, queues;
        fields >> slot >> l >> r >> state >> queues;
        if (l == local && r == remote)
            return std::stoul(queues.substr(0, queues.find(':')), nullptr, 16);
    }
    return 0;
}

// A project and "long.json", a sequence that selects it and runs a job of 30 s.
void layLongSequence(Sandbox& box)
{
    box.writeScenario(R"({"callLog": ")" + box.callLogPath() + R"(",
        "projects": [{"name": "P1", "vehicleInformations": [{"name": "VI1", "otx": ["A"]}]}],
        "jobs": {"durationMs": 30000}})");
    box.writeScript("long.json", R"({"type": 400, "resultLight": true, "actions": [
        {"type": 403, "projectName": "P1", "vehicleInformation": "VI1"}, {"type": 402, "serviceName": "A"}]})");
}

// Runs "long.json" over the diagnostic port; once its job runs, the sequence holds the selection.
std::future<std::string> startLongSequence(const Sandbox& box, int diag)
{
    auto run = std::async(std::launch::async, [diag] { return diagCommand(diag, "RUN long.json", 30000ms); });
    auto until = Clock::now() + 5s;
    while (box.callsOf("executeService").empty() && Clock::now() < until)
        std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(box.callsOf("executeService").empty());
    return run;
}

std::string request(const std::string& method, const std::string& path, const std::string& extraHeaders = "",
                    const std::string& body = "")
{
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n" + body;
}

}  // namespace

TEST(RestLoad, ConcurrentOtxOverTwoProjectsAndASequenceEachGetTheirOwnSelection)
{
    Sandbox box;
    box.writeScenario(TwoProjects);
    std::string actions;
    for (int i = 0; i < 20; ++i)
        actions += std::string(i ? "," : "") + R"({"type": 403, "projectName": ")" + (i % 2 ? "P2" : "P1") +
                   R"(", "vehicleInformation": "Car"})";
    box.writeScript("select.json", R"({"type": 400, "resultLight": true, "actions": [)" + actions + "]}");
    ServerProcess server(box, BoundsArgs);
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();
    int diag = server.diagPort();
    ASSERT_GT(diag, 0) << server.output();

    const std::string expected[2] = {
        R"({"otx":[{"name":"A1","vehicleInformation":"Car"},{"name":"A2","vehicleInformation":"Car"}]})",
        R"({"otx":[{"name":"B1","vehicleInformation":"Car"}]})"};
    std::atomic<int> right{0}, wrong{0}, failed{0};
    std::atomic<bool> loading{true};
    std::vector<std::thread> clients;
    for (int t = 0; t < 40; ++t)
        clients.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            c.set_read_timeout(10, 0);
            auto end = Clock::now() + 60s;  // only against a hang: every request is expected
            for (int i = 0; i < 100 && Clock::now() < end; ++i) {
                int p = (i + t) % 2;
                auto r = c.Get(p ? "/ryx/v1/projects/P2/otx" : "/ryx/v1/projects/P1/otx");
                if (!r || r->status != 200)
                    ++failed;
                else if (r->body != expected[p])
                    ++wrong;
                else
                    ++right;
            }
        });
    // A sequence selecting back and forth meanwhile must keep its own selection as well.
    std::thread sequences([&] {
        for (int i = 0; i < 10 && loading; ++i)
            EXPECT_EQ(diagCommand(diag, "RUN select.json"), "HANDLED");
    });
    for (auto& c : clients)
        c.join();
    loading = false;
    sequences.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(right.load(), 4000);
    EXPECT_EQ(server.output().find("Exception caught"), std::string::npos) << server.output();
}

TEST(RestLoad, OrdinaryClientsOfTheSelectingAndTheUpdateRoutesAreAllAnswered)
{
    // 65,000 packages, none of them there: each list is answered 500 once it was built.
    std::string updateList = "[";
    while (updateList.size() < 1000 * 1000)
        updateList += R"({"patchName":1},)";
    updateList.back() = ']';
    const std::string putList = request("PUT", "/ryx/v1/update", "Content-Length: " +
                                        std::to_string(updateList.size()) + "\r\n", updateList);
    const std::string otxP1 = R"({"otx":[{"name":"A1","vehicleInformation":"Car"},{"name":"A2","vehicleInformation":"Car"}]})";
    struct Case {
        const char* what;
        std::string installFolder;  // below the sandbox, when not the usual one
        std::function<void(int port)> run;
    } cases[] = {
        // They wait for each other's short select-and-read, never for a sequence.
        {"200 keep-alive clients ask for the jobs of a project, no sequence runs", "",
         [&](int port) {
             std::atomic<int> right{0};
             std::vector<std::string> wrong(200);
             std::vector<std::thread> clients;
             for (int t = 0; t < 200; ++t)
                 clients.emplace_back([&, t] {
                     httplib::Client c("127.0.0.1", port);
                     c.set_keep_alive(true);
                     c.set_read_timeout(20, 0);
                     for (int i = 0; i < 25; ++i) {
                         auto r = c.Get("/ryx/v1/projects/P1/otx");
                         if (r && r->status == 200 && r->body == otxP1)
                             ++right;
                         else if (wrong[t].empty())
                             wrong[t] = r ? std::to_string(r->status) + " " + r->body : httplib::to_string(r.error());
                     }
                 });
             for (auto& c : clients)
                 c.join();
             EXPECT_EQ(right.load(), 200 * 25);
             for (const auto& w : wrong)
                 EXPECT_EQ(w, "");
         }},
        // Together they do not fit in what requests may hold: served one after another.
        {"8 update lists of a megabyte at once", "",
         [&](int port) {
             for (const auto& head : concurrentRequests(port, 8, putList, 60s))
                 EXPECT_EQ(head.substr(0, 12), "HTTP/1.1 500") << head;
         }},
        {"an update list alone with an installation folder of 420 characters",
         std::string(200, 'i') + "/" + std::string(200, 'j'),
         [&](int port) {
             for (const auto& head : concurrentRequests(port, 1, putList, 60s))
                 EXPECT_EQ(head.substr(0, 12), "HTTP/1.1 500") << head;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        box.writeScenario(TwoProjects);
        std::map<std::string, std::string> env;
        if (!c.installFolder.empty()) {
            std::filesystem::create_directories(box.path(c.installFolder + "/Update"));
            env["BRAMKIT_INSTALLATION_PATH"] = box.path(c.installFolder);
            ASSERT_GE(env["BRAMKIT_INSTALLATION_PATH"].size(), 420u);
        }
        ServerProcess server(box, BoundsArgs, env);
        int port = server.restPort();
        ASSERT_GT(port, 0) << server.output();
        c.run(port);
    }
}

TEST(RestBounds, OversizedSlowAndMalformedRequestsAreAnsweredAndDropped)
{
    Sandbox box;
    box.writeScenario(TwoProjects);
    ServerProcess server(box, BoundsArgs, {{"RYX_SERVER_REQUEST_DEADLINE_MS", "1500"}});
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();

    const std::string big(2 * 1024 * 1024, ' ');
    const std::string hidden = request("GET", "/ryx/v1/health");
    const std::string hiddenStop = request("PUT", "/ryx/v1/stop", "Content-Length: 2\r\n", "{}");
    const std::string tracing = R"({"tracing":true})";
    const std::string tracingOff = R"({"tracing":false})";
    const std::string largeTracing = R"({"tracing":false,"note":")" + std::string(20000, 'n') + "\"}";
    // The body in one chunk whose size line is `size`.
    auto oneChunk = [&](const std::string& size) {
        return request("PUT", "/ryx/v1/tracing", "Transfer-Encoding: chunked\r\n",
                       size + "\r\n" + tracing + "\r\n0\r\n\r\n");
    };
    // The body in chunks, its last one followed by the trailer `fields`.
    auto withTrailer = [&](const std::string& fields) {
        std::string body = chunked(tracing);
        return request("PUT", "/ryx/v1/tracing", "Transfer-Encoding: chunked\r\n",
                       body.substr(0, body.size() - 2) + fields + "\r\n");
    };
    std::string manyHeaders;
    for (int i = 0; i < 200; ++i)
        manyHeaders += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'h') + "\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        int status;
        bool closes;  // the server ends the connection at once after the answer
        std::size_t pieces = 1;
        std::chrono::milliseconds pause{0};
        std::size_t answers = 1;
        bool notStored = false;  // the server's peak memory grows by less than the body
        std::string answer = "";  // what the reply holds besides
    } cases[] = {
        {"body beyond the limit", request("PUT", "/ryx/v1/tracing", "Content-Length: " + std::to_string(big.size()) +
                                                                        "\r\n", big),
         413, true},
        {"header block beyond the limit", request("GET", "/ryx/v1/health", manyHeaders), 431, true},
        {"slow sender", request("GET", "/ryx/v1/health", "X-Slow: 1\r\nX-Slower: 2\r\n"), 408, true, 60, 100ms},
        {"number out of range", request("PUT", "/ryx/v1/tracing", "Content-Length: 16\r\n", R"({"tracing":1e400})"),
         400, false},
        {"encoded NUL in a name", request("GET", "/ryx/v1/projects/P1%00x/otx"), 400, false},
        {"PUT without length acts at once", request("PUT", "/ryx/v1/sequence/abort"), 200, false},
        {"body longer than announced, then a request",
         request("PUT", "/ryx/v1/tracing", "Content-Length: 5\r\n", R"({"tracing":true})") +
             request("GET", "/ryx/v1/health"),
         400, true, 1, 0ms, 2},
        {"chunked body beyond the limit",
         request("PUT", "/ryx/v1/tracing", "Transfer-Encoding: chunked\r\n",
                 chunked(R"({"tracing":true,"x":")" + std::string(3 * 1024 * 1024, 'x') + "\"}")),
         413, true, 1, 0ms, 1, true},
        {"chunked body within the limit", request("PUT", "/ryx/v1/tracing", "Transfer-Encoding: chunked\r\n",
                                                  chunked(tracing)),
         200, false},
        {"length and chunks, a request hidden after the chunks",
         request("PUT", "/ryx/v1/tracing", "Content-Length: 40\r\nTransfer-Encoding: chunked\r\n",
                 chunked(tracing) + hidden),
         400, true},
        {"two different lengths, a request hidden after the shorter",
         request("PUT", "/ryx/v1/stop", "Content-Length: 0\r\nContent-Length: " +
                                            std::to_string(hidden.size()) + "\r\n",
                 hidden),
         400, true},
        {"chunk size written 0x10", oneChunk("0x10"), 400, true},
        {"chunk size written +10", oneChunk("+10"), 400, true},
        {"chunk size after a blank", oneChunk(" 10"), 400, true},
        {"chunk size with an extension", oneChunk("10;name=value"), 200, false},
        // Its value counts, not its digits.
        {"chunk size of nine digits with leading zeros",
         request("PUT", "/ryx/v1/tracing", "Transfer-Encoding: chunked\r\n",
                 "000000011\r\n" + tracingOff + "\r\n0\r\n\r\n"),
         200, false, 1, 0ms, 1, false, R"({"status":"OK"})"},
        // Trailer fields are allowed and ignored, unless they frame the body or are no field line.
        {"a chunked body with a trailer field", withTrailer("X-Check: 1\r\n"), 200, false, 1, 0ms, 1, false,
         R"({"status":"OK"})"},
        {"a chunked body with two trailer fields", withTrailer("X-Check: 1\r\nX-Other:\r\n"), 200, false, 1, 0ms, 1,
         false, R"({"status":"OK"})"},
        {"a trailer field giving a length", withTrailer("Content-Length: 5\r\n"), 400, true},
        {"a trailer line without a colon", withTrailer("X-Check 1\r\n"), 400, true},
        {"a trailer field ending in a bare LF", withTrailer("X-Check: 1\n"), 400, true},
        {"a coding other than chunks", request("PUT", "/ryx/v1/tracing", "Transfer-Encoding: gzip, chunked\r\n",
                                               chunked(tracing)),
         400, true},
        // A body no route reads is dropped, never served as the request it spells.
        {"a GET whose body is a stop", request("GET", "/ryx/v1/health", "Content-Length: " +
                                                    std::to_string(hiddenStop.size()) + "\r\n", hiddenStop),
         200, false, 1, 0ms, 1, false, R"({"status":"OK"})"},
        {"a GET whose chunked body is a stop",
         request("GET", "/ryx/v1/health", "Transfer-Encoding: chunked\r\n", chunked(hiddenStop)), 400, true},
        {"an unrouted method whose body is a stop", request("OPTIONS", "/ryx/v1/health", "Content-Length: " +
                                                                std::to_string(hiddenStop.size()) + "\r\n", hiddenStop),
         404, false},
        {"a range of two parts", request("GET", "/ryx/v1/health", "Range: bytes=0-1,3-4\r\n"), 200, false, 1, 0ms, 1,
         false, "\r\n\r\n{\"status\":\"OK\"}"},
        // A Range header is ignored, whatever it holds: the route runs.
        {"a range that is no number", request("PUT", "/ryx/v1/tracing", "Range: bytes=x\r\nContent-Length: 17\r\n",
                                               tracingOff),
         200, false, 1, 0ms, 1, false, R"({"status":"OK"})"},
        {"a range that ends before it begins", request("GET", "/ryx/v1/health", "Range: bytes=5-1\r\n"), 200, false, 1,
         0ms, 1, false, R"({"status":"OK"})"},
        {"a range of another unit", request("GET", "/ryx/v1/health", "range: items=1-2\r\n"), 200, false, 1, 0ms, 1,
         false, R"({"status":"OK"})"},
        {"a range of a 20-digit start", request("GET", "/ryx/v1/health", "RANGE: bytes=12345678901234567890-\r\n"), 200,
         false, 1, 0ms, 1, false, R"({"status":"OK"})"},
        {"fields whose names begin as Range's", request("GET", "/ryx/v1/health", "Ran: 1\r\nRanges: bytes=x\r\n"), 200,
         false, 1, 0ms, 1, false, R"({"status":"OK"})"},
        {"HTTP/1.0 without keep-alive", "GET /ryx/v1/health HTTP/1.0\r\n\r\n", 200, true},
        // The options of a connection are tokens of any case.
        {"HTTP/1.0 with keep-alive in lower case", "GET /ryx/v1/health HTTP/1.0\r\nConnection: keep-alive\r\n\r\n",
         200, false, 1, 0ms, 1, false, "\r\nConnection: keep-alive\r\n"},
        {"HTTP/1.0 with Keep-Alive among other options",
         "GET /ryx/v1/health HTTP/1.0\r\nConnection: TE, Keep-Alive\r\n\r\n", 200, false, 1, 0ms, 1, false,
         "\r\nConnection: keep-alive\r\n"},
        {"HTTP/1.1 with Close in upper case", request("GET", "/ryx/v1/health", "Connection: Close\r\n"), 200, true},
        // HTTP/1.1 requires one Host.
        {"HTTP/1.1 without Host", "GET /ryx/v1/health HTTP/1.1\r\n\r\n", 400, true},
        {"a stop without Host", "PUT /ryx/v1/stop HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 400, true},
        {"two Host fields", request("GET", "/ryx/v1/health", "Host: 127.0.0.2\r\n"), 400, true},
        // An empty Host is allowed; a value that is no host is not.
        {"an empty Host", "GET /ryx/v1/health HTTP/1.1\r\nHost:\r\n\r\n", 200, false, 1, 0ms, 1, false,
         R"({"status":"OK"})"},
        {"an empty Host and another", "GET /ryx/v1/health HTTP/1.1\r\nHost:\r\nHost: 127.0.0.1\r\n\r\n", 400, true},
        {"a Host with a port and one in brackets",
         "GET /ryx/v1/health HTTP/1.1\r\nHost: [::1]:8011\r\n\r\n", 200, false, 1, 0ms, 1, false, R"({"status":"OK"})"},
        {"a Host with a blank", "GET /ryx/v1/health HTTP/1.1\r\nHost: a b\r\n\r\n", 400, true},
        {"a Host that is a list", "GET /ryx/v1/health HTTP/1.1\r\nHost: a, b\r\n\r\n", 400, true},
        {"a Host with user information", "GET /ryx/v1/health HTTP/1.1\r\nHost: u:p@x\r\n\r\n", 400, true},
        {"a field line beyond what the library takes", request("GET", "/ryx/v1/health", "X-Long: " + std::string(9000, 'l') + "\r\n"),
         431, true},
        // A length the library would not see leaves its body to be served as the next request.
        {"a blank before the colon of the length of a body that is a stop",
         request("GET", "/ryx/v1/health", "Content-Length : " + std::to_string(hiddenStop.size()) + "\r\n", hiddenStop),
         400, true},
        {"a tab before the colon of the length of a body that is a stop",
         request("GET", "/ryx/v1/health", "Content-Length\t: " + std::to_string(hiddenStop.size()) + "\r\n", hiddenStop),
         400, true},
        {"a length without its colon", request("GET", "/ryx/v1/health", "Content-Length " +
                                                  std::to_string(hiddenStop.size()) + "\r\n", hiddenStop),
         400, true},
        {"a length on a line ending in a bare LF", request("GET", "/ryx/v1/health", "Content-Length: " +
                                                                std::to_string(hiddenStop.size()) + "\n", hiddenStop),
         400, true},
        {"a length folded into the line before", request("GET", "/ryx/v1/health", "X-A: 1\r\n Content-Length: " +
                                                              std::to_string(hiddenStop.size()) + "\r\n", hiddenStop),
         400, true},
        {"a field name that is no token", request("GET", "/ryx/v1/health", "X(y): 1\r\n"), 400, true},
        // The body is the route's JSON whatever the type says, up to the route's own limit.
        {"a form type on a body of 20 kB", request("PUT", "/ryx/v1/tracing", "Content-Type: application/x-www-form-urlencoded\r\n"
                                                   "Content-Length: " + std::to_string(largeTracing.size()) + "\r\n", largeTracing),
         200, false, 1, 0ms, 1, false, R"({"status":"OK"})"},
        {"a multipart type on a body", request("PUT", "/ryx/v1/tracing", "Content-Type: multipart/form-data; boundary=b\r\n"
                                               "Content-Length: " + std::to_string(tracingOff.size()) + "\r\n", tracingOff),
         200, false, 1, 0ms, 1, false, R"({"status":"OK"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        long peakBefore = memoryKb(server.pid(), "VmHWM:");
        RawReply r = rawExchange(port, c.bytes, c.closes ? 4000ms : 500ms, c.pieces, c.pause);
        if (c.notStored)
            EXPECT_LT(memoryKb(server.pid(), "VmHWM:") - peakBefore, 4096);
        EXPECT_EQ(statusOf(r.bytes), c.status) << r.bytes.substr(0, 200);
        EXPECT_EQ(r.closed, c.closes) << r.bytes.substr(0, 400);
        // Nothing hidden is answered, and an answer after which the connection ends says so.
        std::size_t answers = 0, last = 0;
        for (std::size_t at = r.bytes.find("HTTP/1.1 "); at != std::string::npos; at = r.bytes.find("HTTP/1.1 ", at + 1))
            ++answers, last = at;
        EXPECT_EQ(answers, c.answers) << r.bytes.substr(0, 400);
        EXPECT_NE(r.bytes.find(c.answer), std::string::npos) << r.bytes.substr(0, 400);
        if (c.closes) {
            std::string head = r.bytes.substr(last, r.bytes.find("\r\n\r\n", last) - last);
            EXPECT_NE(head.find("\r\nConnection: close"), std::string::npos) << head;
            EXPECT_EQ(head.find("Keep-Alive"), std::string::npos) << head;
        }
    }
    EXPECT_EQ(server.waitExit(0ms), std::nullopt) << "a hidden PUT stop was served";
    httplib::Client client("127.0.0.1", port);
    auto health = client.Get("/ryx/v1/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

// Large bodies that sent 600 kB of a megabyte and then nothing, opened again when the server
// ends them: the room follows what they sent, and where they fill it, those that sent nothing
// for a while give it back to the bodies that wait for it. Small bodies of another client are
// served meanwhile.
TEST(RestBounds, SmallBodiesAreServedBesideStalledLargeOnes)
{
    Sandbox box;
    ServerProcess server(box, BoundsArgs);
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();
    auto puts = [port] {
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        client.set_read_timeout(5, 0);
        std::map<int, int> statuses;
        for (int i = 0; i < 20; ++i) {
            auto r = client.Put("/ryx/v1/tracing", R"({"tracing":false})", "application/json");
            ++statuses[r ? r->status : 0];
        }
        return statuses;
    };
    auto settle = [](const std::vector<const Tricklers*>& stalled, std::size_t bursts) {
        auto sent = [&] {
            std::size_t n = 0;
            for (const auto* s : stalled)
                n += s->burstsSent();
            return n;
        };
        for (auto until = Clock::now() + 20s; sent() < bursts && Clock::now() < until;)
            std::this_thread::sleep_for(50ms);
        return sent();
    };
    Tricklers first(port, 80, Trickle::Stalled);
    ASSERT_GE(settle({&first}, 80), 80u);
    EXPECT_EQ(puts(), (std::map<int, int>{{200, 20}})) << "beside 80 stalled bodies";
    // 50 more: together more than the room holds.
    Tricklers more(port, 50, Trickle::Stalled);
    settle({&first, &more}, 130);
    EXPECT_EQ(puts(), (std::map<int, int>{{200, 20}})) << "beside 130 stalled bodies";
    EXPECT_GT(first.opened() + more.opened(), 130u) << "no stalled body was ended";
}

// Pauses within the request's deadline are waited for, whatever part of the request they
// fall in; past it the request is answered 408. The rows run at once: each waits seconds.
TEST(RestBounds, PausesWithinTheDeadlineAreWaitedForAndPastItAnswered408)
{
    Sandbox box;
    ServerProcess server(box, BoundsArgs, {{"RYX_SERVER_REQUEST_DEADLINE_MS", "8000"}});
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();
    const std::string put = request("PUT", "/ryx/v1/tracing", "Content-Length: 17\r\n");
    struct Case {
        const char* what;
        std::string first, rest;  // sent with the pause between
        std::chrono::milliseconds pause;
        int status;
    } cases[] = {
        {"a pause of 6 s in the body", put + R"({"tracing":)", "false}", 6000ms, 200},
        {"a pause of 6 s in the headers", "GET /ryx/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n", "\r\n", 6000ms, 200},
        {"a pause in the headers past the deadline", "GET /ryx/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n", "\r\n",
         10000ms, 408},
        {"a pause in the request line past the deadline", "GET /ryx/v1/hea", "lth HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
         10000ms, 408},
        {"a pause in the body past the deadline", put + R"({"tracing":)", "false}", 10000ms, 408},
    };
    std::vector<std::future<std::string>> answers;
    for (const auto& c : cases)
        answers.push_back(std::async(std::launch::async, [&] {
            int fd = ryxtest::detail::connectTo(port);
            if (fd < 0)
                return std::string();
            auto begin = Clock::now();
            ::send(fd, c.first.data(), c.first.size(), MSG_NOSIGNAL);
            // An answer during the pause ends it.
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(c.pause.count())) == 0)
                ::send(fd, c.rest.data(), c.rest.size(), MSG_NOSIGNAL);
            std::string answer = ryxtest::detail::readAnswer(fd, begin + 15s);
            ::close(fd);
            return answer;
        }));
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        std::string answer = answers[i].get();
        EXPECT_EQ(statusOf(answer), cases[i].status) << answer;
    }
}

// Paths of every length a request line may hold, and header values the library matches
// against patterns, on a server whose threads run on stacks of 256 kB: none costs stack by its
// length, each is answered, and the server stays up.
TEST(RestBounds, LongPathsAndRangesAreAnsweredOnSmallThreadStacks)
{
    Sandbox box;
    box.writeScenario(TwoProjects);
    ServerProcess server(box, BoundsArgs, {}, false, 0, 256 * 1024);
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();
    // "GET " + path + " HTTP/1.1\r\n" within the library's 8,192 bytes.
    const std::size_t longest = 8192 - 4 - 11;
    auto path = [](std::size_t length) { return length == 1 ? std::string("/") : "/ryx/v1/" + std::string(length - 8, 'a'); };
    auto ranges = [](std::size_t count) {
        std::string value = "bytes=0-1";
        for (std::size_t i = 1; i < count; ++i)
            value += ",0-1";
        return "Range: " + value + "\r\n";
    };
    const std::string once = "Connection: close\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {
        {"a path of 1", request("GET", path(1), once), 404},
        {"a path of 4,000", request("GET", path(4000), once), 404},
        {"a path of 8,100", request("GET", path(8100), once), 404},
        {"the longest path", request("GET", path(longest), once), 404},
        {"a path beyond the request line", request("GET", path(longest + 1), once), 414},
        {"HEAD of the longest path", request("HEAD", path(longest - 1), once), 404},
        {"PUT of the longest path", request("PUT", path(longest), once + "Content-Length: 2\r\n", "{}"), 404},
        {"a path of 8,000 slashes", request("GET", "/ryx/v1" + std::string(8000, '/'), once), 404},
        {"a project name of 8,000", request("GET", "/ryx/v1/projects/" + std::string(8000, 'p') + "/otx", once), 500},
        {"a range of 60 parts", request("GET", "/ryx/v1/health", once + ranges(60)), 200},
        {"a range of 2,000 parts", request("GET", "/ryx/v1/health", once + ranges(2000)), 431},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawReply r = rawExchange(port, c.bytes, 3000ms);
        EXPECT_EQ(statusOf(r.bytes), c.status) << r.bytes.substr(0, 200);
        httplib::Client client("127.0.0.1", port);
        auto health = client.Get("/ryx/v1/health");
        ASSERT_TRUE(health) << server.output();
        EXPECT_EQ(health->status, 200);
    }
    EXPECT_EQ(server.waitExit(0ms), std::nullopt);
}

// Update lists of 8,000 names (232 kB) from many clients at once to an idle server: the
// lists being built take what room the bodies leave, so that bodies still arriving find it
// full for a while, and wait for it.
TEST(RestLoad, UpdateListsOfManyClientsOfAnIdleServerAreAllServed)
{
    Sandbox box;
    box.writeScenario(TwoProjects);
    ServerProcess server(box, BoundsArgs);
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();
    const std::string list = updateList(8000);
    ASSERT_GT(list.size(), 230000u);
    // Their bodies alone hold 56 MB of the 64 MB.
    const int clients = 240, lists = 1;
    auto statuses = keptAliveStatuses(port, clients, lists, [&](httplib::Client& c) {
        return c.Put("/ryx/v1/update", list, "application/json");
    });
    // No package of the lists is there: each is answered once it was built.
    EXPECT_EQ(statuses, (std::map<int, int>{{500, clients * lists}}));
}

TEST(RestBounds, DiagnosticPortConnectionsAreBoundedLikeTheRestOnes)
{
    Sandbox box;
    ServerProcess server(box, BoundsArgs, {{"RYX_CPP_DIAG_DEADLINE_MS", "1500"}});
    int diag = server.diagPort();
    ASSERT_GT(diag, 0) << server.output();
    struct Case {
        const char* what;
        std::string bytes;
        std::string reply;
    } cases[] = {
        {"nothing sent", "", ""},
        {"a line that never ends", "RUN a.json", ""},
        {"a line, then nothing", "PING\n", "PONG\n"},
        {"a line beyond 64 KiB", std::string(65537, 'x') + "\n", "ERROR line too long\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawReply r = rawExchange(diag, c.bytes, 5000ms);
        EXPECT_EQ(r.bytes, c.reply);
        EXPECT_TRUE(r.closed) << "the connection is held past its deadline";
    }
    // Beyond the connections served at once the next ones wait for a place, which the
    // deadline frees.
    std::vector<int> idle;
    for (int i = 0; i < 300; ++i)
        if (int fd = ryxtest::detail::connectTo(diag); fd >= 0)
            idle.push_back(fd);
    EXPECT_EQ(idle.size(), 300u);
    EXPECT_EQ(diagCommand(diag, "PING", 5000ms), "PONG");
    for (int fd : idle)
        ::close(fd);
}

TEST(RestBounds, BurstsAreTakenIdleWorkersEndAndStopEndsWhateverClientsDo)
{
    Sandbox box;
    ServerProcess server(box, BoundsArgs, {{"RYX_SERVER_REQUEST_DEADLINE_MS", "20000"}});
    int port = server.restPort();
    ASSERT_GT(port, 0) << server.output();
    // The listening line comes before the first workers start; an answer comes after.
    ASSERT_TRUE(httplib::Client("127.0.0.1", port).Get("/ryx/v1/health"));
    std::size_t threadsBefore = threadsOf(server.pid());

    // 200 new connections at once, one request each: none waits for a place in the backlog.
    std::atomic<int> ok{0};
    std::vector<std::thread> burst;
    std::atomic<bool> go{false};
    for (int i = 0; i < 200; ++i)
        burst.emplace_back([&] {
            while (!go)
                std::this_thread::yield();
            RawReply r = rawExchange(port, request("GET", "/ryx/v1/health", "Connection: close\r\n"), 5000ms);
            if (statusOf(r.bytes) == 200)
                ++ok;
        });
    go = true;
    for (auto& t : burst)
        t.join();
    EXPECT_EQ(ok.load(), 200);

    // 100 keep-alive connections hold a worker each until they close.
    {
        std::vector<std::unique_ptr<httplib::Client>> held;
        for (int i = 0; i < 100; ++i) {
            held.push_back(std::make_unique<httplib::Client>("127.0.0.1", port));
            held.back()->set_keep_alive(true);
            auto r = held.back()->Get("/ryx/v1/health");
            EXPECT_TRUE(r && r->status == 200);
        }
        EXPECT_GT(threadsOf(server.pid()), threadsBefore + 50);
    }
    // The workers the burst and the connections needed end once idle.
    auto until = Clock::now() + 20s;
    while (threadsOf(server.pid()) > threadsBefore + 4 && Clock::now() < until)
        std::this_thread::sleep_for(100ms);
    EXPECT_LE(threadsOf(server.pid()), threadsBefore + 4);

    // Slow senders and idle connections hold workers; health is answered all the same and
    // a stop without a body ends the server within 2 s.
    std::atomic<bool> trickle{true};
    std::vector<std::thread> slow;
    for (int i = 0; i < 20; ++i)
        slow.emplace_back([&] {
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                std::string text = request("GET", "/ryx/v1/health", std::string(4000, 'x') + ": y\r\n");
                for (std::size_t k = 0; k < text.size() && trickle; ++k) {
                    if (::send(fd, &text[k], 1, MSG_NOSIGNAL) != 1)
                        break;
                    std::this_thread::sleep_for(100ms);
                }
            }
            ::close(fd);
        });
    std::this_thread::sleep_for(500ms);
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(2, 0);
    auto health = client.Get("/ryx/v1/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);

    RawReply stop = rawExchange(port, request("PUT", "/ryx/v1/stop"), 300ms);
    EXPECT_EQ(statusOf(stop.bytes), 200) << stop.bytes;
    EXPECT_EQ(server.waitExit(5000ms), std::optional<int>(0)) << server.output();
    trickle = false;
    for (auto& t : slow)
        t.join();
}

TEST(RestBounds, WholeRequestsAreServedWhileHundredsOfClientsTrickle)
{
    struct Case {
        const char* what;
        Trickle kind;
        std::size_t clients = 600;
    } cases[] = {
        {"request line and headers a byte a second", Trickle::Headers},
        {"the body a byte a second after its headers", Trickle::Body},
        // Together they announce far more than all bodies may hold; what they sent is little.
        {"300 clients announce a megabyte and send a byte a second", Trickle::AnnouncedBody, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        ServerProcess server(box, BoundsArgs);
        int port = server.restPort();
        ASSERT_GT(port, 0) << server.output();
        Tricklers slow(port, c.clients, c.kind);
        auto until = Clock::now() + 10s;
        while (slow.opened() < c.clients && Clock::now() < until)
            std::this_thread::sleep_for(50ms);
        std::this_thread::sleep_for(1500ms);  // the workers are taken, some clients wait for one

        // Every one answered, where a worker freed by a trickler's deadline alone would take
        // the whole request deadline.
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(i);
            httplib::Client client("127.0.0.1", port);
            client.set_connection_timeout(3, 0);
            client.set_read_timeout(3, 0);
            auto health = client.Get("/ryx/v1/health");
            ASSERT_TRUE(health);
            EXPECT_EQ(health->status, 200);
            std::this_thread::sleep_for(100ms);
        }
        // A connection kept alive is ended only by an answer that says so: no request sent
        // on it, GET or PUT, goes unanswered.
        KeptAliveRun kept = keptAlive(port, 40, 3000ms);
        EXPECT_EQ(kept.lost, 0);
        EXPECT_EQ(kept.answered, 40);
        if (c.clients > 384)  // under load, where slow clients get less time
            EXPECT_GT(slow.opened(), c.clients) << "no slow client was closed";
    }
}

TEST(RestBounds, WholeRequestsThatWaitedForAWorkerAreAnswered)
{
    // New connections in bursts of 100 wait for a worker behind the ones that hold them; a
    // request that came whole meanwhile gets its answer, however long it waited.
    struct Holders {
        std::unique_ptr<Tricklers> slow;
        std::future<std::string> sequence;
        std::future<std::vector<std::string>> waiting;
    };
    struct Case {
        const char* what;
        // Takes every worker; the bursts come after it, `release` afterwards.
        std::function<void(const Sandbox&, int rest, int diag, Holders&)> hold;
        std::function<void(int diag)> release;
        int bursts;
    } cases[] = {
        {"600 clients trickle their bodies",
         [](const Sandbox&, int rest, int, Holders& h) {
             h.slow = std::make_unique<Tricklers>(rest, 600, Trickle::Body);
             auto until = Clock::now() + 10s;
             while (h.slow->opened() < 600 && Clock::now() < until)
                 std::this_thread::sleep_for(50ms);
             std::this_thread::sleep_for(1500ms);
         },
         [](int) {}, 5},
        {"560 clients ask for the selection that a sequence holds",
         [](const Sandbox& box, int rest, int diag, Holders& h) {
             h.sequence = startLongSequence(box, diag);
             h.waiting = std::async(std::launch::async, [rest] {
                 return concurrentRequests(rest, 560, request("GET", "/ryx/v1/projects/P1/otx"), 30s);
             });
             std::this_thread::sleep_for(2s);
         },
         [](int diag) { EXPECT_EQ(diagCommand(diag, "CANCEL"), "HANDLED"); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        layLongSequence(box);
        ServerProcess server(box, BoundsArgs);
        int port = server.restPort();
        ASSERT_GT(port, 0) << server.output();
        int diag = server.diagPort();
        ASSERT_GT(diag, 0) << server.output();
        Holders held;
        c.hold(box, port, diag, held);
        std::vector<std::future<std::vector<std::string>>> bursts;
        for (int b = 0; b < c.bursts; ++b) {
            bursts.push_back(std::async(std::launch::async, [port] {
                return concurrentRequests(port, 100, request("GET", "/ryx/v1/health"), 20s);
            }));
            std::this_thread::sleep_for(300ms);
        }
        c.release(diag);
        int unanswered = 0;
        for (auto& burst : bursts)
            for (const auto& head : burst.get())
                unanswered += answeredUnderLoad(head, 200) ? 0 : 1;
        EXPECT_EQ(unanswered, 0);
        if (held.waiting.valid())
            for (const auto& head : held.waiting.get())
                EXPECT_TRUE(answeredUnderLoad(head, 200)) << head;
    }
}

TEST(RestBounds, ConcurrentLargeBodiesStayWithinTheMemoryBoundAndItIsGivenBack)
{
    // What the server may hold beyond its start: at its peak the bodies in flight and what is
    // built from them (64 MB together) and what serving them takes besides; once idle after
    // the load, little of it.
    constexpr long PeakBoundKb = 128 * 1024;
    constexpr long IdleBoundKb = 32 * 1024;
    const std::string emptyObjects = emptyObjectsBody(1000 * 1000);
    std::string updateList = "[";
    while (updateList.size() < 1000 * 1000)
        updateList += R"({"patchName":1},)";
    updateList.back() = ']';
    struct Case {
        const char* what;
        std::size_t clients;
        std::string request;
        int status;  // of a request served whole; the others get 503
        bool someServed;  // else the room goes to the bodies, and one served alone afterwards
    } cases[] = {
        {"128 bodies of a megabyte", 128, "/ryx/v1/tracing", 500, true},
        {"256 bodies of a megabyte", 256, "/ryx/v1/tracing", 500, true},
        // 65,000 packages each, none of them there: one list builds far more than its body.
        {"64 update lists of a megabyte", 64, "/ryx/v1/update", 500, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& body = c.request == "/ryx/v1/update" ? updateList : emptyObjects;
        Sandbox box;
        ServerProcess server(box, BoundsArgs);
        int port = server.restPort();
        ASSERT_GT(port, 0) << server.output();
        ASSERT_TRUE(httplib::Client("127.0.0.1", port).Get("/ryx/v1/health"));
        long start = memoryKb(server.pid(), "VmRSS:");

        // Each is answered: as a whole request is (a body without the key for tracing, no such
        // package for the update), or 503 when it would go over what all requests may hold together.
        const std::string put = "PUT " + c.request + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
        int served = 0;
        // Lists wait for each other's room: under the sanitizer they take long.
        for (const auto& head : concurrentRequests(port, c.clients, put, 120s)) {
            EXPECT_TRUE(answeredUnderLoad(head, c.status)) << head;
            served += head.rfind("HTTP/1.1 " + std::to_string(c.status), 0) == 0 ? 1 : 0;
        }
        if (c.someServed)
            EXPECT_GT(served, 0);
        else {
            httplib::Client alone("127.0.0.1", port);
            alone.set_read_timeout(10, 0);
            auto r = alone.Put(c.request, body, "application/json");
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, c.status);
        }
        if (!ServerMemoryIsItsOwn) {
            std::cout << "[  SKIPPED ] memory bounds: the sanitizer's allocator keeps what the server frees\n";
            continue;
        }
        EXPECT_LT(memoryKb(server.pid(), "VmHWM:") - start, PeakBoundKb);
        auto until = Clock::now() + 10s;
        while (memoryKb(server.pid(), "VmRSS:") - start >= IdleBoundKb && Clock::now() < until)
            std::this_thread::sleep_for(100ms);
        EXPECT_LT(memoryKb(server.pid(), "VmRSS:") - start, IdleBoundKb);
    }
}

TEST(RestBounds, ControlRequestsAreAnsweredWithinSecondsWhateverOtherClientsQueue)
{
    struct Run {
        const Sandbox& box;
        ServerProcess& server;
        int rest, diag;
        std::vector<std::future<std::string>> sequences;
        std::future<std::vector<std::string>> waiting;
        std::vector<int> fds;
    };
    auto startLong = [](Run& run) { run.sequences.push_back(startLongSequence(run.box, run.diag)); };
    auto started = [](Run& run) {
        auto calls = run.box.callsOf("setStatusText");
        return std::count(calls.begin(), calls.end(), "setStatusText\tRunning sequence: long.json");
    };
    auto answeredWithin2s = [](int port, const std::string& line, const std::string& reply) {
        auto begin = Clock::now();
        EXPECT_EQ(diagCommand(port, line, 2000ms), reply);
        EXPECT_LT(Clock::now() - begin, 2s);
    };
    struct Case {
        const char* what;
        std::function<void(Run&)> load;
        std::function<void(Run&)> check;
    } cases[] = {
        {"300 sequences asked for by clients that hang up at once",
         [](Run& run) {
             raiseDescriptorLimit();
             for (int i = 0; i < 300; ++i)
                 if (int fd = ryxtest::detail::connectTo(run.diag); fd >= 0) {
                     ::send(fd, "RUN long.json\n", 14, MSG_NOSIGNAL);
                     run.fds.push_back(fd);
                 }
             for (int fd : run.fds)
                 ::close(fd);
             std::this_thread::sleep_for(500ms);
         },
         [&](Run& run) {
             answeredWithin2s(run.diag, "PING", "PONG");
             auto before = run.box.callsOf("executeService").size();
             answeredWithin2s(run.diag, "CANCEL", "HANDLED");
             // After the cancel no sequence of a client that is gone takes the freed lock.
             std::this_thread::sleep_for(500ms);
             EXPECT_EQ(run.box.callsOf("executeService").size(), before);
         }},
        {"a sequence asked for while one runs",
         [&](Run& run) { startLong(run); },
         [&](Run& run) {
             auto count = started(run);
             auto begin = Clock::now();
             EXPECT_EQ(diagCommand(run.diag, "RUN long.json", 8000ms), "BUSY");
             EXPECT_LT(Clock::now() - begin, 8s);
             EXPECT_EQ(started(run), count) << "the refused sequence ran";
             answeredWithin2s(run.diag, "CANCEL", "HANDLED");
         }},
        {"600 clients ask for the selection that a sequence holds",
         [&](Run& run) {
             startLong(run);
             run.waiting = std::async(std::launch::async, [rest = run.rest] {
                 return concurrentRequests(rest, 600, request("GET", "/ryx/v1/projects/P1/otx"), 30s);
             });
             std::this_thread::sleep_for(1s);
         },
         [](Run& run) {
             for (const char* what : {"health", "stop"}) {
                 SCOPED_TRACE(what);
                 httplib::Client client("127.0.0.1", run.rest);
                 client.set_connection_timeout(2, 0);
                 client.set_read_timeout(2, 0);
                 auto r = what == std::string("health") ? client.Get("/ryx/v1/health")
                                                        : client.Put("/ryx/v1/stop", "", "application/json");
                 ASSERT_TRUE(r);
                 EXPECT_EQ(r->status, 200);
             }
             EXPECT_EQ(run.server.waitExit(5000ms), std::optional<int>(0));
         }},
        {"a client that sends requests and reads no answer",
         [](Run& run) {
             int fd = ryxtest::detail::connectTo(run.rest, 4096);
             ASSERT_GE(fd, 0);
             run.fds.push_back(fd);
             fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
             std::string requests;
             for (int i = 0; i < 9000; ++i)
                 requests += request("GET", "/ryx/v1/health");
             auto until = Clock::now() + 3s;
             for (std::size_t at = 0; at < requests.size() && Clock::now() < until;) {
                 ssize_t n = ::send(fd, requests.data() + at, requests.size() - at, MSG_NOSIGNAL);
                 if (n > 0)
                     at += static_cast<std::size_t>(n);
                 else
                     std::this_thread::sleep_for(10ms);
             }
             std::this_thread::sleep_for(500ms);
         },
         [](Run& run) {
             sockaddr_in a{};
             socklen_t len = sizeof a;
             ASSERT_EQ(getsockname(run.fds.front(), reinterpret_cast<sockaddr*>(&a), &len), 0);
             EXPECT_LT(unsentTo(run.rest, ntohs(a.sin_port)), 256u * 1024);
             ::close(run.fds.front());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        layLongSequence(box);
        ServerProcess server(box, BoundsArgs);
        Run run{box, server, server.restPort(), server.diagPort()};
        ASSERT_GT(run.rest, 0) << server.output();
        ASSERT_GT(run.diag, 0) << server.output();
        c.load(run);
        c.check(run);
        if (run.waiting.valid())
            for (const auto& head : run.waiting.get())
                EXPECT_TRUE(head.empty() || answeredUnderLoad(head, 200)) << head;
    }
}
