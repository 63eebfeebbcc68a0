// The diagnostic server: a TCP listener with a line protocol through which diagnostic
// clients reach the server handler ("RUN <sequence>", "CANCEL") and read the device
// status ("STATUS", "PING").
#include "platform/ryx_cpp/Runtime.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <list>

namespace ryx::detail {

class DiagServer {
public:
    DiagServer(std::weak_ptr<Runtime> rt, int fd) : m_rt(std::move(rt)), m_fd(fd)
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
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0)
                continue;
            auto& client = m_clients.emplace_back();
            client.thread = std::thread([this, c, &client] {
                serve(c);
                client.done = true;
            });
        }
    }

    void serve(int c)
    {
        std::string buffer;
        char chunk[512];
        while (!m_stop) {
            pollfd p{c, POLLIN, 0};
            int r = ::poll(&p, 1, 50);
            if (r == 0)
                continue;
            if (r < 0)
                break;
            ssize_t n = ::recv(c, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            buffer.append(chunk, static_cast<std::size_t>(n));
            if (buffer.size() > 65536)
                break;  // no line that long is meaningful
            std::size_t eol;
            while ((eol = buffer.find('\n')) != std::string::npos) {
                std::string line = buffer.substr(0, eol);
                buffer.erase(0, eol + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                std::string reply = "ERROR gone\n";
                if (auto rt = m_rt.lock())
                    reply = rt->handleDiagCommand(line) + "\n";
                ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        }
        ::close(c);
    }

    std::weak_ptr<Runtime> m_rt;
    int m_fd;
    std::atomic<bool> m_stop{false};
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
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 16) == 0)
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
        return "ERROR " + std::to_string(e.getCode()) + " " + u8(e.getText());
    } catch (const std::exception& e) {
        return std::string("ERROR ") + e.what();
    }
    return handled ? "HANDLED" : "UNHANDLED";
}

}  // namespace ryx::detail
