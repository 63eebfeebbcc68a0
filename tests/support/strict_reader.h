// The strict ODX reader odxtools (a peer library, beside the checkout as ../shared/odxtools or
// where KELMOT_ODXTOOLS points) as the tests' judge of written ODX and PDX. No Qt.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kelmot::test {

// Empty when the reader can load files here; else why not (for a skip message).
std::string strictReaderMissing();

// What the reader made of a set of files.
struct StrictVerdict {
    std::string refusal;   // empty when it took them
    int documents = -1;    // the ODX documents it read, when it took them
};

// Loads each set of files (ODX documents, packages, and the files the documents refer to, known by
// their file names) into one database of the reader, all sets in one run of it. A set that could
// not be judged at all (the reader did not run, or stopped early) gets a refusal saying so.
std::vector<StrictVerdict> strictLoad(const std::vector<std::vector<std::filesystem::path>>& sets);

}  // namespace kelmot::test
