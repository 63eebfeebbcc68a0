// Runs the real ryx_server in a folder of its own: scenario, configuration, installation
// and device files live there; the console goes to a file that the test reads.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ryxtest {

using namespace std::chrono_literals;

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    const std::string& root() const { return m_root; }
    std::string path(const std::string& relative) const { return m_root + "/" + relative; }
    std::string scenarioPath() const { return path("scenario.json"); }
    std::string callLogPath() const { return path("calls.log"); }
    void writeScenario(const std::string& json) { writeFile(scenarioPath(), json); }
    void writeScript(const std::string& name, const std::string& json);
    // LED channels as "r,g,b" ("" when a channel is missing).
    std::string led() const;
    void setSensor(int button, int value);
    std::vector<std::string> calls() const;
    // Calls named `name` (the first field of a call-log line).
    std::vector<std::string> callsOf(const std::string& name) const;

private:
    std::string m_root;
};

class ServerProcess {
public:
    // With `consoleLimit`, writes to the console file fail beyond that size, as on a full
    // disk, until the file is cut shorter (`consolePath`). With `stackLimit`, the server's
    // threads run on stacks of that many bytes.
    ServerProcess(const Sandbox& box, std::vector<std::string> args,
                  std::map<std::string, std::string> env = {}, bool stdinPipe = false, std::size_t consoleLimit = 0,
                  std::size_t stackLimit = 0);
    ~ServerProcess();

    std::string output() const;
    const std::string& consolePath() const { return m_out; }
    // Waits for a console line that contains `text`; false after the limit.
    bool waitFor(const std::string& text, std::chrono::milliseconds limit = 5000ms) const;
    // Port of the REST listener from its console line; 0 when it did not start in time.
    int restPort(std::chrono::milliseconds limit = 5000ms) const;
    // Port of the diagnostic server from its console line.
    int diagPort(std::chrono::milliseconds limit = 5000ms) const;
    // Exit code, or nothing when the process still runs after the limit.
    std::optional<int> waitExit(std::chrono::milliseconds limit = 5000ms);
    void writeStdin(const std::string& text);
    pid_t pid() const { return m_pid; }

private:
    std::string m_out;
    pid_t m_pid = -1;
    int m_stdin = -1;
    std::optional<int> m_exit;
};

// One request over the diagnostic server's line protocol; the reply line.
std::string diagCommand(int port, const std::string& line, std::chrono::milliseconds limit = 10000ms);

// Bytes sent as they are (in pieces with a pause between them when `pieces` > 1) and all
// that comes back until the server closes or the limit ends.
struct RawReply {
    std::string bytes;
    bool closed = false;
};
RawReply rawExchange(int port, const std::string& bytes, std::chrono::milliseconds limit = 5000ms,
                     std::size_t pieces = 1, std::chrono::milliseconds pause = 0ms);
// Status of the first answer in a raw reply, 0 when there is none.
int statusOf(const std::string& reply);

std::string serverBinary();

}  // namespace ryxtest
