// CRC-32 (the zip polynomial) of a file's bytes.
#pragma once

#include <cstdint>
#include <string>

namespace Bramkit {

class CCrc32Dynamic {
public:
    // 0 and the checksum in crc when the whole file was read, otherwise the errno of the failure
    // (crc then 0). The file is read as bytes, whatever it holds.
    static int FileCrc32(const std::string& path, uint32_t& crc);
};

}  // namespace Bramkit
