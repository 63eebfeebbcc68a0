#include "Processes.h"

#include <httplib.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace wdtest {

namespace {

// Servers outlive the watchdog that started them; as subreaper this process inherits
// them and can end and reap them by id.
const bool adoptsOrphans = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;

// Reaps `pid` if it is a child of ours; true once it is gone.
bool gone(pid_t pid)
{
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid)
        return true;
    if (r < 0 && errno == ECHILD)
        return !alive(pid);
    return false;
}

bool waitGone(pid_t pid, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!gone(pid)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

}  // namespace

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFileAtomically(const std::string& path, const std::string& text)
{
    std::string aside = path + ".new";
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out << text;
    }
    fs::rename(aside, path);
}

Folder::Folder()
{
    std::string tmpl = (fs::temp_directory_path() / "ryx_watchdog_test.XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    m_root = tmpl;
}

Folder::~Folder()
{
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

Child::Child(const std::string& program, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env, const std::string& output, const std::string& cwd)
    : m_output(output)
{
    (void)adoptsOrphans;
    std::vector<std::string> envTexts;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (!env.count(entry.substr(0, entry.find('='))))
            envTexts.push_back(entry);
    }
    for (const auto& [k, v] : env)
        envTexts.push_back(k + "=" + v);
    std::vector<std::string> argTexts{program};
    argTexts.insert(argTexts.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (auto& a : argTexts)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envTexts)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        int null = ::open("/dev/null", O_RDONLY);
        dup2(null, 0);
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
}

Child::~Child()
{
    if (m_pid > 0 && !m_exit)
        kill();
}

bool Child::waitFor(const std::string& text, std::chrono::milliseconds limit) const
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (output().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::optional<int> Child::waitExit(std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!m_exit) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        else if (std::chrono::steady_clock::now() > end)
            break;
        else
            std::this_thread::sleep_for(10ms);
    }
    return m_exit;
}

void Child::kill()
{
    if (m_exit)
        return;
    ::kill(m_pid, SIGKILL);
    waitExit(5000ms);
}

std::vector<pid_t> processesWith(const std::string& name, const std::string& entry)
{
    std::vector<pid_t> found;
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        std::string id = it->path().filename().string();
        if (id.find_first_not_of("0123456789") != std::string::npos)
            continue;
        pid_t pid = static_cast<pid_t>(std::stol(id));
        if (readFile("/proc/" + id + "/comm") != name + "\n" || !alive(pid))
            continue;
        std::string env = readFile("/proc/" + id + "/environ");
        std::istringstream in(env);
        for (std::string e; std::getline(in, e, '\0');)
            if (e == entry) {
                found.push_back(pid);
                break;
            }
    }
    return found;
}

bool alive(pid_t pid)
{
    auto fields = statFieldsOf(pid);
    return !fields.empty() && fields[0] != "Z" && fields[0] != "X";
}

void endProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    if (waitGone(pid, 3000ms))
        return;
    ::kill(pid, SIGKILL);
    waitGone(pid, 3000ms);
}

std::vector<std::string> commandLineOf(pid_t pid)
{
    std::vector<std::string> args;
    std::istringstream in(readFile("/proc/" + std::to_string(pid) + "/cmdline"));
    for (std::string a; std::getline(in, a, '\0');)
        args.push_back(a);
    return args;
}

std::vector<std::string> statFieldsOf(pid_t pid)
{
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    std::size_t close = stat.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos)
        return fields;
    std::istringstream in(stat.substr(close + 1));
    for (std::string f; fields.size() < 5 && in >> f;)
        fields.push_back(f);
    return fields;
}

int freePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("no free port");
    }
    ::close(fd);
    return ntohs(a.sin_port);
}

int healthStatus(int port)
{
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(0, 300000);
    client.set_read_timeout(2, 0);
    auto r = client.Get("/ryx/v1/health");
    return r ? r->status : 0;
}

bool waitForHealth(int port, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (healthStatus(port) != 200) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::string watchdogBinary() { return WATCHDOG_BINARY; }
std::string serverBinary() { return (fs::path(WATCHDOG_BINARY).parent_path() / "ryx_server").string(); }

int countOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

}  // namespace wdtest
