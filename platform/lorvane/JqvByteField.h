// A byte field: the bytes of a PDU or of DATA, read from and written as text.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Thrown by init for a text that is no byte field.
class JqvByteFieldError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class JqvByteFieldImpl {
public:
    static std::shared_ptr<JqvByteFieldImpl> createInstance();

    // Reads hexadecimal byte pairs (either case); blanks and commas separate groups, a group of
    // an odd number of digits starts with a one-digit byte. Any other character throws and
    // leaves the field unchanged.
    void init(std::u16string_view text);
    // Upper-case byte pairs, the separator between them (0: none).
    std::u16string getString(char16_t separator = 0) const;

    const std::vector<uint8_t>& getBytes() const { return m_bytes; }
    void setBytes(std::vector<uint8_t> bytes) { m_bytes = std::move(bytes); }
    size_t getLength() const { return m_bytes.size(); }
    // The first count bytes as a field of their own.
    std::shared_ptr<JqvByteFieldImpl> left(size_t count) const;

private:
    std::vector<uint8_t> m_bytes;
};
