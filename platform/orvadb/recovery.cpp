// Interrupted writes: SQLite keeps the old pages of a write in "<file>-journal" until it commits;
// a journal left behind is rolled back before the file is read. Temporary files of ours carry the
// writer's process id and a lock, so that litter can be told from files in use.
#include "platform/orvadb/recovery.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvadb {
namespace {

constexpr const char* kMark = ".kelmot-";
constexpr const char* kEnd = ".tmp";
const char* const kKinds[] = {"save", "copy", "journal"};

std::string folderOf(const std::string& path) {
    size_t s = path.rfind('/');
    if (s == std::string::npos) return ".";
    return s == 0 ? "/" : path.substr(0, s);
}

std::string nameOf(const std::string& path) {
    size_t s = path.rfind('/');
    return s == std::string::npos ? path : path.substr(s + 1);
}

// pid of "<kind>-<digits>", 0 when `middle` is not of that form
long tempPid(std::string_view middle) {
    for (const char* k : kKinds) {
        std::string_view kind(k);
        if (middle.size() <= kind.size() + 1 || middle.substr(0, kind.size()) != kind || middle[kind.size()] != '-')
            continue;
        std::string_view digits = middle.substr(kind.size() + 1);
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
        return std::strtol(std::string(digits).c_str(), nullptr, 10);
    }
    return 0;
}

// A temporary file of ours is litter when its writer is gone: no process of that id runs (or it
// is this one) and no one holds its lock.
bool removeIfStale(const std::string& path, long pid) {
    if (pid <= 0) return false;
    if (pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    bool gone = ours && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return gone;
}

}  // namespace

bool copyInto(const std::string& from, int to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    bool ok = ::fstat(in, &st) == 0;
    if (ok) {
        // the copy may stand in for the file again: same permissions, and owner where allowed
        (void)::fchmod(to, st.st_mode & 07777);
        if (::geteuid() == 0) (void)::fchown(to, st.st_uid, st.st_gid);
    }
    while (ok) {
        ssize_t n = ::copy_file_range(in, nullptr, to, nullptr, 1 << 24, 0);
        if (n > 0) continue;
        if (n == 0) break;
        if (errno == EINTR) continue;
        // file systems without in-kernel copy
        char buf[1 << 16];
        if (::lseek(in, 0, SEEK_SET) != 0 || ::lseek(to, 0, SEEK_SET) != 0 || ::ftruncate(to, 0) != 0) ok = false;
        while (ok) {
            ssize_t r = ::read(in, buf, sizeof buf);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) { ok = r == 0; break; }
            for (ssize_t done = 0; ok && done < r;) {
                ssize_t w = ::write(to, buf + done, static_cast<size_t>(r - done));
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) ok = false; else done += w;
            }
        }
        break;
    }
    ::close(in);
    return ok;
}

namespace {

// Reading the schema takes SQLite's shared lock: that is where it rolls a hot journal back.
int firstRead(sqlite3* c) {
    int rc = sqlite3_exec(c, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? rc : sqlite3_extended_errcode(c);
}

}  // namespace

OwnTempFile::OwnTempFile(const std::string& target, const char* kind)
    : m_path(target + kMark + kind + "-" + std::to_string(::getpid()) + kEnd) {}

OwnTempFile::~OwnTempFile() {
    if (m_exists) ::unlink(m_path.c_str());
    if (m_fd >= 0) ::close(m_fd);
}

bool OwnTempFile::create() {
    // one of this name left by an earlier process of our id
    removeIfStale(m_path, ::getpid());
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0) return false;
    m_exists = true;
    // a cleaner that looks at the file holds its lock only for a moment
    while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {}
    return true;
}

void OwnTempFile::kept() { m_exists = false; }

void removeStaleTempFiles(const std::string& target) {
    const std::string folder = folderOf(target), prefix = nameOf(target) + kMark;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        std::string_view n(e->d_name);
        if (n.size() <= prefix.size() + std::strlen(kEnd) || n.substr(0, prefix.size()) != prefix ||
            n.substr(n.size() - std::strlen(kEnd)) != kEnd)
            continue;
        long pid = tempPid(n.substr(prefix.size(), n.size() - prefix.size() - std::strlen(kEnd)));
        if (pid) removeIfStale(folder + "/" + std::string(n), pid);
    }
    ::closedir(d);
}

bool hasJournal(const std::string& path) {
    struct stat st;
    return ::stat((path + "-journal").c_str(), &st) == 0 && st.st_size > 0;
}

bool syncFolderOf(const std::string& path) {
    int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

JournalRecovery::Result JournalRecovery::run(bool keepCopies) {
    if (!hasJournal(m_path)) return None;
    auto connect = [this](int flags) {
        sqlite3* c = nullptr;
        int rc = sqlite3_open_v2(m_path.c_str(), &c, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(c, 2000);
            rc = firstRead(c);
        } else if (c) {
            rc = sqlite3_extended_errcode(c);
        }
        sqlite3_close_v2(c);
        return rc;
    };
    // Whether the journal is hot is SQLite's to say: a reader refuses a file that must be rolled
    // back. Any other answer leaves the file to the checks of the open.
    if (connect(SQLITE_OPEN_READONLY) != SQLITE_READONLY_ROLLBACK) return None;
    // rolling back writes the file and deletes the journal
    if (::access(m_path.c_str(), W_OK) != 0 || ::access(folderOf(m_path).c_str(), W_OK) != 0) {
        m_why = "The last save was interrupted; open it once with write access to recover it";
        return NeedsWrite;
    }
    if (keepCopies) {
        m_file = std::make_unique<OwnTempFile>(m_path, "copy");
        m_journal = std::make_unique<OwnTempFile>(m_path, "journal");
        if (!m_file->create() || !copyInto(m_path, m_file->fd()) || !m_journal->create() ||
            !copyInto(m_path + "-journal", m_journal->fd())) {
            m_why = std::string("The interrupted last save cannot be rolled back: no copy of the file could be made (") +
                    std::strerror(errno) + ")";
            m_file.reset();
            m_journal.reset();
            return Failed;
        }
    }
    int rc = connect(SQLITE_OPEN_READWRITE);
    switch (rc & 0xff) {
    case SQLITE_OK: return Recovered;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: m_why = "Database is in use"; return InUse;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        m_why = "The last save was interrupted; open it once with write access to recover it";
        return NeedsWrite;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: m_why = "Database is damaged"; return Damaged;
    default:
        m_why = std::string("The interrupted last save could not be rolled back (") + sqlite3_errstr(rc) + ")";
        return Failed;
    }
}

void JournalRecovery::undo() {
    if (!m_file || !m_journal) return;
    // the file first: without its journal it is at worst what it was
    ::fsync(m_file->fd());
    ::fsync(m_journal->fd());
    if (std::rename(m_file->path().c_str(), m_path.c_str()) == 0) {
        m_file->kept();
        if (std::rename(m_journal->path().c_str(), (m_path + "-journal").c_str()) == 0) m_journal->kept();
    }
    syncFolderOf(m_path);
}

}  // namespace orvadb
