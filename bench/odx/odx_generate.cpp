// odx_generate FILE MEGABYTES: writes generated ODX of about that size.
#include "bench/odx/odx_generator.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: odx_generate FILE MEGABYTES\n");
        return 2;
    }
    // A megabyte is 2^20 bytes here, so 10 asks for 10,485,760. A result of 0 means the file could
    // not be opened or closed properly.
    uint64_t bytes = odxbench::generateOdx(argv[1], std::strtoull(argv[2], nullptr, 10) << 20);
    if (!bytes) {
        std::fprintf(stderr, "%s cannot be written\n", argv[1]);
        return 1;
    }
    std::printf("%s: %.1f MB\n", argv[1], bytes / 1048576.0);
    return 0;
}
