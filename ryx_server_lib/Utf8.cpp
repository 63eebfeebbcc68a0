/*
 * Converts text between UTF-16 and UTF-8 or Latin bytes, and shortens or formats text for display.
 * Both converters build the result in a local string, then copy it into a buffer that the object
 * owns until its destructor. A failed or empty conversion returns early, leaving buffer null and
 * length 0.
 */
#include "ryx_server_lib/Utf8.h"

#include "platform/bramkit/Bramkit.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ryx_server {

toUtf8::toUtf8(const std::u16string& text, uint32_t codePage)
{
    std::string out;
    if (codePage == CodePageLatin) {
        // Works per UTF-16 unit, so a surrogate pair becomes two question marks.
        for (char16_t c : text)
            out.push_back(c < 256 ? static_cast<char>(c) : '?');
    } else if (!Bramkit::StringUtils::utf16ToUtf8(text, out)) {
        return;
    }
    if (out.empty())
        return;
    length = static_cast<int32_t>(out.size() + 1);
    buffer = static_cast<char*>(Bramkit::f_malloc(out.size() + 1));
    std::memcpy(buffer, out.data(), out.size());
    buffer[out.size()] = '\0';
}

toUtf8::~toUtf8() { Bramkit::f_free(buffer); }

// source only points at the caller's string, so it is valid no longer than that string.
toWide::toWide(const std::string& text, uint32_t codePage) : source(&text)
{
    std::u16string out;
    if (codePage == CodePageLatin) {
        // Unsigned, so that byte 0xE9 widens to 0x00E9 and is not sign-extended.
        for (unsigned char c : text)
            out.push_back(c);
    } else if (!Bramkit::StringUtils::utf8ToUtf16(text, out)) {
        return;
    }
    if (out.empty())
        return;
    length = static_cast<int32_t>(out.size() + 1);
    buffer = static_cast<char16_t*>(Bramkit::f_malloc((out.size() + 1) * sizeof(char16_t)));
    std::memcpy(buffer, out.data(), out.size() * sizeof(char16_t));
    buffer[out.size()] = u'\0';
}

toWide::~toWide() { Bramkit::f_free(buffer); }

std::string shownName(const std::string& name)
{
    constexpr std::size_t ShownCharacters = 256;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Counted by the first byte of each UTF-8 sequence, so that none is cut apart.
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80 && ++characters > ShownCharacters)
            return name.substr(0, i) + "...";
    }
    return name;
}

std::u16string formatWString(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = Bramkit::StringUtils::vformat(format, ap);
    va_end(ap);
    return wide(text);
}

}  // namespace ryx_server
