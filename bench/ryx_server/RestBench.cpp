// Requests per second and p99 latency of GET health and GET version with 16 keep-alive
// clients: a bare cpp-httplib server that answers the same bytes, then ryx_server, with
// ryx_server's resident memory before and after the load. Then ryx_server under hostile
// clients: its resident memory after oversized chunked bodies, its peak and idle resident
// memory after 128 and 256 concurrent bodies of 1 MB and 8 and 64 concurrent update lists of 1 MB
// (with how many were answered), the rate of GET otx from 200 keep-alive clients (with the 503s), and
// the latency of GET health while 600 clients trickle their requests (or their bodies, of 100 kB
// or announced as 1 MB) a byte a second, on new connections, on one
// connection kept alive and in bursts of 100 new connections, with the requests that went
// unanswered. Then the time of the path check for names of many short parts, paths of every
// length on small thread stacks, the peak memory under 400 clients sending long paths, and 200
// clients sending update lists of 232 kB (with the 503s), PUTs of tracing and of such lists
// beside 80 and 130 stalled bodies of 600 kB (with the 503s), once from 200 clients whose
// lists alone fill the room, and last, button changes over REST against a diagnostic client's
// CANCEL.
//   ryx_server_bench [requests per client, default 5000] [rounds, default 3] [clients, default 16]
#include "tests/ryx_server_lib/HostileClients.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

int Clients = 16;
const std::string Health = R"({"status":"OK"})";
const std::string Version = R"({"cosVersion":"1.0","dpduVersion":"2.2.0","version":"1.0.0"})";

struct Result {
    double rate = 0;
    double p50 = 0;
    double p99 = 0;
    int errors = 0;
    long rssBeforeKb = 0;
    long rssAfterKb = 0;
};

long rssKb(pid_t pid) { return ryxtest::memoryKb(pid, "VmRSS:"); }

// Rate, median and p99 of the latencies (in us) of all clients since `begin`.
Result rateOf(const std::vector<std::vector<double>>& latencies, std::chrono::steady_clock::time_point begin)
{
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::vector<double> all;
    for (auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    Result r;
    r.rate = static_cast<double>(all.size()) / seconds;
    r.p50 = all[all.size() / 2];
    r.p99 = all[all.size() * 99 / 100];
    return r;
}

Result load(int port, int perClient)
{
    std::vector<std::vector<double>> latencies(Clients);
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::chrono::steady_clock::time_point begin;
    for (int t = 0; t < Clients; ++t)
        threads.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            c.set_tcp_nodelay(true);
            c.set_read_timeout(10, 0);
            latencies[t].reserve(static_cast<std::size_t>(perClient));
            // Connect and warm up before the clock starts.
            for (int i = 0; i < 50; ++i)
                c.Get("/ryx/v1/health");
            if (++ready == Clients) {
                begin = std::chrono::steady_clock::now();
                go = true;
            }
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < perClient; ++i) {
                const char* path = (i % 2) ? "/ryx/v1/version" : "/ryx/v1/health";
                auto s = std::chrono::steady_clock::now();
                auto r = c.Get(path);
                auto e = std::chrono::steady_clock::now();
                if (!r || r->status != 200 || r->body != ((i % 2) ? Version : Health))
                    ++errors;
                latencies[t].push_back(std::chrono::duration<double, std::micro>(e - s).count());
            }
        });
    for (auto& t : threads)
        t.join();
    Result r = rateOf(latencies, begin);
    r.errors = errors;
    return r;
}

// Runs in a child process, as ryx_server does, so that both compete for the same cores
// with the clients.
int runBareServer(const char* portFile)
{
    httplib::Server s;
    s.Get("/ryx/v1/health", [](const httplib::Request&, httplib::Response& r) { r.set_content(Health, "application/json"); });
    s.Get("/ryx/v1/version", [](const httplib::Request&, httplib::Response& r) { r.set_content(Version, "application/json"); });
    s.Put("/ryx/v1/stop", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(Health, "application/json");
        std::thread([&] { s.stop(); }).detach();
    });
    s.set_keep_alive_max_count(10000);
    s.set_tcp_nodelay(true);
    s.new_task_queue = [] { return new httplib::ThreadPool(2 * Clients); };
    int port = s.bind_to_any_port("127.0.0.1");
    {
        std::ofstream out(portFile);
        out << "REST API Listening in http://localhost:" << port << std::endl;
    }
    s.listen_after_bind();
    return 0;
}

// Starts the bare server (self) or ryx_server, runs the work against it and stops it. With
// `stackKb`, the server's threads run on stacks of that size.
// The folder of the server being measured: its configuration, device files and console.
std::filesystem::path serverDir()
{
    return std::filesystem::temp_directory_path() / ("ryx_server_bench." + std::to_string(getpid()));
}

// The port of the console line that `pattern` (with the port as its group) matches; 0 when
// none came within 5 s.
int consolePort(const std::string& console, const std::string& pattern)
{
    std::regex re(pattern);
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(console);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::smatch m;
        if (std::regex_search(text, m, re))
            return std::stoi(m[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

Result server(const char* self, const std::function<void(int port, pid_t pid, Result&)>& work, rlim_t stackKb = 0)
{
    auto dir = serverDir();
    std::filesystem::create_directories(dir);
    std::string out = (dir / "console.txt").string();
    // One project with two jobs for GET otx to browse.
    std::string scenario = (dir / "scenario.json").string();
    std::ofstream(scenario) << R"({"projects": [{"name": "P1", "vehicleInformations": [{"name": "Car", "otx": ["A1", "A2"]}]}]})";
    std::filesystem::create_directories(dir / "Update");
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        setenv("RYX_SERVER_REST_PORT", "0", 1);
        setenv("RYX_SERVER_DEVICE_ROOT", dir.c_str(), 1);
        setenv("BRAMKIT_CONFIG_PATH", dir.c_str(), 1);
        setenv("BRAMKIT_INSTALLATION_PATH", dir.c_str(), 1);
        setenv("RYX_CPP_SCENARIO", scenario.c_str(), 1);
        rlimit stack{};
        getrlimit(RLIMIT_STACK, &stack);
        stack.rlim_cur = stackKb * 1024;
        if (stackKb && setrlimit(RLIMIT_STACK, &stack) != 0)
            _exit(125);
        if (!freopen(out.c_str(), "w", stdout))
            _exit(126);
        if (self)
            execl(self, self, "--bare-server", out.c_str(), nullptr);
        else
            execl(RYX_SERVER_BINARY, "ryx_server", "--REST", "--non_interactive", "127.0.0.1", "0", nullptr);
        _exit(127);
    }
    int port = consolePort(out, "REST API Listening in http://localhost:([0-9]+)");
    Result r;
    if (port == 0) {
        std::fprintf(stderr, "ryx_server did not start\n");
        r.errors = -1;
    } else {
        work(port, pid, r);
        httplib::Client c("127.0.0.1", port);
        c.Put("/ryx/v1/stop", "", "application/json");
    }
    int status = 0;
    for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    std::filesystem::remove_all(dir);
    return r;
}

Result server(int perClient, const char* self)
{
    return server(self, [&](int port, pid_t pid, Result& r) {
        long before = rssKb(pid);
        r = load(port, perClient);
        r.rssBeforeKb = before;
        r.rssAfterKb = rssKb(pid);
    });
}

// Sends a chunked PUT of `chunks` chunks of 1 MiB as far as the server reads it; its status.
int chunkedPut(int port, int chunks)
{
    int fd = ryxtest::detail::connectTo(port);
    if (fd < 0)
        return 0;
    std::string head = "PUT /ryx/v1/tracing HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    std::string chunk = "100000\r\n" + std::string(1 << 20, ' ') + "\r\n";
    bool open = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) > 0;
    for (int i = 0; i < chunks && open; ++i)
        open = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0;
    char reply[64] = {};
    ::recv(fd, reply, sizeof reply - 1, 0);
    ::close(fd);
    return std::strncmp(reply, "HTTP/1.1 ", 9) == 0 ? std::atoi(reply + 9) : 0;
}

void hostile(int tricklers, int healthRequests, int bursts)
{
    server(nullptr, [&](int port, pid_t pid, Result&) {
        long before = rssKb(pid);
        std::vector<std::thread> senders;
        std::atomic<int> refused{0};
        for (int i = 0; i < 3; ++i)
            senders.emplace_back([&] {
                if (chunkedPut(port, 300) == 413)
                    ++refused;
            });
        for (auto& t : senders)
            t.join();
        std::printf("3 chunked PUTs of 300 x 1 MiB at once: %d of 3 refused with 413, RSS %.1f MB before, %.1f MB after\n",
                    refused.load(), before / 1024.0, rssKb(pid) / 1024.0);

        for (auto kind : {ryxtest::Trickle::Headers, ryxtest::Trickle::Body, ryxtest::Trickle::AnnouncedBody}) {
            const char* what = kind == ryxtest::Trickle::Headers ? "trickling clients"
                               : kind == ryxtest::Trickle::Body  ? "clients trickling bodies"
                                                                 : "clients trickling bodies announced as 1 MB";
            ryxtest::Tricklers slow(port, static_cast<std::size_t>(tricklers), kind);
            for (int i = 0; i < 200 && slow.opened() < static_cast<std::size_t>(tricklers); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // The smoke run's few clients settle sooner; the full run gives them their second and more.
            std::this_thread::sleep_for(std::chrono::milliseconds(tricklers < 100 ? 500 : 1500));
            std::vector<double> ms;
            int failed = 0;
            for (int i = 0; i < healthRequests; ++i) {
                httplib::Client c("127.0.0.1", port);
                c.set_connection_timeout(15, 0);
                c.set_read_timeout(15, 0);
                auto s = std::chrono::steady_clock::now();
                auto r = c.Get("/ryx/v1/health");
                ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s).count());
                if (!r || r->status != 200)
                    ++failed;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            std::sort(ms.begin(), ms.end());
            std::printf("GET health under %d %s: median %.0f ms, worst %.0f ms, %d failed (bar: under 1000 ms)\n",
                        tricklers, what, ms[ms.size() / 2], ms.back(), failed);
            // Probes that reuse their connection for as long as the answers let them.
            ryxtest::KeptAliveRun kept = ryxtest::keptAlive(port, healthRequests * 5, std::chrono::seconds(15));
            std::sort(kept.ms.begin(), kept.ms.end());
            std::printf("GET health and PUT tracing on a kept-alive connection under %d %s: median %.0f ms, worst %.0f "
                        "ms, %d answered, %d lost (bar: none), %d connections ended by the answer\n",
                        tricklers, what, kept.ms.empty() ? 0.0 : kept.ms[kept.ms.size() / 2],
                        kept.ms.empty() ? 0.0 : kept.ms.back(), kept.answered, kept.lost, kept.reconnects);
            // New connections all at once: each whole request gets its answer or 503.
            int answered = 0, unavailable = 0, lost = 0;
            auto s = std::chrono::steady_clock::now();
            for (int b = 0; b < bursts; ++b)
                for (const auto& head : ryxtest::concurrentRequests(
                         port, 100, "GET /ryx/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", std::chrono::seconds(20))) {
                    bool ok = head.rfind("HTTP/1.1 200", 0) == 0;
                    answered += ok ? 1 : 0;
                    unavailable += !ok && ryxtest::answeredUnderLoad(head, 200) ? 1 : 0;
                    lost += ryxtest::answeredUnderLoad(head, 200) ? 0 : 1;
                }
            double burstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s).count();
            std::printf("GET health in %d bursts of 100 new connections under %d %s: %d answered, %d 503, %d "
                        "unanswered (bar: none), %.0f ms per burst\n",
                        bursts, tricklers, what, answered, unavailable, lost, burstMs / bursts);
        }
    });
}

// GET otx from `clients` keep-alive clients at once, no sequence running: each waits only for
// the others' short select-and-read, so every one is answered 200, none 503.
void otxLoad(int clients, int perClient)
{
    const std::string expected =
        R"({"otx":[{"name":"A1","vehicleInformation":"Car"},{"name":"A2","vehicleInformation":"Car"}]})";
    server(nullptr, [&](int port, pid_t, Result&) {
        std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
        std::atomic<int> ok{0}, busy{0}, other{0};
        std::vector<std::thread> threads;
        auto begin = std::chrono::steady_clock::now();
        for (int t = 0; t < clients; ++t)
            threads.emplace_back([&, t] {
                httplib::Client c("127.0.0.1", port);
                c.set_keep_alive(true);
                c.set_read_timeout(30, 0);
                for (int i = 0; i < perClient; ++i) {
                    auto s = std::chrono::steady_clock::now();
                    auto r = c.Get("/ryx/v1/projects/P1/otx");
                    latencies[static_cast<std::size_t>(t)].push_back(
                        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - s).count());
                    if (r && r->status == 200 && r->body == expected)
                        ++ok;
                    else if (r && r->status == 503)
                        ++busy;
                    else
                        ++other;
                }
            });
        for (auto& t : threads)
            t.join();
        Result r = rateOf(latencies, begin);
        std::printf("GET otx from %d keep-alive clients x %d, no sequence running: %.0f requests/s, p50 %.1f ms, "
                    "p99 %.1f ms; %d answered 200, %d 503 (bar: none), %d otherwise\n",
                    clients, perClient, r.rate, r.p50 / 1000, r.p99 / 1000, ok.load(), busy.load(), other.load());
    });
}

// Peak and idle resident memory of a fresh server after `clients` concurrent PUTs of 1 MB:
// bodies of empty objects for tracing, the JSON that costs a parser building it whole the most,
// or update lists of 65,000 packages, each of which builds far more than its body.
void largeBodies(std::size_t clients, bool updateLists = false)
{
    std::string body = ryxtest::emptyObjectsBody(1000 * 1000);
    if (updateLists) {
        body = "[";
        while (body.size() < 1000 * 1000)
            body += R"({"patchName":1},)";
        body.back() = ']';
    }
    const int served = 500;  // no such package; no "tracing" in the body
    const std::string put = std::string("PUT ") + (updateLists ? "/ryx/v1/update" : "/ryx/v1/tracing") +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body;
    server(nullptr, [&](int port, pid_t pid, Result&) {
        long before = rssKb(pid);
        int whole = 0, unavailable = 0, lost = 0;
        auto s = std::chrono::steady_clock::now();
        for (const auto& head : ryxtest::concurrentRequests(port, clients, put)) {
            bool ok = head.rfind("HTTP/1.1 " + std::to_string(served), 0) == 0;
            whole += ok ? 1 : 0;
            unavailable += !ok && ryxtest::answeredUnderLoad(head, served) ? 1 : 0;
            lost += ryxtest::answeredUnderLoad(head, served) ? 0 : 1;
        }
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s).count();
        long peak = ryxtest::memoryKb(pid, "VmHWM:");
        // Idle: once the figure stopped falling for half a second (or after 6 s).
        long idle = rssKb(pid);
        for (int i = 0, steady = 0; i < 60 && steady < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            long now = rssKb(pid);
            steady = now < idle ? 0 : steady + 1;
            idle = std::min(idle, now);
        }
        std::printf("%zu concurrent PUTs of 1 MB %s in %.0f ms: %d answered %d%s, %d 503, %d unanswered; "
                    "RSS %.1f MB before, peak %.1f MB (bar: under 128 MB more), idle %.1f MB\n",
                    clients, updateLists ? "update lists" : "bodies", ms, whole, served,
                    updateLists && clients <= 8 ? " (bar: all)" : "", unavailable, lost, before / 1024.0,
                    peak / 1024.0, idle / 1024.0);
    });
}

// The path check of a name of many short parts: PUT update with `parts` times "a/".
void manyParts(int parts)
{
    server(nullptr, [&](int port, pid_t, Result&) {
        std::string name;
        for (int i = 0; i < parts; ++i)
            name += "a/";
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(60, 0);
        c.Get("/ryx/v1/health");  // the connection and the first worker are there before the clock
        auto s = std::chrono::steady_clock::now();
        auto r = c.Put("/ryx/v1/update", "[{\"patchName\":\"" + name + "x\"}]", "application/json");
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s).count();
        std::printf("PUT update with a name of %d parts (%zu bytes): %d in %.1f ms (bar: under 100 ms)\n", parts,
                    name.size() + 1, r ? r->status : 0, ms);
    });
}

std::string statusCounts(const std::map<int, int>& statuses)
{
    std::string text;
    for (const auto& [status, count] : statuses)
        text += (text.empty() ? "" : ", ") + std::to_string(count) + " x " + (status ? std::to_string(status) : "none");
    return text;
}

// `clients` keep-alive clients, each sending `perClient` requests of GET /ryx/v1/ and 8,100
// letters (404): what they got, and the server's peak resident memory.
void longPaths(int port, pid_t pid, int clients, int perClient)
{
    const std::string path = "/ryx/v1/" + std::string(8100, 'a');
    {
        long before = rssKb(pid);
        auto statuses = ryxtest::keptAliveStatuses(port, clients, perClient, [&](httplib::Client& c) { return c.Get(path); });
        std::printf("GET of a path of %zu characters from %d keep-alive clients x %d: %s; RSS %.1f MB before, peak "
                    "%.1f MB (bar: under 100 MB), %.1f MB after\n",
                    path.size(), clients, perClient, statusCounts(statuses).c_str(), before / 1024.0,
                    ryxtest::memoryKb(pid, "VmHWM:") / 1024.0, rssKb(pid) / 1024.0);
    }
}

// Paths of every length a request line may hold, and one beyond, to a server whose threads run
// on stacks of 256 kB: each answered, the server up after all.
void pathsOnSmallStacks(int port, pid_t pid)
{
    // "GET " + path + " HTTP/1.1\r\n" within the library's 8,192 bytes.
    const std::size_t longest = 8192 - 4 - 11;
    {
        std::string answers;
        for (std::size_t length : {std::size_t(1), std::size_t(4000), std::size_t(8100), longest, longest + 1}) {
            std::string path = length == 1 ? "/" : "/ryx/v1/" + std::string(length - 8, 'a');
            httplib::Client c("127.0.0.1", port);
            auto r = c.Get(path);
            answers += (answers.empty() ? "" : ", ") + std::to_string(length) + ": " +
                       (r ? std::to_string(r->status) : std::string("none"));
        }
        httplib::Client c("127.0.0.1", port);
        auto health = c.Get("/ryx/v1/health");
        std::printf("GET of paths by length on 256 kB thread stacks: %s; server %s after (bar: up)\n", answers.c_str(),
                    health && health->status == 200 && waitpid(pid, nullptr, WNOHANG) == 0 ? "up" : "down");
    }
}

// `clients` keep-alive clients, each sending `perClient` update lists of 8,000 names (232 kB) to
// an idle server: the lists name no package there (500), none may be refused (503).
void updateLists(int port, pid_t pid, int clients, int perClient)
{
    const std::string list = ryxtest::updateList(8000);
    {
        auto s = std::chrono::steady_clock::now();
        auto statuses = ryxtest::keptAliveStatuses(port, clients, perClient, [&](httplib::Client& c) {
            return c.Put("/ryx/v1/update", list, "application/json");
        });
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s).count();
        std::printf("PUT update of %zu kB lists from %d keep-alive clients x %d in %.0f ms: %s (bar: no 503); "
                    "peak RSS %.1f MB\n",
                    list.size() / 1000, clients, perClient, ms, statusCounts(statuses).c_str(),
                    ryxtest::memoryKb(pid, "VmHWM:") / 1024.0);
    }
}

// `stalled` connections that each send 600,000 B of a PUT of a megabyte and then nothing
// (opened again when the server ends them), beside keep-alive clients that PUT tracing and
// update lists of 232 kB: what the ordinary clients got. With 200 list clients their bodies
// and lists alone hold more than all requests may hold together, and some wait longer than a
// body may for its first room.
void stalledBesidePuts(int port, int stalled, int clients, int perClient)
{
    {
        ryxtest::Tricklers slow(port, static_cast<std::size_t>(stalled), ryxtest::Trickle::Stalled);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::size_t want = std::min<std::size_t>(static_cast<std::size_t>(stalled), 90);
        while (slow.burstsSent() < want && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string list = ryxtest::updateList(8000);
        auto s = std::chrono::steady_clock::now();
        std::map<int, int> tracing, lists;
        std::thread small([&] {
            tracing = ryxtest::keptAliveStatuses(port, clients / 10 + 1, perClient * 10, [](httplib::Client& c) {
                return c.Put("/ryx/v1/tracing", R"({"tracing":false})", "application/json");
            });
        });
        lists = ryxtest::keptAliveStatuses(port, clients, perClient, [&](httplib::Client& c) {
            return c.Put("/ryx/v1/update", list, "application/json");
        });
        small.join();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s).count();
        std::printf("PUT beside %d stalled bodies of 600 kB (%zu connections made): tracing from %d keep-alive clients "
                    "x %d: %s; update lists of %zu kB from %d keep-alive clients x %d: %s%s; %.0f ms\n",
                    stalled, slow.opened(), clients / 10 + 1, perClient * 10, statusCounts(tracing).c_str(),
                    list.size() / 1000, clients, perClient, statusCounts(lists).c_str(),
                    clients <= 20 ? " (bar: no 503)" : "", ms);
    }
}

// F1's script changed over REST in a loop beside a diagnostic client's CANCEL in a loop, for
// `length`, both watches running: how many changes were answered, and whether the server is up.
void buttonChangesAgainstCancel(int port, pid_t pid, std::chrono::milliseconds length)
{
    {
        auto dir = serverDir();
        std::filesystem::create_directories(dir / "RyxServerScripts");
        std::ofstream(dir / "RyxServerScripts" / "long.json") << R"({"type": 400, "resultLight": true, "actions": [
            {"type": 403, "projectName": "P1", "vehicleInformation": "Car"}, {"type": 402, "serviceName": "A1"}]})";
        // Sensors that read, so that each watch runs until it is stopped.
        std::filesystem::create_directories(dir / "sys/bus/iio/devices/iio:device1");
        for (const char* sensor : {"in_proximity0_raw", "in_proximity1_raw"})
            std::ofstream(dir / "sys/bus/iio/devices/iio:device1" / sensor) << "1000\n";
        int diag = consolePort((dir / "console.txt").string(), "server address: [^\n]*:([0-9]+)");
        httplib::Client arm("127.0.0.1", port);
        arm.Put("/ryx/v1/scripts/F2", R"({"script":"long.json"})", "application/json");
        ryxtest::DiagClient cancel(diag);
        int cancelled = 0;
        auto run = ryxtest::buttonChangesBeside(port, "F1", "long.json", [&] {
            cancelled += cancel.ask("CANCEL") == "HANDLED" ? 1 : 0;
            return true;
        }, length);
        httplib::Client after("127.0.0.1", port);
        after.set_connection_timeout(2, 0);
        auto health = after.Get("/ryx/v1/health");
        bool up = health && health->status == 200 && waitpid(pid, nullptr, WNOHANG) == 0;
        double seconds = std::chrono::duration<double>(length).count();
        std::printf("PUT scripts/F1 beside diagnostic CANCEL for %.1f s: %d changes answered 200 (%.0f/s), %d failed, "
                    "%d CANCEL answered HANDLED; server %s after (bar: up, none failed)\n",
                    seconds, run.changed, run.changed / seconds, run.failed, cancelled, up ? "up" : "down");
    }
}

// Each on a fresh server, whose peak memory is its own; the smoke run only shows the rows work,
// all on the one server of small stacks.
void pathsListsAndStalls(bool small)
{
    if (small) {
        server(nullptr, [](int port, pid_t pid, Result&) {
            pathsOnSmallStacks(port, pid);
            longPaths(port, pid, 10, 1);
            updateLists(port, pid, 4, 1);
            stalledBesidePuts(port, 10, 4, 1);
            buttonChangesAgainstCancel(port, pid, std::chrono::milliseconds(300));
        }, 256);
        return;
    }
    server(nullptr, [](int port, pid_t pid, Result&) { pathsOnSmallStacks(port, pid); }, 256);
    server(nullptr, [](int port, pid_t pid, Result&) { longPaths(port, pid, 400, 10); });
    server(nullptr, [](int port, pid_t pid, Result&) { updateLists(port, pid, 200, 5); });
    server(nullptr, [](int port, pid_t, Result&) { stalledBesidePuts(port, 80, 20, 5); });
    server(nullptr, [](int port, pid_t, Result&) { stalledBesidePuts(port, 130, 20, 5); });
    server(nullptr, [](int port, pid_t, Result&) { stalledBesidePuts(port, 80, 200, 2); });
    server(nullptr, [](int port, pid_t pid, Result&) {
        buttonChangesAgainstCancel(port, pid, std::chrono::seconds(5));
    });
}

void print(const char* name, const Result& r)
{
    std::printf("%-22s %12.0f %10.1f %10.1f %8d %7.1f %7.1f\n", name, r.rate, r.p50, r.p99, r.errors,
                r.rssBeforeKb / 1024.0, r.rssAfterKb / 1024.0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--bare-server")
        return runBareServer(argv[2]);
    int perClient = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (argc > 3)
        Clients = std::max(1, std::atoi(argv[3]));
    std::printf("%d keep-alive clients x %d requests (GET health and GET version alternating), %d rounds\n", Clients, perClient, rounds);
    std::printf("%-22s %12s %10s %10s %8s %7s %7s\n", "server", "requests/s", "p50 us", "p99 us", "errors",
                "RSS MB", "after");
    // Rounds alternate between the two; the best round of each counts (the machine is shared).
    Result b, s;
    for (int i = 0; i < rounds; ++i) {
        Result rb = server(perClient, "/proc/self/exe");
        print("bare cpp-httplib", rb);
        Result rs = server(perClient, nullptr);
        print("ryx_server", rs);
        if (rb.rate > b.rate)
            b = rb;
        if (rs.rate > s.rate)
            s = rs;
        b.errors += rb.errors;
        s.errors += rs.errors;
    }
    std::printf("best of %d rounds:\n", rounds);
    print("bare cpp-httplib", b);
    print("ryx_server", s);
    std::printf("ryx_server reaches %.0f%% of the bare server's rate (bar: 80%%)\n", 100.0 * s.rate / b.rate);
    // The small run (the smoke test) with fewer slow clients.
    bool small = perClient < 1000;
    hostile(small ? 50 : 600, small ? 3 : 20, small ? 1 : 10);
    // The memory bound under 128 and 256 bodies is the figure of the full run; the smoke run
    // only shows the row works.
    largeBodies(small ? 8 : 128);
    if (!small)
        largeBodies(256);
    // Lists that together do not fit are served one after another: 8 at once are all answered.
    largeBodies(small ? 2 : 8, true);
    if (!small)
        largeBodies(64, true);
    otxLoad(small ? 20 : 200, small ? 10 : 50);
    // Within the name limits, and far beyond them.
    manyParts(2047);
    manyParts(16000);
    pathsListsAndStalls(small);
    return (b.errors || s.errors) ? 1 : 0;
}
