// Utility library used by the server programs: files, paths, strings, installation
// folders, locks and tracing. Texts are UTF-8 unless a function says otherwise.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Bramkit {

void* f_malloc(std::size_t size);
void f_free(void* p);

class FileTool {
public:
    static bool exists(const std::string& path);
    // Copies source to target when target does not exist (creating its folder); true when
    // target exists afterwards.
    static bool copyFileIfMissing(const std::string& target, const std::string& source);
    // Exists, is a regular file and holds at least one byte.
    static bool existsAndIsNotEmpty(const std::string& path);
    // Whole file as bytes; empty when it cannot be read. `text` drops a UTF-8 byte order mark.
    static std::string readFile(const std::string& path, bool text);
    // The last component of a path ('/' and '\\' both separate).
    static std::string fileNameFromPath(const std::string& path);
    // A path that names an existing regular file.
    static bool isFilePathValid(const std::string& path);
    // File type codes by extension; 0 for an unknown type. Every kind has a code of its own:
    // an ODX file (18) is never taken for a flash data file.
    enum FileType : int32_t {
        TypeUnknown = 0,
        TypeProtocolTemplate = 1,  // ".qyt", shipped read-only; never a reason for browser mode
        TypePdx = 15,
        TypeBinary = 17,
        TypeOdx = 18,  // ".odx" and ".odx-<kind>"
        TypeIntelHex = 103,
        TypeMotorolaS = 104,
    };
    static int32_t getFileType(const std::string& fileName);
    // A read-only runtime database: ".moddb" or ".jyr", any case.
    static bool isModDbOrJyrFile(const std::string& fileName);
    // True when `name` is a relative path that stays below its folder: no root, no drive
    // letter, no NUL, and no ".." component; with `resolved`, a ".." that only leads back into
    // the path ("a/../b") is allowed, one that climbs out of the folder is not.
    static bool isContainedRelativePath(const std::string& name, bool resolved = false);
    // Removes a file (not a folder); false when nothing was removed.
    static bool removeFile(const std::string& path);
    // Removes a folder with everything in it.
    static bool removeDir(const std::string& path);
    // Copies a regular file; with failIfExists an existing target is left alone (false).
    static bool copyFile(const std::string& from, const std::string& to, bool failIfExists);
    // A path that names an existing folder.
    static bool isDirectoryPathValid(const std::string& path);
    // The file name without its last extension.
    static std::string fileTitleFromPath(const std::string& path);
    // Copies the folder with everything in it; false when the source is no folder or a file
    // could not be copied. `overwrite` replaces files the target already has.
    static bool copyDirectory(const std::string& source, const std::string& target, bool overwrite);
    // Copies the folder only when the target does not exist yet; true when the target exists
    // afterwards.
    static bool copyDirectoryIfMissing(const std::string& target, const std::string& source);
};

class PathString {
public:
    PathString() = default;
    explicit PathString(std::string path) : m_path(std::move(path)) {}
    // Appends one path component with a single separator between.
    PathString& changeDir(const std::string& component);
    // The same, as a new path.
    PathString combine(const std::string& component) const;
    // Drops the last component ('/' and '\\' both separate); the root stays.
    PathString& goUp();
    // This path relative to folder ('/' separators); unchanged when it has no relative form.
    PathString makeRelativePath(const std::string& folder) const;
    const std::string& str() const { return m_path; }
    operator const std::string&() const { return m_path; }

private:
    std::string m_path;
};

class SystemInformation {
public:
    // Folder of the running program; BRAMKIT_INSTALLATION_PATH moves it.
    static std::string getInstallationPath();
    // Configuration folder; BRAMKIT_CONFIG_PATH moves it, else $XDG_CONFIG_HOME/kelmot.
    static std::string getConfigPath();
    // The installation's own configuration folder, the source of the user's defaults;
    // BRAMKIT_DEFAULT_CONFIG_PATH moves it, else "Config" in the installation folder.
    static std::string getDefaultConfigPath();
    static std::string getHostName();
    // Folder of the program's own tools: the installation folder.
    static std::string getBinaryPath();
    // The user's projects folder, $XDG_DATA_HOME/kelmot/projects (~/.local/share without it);
    // BRAMKIT_PROJECT_PATH moves it.
    static std::string getProjectPath();
    // TMPDIR, TEMP or TMP, else "/tmp".
    static std::string getTempPath();
};

// The entries of one folder that match a pattern of '*' and '?' (case-insensitive), in name order.
// As the framework's finder: findNextFile makes the next entry current and tells whether more follow.
class MFileFind {
public:
    bool findFile(const std::string& folder, const std::string& pattern = "*");
    bool findNextFile();
    std::string getFileName() const;
    std::string getFilePath() const;
    bool isDirectory() const;

private:
    std::vector<std::pair<std::string, bool>> m_entries;
    std::string m_folder;
    std::size_t m_next = static_cast<std::size_t>(-1);
};

class StringUtils {
public:
    // Replaces every occurrence; returns how many were replaced.
    static std::size_t findAndReplace(std::u16string& text, const std::u16string& what,
                                      const std::u16string& with);
    static std::size_t findAndReplace(std::string& text, const std::string& what,
                                      const std::string& with);
    static bool endsWith(const std::u16string& text, const std::u16string& suffix);
    // True when any element of the list ends with the suffix.
    static bool endsWith(const std::vector<std::u16string>& texts, const std::u16string& suffix);
    static bool contains(const std::u16string& text, const std::u16string& part);
    // Strict conversions: malformed input (or a lone surrogate) gives false and an empty text.
    static bool utf8ToUtf16(const std::string& in, std::u16string& out);
    static bool utf16ToUtf8(const std::u16string& in, std::string& out);
    // printf formatting into a std::string of the needed length.
    static std::string vformat(const char* format, va_list ap);
};

// Unnamed semaphore used as a re-entrant critical section.
class Semaphore {
public:
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool tryLock() { return m_mutex.try_lock(); }

    class Lock {
    public:
        explicit Lock(Semaphore& s) : m_s(s) { m_s.lock(); }
        ~Lock() { m_s.unlock(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        Semaphore& m_s;
    };

private:
    std::recursive_mutex m_mutex;
};

class ErrorHandler {
public:
    using Listener = std::function<void(int level, const std::string& line)>;
    static std::atomic<int> m_listenerCount;
    static std::atomic<int> m_debugTraceLevel;
    static int addListener(Listener listener);
    static void removeListener(int id);
    static void dispatch(int level, const std::string& line);
};

class TraceHelper {
public:
    // Written only when listeners exist and the debug level is at least 3.
    static void InfoTrace(const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    // Written only when listeners exist and the debug level is at least 1.
    static void ErrorTrace(const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    static bool infoEnabled();
};

}  // namespace Bramkit
