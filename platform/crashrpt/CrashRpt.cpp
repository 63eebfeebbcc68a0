/*
 * Installs process-wide handlers for four signals and for std::terminate that write a text report
 * when the process crashes. Normal code, under g_mutex, prepares the folder path and the report's
 * header in fixed buffers. The crash path, from onSignal or onTerminate into writeReport, reads
 * those buffers without taking the lock, since the crashed thread might be holding it. Each added
 * property rebuilds the header, so the buffer is ready whenever a crash comes.
 */
#include "platform/crashrpt/CrashRpt.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>

namespace {

// Indexes match g_previous, where crInstall saves the action crUninstall puts back.
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS};

std::mutex g_mutex;
std::optional<CR_INSTALL_INFO> g_info;
// Set by failures and not cleared by a later success, so it means something only right after a
// call returned 1.
std::u16string g_lastError;
struct sigaction g_previous[std::size(kSignals)];
std::terminate_handler g_previousTerminate = nullptr;

// Everything the handler writes is prepared here, so the handler only copies bytes.
char g_folder[1024] = {};
char g_header[4096] = {};
std::atomic<bool> g_reporting{false};

// UTF-8 by the size of each unit: below 0x80 one byte, below 0x800 two, else three. 0xE9 becomes
// C3 A9, and 0x20AC becomes E2 82 AC.
std::string narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The caller holds g_mutex.
void setError(const char16_t* text) { g_lastError = text; }

// Async-signal-safe pieces: no allocation, no stdio.
size_t append(char* buf, size_t at, size_t cap, const char* text)
{
    // One place stays free for the terminating zero and longer text is cut: with cap 4, "abcd" is
    // stored as "abc". The returned end is where the next append continues.
    while (*text && at + 1 < cap)
        buf[at++] = *text++;
    buf[at] = 0;
    return at;
}

size_t appendNumber(char* buf, size_t at, size_t cap, long value)
{
    char digits[24];
    int n = 0;
    bool negative = value < 0;
    unsigned long v = negative ? static_cast<unsigned long>(-value) : static_cast<unsigned long>(value);
    // Digits come out lowest first, 305 as 5, 0, 3, and are copied backwards below. The loop runs
    // at least once, so 0 gives "0".
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && n < 23);
    if (negative)
        at = append(buf, at, cap, "-");
    while (n > 0 && at + 1 < cap)
        buf[at++] = digits[--n];
    buf[at] = 0;
    return at;
}

void writeReport(const char* cause, int signal)
{
    // Only the first caller writes. The abort() in onTerminate raises SIGABRT and leads here
    // again; without the flag that second pass could truncate the report just written, as its name
    // has the same process id and perhaps the same second.
    if (g_reporting.exchange(true))
        return;
    char path[1200];
    size_t at = append(path, 0, sizeof path, g_folder);
    at = append(path, at, sizeof path, "/crash-");
    at = appendNumber(path, at, sizeof path, static_cast<long>(time(nullptr)));
    at = append(path, at, sizeof path, "-");
    at = appendNumber(path, at, sizeof path, static_cast<long>(getpid()));
    append(path, at, sizeof path, ".txt");
    // The name is "crash-<seconds>-<process id>.txt", and mode 0600 keeps the report readable for
    // its user alone.
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    char line[256];
    size_t n = append(line, 0, sizeof line, "cause: ");
    n = append(line, n, sizeof line, cause);
    if (signal) {
        n = append(line, n, sizeof line, " (signal ");
        n = appendNumber(line, n, sizeof line, signal);
        n = append(line, n, sizeof line, ")");
    }
    n = append(line, n, sizeof line, "\n");
    ssize_t ignored = write(fd, g_header, strlen(g_header));
    ignored = write(fd, line, n);
    ignored = write(fd, "backtrace:\n", 11);
    (void)ignored;
    void* frames[64];
    int count = backtrace(frames, 64);
    // Writes straight to the descriptor, whereas backtrace_symbols would call malloc, which a
    // crashed heap may not survive.
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
}

void onSignal(int signal)
{
    writeReport("signal", signal);
    // End as the process would have without the reporter.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signal, &dfl, nullptr);
    // The signal is blocked while its handler runs, so this one stays pending until onSignal
    // returns and then ends the process by the default action.
    raise(signal);
}

void onTerminate()
{
    writeReport("an exception nobody caught", 0);
    std::abort();
}

void prepareHeader(const CR_INSTALL_INFO& info, const std::u16string& properties)
{
    std::string h = "Crash report of " + narrow(info.pszAppName) + " " + narrow(info.pszAppVersion) + "\n";
    h += narrow(properties);
    // The last byte is left out of the copy and stays zero, so a longer header is cut but still
    // terminated. strncpy fills the rest with zeros, which clears an earlier, longer text.
    std::strncpy(g_header, h.c_str(), sizeof g_header - 1);
}

std::u16string g_properties;

}  // namespace

namespace crashrpt {

std::string reportFolder()
{
    namespace fs = std::filesystem;
    // An empty XDG_DATA_HOME counts as unset; without HOME as well, the folder lies under
    // /tmp/.local/share.
    const char* data = std::getenv("XDG_DATA_HOME");
    fs::path base = data && *data ? fs::path(data) : fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") / ".local/share";
    return (base / "kelmot" / "CrashReports").string();
}

// The pointer leads into the reporter's own record and is good until crUninstall clears it.
const CR_INSTALL_INFO* installed()
{
    std::lock_guard lock(g_mutex);
    return g_info ? &*g_info : nullptr;
}

}  // namespace crashrpt

int crInstall(const CR_INSTALL_INFO* info)
{
    std::lock_guard lock(g_mutex);
    if (!info) {
        setError(u"No install information given.");
        return 1;
    }
    if (g_info) {
        setError(u"The crash reporter is installed already.");
        return 1;
    }
    std::error_code ec;
    std::string folder = crashrpt::reportFolder();
    std::filesystem::create_directories(folder, ec);
    // The path must fit with its terminating zero, so at most 1023 bytes; a cut path would name
    // another folder.
    if (ec || folder.size() >= sizeof g_folder) {
        setError(u"The crash report folder cannot be created.");
        return 1;
    }
    std::strncpy(g_folder, folder.c_str(), sizeof g_folder - 1);
    g_info = *info;
    // Properties of an earlier installation do not carry over. Folder and header are filled before
    // the handlers go in, as a crash may follow at once.
    g_properties.clear();
    prepareHeader(*info, g_properties);
    // backtrace() loads its unwinder on first use; do that now, not inside a handler.
    void* warm[1];
    backtrace(warm, 1);
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        // The default action is back as soon as the handler is entered, so a further signal of the
        // same kind does not start it again.
        sa.sa_flags = SA_RESETHAND;
        sigaction(kSignals[i], &sa, &g_previous[i]);
    }
    g_previousTerminate = std::set_terminate(onTerminate);
    return 0;
}

int crUninstall()
{
    std::lock_guard lock(g_mutex);
    if (!g_info) {
        setError(u"The crash reporter is not installed.");
        return 1;
    }
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    std::set_terminate(g_previousTerminate);
    g_info.reset();
    return 0;
}

int crGetLastErrorMsg(char16_t* buffer, unsigned size)
{
    std::lock_guard lock(g_mutex);
    if (!buffer || size == 0)
        return 0;
    // One character is kept for the terminating zero: a buffer of 5 receives at most 4 characters,
    // and 4 is returned.
    unsigned n = static_cast<unsigned>(std::min<size_t>(g_lastError.size(), size - 1));
    std::copy_n(g_lastError.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

int crAddScreenshot2(unsigned, int)
{
    std::lock_guard lock(g_mutex);
    setError(u"Screenshots are not supported.");
    return 1;
}

int crAddProperty(const std::u16string& name, const std::u16string& value)
{
    std::lock_guard lock(g_mutex);
    if (!g_info) {
        setError(u"The crash reporter is not installed.");
        return 1;
    }
    g_properties += name + u": " + value + u"\n";
    prepareHeader(*g_info, g_properties);
    return 0;
}
