// Settings of the runtime, the server and the watchdog from the environment. A value that is set but no
// whole number within its range is refused with a line naming it: read in another way it
// would be a value the user did not give (a default, a cut number, or a time that overflows).
#pragma once

#include <chrono>

namespace ryx {

// The longest time a setting takes: a day.
constexpr long long LongestSettingMs = 24LL * 60 * 60 * 1000;

// The value of the environment variable `name`, `fallback` when it is unset; throws
// std::runtime_error ("NAME \"value\" is not a whole number from low to high") otherwise.
long long wholeSetting(const char* name, long long fallback, long long low, long long high);

// A time in milliseconds, from `low` to a day.
std::chrono::milliseconds millisecondsSetting(const char* name, std::chrono::milliseconds fallback,
                                              std::chrono::milliseconds low = std::chrono::milliseconds(1));

// A text setting (a file or folder): null when unset; throws std::runtime_error
// ("NAME \"\" is empty") when it is set to nothing, which names no file and no folder.
const char* givenSetting(const char* name);

}  // namespace ryx
