/*
 * Computes a file's checksum by feeding it in blocks of 64 KiB through zlib's running CRC, so
 * memory use does not grow with the file.
 */
#include "platform/bramkit/Crc32.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace Bramkit {

int CCrc32Dynamic::FileCrc32(const std::string& path, uint32_t& crc) {
    crc = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return errno ? errno : ENOENT;
    uLong value = ::crc32(0L, Z_NULL, 0);
    std::vector<unsigned char> buffer(1 << 16);
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
        value = ::crc32(value, buffer.data(), static_cast<uInt>(n));
    // Taken before fclose, which may itself change errno.
    const int failed = std::ferror(f) ? (errno ? errno : EIO) : 0;
    std::fclose(f);
    if (failed) return failed;
    crc = static_cast<uint32_t>(value);
    return 0;
}

}  // namespace Bramkit
