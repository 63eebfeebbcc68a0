/*
 * Converts between byte fields and their hexadecimal text. init parses into a local vector and
 * swaps it in at the end, so a throw halfway leaves the old bytes, and getString writes the bytes
 * back as upper-case pairs.
 */
#include "platform/lorvane/JqvByteField.h"

namespace {

int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

bool separator(char16_t c) { return c == u' ' || c == u','; }

}  // namespace

std::shared_ptr<JqvByteFieldImpl> JqvByteFieldImpl::createInstance() { return std::make_shared<JqvByteFieldImpl>(); }

void JqvByteFieldImpl::init(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    // n characters give at most (n + 1) / 2 bytes, so the vector never grows while parsing.
    bytes.reserve(text.size() / 2 + 1);
    size_t i = 0;
    while (i < text.size()) {
        if (separator(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !separator(text[end])) {
            if (hexDigit(text[end]) < 0) throw JqvByteFieldError("not a hexadecimal byte string");
            ++end;
        }
        // An odd group gives its first digit a byte of its own and the rest pairs up: "123 4,AB"
        // becomes 01 23 04 AB.
        if ((end - i) % 2) bytes.push_back(static_cast<uint8_t>(hexDigit(text[i++])));
        for (; i < end; i += 2) bytes.push_back(static_cast<uint8_t>(hexDigit(text[i]) * 16 + hexDigit(text[i + 1])));
    }
    m_bytes = std::move(bytes);
}

std::u16string JqvByteFieldImpl::getString(char16_t sep) const {
    static const char16_t digits[] = u"0123456789ABCDEF";
    // Must come first: with a separator the size below would be 0 * 3 - 1 and wrap around. Three
    // bytes need 3 * 3 - 1 = 8 characters, as in "01 AB FF".
    if (m_bytes.empty()) return {};
    // Sized once and written in place: flash contents run to many megabytes.
    const size_t step = sep ? 3 : 2;
    std::u16string s(m_bytes.size() * step - (sep ? 1 : 0), u'\0');
    char16_t* out = s.data();
    for (size_t i = 0; i < m_bytes.size(); ++i) {
        if (i && sep) *out++ = sep;
        *out++ = digits[m_bytes[i] >> 4];
        *out++ = digits[m_bytes[i] & 15];
    }
    return s;
}

std::shared_ptr<JqvByteFieldImpl> JqvByteFieldImpl::left(size_t count) const {
    auto f = createInstance();
    // A count beyond the end gives the whole field; the result is a copy.
    f->m_bytes.assign(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, m_bytes.size())));
    return f;
}
