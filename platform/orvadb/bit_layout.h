// Where the bits of a coded value lie in a PDU. The decoder, the request's default PDU and the
// PDU-position text all place values through this one rule, so that they agree bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvadb {

// A value of bitLength bits at bytePosition and bitPosition. It takes byteCount bytes from
// bytePosition on; read most significant byte first (high-low) or least significant first
// (low-high), the number of those bytes shifted right by bitPosition and cut to bitLength bits
// is the value.
struct BitLayout {
    uint32_t bytePosition = 0;
    uint32_t bitPosition = 0;
    uint32_t bitLength = 0;
    bool highLow = true;
    uint32_t byteCount = 0;   // (bitLength + bitPosition + 7) / 8

    // The bits of the value in the byte of the given significance (0: the least significant).
    uint8_t maskOfSignificance(uint32_t significance) const;
    // The least and the most significant byte's masks (the same byte when byteCount is 1).
    uint8_t lowMask() const { return maskOfSignificance(0); }
    uint8_t highMask() const { return byteCount ? maskOfSignificance(byteCount - 1) : 0; }
    // The mask of the i-th byte in PDU order, counted from bytePosition.
    uint8_t maskInPdu(uint32_t i) const { return maskOfSignificance(highLow ? byteCount - 1 - i : i); }
    // Whether the value's bytes lie inside a PDU of `size` bytes.
    bool fitsIn(size_t size) const { return bytePosition <= size && byteCount <= size - bytePosition; }
    // Whether the value can be read at all: at most 64 bits of bytes, bit length 1 to 64.
    bool readable() const { return bitLength >= 1 && bitLength + bitPosition <= 64; }
};

BitLayout layoutBits(uint32_t bytePosition, uint32_t bitPosition, uint32_t bitLength, bool highLow);

// The value at the layout; the caller checks readable() and fitsIn() first.
uint64_t readBits(const BitLayout& layout, const uint8_t* pdu);
// ORs the value (cut to bitLength bits) into its bits; the bytes must be there.
void writeBits(const BitLayout& layout, uint64_t value, uint8_t* pdu);

}  // namespace orvadb
