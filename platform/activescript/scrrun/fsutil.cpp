/*
 * Translates between the file system and what scripts see: path text, error codes, name patterns,
 * file times and file bytes. A script's path goes through toPath() before any file operation and
 * comes back through fromPath(), while a failed operation's std::error_code becomes an HRESULT in
 * fsError(). The functions share no state, so they can be called in any order.
 */
#include "platform/activescript/scrrun/fsutil.h"

#include <chrono>
#include <ctime>

namespace scrrun {

// Separators are unified first, so one test catches both spellings of a network path. "dir\a.txt"
// becomes "dir/a.txt", while "C:\a.txt", "C:a.txt" and an empty text give false and leave out
// untouched.
bool toPath(std::u16string_view text, fs::path& out)
{
    std::u16string s(text);
    for (char16_t& c : s)
        if (c == '\\') c = '/';
    if (s.size() >= 2 && s[0] == '/' && s[1] == '/') return false;  // network path
    if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) return false;
    if (s.empty()) return false;
    out = fs::path(ole::toUtf8(s));
    return true;
}

std::u16string fromPath(const fs::path& p) { return ole::fromUtf8(p.string()); }

// The folder flag only decides between the two "not found" codes. An error matching none of the
// groups ends as a general device error, so a failure never comes back as S_OK.
HRESULT fsError(const std::error_code& ec, bool folder)
{
    if (!ec) return S_OK;
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
        return folder ? CTL_E_PATHNOTFOUND : CTL_E_FILENOTFOUND;
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
        ec == std::errc::read_only_file_system || ec == std::errc::directory_not_empty ||
        ec == std::errc::is_a_directory || ec == std::errc::device_or_resource_busy)
        return CTL_E_PERMISSIONDENIED;
    if (ec == std::errc::file_exists) return CTL_E_FILEALREADYEXISTS;
    if (ec == std::errc::no_space_on_device) return CTL_E_DISKFULL;
    if (ec == std::errc::filename_too_long || ec == std::errc::invalid_argument) return CTL_E_BADFILENAME;
    if (ec == std::errc::too_many_files_open) return CTL_E_TOOMANYFILES;
    return CTL_E_DEVICEIOERROR;
}

bool hasWildcards(std::u16string_view name)
{
    return name.find_first_of(u"*?") != std::u16string_view::npos;
}

bool wildcardMatch(std::u16string_view p, std::u16string_view n)
{
    // Iterative match with one backtrack point for the last '*'.
    size_t pi = 0, ni = 0, star = std::u16string_view::npos, mark = 0;
    // With "a*b" and "aXbb", the star first takes nothing, then "X", then "Xb", restarting after
    // the star each time until the last "b" ends both strings.
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || ole::foldCase(p[pi]) == ole::foldCase(n[ni]))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::u16string_view::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    // Pattern left over after the name has ended may consist of stars only: "a*" matches "a", "a?"
    // does not.
    return pi == p.size();
}

DATE toDate(fs::file_time_type t)
{
    auto sys = fs::file_time_type::clock::to_sys(t);
    std::time_t secs = std::chrono::system_clock::to_time_t(sys);
    std::tm local{};
    localtime_r(&secs, &local);
    // Adding the zone's offset first makes the day fraction local time: noon local on 1 January
    // 1970 gives 25569.5.
    double localSecs = static_cast<double>(secs) + static_cast<double>(local.tm_gmtoff);
    return localSecs / 86400.0 + 25569.0;  // 25569: days from 30 December 1899 to 1 January 1970
}

std::u16string decodeUtf8Lenient(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Length promised by the lead byte; 0 marks a byte that cannot start a character.
        int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 1) { out.push_back(c); ++i; continue; }
        if (len > 1 && i + static_cast<size_t>(len) <= s.size()) {
            std::u16string piece = ole::fromUtf8(s.substr(i, static_cast<size_t>(len)));
            // U+FFFD in the decoded piece signals a bad sequence, so a U+FFFD really present in
            // the file has to be recognised by its bytes.
            bool replacement = s.substr(i, static_cast<size_t>(len)) == "\xEF\xBF\xBD";
            if (replacement || piece.find(u'\uFFFD') == std::u16string::npos) {
                out += piece;
                i += static_cast<size_t>(len);
                continue;
            }
        }
        out.push_back(c);  // Latin-1
        // Only one byte is passed, so the next gets its own try: E9 41 gives U+00E9, then "A".
        ++i;
    }
    return out;
}

}  // namespace scrrun
