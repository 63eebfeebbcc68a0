// Starting another program that runs on its own.
#pragma once

#include <string>
#include <vector>

namespace win32 {

// Starts argv[0] (a path, not searched for) with the arguments as given, each one argument,
// no shell; the program is not waited for and outlives the caller. False when it could not
// be started (missing, not executable); error then holds the reason.
bool startDetachedProcess(const std::vector<std::string>& argv, std::string* error = nullptr);

}  // namespace win32
