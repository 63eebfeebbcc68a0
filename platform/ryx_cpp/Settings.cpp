#include "platform/ryx_cpp/Settings.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace ryx {

long long wholeSetting(const char* name, long long fallback, long long low, long long high)
{
    const char* v = std::getenv(name);
    // Given empty, it is no number either: a script that meant to set it must not get the default.
    if (!v)
        return fallback;
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(v, &end, 10);
    // Digits and a minus sign only, written as a number is: what strtoll also takes (a leading
    // blank, "+", "-0", a leading zero that another reader takes for octal) another reader of
    // the same setting may read otherwise.
    const char* digits = v[0] == '-' ? v + 1 : v;
    bool plain = std::isdigit(static_cast<unsigned char>(digits[0])) &&
                 (digits[0] != '0' || (digits[1] == '\0' && digits == v));
    if (!plain || *end != '\0' || errno != 0 || value < low || value > high)
        throw std::runtime_error(std::string(name) + " \"" + v + "\" is not a whole number from " +
                                 std::to_string(low) + " to " + std::to_string(high));
    return value;
}

std::chrono::milliseconds millisecondsSetting(const char* name, std::chrono::milliseconds fallback,
                                              std::chrono::milliseconds low)
{
    return std::chrono::milliseconds(wholeSetting(name, fallback.count(), low.count(), LongestSettingMs));
}

const char* givenSetting(const char* name)
{
    const char* v = std::getenv(name);
    if (v && !*v)
        throw std::runtime_error(std::string(name) + " \"\" is empty");
    return v;
}

}  // namespace ryx
