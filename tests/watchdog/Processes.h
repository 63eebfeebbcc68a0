// Real processes for the watchdog's tests: a folder of their own, children started by
// path with their environment, and ended by process id. The test process adopts every
// orphaned descendant (child subreaper), so servers the watchdog started are ended and
// reaped here as well.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wdtest {

using namespace std::chrono_literals;

std::string readFile(const std::string& path);
// Written aside and renamed, so a reader never sees half a file.
void writeFileAtomically(const std::string& path, const std::string& text);

class Folder {
public:
    Folder();
    ~Folder();
    std::string path(const std::string& relative) const { return m_root + "/" + relative; }
    const std::string& root() const { return m_root; }

private:
    std::string m_root;
};

class Child {
public:
    // `env` is added to the test's own environment; the console goes to `output`.
    Child(const std::string& program, const std::vector<std::string>& args,
          const std::map<std::string, std::string>& env, const std::string& output, const std::string& cwd);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    std::string output() const { return readFile(m_output); }
    bool waitFor(const std::string& text, std::chrono::milliseconds limit) const;
    std::optional<int> waitExit(std::chrono::milliseconds limit);
    // SIGKILL and reap.
    void kill();

private:
    pid_t m_pid = -1;
    std::string m_output;
    std::optional<int> m_exit;
};

// Live (not zombie) processes named exactly `name` whose environment holds `entry`.
std::vector<pid_t> processesWith(const std::string& name, const std::string& entry);
bool alive(pid_t pid);  // exists and is no zombie
// SIGTERM, then SIGKILL; reaps it when it is (or became) a child of this process.
void endProcess(pid_t pid);
std::vector<std::string> commandLineOf(pid_t pid);
// Fields of /proc/<pid>/stat after the name: [0] state, [1] parent, [2] group, [3] session, [4] tty.
std::vector<std::string> statFieldsOf(pid_t pid);

int freePort();
// Status of GET /ryx/v1/health, 0 when nothing answered.
int healthStatus(int port);
bool waitForHealth(int port, std::chrono::milliseconds limit);

std::string watchdogBinary();
std::string serverBinary();  // next to the watchdog
int countOf(const std::string& text, const std::string& part);

}  // namespace wdtest
