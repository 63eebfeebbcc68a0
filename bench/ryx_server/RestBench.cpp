// Requests per second and p99 latency of GET health and GET version with 16 keep-alive
// clients: a bare cpp-httplib server that answers the same bytes, then ryx_server, with
// ryx_server's resident memory before and after the load.
//   ryx_server_bench [requests per client, default 5000] [rounds, default 3] [clients, default 16]
#include <httplib.h>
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

long rssKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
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
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::vector<double> all;
    for (auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    Result r;
    r.rate = static_cast<double>(all.size()) / seconds;
    r.p50 = all[all.size() / 2];
    r.p99 = all[all.size() * 99 / 100];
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

Result server(int perClient, const char* self)
{
    auto dir = std::filesystem::temp_directory_path() / ("ryx_server_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string out = (dir / "console.txt").string();
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        setenv("RYX_SERVER_REST_PORT", "0", 1);
        setenv("RYX_SERVER_DEVICE_ROOT", dir.c_str(), 1);
        setenv("BRAMKIT_CONFIG_PATH", dir.c_str(), 1);
        unsetenv("RYX_CPP_SCENARIO");
        if (!freopen(out.c_str(), "w", stdout))
            _exit(126);
        if (self)
            execl(self, self, "--bare-server", out.c_str(), nullptr);
        else
            execl(RYX_SERVER_BINARY, "ryx_server", "--REST", "--non_interactive", "127.0.0.1", "0", nullptr);
        _exit(127);
    }
    int port = 0;
    std::regex re("REST API Listening in http://localhost:([0-9]+)");
    for (int i = 0; i < 500 && port == 0; ++i) {
        std::ifstream in(out);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::smatch m;
        if (std::regex_search(text, m, re))
            port = std::stoi(m[1]);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Result r;
    if (port == 0) {
        std::fprintf(stderr, "ryx_server did not start\n");
        r.errors = -1;
    } else {
        long before = rssKb(pid);
        r = load(port, perClient);
        r.rssBeforeKb = before;
        r.rssAfterKb = rssKb(pid);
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
    return (b.errors || s.errors) ? 1 : 0;
}
