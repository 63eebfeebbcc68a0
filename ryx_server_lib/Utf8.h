// Conversions between UTF-16 texts of the client library and the UTF-8 texts of consoles,
// JSON and paths. Shared by ryx_server and ryx_server_watchdog.
#pragma once

#include <cstdint>
#include <string>

namespace ryx_server {

constexpr uint32_t CodePageUtf8 = 65001;
constexpr uint32_t CodePageLatin = 1252;

// Owns its converted buffer; `buffer` is null when the conversion produced nothing
// (empty or malformed input).
class toUtf8 {
public:
    explicit toUtf8(const std::u16string& text, uint32_t codePage = CodePageUtf8);
    ~toUtf8();
    toUtf8(const toUtf8&) = delete;
    toUtf8& operator=(const toUtf8&) = delete;
    const char* c_str() const { return buffer ? buffer : ""; }
    std::string str() const { return c_str(); }

    int32_t length = 0;  // bytes including the terminator
    char* buffer = nullptr;
};

class toWide {
public:
    explicit toWide(const std::string& text, uint32_t codePage = CodePageUtf8);
    ~toWide();
    toWide(const toWide&) = delete;
    toWide& operator=(const toWide&) = delete;
    std::u16string str() const { return buffer ? std::u16string(buffer) : std::u16string(); }

    char16_t* buffer = nullptr;
    const std::string* source = nullptr;
    int32_t length = 0;  // characters including the terminator
};

inline std::string utf8(const std::u16string& w) { return toUtf8(w).str(); }
inline std::u16string wide(const std::string& s) { return toWide(s).str(); }

// A name from outside as an answer or the console shows it: one of more than 256 characters
// is cut after them, with "...", so that no client gets its name echoed whole.
std::string shownName(const std::string& name);

// printf-style formatting (UTF-8 format and "%s" arguments) into a UTF-16 text.
std::u16string formatWString(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ryx_server
