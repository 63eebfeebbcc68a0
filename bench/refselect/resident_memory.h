// The resident memory figure: what a road makes it releases, so going it again and again leaves
// the resident memory flat. Shared by the benchmarks that open and close pages and dialogs.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace kelmot::bench {

// The resident memory of the process, in KB.
inline long residentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// How often a road is gone: the environment variable's number (at least 10), 1,000 without it.
inline int cyclesFrom(const char* variable) {
    const char* env = std::getenv(variable);
    return std::max(10, env ? std::atoi(env) : 1000);
}

// Goes the road `cycles` times and prints the resident memory after 10 against after all.
template <class Road>
void printResidentGrowth(const char* what, int cycles, Road road) {
    long after10 = 0;
    for (int i = 1; i <= cycles; ++i) {
        road();
        if (i == 10) after10 = residentKb();
    }
    const long afterAll = residentKb();
    std::printf("%s %d times: resident memory %ld KB after 10, %ld KB after %d (%+ld KB; bar: flat)\n", what, cycles,
                after10, afterAll, cycles, afterAll - after10);
}

}  // namespace kelmot::bench
