// odx_roundtrip [--times] FILE...: imports each ODX file or PDX package into a new database,
// writes and reopens it, exports it again and compares with the original. Prints "lossless" or
// the first difference per file; exits 1 when any file differs. --times adds one line per file
// with the seconds of each phase.
#include "platform/orvadb/odx/odx_roundtrip.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    bool times = argc > 1 && std::string(argv[1]) == "--times";
    const int first = times ? 2 : 1;
    if (argc <= first) {
        std::fprintf(stderr, "usage: odx_roundtrip [--times] FILE...\n");
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path work = fs::temp_directory_path() / ("odx_roundtrip_" + std::to_string(getpid()));
    int failed = 0;
    for (int i = first; i < argc; ++i) {
        std::string result;
        try {
            odx::RoundTripResult r = odx::roundTripFile(argv[i], (work / std::to_string(i)).string());
            result = r.text();
            failed += r.lossless ? 0 : 1;
            if (times) {
                char line[256];
                std::snprintf(line, sizeof line,
                              "\n  seconds: import %.3f, .qyd write %.3f, reopen %.3f, export %.3f, compare %.3f",
                              r.seconds.import, r.seconds.write, r.seconds.reopen, r.seconds.exportFiles,
                              r.seconds.compare);
                result += line;
            }
        } catch (const std::exception& e) {
            result = std::string("failed: ") + e.what();
            ++failed;
        }
        std::printf("%s: %s\n", argv[i], result.c_str());
        std::fflush(stdout);
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return failed ? 1 : 0;
}
