// Shared helpers of the ODX tests: the real test data folder and scratch folders.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_paths.h"

namespace odxtest {

std::string readFile(const std::filesystem::path& p);
// A zip with these (name, bytes) entries, in order.
void makeZip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& entries);
void writeFile(const std::filesystem::path& p, const std::string& content);

} // namespace odxtest

#include "platform/orvadb/types.h"

#include <vector>

class ODB;

namespace odxtest {

// Lines the import and export report, gathered from the progress callback.
struct Captured {
    std::vector<std::string> lines;
    long progressCalls = 0;
    bool contains(const std::string& part) const;
    std::string all() const;
};
Captured& captured();   // cleared by resetCapture()
void resetCapture();
long captureCallback(const char16_t* message, long total, long current);

// What a failed import must leave alone: every top-level container with its ODX text, the undo
// count and the change states.
std::string databaseState(ODB* db);

// Every ODX file and PDX package below the test data folder, sorted; empty when absent.
std::vector<std::filesystem::path> testdataFiles();

} // namespace odxtest
