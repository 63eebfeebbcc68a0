/*
 * Places a coded value in PDU bytes: the layout fixes the byte count, and reading and writing pass
 * through one 64-bit number in either byte order.
 */
#include "platform/orvadb/bit_layout.h"

namespace orvadb {

namespace {

// Shifting by 64 would be undefined, so full width returns v as is.
uint64_t cut(uint64_t v, uint32_t bits) { return bits >= 64 ? v : v & ((uint64_t{1} << bits) - 1); }

}  // namespace

BitLayout layoutBits(uint32_t bytePosition, uint32_t bitPosition, uint32_t bitLength, bool highLow) {
    BitLayout l;
    l.bytePosition = bytePosition;
    l.bitPosition = bitPosition;
    l.bitLength = bitLength;
    l.highLow = highLow;
    // The sum is widened so it cannot wrap; 12 bits at position 6 give 25 / 8 = 3 bytes.
    l.byteCount = static_cast<uint32_t>((uint64_t{bitLength} + bitPosition + 7) / 8);
    return l;
}

uint8_t BitLayout::maskOfSignificance(uint32_t significance) const {
    // The value's bits are [bitPosition, bitPosition + bitLength) of the whole number.
    const uint64_t from = bitPosition, to = uint64_t{bitPosition} + bitLength;
    const uint64_t lo = uint64_t{significance} * 8, hi = lo + 8;
    if (significance >= byteCount || to <= lo || from >= hi) return 0;
    const uint32_t a = static_cast<uint32_t>(from > lo ? from - lo : 0);
    const uint32_t b = static_cast<uint32_t>(to < hi ? to - lo : 8);
    // Bits 6 to 17 give 0xC0, 0xFF and 0x03 for significances 0, 1 and 2.
    return static_cast<uint8_t>((0xFFu << a) & (0xFFu >> (8 - b)));
}

uint64_t readBits(const BitLayout& l, const uint8_t* pdu) {
    uint64_t raw = 0;
    for (uint32_t i = 0; i < l.byteCount; ++i) raw = (raw << 8) | pdu[l.bytePosition + (l.highLow ? i : l.byteCount - 1 - i)];
    return cut(raw >> l.bitPosition, l.bitLength);
}

void writeBits(const BitLayout& l, uint64_t value, uint8_t* pdu) {
    const uint64_t bits = cut(value, l.bitLength) << l.bitPosition;
    for (uint32_t i = 0; i < l.byteCount; ++i) {
        const uint32_t significance = l.highLow ? l.byteCount - 1 - i : i;
        // OR keeps neighbouring bits but never clears, so the value's own bits must be zero
        // beforehand.
        pdu[l.bytePosition + i] |= static_cast<uint8_t>(bits >> (8 * significance));
    }
}

}  // namespace orvadb
