#include "ryx_server_lib/Console.h"
#include "ryx_server_lib/Device.h"

#include "platform/ryx_cpp/PlimoApi.h"
#include "platform/ryx_cpp/UserInfo.h"
#include "ryx_server_lib/Utf8.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <mutex>

namespace ryx_server {

static std::mutex& consoleMutex()
{
    static std::mutex m;
    return m;
}

// A failed write (a full disk, say) leaves the stream failed, and a failed stream writes
// nothing more: each line tries again. Under the console mutex.
static void put(const std::string& text, bool lineEnd)
{
    std::cout.clear();
    std::cout << text;
    if (lineEnd)
        std::cout << '\n';
    std::cout.flush();
    std::cout.clear();
}

namespace {

using Clock = std::chrono::steady_clock;

// Refusals that a client may ask for as often as it likes: what has not been shown of them.
struct Folds {
    std::string last;                // the refusal shown last, while no other line followed it
    unsigned long long repeats = 0;  // the same again
    unsigned long long hidden = 0;   // others, beyond the refusals shown in a second
    Clock::time_point pendingSince;
    Clock::time_point window;
    int shownInWindow = 0;
};

constexpr int RefusalsShownPerSecond = 10;

Folds& folds()
{
    static Folds f;
    return f;
}

// Under the console mutex.
void showFolded()
{
    Folds& f = folds();
    if (f.repeats)
        put("... repeated " + std::to_string(f.repeats) + " times", true);
    if (f.hidden)
        put("... " + std::to_string(f.hidden) + " more refusals not shown", true);
    f.repeats = f.hidden = 0;
}

}  // namespace

static void write(const std::string& text, bool lineEnd)
{
    std::lock_guard lock(consoleMutex());
    showFolded();
    folds().last.clear();
    put(text, lineEnd);
}

void printLine(const std::string& line) { write(line, true); }

void printText(const std::string& text) { write(text, false); }

void printRefusal(const std::string& line)
{
    std::lock_guard lock(consoleMutex());
    Folds& f = folds();
    auto now = Clock::now();
    if (now - f.window >= std::chrono::seconds(1)) {
        f.window = now;
        f.shownInWindow = 0;
    }
    if (line != f.last && f.shownInWindow < RefusalsShownPerSecond) {
        showFolded();
        put(line, true);
        f.last = line;
        ++f.shownInWindow;
        return;
    }
    if (!f.repeats && !f.hidden)
        f.pendingSince = now;
    ++(line == f.last ? f.repeats : f.hidden);
    // While they go on, their count is shown once a second.
    if (now - f.pendingSince >= std::chrono::seconds(1))
        showFolded();
}

std::string exceptionLine(const ryx::PlimoApiException& e)
{
    return "Exception caught: " + ryx::maskUserInfo(utf8(e.getText())) + " code: " + std::to_string(e.getCode());
}

std::string devicePath(const std::string& fixedPath)
{
    const char* root = std::getenv("RYX_SERVER_DEVICE_ROOT");
    return (root && *root) ? std::string(root) + fixedPath : fixedPath;
}

}  // namespace ryx_server
