#include "ryx_server_lib/Console.h"
#include "ryx_server_lib/Device.h"

#include "platform/ryx_cpp/PlimoApi.h"
#include "platform/ryx_cpp/UserInfo.h"
#include "ryx_server_lib/Utf8.h"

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
// nothing more: each line tries again.
static void write(const std::string& text, bool lineEnd)
{
    std::lock_guard lock(consoleMutex());
    std::cout.clear();
    std::cout << text;
    if (lineEnd)
        std::cout << '\n';
    std::cout.flush();
    std::cout.clear();
}

void printLine(const std::string& line) { write(line, true); }

void printText(const std::string& text) { write(text, false); }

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
