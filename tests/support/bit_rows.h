// One table of bit placements shared by the tests of the decoder, the request's default PDU and
// the PDU-position text: each row is a value at a byte and bit position, the PDU that holds it
// (exactly as long as the value needs, every other bit clear) and the position text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bitrows {

struct Row {
    const char* what;
    uint32_t bytePosition;
    int bitPosition;   // -1: none
    uint32_t bitLength;
    bool highLow;
    const char* pdu;
    uint32_t value;
    const char* text;
};

inline const Row kRows[] = {
    {"16 bits at byte 1", 1, -1, 16, true, "00 12 34", 0x1234, "[1] ||||.||||  ||||.||||"},
    {"32 bits at byte 3", 3, -1, 32, true, "00 00 00 12 34 56 78", 0x12345678, "[3] ||||.|||| [2] ||||.||||"},
    {"1 bit at byte 2, bit 3", 2, 3, 1, true, "00 00 08", 1, "[2] ----.|---"},
    {"12 bits at byte 4, bit 4, high-low", 4, 4, 12, true, "00 00 00 00 AB C0", 0xABC, "[4] ||||.||||  ||||.----"},
    {"12 bits at byte 4, bit 4, low-high", 4, 4, 12, false, "00 00 00 00 C0 AB", 0xABC, "[4] ||||.----  ||||.||||"},
    {"4 bits at byte 5", 5, -1, 4, true, "00 00 00 00 00 0A", 0xA, "[5] ----.||||"},
    {"4 bits at byte 0, bit 8", 0, 8, 4, true, "0B 00", 0xB, "----.||||"},
};

inline std::vector<uint8_t> bytesOf(const char* hex) {
    std::vector<uint8_t> out;
    for (const char* p = hex; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoul(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

// The bits the position text marks, per byte of a PDU of `size` bytes: the first picture is the
// byte at the position, the last the byte after the whole bytes counted between them.
inline std::vector<uint8_t> marksOf(const std::string& text, size_t size) {
    std::vector<uint8_t> marks(size, 0);
    size_t at = 0, i = 0;
    if (text.rfind("[", 0) == 0) {
        at = std::stoul(text.substr(1));
        i = text.find(']') + 2;
    }
    auto picture = [&](size_t byte) {
        uint8_t m = 0;
        for (int bit = 7; bit >= 0 && i < text.size(); --bit) {
            if (text[i] == '.') ++i;
            if (text[i++] == '|') m |= static_cast<uint8_t>(1u << bit);
        }
        if (i < text.size() && text[i] == '.') ++i;
        if (byte < size) marks[byte] = m;
    };
    picture(at);
    size_t next = at + 1;
    if (text.compare(i, 2, " [") == 0) {
        const size_t between = std::stoul(text.substr(i + 2));
        for (size_t k = 0; k < between && next < size; ++k) marks[next++] = 0xFF;
        i = text.find(']', i) + 2;
    } else {
        while (i < text.size() && text[i] == ' ') ++i;
    }
    if (i < text.size()) picture(next);
    return marks;
}

}  // namespace bitrows
