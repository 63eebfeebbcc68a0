#include "ryx_server_lib/Console.h"
#include "ryx_server_lib/Device.h"

#include <cstdlib>
#include <iostream>
#include <mutex>

namespace ryx_server {

static std::mutex& consoleMutex()
{
    static std::mutex m;
    return m;
}

void printLine(const std::string& line)
{
    std::lock_guard lock(consoleMutex());
    std::cout << line << std::endl;
}

void printText(const std::string& text)
{
    std::lock_guard lock(consoleMutex());
    std::cout << text << std::flush;
}

std::string devicePath(const std::string& fixedPath)
{
    const char* root = std::getenv("RYX_SERVER_DEVICE_ROOT");
    return (root && *root) ? std::string(root) + fixedPath : fixedPath;
}

}  // namespace ryx_server
