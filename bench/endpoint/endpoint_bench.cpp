// endpoint_bench: the round trip of one automation call over the local endpoint into a real
// Kelmot (started hidden, as a launcher starts it, over a temporary configuration). The call
// runs on Kelmot's user-interface thread, as every client call does. No arguments.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ole/dispatch.h"
#include "platform/ole/endpoint_wire.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Launches a Kelmot process in a temporary directory, sends it one prepared request over and over
// on a single connection, and prints the spread of the round-trip times. The directories and
// environment variables have to be in place before the spawn, because the child gets its copy of
// the environment at that moment. A Create request yields an object handle, a Names request turns
// the method name into a dispatch id, and both go into the Invoke frame that is timed. If either
// step fails, a Release frame is timed instead.
extern char** environ;

namespace {

constexpr int kWarmUp = 200;
constexpr int kCalls = 5000;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Sorts the caller's vector in place, so the order of measurement is lost. It needs at least one
// sample, since it divides by the size and indexes the vector; main checks for that. With 5,000
// samples the median is element 2,500 and the 99th percentile element 4,950.
void report(const char* what, std::vector<double>& us)
{
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double v : us) sum += v;
    std::printf("endpoint round trip, %s: mean %.1f us, median %.1f us, 99th percentile %.1f us (%zu calls; bar: under 200 us)\n",
                what, sum / us.size(), us[us.size() / 2], us[us.size() * 99 / 100], us.size());
}

}  // namespace

int main()
{
    // Resolved from the running executable, so the working directory does not matter:
    // /b/bench/endpoint_bench leads to /b/bin/kelmot.
    fs::path kelmot = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "kelmot";
    if (!fs::exists(kelmot)) {
        std::fprintf(stderr, "%s is not built\n", kelmot.c_str());
        return 1;
    }
    // mkdtemp overwrites the six X characters in this buffer, so the path is copied into dir only
    // afterwards.
    std::string base = "/tmp/endpoint-bench-XXXXXX";
    if (!::mkdtemp(base.data())) return 1;
    fs::path dir(base);
    fs::create_directories(dir / "Config");
    std::ofstream(dir / "Config" / "JqvConfig.txt") << "product = JQV Kelmot\n";
    fs::create_directory(dir / "endpoint");
    ::chmod((dir / "endpoint").c_str(), 0700);
    std::string socket = (dir / "endpoint" / "socket").string();
    ::setenv("KELMOT_REGISTRY_DIR", (dir / "registry").c_str(), 1);
    ::setenv("BRAMKIT_DEFAULT_CONFIG_PATH", (dir / "Config").c_str(), 1);
    ::setenv("BRAMKIT_CONFIG_PATH", (dir / "user").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv(ole::endpoint::kSocketVariable, socket.c_str(), 1);

    // argv needs writable character pointers, so both strings live in named variables that outlast
    // the spawn.
    std::string program = kelmot.string(), embedding = "-Embedding";
    char* argv[] = {program.data(), embedding.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return 1;
    for (int waited = 0; !fs::exists(socket) && waited < 30000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    int status = 0;
    int fd = -1;
    // The socket file can appear before the server accepts connections, so connecting is retried
    // with a limit of its own, 3,000 pauses of 10 ms.
    for (int waited = 0; fd < 0 && waited < 30000; waited += 10) {
        fd = ole::endpoint::connectTo(socket);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0) {
        std::fprintf(stderr, "Kelmot does not serve\n");
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &status, 0);
        return 1;
    }
    // One request is outstanding at a time, and no answer is awaited when the write has failed.
    auto ask = [fd](const std::string& request, std::string& answer) {
        return ole::endpoint::writeFrame(fd, request) && ole::endpoint::readFrame(fd, answer) == ole::endpoint::ReadStatus::Ok;
    };
    using ole::endpoint::Op;
    ole::endpoint::Writer create;
    create.u8(static_cast<uint8_t>(Op::Create)).text(u"Kelmot9.Application");
    std::string answer;
    uint32_t handle = 0;
    if (ask(create.bytes, answer)) {
        ole::endpoint::Reader r(answer);
        HRESULT hr = r.i32();
        // Fields are read in sequence, so the text is consumed merely to reach the handle behind
        // it.
        r.text();
        if (SUCCEEDED(hr)) handle = r.u32();
    }
    // A call of a member that only reads (the program folder); before the application object
    // exists, a release of a handle it never gave, which Kelmot answers on its user-interface
    // thread as well.
    ole::endpoint::Writer call;
    const char* what = "Application.GetAppPath";
    if (handle) {
        ole::endpoint::Writer names;
        names.u8(static_cast<uint8_t>(Op::Names)).u32(handle).u32(1).text(u"GetAppPath");
        ole::endpoint::Reader r(ask(names.bytes, answer) ? answer : std::string());
        HRESULT hr = r.i32();
        r.text();
        r.u32();
        DISPID id = r.i32();
        // Clearing the handle selects the fallback below, which first replaces the half-useful
        // call with an empty Writer; appending to it would put two requests into one frame.
        if (!r.ok() || FAILED(hr)) handle = 0;
        call.u8(static_cast<uint8_t>(Op::Invoke)).u32(handle).i32(id).u16(DISPATCH_METHOD).u32(0).u32(0);
    }
    if (!handle) {
        call = ole::endpoint::Writer();
        call.u8(static_cast<uint8_t>(Op::Release)).u32(12345).u32(1);
        what = "a request answered on the user-interface thread (no application object in this build)";
    }
    std::vector<double> us;
    // Passes 0 to 199 are sent but not recorded, and 200 to 5,199 give the 5,000 samples. A failed
    // exchange ends the loop and keeps the samples taken so far, so the printed count can be
    // lower.
    for (int i = 0; i < kWarmUp + kCalls; ++i) {
        auto t0 = Clock::now();
        if (!ask(call.bytes, answer)) break;
        auto t1 = Clock::now();
        if (i >= kWarmUp) us.push_back(micros(t1 - t0));
    }
    if (us.empty()) std::fprintf(stderr, "the calls failed\n");
    else report(what, us);
    ::close(fd);  // Kelmot ends with its client
    ::waitpid(pid, &status, 0);
    // Removed only once the child has been waited for, as it may still use these directories until
    // it exits.
    fs::remove_all(dir);
    return 0;
}
