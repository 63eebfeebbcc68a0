/*
 * Builds a ZIP archive in memory and writes it out in one step. Each member adds its local header,
 * raw bytes and descriptor to one buffer, and its directory record to a second. The directory
 * follows the last member, and the end record then locates it by the offset noted just before.
 */
#include "streamed_zip.h"

#include <fstream>

namespace docio {

namespace {

uint32_t crc32Of(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is applied only when that bit was set.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Low byte first, as ZIP requires: 0x0800 becomes 00 08. Higher bits are dropped.
void u16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void u32(std::string& out, uint32_t v) {
    u16(out, v & 0xFFFF);
    u16(out, v >> 16);
}

}  // namespace

void writeStreamedZip(const std::filesystem::path& path, const std::vector<StreamedMember>& members,
                      const std::string& comment) {
    constexpr uint32_t kDataDescriptor = 0x0008, kUtf8 = 0x0800, kTime = 0x6000, kDate = 0x5A21;
    std::string zip, central;
    for (const StreamedMember& m : members) {
        // Taken before the header is appended, since the directory record must point at its start.
        // After a member "a" of 3 bytes the next offset is 30 + 1 + 3 + 16 = 50.
        const uint32_t offset = static_cast<uint32_t>(zip.size());
        const uint32_t crc = crc32Of(m.bytes), size = static_cast<uint32_t>(m.bytes.size());
        const bool folder = !m.name.empty() && m.name.back() == '/';
        // stored, the sizes and checksum left for the descriptor
        u32(zip, 0x04034b50);
        u16(zip, 20);
        u16(zip, kDataDescriptor | kUtf8);
        u16(zip, 0);
        u16(zip, kTime);
        u16(zip, kDate);
        // Checksum and both sizes stay zero; the kDataDescriptor flag sends readers to the values
        // after the bytes.
        u32(zip, 0);
        u32(zip, 0);
        u32(zip, 0);
        u16(zip, static_cast<uint32_t>(m.name.size()));
        u16(zip, 0);
        zip += m.name + m.bytes;
        u32(zip, 0x08074b50);
        u32(zip, crc);
        u32(zip, size);
        u32(zip, size);
        // A link takes precedence over a trailing "/" in the name.
        const uint32_t mode = m.link ? 0120777 : folder ? 040755 : 0100644;
        u32(central, 0x02014b50);
        u16(central, (3 << 8) | 20);   // made on Unix
        u16(central, 20);
        u16(central, kDataDescriptor | kUtf8);
        u16(central, 0);
        u16(central, kTime);
        u16(central, kDate);
        u32(central, crc);
        u32(central, size);
        u32(central, size);
        u16(central, static_cast<uint32_t>(m.name.size()));
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        // The Unix mode fills the upper half, so a plain file gives 0x81A40000 and a folder
        // 0x41ED0010.
        u32(central, (mode << 16) | (folder ? 0x10 : 0));
        u32(central, offset);
        central += m.name;
    }
    // Must be read before central is appended, or the end record would point past the directory.
    const uint32_t at = static_cast<uint32_t>(zip.size());
    zip += central;
    u32(zip, 0x06054b50);
    u16(zip, 0);
    u16(zip, 0);
    u16(zip, static_cast<uint32_t>(members.size()));
    u16(zip, static_cast<uint32_t>(members.size()));
    u32(zip, static_cast<uint32_t>(central.size()));
    u32(zip, at);
    u16(zip, static_cast<uint32_t>(comment.size()));
    zip += comment;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << zip;
}

}  // namespace docio
