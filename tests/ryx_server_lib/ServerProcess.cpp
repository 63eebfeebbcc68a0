/*
 * Runs a server binary as a child process inside a throwaway directory tree and lets tests drive
 * and observe it from outside. A Sandbox lays out the config, install, project and fake device
 * files, and a ServerProcess forks, points the child at that tree through environment variables
 * and sends its stdout and stderr to a file. Tests learn what happened by polling: the console
 * file for text and port numbers, the call log for recorded calls, the LED files for colours. The
 * free functions at the end talk to the server over loopback TCP. The sandbox must exist before
 * the process starts and should outlive it, since its destructor deletes the tree, console file
 * included.
 */
#include "ServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace ryxtest {

std::string serverBinary() { return RYX_SERVER_BINARY; }

// Returns an empty string when the file can't be opened, so polling callers can read a file that
// doesn't exist yet.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

Sandbox::Sandbox()
{
    std::string tmpl = (fs::temp_directory_path() / "ryx_server_test.XXXXXX").string();
    // mkdtemp replaces the six X characters inside the buffer itself, so tmpl holds the real
    // directory name only after this call.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    m_root = tmpl;
    fs::create_directories(path("config/RyxServerScripts"));
    fs::create_directories(path("install/Update"));
    fs::create_directories(path("projects"));
    for (const char* c : {"red", "green", "blue"})
        writeFile(path(std::string("device/sys/class/leds/2.") + c + "/brightness"), "0");
    writeScenario("{\"callLog\": \"" + callLogPath() + "\"}");
}

Sandbox::~Sandbox()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

void Sandbox::writeScript(const std::string& name, const std::string& json)
{
    writeFile(path("config/RyxServerScripts/" + name), json);
}

// Joins the raw contents of the three brightness files in the order red, green, blue; a fresh
// sandbox gives "0,0,0".
std::string Sandbox::led() const
{
    std::string r;
    for (const char* c : {"red", "green", "blue"}) {
        if (!r.empty())
            r += ",";
        r += readFile(path(std::string("device/sys/class/leds/2.") + c + "/brightness"));
    }
    return r;
}

void Sandbox::setSensor(int button, int value)
{
    std::string p = path(std::string("device/sys/bus/iio/devices/iio:device1/in_proximity") +
                         (button == 1 ? "1" : "0") + "_raw");
    // Opening with in and out keeps the existing contents but fails on a missing file, so trunc is
    // added when the file has yet to be created.
    fs::create_directories(fs::path(p).parent_path());
    // Written in place: the watch keeps the file open and reads it from the start.
    std::ofstream out(p, std::ios::in | std::ios::out | (fs::exists(p) ? std::ios::openmode{} : std::ios::trunc));
    if (!out)
        out.open(p, std::ios::out | std::ios::trunc);
    std::string text = std::to_string(value) + "\n";
    // Value 250 becomes "250", eight spaces and a newline, 12 bytes in all. The longest int,
    // -2147483648, takes 11 characters plus the newline, so a 32-bit value is never cut.
    text.resize(12, ' ');  // same length every time: no stale digits
    text.back() = '\n';
    out << text;
}

std::vector<std::string> Sandbox::calls() const
{
    std::vector<std::string> lines;
    std::istringstream in(readFile(callLogPath()));
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

std::vector<std::string> Sandbox::callsOf(const std::string& name) const
{
    std::vector<std::string> r;
    // A line matches when it is the bare name or the name followed by a tab, so asking for "open"
    // doesn't also return "openAll".
    for (const auto& l : calls())
        if (l == name || l.rfind(name + "\t", 0) == 0)
            r.push_back(l);
    return r;
}

// Forks and executes the server with args after the program name. A consoleLimit or stackLimit of
// 0 leaves that resource limit unchanged, and without stdinPipe the child reads from /dev/null.
// The constructor returns without waiting for the server to be ready; use waitFor, restPort or
// diagPort for that.
ServerProcess::ServerProcess(const Sandbox& box, std::vector<std::string> args,
                             std::map<std::string, std::string> env, bool stdinPipe, std::size_t consoleLimit,
                             std::size_t stackLimit)
    : m_out(box.path("console-" + std::to_string(std::rand()) + ".txt"))
{
    std::map<std::string, std::string> e = {
        {"RYX_CPP_SCENARIO", box.scenarioPath()},
        {"BRAMKIT_CONFIG_PATH", box.path("config")},
        {"BRAMKIT_INSTALLATION_PATH", box.path("install")},
        {"RYX_SERVER_DEVICE_ROOT", box.path("device")},
        {"RYX_SERVER_REST_PORT", "0"},
    };
    // Applied after the defaults, so a caller's entry replaces the default of the same name.
    for (auto& [k, v] : env)
        e[k] = v;
    int pipeFds[2] = {-1, -1};
    if (stdinPipe && pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    m_pid = fork();
    if (m_pid == 0) {
        for (auto& [k, v] : e)
            setenv(k.c_str(), v.c_str(), 1);
        int fd = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | (consoleLimit ? O_APPEND : 0), 0644);
        if (consoleLimit) {
            // Appending: once the file is cut, writes succeed again.
            rlimit size{consoleLimit, consoleLimit};
            setrlimit(RLIMIT_FSIZE, &size);
            // Exceeding the file size limit raises SIGXFSZ, which kills the process by default.
            // Ignored signals stay ignored across execv, so the server gets a failed write
            // instead.
            signal(SIGXFSZ, SIG_IGN);
        }
        if (stackLimit) {
            // New threads take the limit for their stacks.
            rlimit stack{};
            // Reading the current limits first keeps the hard limit as it is; only the soft limit
            // changes.
            getrlimit(RLIMIT_STACK, &stack);
            stack.rlim_cur = stackLimit;
            if (setrlimit(RLIMIT_STACK, &stack) != 0)
                _exit(125);
        }
        dup2(fd, 1);
        dup2(fd, 2);
        if (stdinPipe) {
            // The child also closes its copy of the write end, because holding it open would keep
            // its own stdin from ever reaching end of file.
            dup2(pipeFds[0], 0);
            ::close(pipeFds[1]);
        } else {
            int null = ::open("/dev/null", O_RDONLY);
            dup2(null, 0);
        }
        if (chdir(box.root().c_str()) != 0)
            _exit(126);
        std::vector<char*> argv;
        std::string bin = serverBinary();
        argv.push_back(bin.data());
        for (auto& a : args)
            argv.push_back(a.data());
        // execv finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        // Reached only if execv fails. Codes 125, 126 and 127 show up in waitExit and tell which
        // setup step failed. _exit skips the exit handlers and stream buffers copied from the test
        // process.
        _exit(127);
    }
    if (stdinPipe) {
        ::close(pipeFds[0]);
        m_stdin = pipeFds[1];
    }
}

ServerProcess::~ServerProcess()
{
    // Closing the pipe first gives the server end of input before any signal is sent.
    if (m_stdin >= 0)
        ::close(m_stdin);
    // Once m_exit is set the child has been reaped and its pid may be reused, so no signal may be
    // sent to it.
    if (m_pid > 0 && !m_exit) {
        ::kill(m_pid, SIGTERM);
        if (!waitExit(2000ms)) {
            ::kill(m_pid, SIGKILL);
            waitExit(2000ms);
        }
    }
}

std::string ServerProcess::output() const { return readFile(m_out); }

bool ServerProcess::waitFor(const std::string& text, std::chrono::milliseconds limit) const
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (output().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last look catches text that arrived during the final sleep, and makes a limit of zero
    // still check once.
    return output().find(text) != std::string::npos;
}

static int portAfter(const ServerProcess& p, const std::string& prefix, std::chrono::milliseconds limit)
{
    std::regex re(prefix + "[^:\\n]*:([0-9]+)");
    auto end = std::chrono::steady_clock::now() + limit;
    do {
        std::smatch m;
        std::string out = p.output();
        if (std::regex_search(out, m, re))
            return std::stoi(m[1]);
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

int ServerProcess::restPort(std::chrono::milliseconds limit) const
{
    return portAfter(*this, "REST API Listening in http://", limit);
}

int ServerProcess::diagPort(std::chrono::milliseconds limit) const
{
    return portAfter(*this, "server address: ", limit);
}

std::optional<int> ServerProcess::waitExit(std::chrono::milliseconds limit)
{
    // A child can be reaped only once, so later calls must answer from the stored code.
    if (m_exit)
        return m_exit;
    auto end = std::chrono::steady_clock::now() + limit;
    do {
        int status = 0;
        pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            // Death by signal is reported the way shells do it: SIGKILL, signal 9, gives 137.
            m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_exit;
        }
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

void ServerProcess::writeStdin(const std::string& text)
{
    if (m_stdin >= 0 && ::write(m_stdin, text.data(), text.size()) < 0)
        throw std::runtime_error("write to the server's console failed");
}

namespace {

// A TCP connection to the port on 127.0.0.1; -1 when none could be made.
int connectLoopback(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Sends bytes in up to the given number of pieces, pausing between them, then collects the reply
// until the peer closes or the limit runs out. A connection the server keeps open therefore costs
// the full limit. A failed connect is reported as closed with no bytes.
RawReply rawExchange(int port, const std::string& bytes, std::chrono::milliseconds limit, std::size_t pieces,
                     std::chrono::milliseconds pause)
{
    RawReply reply;
    auto end = std::chrono::steady_clock::now() + limit;
    int fd = connectLoopback(port);
    if (fd < 0) {
        reply.closed = true;
        return reply;
    }
    auto receive = [&](int waitMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            return;
        char buf[4096];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            reply.closed = true;
        else
            reply.bytes.append(buf, static_cast<std::size_t>(n));
    };
    // Rounds up so the pieces cover everything: 10 bytes in 3 pieces gives a step of 4, sent as 4,
    // 4 and 2.
    std::size_t step = pieces > 1 ? (bytes.size() + pieces - 1) / pieces : bytes.size();
    for (std::size_t at = 0; at < bytes.size() && !reply.closed && std::chrono::steady_clock::now() < end;
         at += step) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could
        // end the test process.
        if (::send(fd, bytes.data() + at, std::min(step, bytes.size() - at), MSG_NOSIGNAL) < 0)
            break;
        if (pause.count() > 0)
            for (auto until = std::chrono::steady_clock::now() + pause;
                 !reply.closed && std::chrono::steady_clock::now() < until;)
                receive(10);
    }
    while (!reply.closed && std::chrono::steady_clock::now() < end)
        receive(10);
    ::close(fd);
    return reply;
}

int statusOf(const std::string& reply)
{
    // The prefix is 9 characters and the code 3, hence the minimum of 12; "HTTP/1.1 404 Not Found"
    // gives 404, and anything else gives 0.
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || reply.size() < 12)
        return 0;
    return std::atoi(reply.substr(9, 3).c_str());
}

// Sends one line and returns the reply without its final newline. On a timeout or early close it
// returns whatever has arrived, possibly nothing.
std::string diagCommand(int port, const std::string& line, std::chrono::milliseconds limit)
{
    int fd = connectLoopback(port);
    if (fd < 0)
        return "CONNECT FAILED";
    std::string msg = line + "\n";
    ::send(fd, msg.data(), msg.size(), MSG_NOSIGNAL);
    std::string reply;
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end && reply.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        // The short poll lets the loop recheck the deadline while the server is silent.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char buf[256];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        reply.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!reply.empty() && reply.back() == '\n')
        reply.pop_back();
    return reply;
}

}  // namespace ryxtest
