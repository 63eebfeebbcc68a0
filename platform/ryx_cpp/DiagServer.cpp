// The diagnostic server: a TCP listener with a line protocol through which diagnostic
// clients reach the server handler ("RUN <sequence>", "CANCEL") and read the device
// status ("STATUS", "PING").
#include "platform/ryx_cpp/Runtime.h"
#include "platform/ryx_cpp/Settings.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <list>
#include <stdexcept>
#include <system_error>

namespace ryx::detail {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Bounds on what one client can hold, as the REST listener has them: a number of connections
// served at once (more wait in the backlog), and a deadline for each whole line from the
// connection or the last reply, shorter while most places are taken.
constexpr std::size_t MaxConnections = 256;
constexpr std::size_t LoadedConnections = MaxConnections * 3 / 4;
constexpr milliseconds LoadedLineDeadline{1000};
constexpr std::size_t LongestLine = 65536;
constexpr int Backlog = 128;
// Replies are short lines: a small send buffer bounds what a client that does not read makes
// the server hold, and lets its write deadline come soon.
constexpr int SendBuffer = 8192;
// Sequences wait for each other: of the places, no more than this wait for or run one, so
// that PING, STATUS and CANCEL find a place whatever is queued.
constexpr std::size_t MaxRunning = MaxConnections / 2;

// The connection whose line the calling thread serves.
thread_local int requester = -1;

// The client hung up (or shut its side): what it asked for has no one to answer.
bool hungUp(int c)
{
    pollfd p{c, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

}  // namespace

milliseconds diagLineDeadline() { return millisecondsSetting("RYX_CPP_DIAG_DEADLINE_MS", milliseconds(10000)); }

class DiagServer {
public:
    DiagServer(std::weak_ptr<Runtime> rt, int fd) : m_rt(std::move(rt)), m_fd(fd), m_deadline(diagLineDeadline())
    {
        m_thread = std::thread([this] { acceptLoop(); });
    }
    ~DiagServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
        for (auto& c : m_clients)
            c.thread.join();
    }

private:
    struct Client {
        std::atomic<bool> done{false};
        std::thread thread;
    };

    void acceptLoop()
    {
        while (!m_stop) {
            // Connections that ended give their threads back.
            for (auto it = m_clients.begin(); it != m_clients.end();) {
                if (it->done) {
                    it->thread.join();
                    it = m_clients.erase(it);
                } else {
                    ++it;
                }
            }
            m_active = m_clients.size();
            if (m_clients.size() >= MaxConnections) {
                std::this_thread::sleep_for(milliseconds(10));
                continue;  // the next ones wait in the backlog
            }
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0)
                continue;
            ::setsockopt(c, SOL_SOCKET, SO_SNDBUF, &SendBuffer, sizeof SendBuffer);
            auto& client = m_clients.emplace_back();
            try {
                client.thread = std::thread([this, c, &client] {
                    serve(c);
                    client.done = true;
                });
            } catch (const std::system_error&) {
                ::close(c);  // no thread to serve it: refused, not the end of the server
                m_clients.pop_back();
            }
        }
    }

    milliseconds deadline() const
    {
        return m_active >= LoadedConnections ? std::min(m_deadline, LoadedLineDeadline) : m_deadline;
    }

    void serve(int c)
    {
        std::string buffer;
        char chunk[512];
        auto since = Clock::now();  // of the connection or the last reply
        while (!m_stop) {
            auto left = std::chrono::duration_cast<milliseconds>(since + deadline() - Clock::now());
            if (left.count() <= 0)
                break;  // no whole line in time
            pollfd p{c, POLLIN, 0};
            int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(50, left.count())));
            if (r == 0)
                continue;
            if (r < 0)
                break;
            ssize_t n = ::recv(c, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            buffer.append(chunk, static_cast<std::size_t>(n));
            if (buffer.size() > LongestLine && buffer.find('\n') > LongestLine) {
                // No line that long is meaningful. What the client still sends is read
                // a while, so that the close does not reset the connection under the reply.
                if (sendAll(c, "ERROR line too long\n")) {
                    ::shutdown(c, SHUT_WR);
                    for (auto until = Clock::now() + milliseconds(200); Clock::now() < until;) {
                        pollfd q{c, POLLIN, 0};
                        if (::poll(&q, 1, 50) > 0 && ::recv(c, chunk, sizeof chunk, 0) <= 0)
                            break;
                    }
                }
                break;
            }
            std::size_t eol;
            while ((eol = buffer.find('\n')) != std::string::npos) {
                std::string line = buffer.substr(0, eol);
                buffer.erase(0, eol + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                bool run = line.rfind("RUN ", 0) == 0;
                if (run && hungUp(c))
                    break;  // dropped before it starts
                std::string reply = "ERROR gone\n";
                if (run && ++m_running > MaxRunning)
                    reply = "BUSY\n";
                else if (auto rt = m_rt.lock()) {
                    requester = c;
                    reply = rt->handleDiagCommand(line) + "\n";
                    requester = -1;
                }
                if (run)
                    --m_running;
                if (!sendAll(c, reply)) {
                    ::close(c);
                    return;
                }
                since = Clock::now();
            }
        }
        ::close(c);
    }

    // The whole reply within the deadline, as a whole line must come within it; false when
    // the client does not take it in time or the server stops.
    bool sendAll(int c, const std::string& reply) const
    {
        auto until = Clock::now() + deadline();
        for (std::size_t at = 0; at < reply.size();) {
            ssize_t n = ::send(c, reply.data() + at, reply.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                at += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
            auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
            if (m_stop || left.count() <= 0)
                return false;
            pollfd p{c, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(std::min<long long>(50, left.count())));
        }
        return true;
    }

    std::weak_ptr<Runtime> m_rt;
    int m_fd;
    milliseconds m_deadline;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_active{0};
    std::atomic<std::size_t> m_running{0};
    std::thread m_thread;
    std::list<Client> m_clients;
};

WString Runtime::startDiagServer(const WString& address)
{
    std::string text = u8(address);
    if (text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0) {
        // A broker URL: the library registers there; nothing to listen on locally.
        std::lock_guard lock(m_serverMutex);
        m_servers[address] = nullptr;
        return address;
    }
    auto colon = text.rfind(':');
    if (colon == std::string::npos)
        throw PlimoApiException(-2, u"Invalid server address: " + address);
    std::string host = text.substr(0, colon);
    std::string port = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* res = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), port.c_str(), &hints, &res) != 0 || !res)
        throw PlimoApiException(-3, u"Cannot resolve server address: " + address);
    int fd = -1;
    for (addrinfo* a = res; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0)
            continue;
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, Backlog) == 0)
            break;
        ::close(fd);
        fd = -1;
    }
    freeaddrinfo(res);
    if (fd < 0)
        throw PlimoApiException(-4, u"Cannot listen on server address: " + address + u" (" +
                                        u16(std::strerror(errno)) + u")");
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    int actualPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                 : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    WString running = u16(host + ":" + std::to_string(actualPort));
    std::lock_guard lock(m_serverMutex);
    m_servers[running] = std::make_shared<DiagServer>(weak_from_this(), fd);
    return running;
}

void Runtime::stopDiagServer(const WString& address)
{
    std::shared_ptr<DiagServer> s;
    {
        std::lock_guard lock(m_serverMutex);
        auto it = m_servers.find(address);
        if (it == m_servers.end())
            throw PlimoApiException(-5, u"No server runs on " + address);
        s = it->second;
        m_servers.erase(it);
    }
}

void Runtime::stopAllDiagServers()
{
    std::map<WString, std::shared_ptr<DiagServer>> servers;
    {
        std::lock_guard lock(m_serverMutex);
        servers.swap(m_servers);
    }
}

std::string Runtime::handleDiagCommand(const std::string& line)
{
    if (line == "PING")
        return "PONG";
    if (line == "STATUS") {
        std::lock_guard lock(mutex);
        return "STATUS " + u8(statusText);
    }
    std::shared_ptr<ServerHandler> h;
    {
        std::lock_guard lock(mutex);
        h = handler;
    }
    bool isRun = line.rfind("RUN ", 0) == 0;
    if (!isRun && line != "CANCEL")
        return "ERROR unknown command";
    if (!h)
        return "UNHANDLED";
    bool handled = false;
    try {
        if (isRun)
            h->onSequenceRequest(u16(line.substr(4)), getPlimoApi(), nullptr, handled);
        else
            h->cancelSequence(getPlimoApi(), nullptr, handled);
    } catch (const PlimoApiException& e) {
        if (e.getCode() == SequenceBusyCode)
            return "BUSY";
        return "ERROR " + std::to_string(e.getCode()) + " " + u8(e.getText());
    } catch (const std::exception& e) {
        return std::string("ERROR ") + e.what();
    }
    return handled ? "HANDLED" : "UNHANDLED";
}

}  // namespace ryx::detail

namespace ryx {

bool sequenceRequesterGone() { return detail::requester >= 0 && detail::hungUp(detail::requester); }
bool sequenceRequested() { return detail::requester >= 0; }

}  // namespace ryx
