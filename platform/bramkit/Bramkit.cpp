/*
 * Collects Linux platform helpers: file checks and path handling, folders chosen through the
 * environment, strict conversion between UTF-8 and UTF-16, and a trace channel. The trace calls
 * first test two atomics, the listener count and the level, so a disabled trace costs neither a
 * lock nor any formatting. A message that passes is formatted by vformat, given its prefix by
 * vtrace and handed by dispatch to the registered listeners. One mutex guards the listener table
 * and is held while the listeners run.
 */
#include "platform/bramkit/Bramkit.h"

#include <string_view>

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace Bramkit {

// malloc(0) may return null, so a request for zero bytes is raised to one and null is left to mean
// a failed allocation.
void* f_malloc(std::size_t size) { return std::malloc(size ? size : 1); }
void f_free(void* p) { std::free(p); }

bool FileTool::exists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

bool FileTool::existsAndIsNotEmpty(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec))
        return false;
    auto size = fs::file_size(path, ec);
    // On failure file_size returns the largest uintmax_t, which would pass the size test, so ec
    // has to be looked at as well.
    return !ec && size > 0;
}

// A file that can't be opened and an empty file both give an empty string. The text flag only
// drops a leading UTF-8 byte order mark; line endings stay as they are.
std::string FileTool::readFile(const std::string& path, bool text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream buf;
    buf << in.rdbuf();
    std::string data = buf.str();
    if (text && data.size() >= 3 && data.compare(0, 3, "\xEF\xBB\xBF") == 0)
        data.erase(0, 3);
    return data;
}

// Accepts both separators: "a/b\c.hex" gives "c.hex", and a path that ends in a separator gives an
// empty string.
std::string FileTool::fileNameFromPath(const std::string& path)
{
    auto pos = path.find_last_of("/\\");
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

bool FileTool::isFilePathValid(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

int32_t FileTool::getFileType(const std::string& fileName)
{
    // The extension of the file's own name: a dot in a folder name is none.
    const auto slash = fileName.find_last_of("/\\");
    const auto dot = fileName.find_last_of('.');
    // In "v1.2/readme" the last dot is at 2 and the slash at 4, so the file has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return TypeUnknown;
    std::string ext = fileName.substr(dot + 1);
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::map<std::string, int32_t> types = {
        {"hex", TypeIntelHex}, {"ihex", TypeIntelHex}, {"mot", TypeMotorolaS},
        {"s19", TypeMotorolaS}, {"s28", TypeMotorolaS}, {"s37", TypeMotorolaS},
        {"s3", TypeMotorolaS},  {"bin", TypeBinary},
        {"pdx", TypePdx},       {"odx", TypeOdx},       {"qyt", TypeProtocolTemplate},
    };
    // "odx-d" counts as ODX, while a bare "odx-" falls through to the table and ends as unknown.
    if (ext.rfind("odx-", 0) == 0 && ext.size() > 4)
        return TypeOdx;
    auto it = types.find(ext);
    return it == types.end() ? TypeUnknown : it->second;
}

// Judges the text alone, without asking the file system. With resolved false every ".." component
// is refused; with resolved true it may cancel an earlier component, but the path may never climb
// above its start and must end below it.
bool FileTool::isContainedRelativePath(const std::string& name, bool resolved)
{
    // C file functions stop at a NUL, so the name checked here would differ from the one they
    // open.
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    if (name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')  // drive letter
        return false;
    int depth = 0;
    std::size_t start = 0;
    // The bound includes name.size(), so a trailing separator yields one last empty part; after
    // the final part start is size + 1 and the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        const std::string_view part(name.data() + start, end - start);
        if (part == "..") {
            // When resolved, "a/../b" runs through depths 1, 0, 1 and passes, "a/.." ends at 0 and
            // fails, and "../a" fails at once with -1.
            if (!resolved || --depth < 0)
                return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return !resolved || depth > 0;
}

PathString& PathString::changeDir(const std::string& component)
{
    if (component.empty())
        return *this;
    if (!m_path.empty() && m_path.back() != '/')
        m_path += '/';
    std::size_t skip = 0;
    // Leading slashes are dropped only when there is a path to append to: "/opt" plus "/bin" gives
    // "/opt/bin", while an empty path keeps them and can start as absolute.
    while (skip < component.size() && component[skip] == '/' && !m_path.empty())
        ++skip;
    m_path += component.substr(skip);
    return *this;
}

// A variable that is set but empty counts as unset.
static std::string envOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string SystemInformation::getInstallationPath()
{
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    // Without a readable /proc/self/exe the current folder stands in for the executable's folder.
    std::string fallback = ec ? fs::current_path(ec).string() : exe.parent_path().string();
    return envOr("BRAMKIT_INSTALLATION_PATH", fallback);
}

// BRAMKIT_CONFIG_PATH is used exactly as given. Otherwise the subfolder is appended to
// XDG_CONFIG_HOME, or to .config under HOME, or to /tmp/.config when neither is set.
std::string SystemInformation::getConfigPath()
{
    std::string base = envOr("XDG_CONFIG_HOME", envOr("HOME", "/tmp") + "/.config");
    return envOr("BRAMKIT_CONFIG_PATH", base + "/kelmot");
}

// True means that the target exists at the end, whether it was copied now or was there before; an
// existing target is never overwritten.
bool FileTool::copyFileIfMissing(const std::string& target, const std::string& source)
{
    std::error_code ec;
    if (fs::exists(target, ec)) return true;
    if (!fs::is_regular_file(source, ec)) return false;
    fs::path t(target);
    if (t.has_parent_path()) fs::create_directories(t.parent_path(), ec);
    // copy_file returns false when it skips a target that appeared after the first check; the
    // second exists call still reports that as success.
    return fs::copy_file(source, target, fs::copy_options::skip_existing, ec) || fs::exists(target, ec);
}

std::string SystemInformation::getHostName()
{
    // gethostname need not terminate a truncated name; the zeroed buffer and the length one short
    // of its size guarantee the final NUL.
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0)
        return "localhost";
    return buf;
}

template <class S>
static std::size_t replaceAll(S& text, const S& what, const S& with)
{
    // An empty pattern matches at every position, so the loop below would never end.
    if (what.empty())
        return 0;
    std::size_t count = 0;
    // The search resumes behind the inserted text, so a replacement may contain the pattern: "a"
    // to "aa" turns "aba" into "aabaa" with a count of 2.
    for (std::size_t pos = text.find(what); pos != S::npos; pos = text.find(what, pos + with.size())) {
        text.replace(pos, what.size(), with);
        ++count;
    }
    return count;
}

std::size_t StringUtils::findAndReplace(std::u16string& text, const std::u16string& what,
                                        const std::u16string& with)
{
    return replaceAll(text, what, with);
}

std::size_t StringUtils::findAndReplace(std::string& text, const std::string& what, const std::string& with)
{
    return replaceAll(text, what, with);
}

bool StringUtils::endsWith(const std::u16string& text, const std::u16string& suffix)
{
    // The size test comes first because the unsigned subtraction would wrap for a suffix longer
    // than the text. An empty suffix always matches.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool StringUtils::endsWith(const std::vector<std::u16string>& texts, const std::u16string& suffix)
{
    return std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return endsWith(t, suffix); });
}

bool StringUtils::contains(const std::u16string& text, const std::u16string& part)
{
    return text.find(part) != std::u16string::npos;
}

// Strict decoder: the first malformed sequence returns false and leaves out empty, since the
// result is built in r and moved over only at the end.
bool StringUtils::utf8ToUtf16(const std::string& in, std::u16string& out)
{
    out.clear();
    std::u16string r;
    // UTF-16 never needs more units than UTF-8 has bytes, so this one reservation is enough.
    r.reserve(in.size());
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    std::size_t n = in.size(), i = 0;
    while (i < n) {
        unsigned c = s[i];
        unsigned cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else return false;
        if (i + static_cast<std::size_t>(extra) >= n && extra > 0)
            return false;
        for (int k = 1; k <= extra; ++k) {
            unsigned cc = s[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest code point allowed for each count of continuation bytes. C0 80 decodes to 0,
        // below 0x80, and is refused as overlong; encoded surrogates are refused too.
        static const unsigned minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x10000) {
            // U+1F600 becomes 0xF600 here; its upper bits 0x3D give D83D and its lower ten bits
            // 0x200 give DE00.
            cp -= 0x10000;
            r.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            r.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            r.push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    out = std::move(r);
    return true;
}

// An unpaired surrogate, high or low, returns false and leaves out empty.
bool StringUtils::utf16ToUtf8(const std::u16string& in, std::string& out)
{
    out.clear();
    std::string r;
    r.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        unsigned cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= in.size() || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF)
                return false;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra increment then steps
            // over the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        if (cp < 0x80) {
            r.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            r.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            r.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // U+20AC comes out as E2 82 AC.
            r.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            r.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            r.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            r.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            r.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            r.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            r.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    out = std::move(r);
    return true;
}

// Tracing -----------------------------------------------------------------------------

std::atomic<int> ErrorHandler::m_listenerCount{0};
// Errors pass from level 1 on, information from level 3 on.
std::atomic<int> ErrorHandler::m_debugTraceLevel{0};

namespace {
// A static inside a function is built on first use, so listeners can be added while other globals
// are still being initialized, as envListener does.
std::mutex& listenerMutex()
{
    static std::mutex m;
    return m;
}
std::map<int, ErrorHandler::Listener>& listeners()
{
    static std::map<int, ErrorHandler::Listener> l;
    return l;
}
int& nextListenerId()
{
    static int id = 1;
    return id;
}

// BRAMKIT_TRACE=<level> sends the trace to standard error.
struct EnvListener {
    EnvListener()
    {
        const char* v = std::getenv("BRAMKIT_TRACE");
        if (!v || !*v)
            return;
        // Text that isn't a number gives 0 through atoi: the listener is registered, but the level
        // tests let nothing through.
        ErrorHandler::m_debugTraceLevel = std::atoi(v);
        ErrorHandler::addListener([](int, const std::string& line) {
            std::cerr << line << (line.empty() || line.back() != '\n' ? "\n" : "") << std::flush;
        });
    }
} envListener;
}  // namespace

// The returned id is the handle for removeListener; ids count upward and are not reused after a
// removal.
int ErrorHandler::addListener(Listener listener)
{
    std::lock_guard lock(listenerMutex());
    int id = nextListenerId()++;
    listeners()[id] = std::move(listener);
    m_listenerCount = static_cast<int>(listeners().size());
    return id;
}

// An unknown id changes nothing. Because dispatch holds the same mutex, a removed listener is no
// longer running once this returns.
void ErrorHandler::removeListener(int id)
{
    std::lock_guard lock(listenerMutex());
    listeners().erase(id);
    m_listenerCount = static_cast<int>(listeners().size());
}

// Listeners run under a mutex that isn't recursive, so a listener must not add or remove listeners
// or emit a trace that gets through, or it would deadlock. The level is passed on, not filtered
// here.
void ErrorHandler::dispatch(int level, const std::string& line)
{
    std::lock_guard lock(listenerMutex());
    for (auto& [id, l] : listeners())
        l(level, line);
}

std::string StringUtils::vformat(const char* format, va_list ap)
{
    va_list copy;
    // Measuring consumes a va_list, so the first pass works on a copy and ap stays fresh for the
    // second. A format error or an empty result gives an empty string.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, ap);
    return text;
}

static void vtrace(int level, const char* kind, const char* file, int line, const char* format, va_list ap)
{
    std::string text = StringUtils::vformat(format, ap);
    char prefix[512];
    // A long file path is cut to fit the prefix buffer; the message itself keeps its full length.
    std::snprintf(prefix, sizeof prefix, "[%s] %s(%d): ", kind, file, line);
    ErrorHandler::dispatch(level, prefix + text);
}

bool TraceHelper::infoEnabled()
{
    return ErrorHandler::m_listenerCount > 0 && ErrorHandler::m_debugTraceLevel >= 3;
}

void TraceHelper::InfoTrace(const char* file, int line, const char* format, ...)
{
    if (!infoEnabled())
        return;
    va_list ap;
    va_start(ap, format);
    vtrace(3, "info", file, line, format, ap);
    va_end(ap);
}

void TraceHelper::ErrorTrace(const char* file, int line, const char* format, ...)
{
    // Same test as infoEnabled but with threshold 1, so levels 1 and 2 show errors without
    // information.
    if (ErrorHandler::m_listenerCount <= 0 || ErrorHandler::m_debugTraceLevel < 1)
        return;
    va_list ap;
    va_start(ap, format);
    vtrace(1, "error", file, line, format, ap);
    va_end(ap);
}

}  // namespace Bramkit
