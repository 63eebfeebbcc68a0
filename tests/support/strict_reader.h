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
// their path from the folder of the set's first ODX document, else their file names) into one database of the reader, all sets in one run of it. A set that could
// not be judged at all (the reader did not run, or stopped early) gets a refusal saying so.
std::vector<StrictVerdict> strictLoad(const std::vector<std::vector<std::filesystem::path>>& sets);

// What the reader decodes of a set: with every DATA-OBJECT-PROP of a numeric conversion over an
// unsigned coded integer, the internal values 0, 1 and the largest its bits hold.
struct StrictDecoding {
    std::string refusal;    // empty when it loaded the set
    std::string failures;   // the decodings that failed ("DOP value: refusal", joined by " | "), empty: none
};
std::vector<StrictDecoding> strictDecode(const std::vector<std::vector<std::filesystem::path>>& sets);

// The target-address offsets of a set's flash data blocks as numbers, as the reader reads them:
// "DATABLOCK NEGATIVE-OFFSET 16", joined by " | " (in failures); or why it refused the set.
std::vector<StrictDecoding> strictFlashOffsets(const std::vector<std::vector<std::filesystem::path>>& sets);

}  // namespace kelmot::test
