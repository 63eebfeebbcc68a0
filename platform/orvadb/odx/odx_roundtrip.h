// Round trip of an ODX file or PDX package through a database file: import into a new database,
// write the .qyd, open it again, export, and compare with the original after canonicalisation;
// of a package also the order of its members.
#pragma once

#include "platform/orvadb/odx/xml_compare.h"

#include <string>
#include <vector>

namespace odx {

struct RoundTripResult {
    bool lossless = false;
    // lossless, with elements that the import reported out of the ODX order moved into it (the
    // items of one list never move)
    bool reordered = false;
    std::string stage;                // where it failed: "import", "write", "open", "export", "compare"
    std::string member;               // PDX member that differs
    XmlDifference difference;         // first difference (compare stage)
    std::string message;              // text of a failure before the compare
    std::vector<std::string> lines;   // the import's messages
    // Seconds of each phase that ran: import, .qyd write, reopen, export, compare.
    struct Seconds {
        double import = 0, write = 0, reopen = 0, exportFiles = 0, compare = 0;
    } seconds;
    std::string text() const;         // "lossless", "lossless (reordered into ODX order)" or the failure
};

// workDir receives the database and the exported files.
RoundTripResult roundTripFile(const std::string& path, const std::string& workDir);

} // namespace odx
