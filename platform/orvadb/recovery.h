// Saves that were cut off: the journal of an interrupted write is rolled back before a file is
// read, and the temporary files a killed writer left beside a file are removed.
#pragma once

#include <memory>
#include <string>

namespace orvadb {

// A temporary file of ours beside `target` ("<target>.kelmot-<kind>-<pid>.tmp"), locked while it
// exists so that no other process takes it for litter.
class OwnTempFile {
public:
    OwnTempFile(const std::string& target, const char* kind);
    ~OwnTempFile();   // removes the file unless kept
    OwnTempFile(const OwnTempFile&) = delete;
    OwnTempFile& operator=(const OwnTempFile&) = delete;

    bool create();                  // a new empty file; false when it cannot be made
    const std::string& path() const { return m_path; }
    int fd() const { return m_fd; }
    void kept();                    // the file was renamed away: only the lock is left to drop

private:
    std::string m_path;
    int m_fd = -1;
    bool m_exists = false;
};

// Removes the temporary files of ours beside `target` whose writer no longer runs.
void removeStaleTempFiles(const std::string& target);

// Whether `path` has a journal beside it (the mark of a write that did not finish, for SQLite).
bool hasJournal(const std::string& path);

// Rolls back the journal of an interrupted write to `path` by SQLite's rules. A copy of the file
// and of its journal is taken first, so that undo() can put both back when the result fails the
// checks that follow.
class JournalRecovery {
public:
    enum Result { None, Recovered, NeedsWrite, InUse, Damaged, Failed };
    explicit JournalRecovery(const std::string& path) : m_path(path) {}
    JournalRecovery(const JournalRecovery&) = delete;
    JournalRecovery& operator=(const JournalRecovery&) = delete;

    Result run(bool keepCopies = true);
    void undo();
    const std::string& why() const { return m_why; }

private:
    std::string m_path;
    std::string m_why;
    std::unique_ptr<OwnTempFile> m_file, m_journal;
};

// Copies the file `from` into the empty file `to`, with its permissions.
bool copyInto(const std::string& from, int to);

// Makes a rename into `folder` durable.
bool syncFolderOf(const std::string& path);

}  // namespace orvadb
