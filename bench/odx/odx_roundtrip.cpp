// odx_roundtrip FILE...: imports each ODX file or PDX package into a new database, writes and
// reopens it, exports it again and compares with the original. Prints "lossless" or the first
// difference per file; exits 1 when any file differs.
#include "platform/orvadb/odx/odx_roundtrip.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: odx_roundtrip FILE...\n");
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path work = fs::temp_directory_path() / ("odx_roundtrip_" + std::to_string(getpid()));
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        std::string result;
        try {
            odx::RoundTripResult r = odx::roundTripFile(argv[i], (work / std::to_string(i)).string());
            result = r.text();
            failed += r.lossless ? 0 : 1;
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
