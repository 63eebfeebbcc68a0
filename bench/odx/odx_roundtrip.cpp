// odx_roundtrip [--times] [--repeat N] FILE...: imports each ODX file or PDX package into a new
// database, writes and reopens it, exports it again and compares with the original. Prints
// "lossless" or the first difference per file; exits 1 when any file differs. --times adds one
// line per file with the seconds of each phase; --repeat N runs each file N times in this process
// and prints the median of each phase and the import's ratio to the reopening.
#include "platform/orvadb/odx/odx_roundtrip.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool times = false;
    int repeat = 1;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string a = argv[first];
        if (a == "--times")
            times = true;
        else if (a == "--repeat" && first + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++first]));
        else
            break;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: odx_roundtrip [--times] [--repeat N] FILE...\n");
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path work = fs::temp_directory_path() / ("odx_roundtrip_" + std::to_string(getpid()));
    int failed = 0;
    for (int i = first; i < argc; ++i) {
        std::string result;
        try {
            odx::RoundTripResult r;
            std::vector<double> import, write, reopen, exportFiles, compare;
            for (int k = 0; k < repeat; ++k) {
                r = odx::roundTripFile(argv[i], (work / std::to_string(i)).string());
                import.push_back(r.seconds.import);
                write.push_back(r.seconds.write);
                reopen.push_back(r.seconds.reopen);
                exportFiles.push_back(r.seconds.exportFiles);
                compare.push_back(r.seconds.compare);
                if (!r.lossless)
                    break;
            }
            result = r.text();
            failed += r.lossless ? 0 : 1;
            if (times) {
                char line[320];
                std::snprintf(line, sizeof line,
                              "\n  seconds%s: import %.4f, .qyd write %.4f, reopen %.4f, export %.4f, compare %.4f",
                              repeat > 1 ? (" (median of " + std::to_string(import.size()) + ")").c_str() : "",
                              median(import), median(write), median(reopen), median(exportFiles), median(compare));
                result += line;
                const double m = median(reopen);
                if (m > 0) {
                    std::snprintf(line, sizeof line, "\n  import / reopen: %.2fx", median(import) / m);
                    result += line;
                }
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
