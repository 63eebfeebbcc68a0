// What hostile clients do to a server, shared by the tests and the benchmark: slow clients
// holding its workers, and what that costs it.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace ryxtest {

// A memory figure of a process in kB: "VmRSS:" resident now, "VmHWM:" its peak.
inline long memoryKb(pid_t pid, const std::string& field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + field.size());
    return 0;
}

// Connections that send a request one byte a second, opened again whenever the server
// closes them.
class Tricklers {
public:
    Tricklers(int port, std::size_t count) : m_port(port), m_fds(count, -1), m_sent(count, 0)
    {
        // Each connection takes a descriptor here and one in the server.
        rlimit limit{};
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        m_thread = std::thread([this] { run(); });
    }
    ~Tricklers()
    {
        m_running = false;
        m_thread.join();
        for (int fd : m_fds)
            if (fd >= 0)
                ::close(fd);
    }
    // Connections made so far, the first ones included.
    std::size_t opened() const { return m_opened; }

private:
    void run()
    {
        const std::string text = "GET /ryx/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(4000, 's');
        auto nextByte = std::chrono::steady_clock::now();
        while (m_running) {
            for (std::size_t i = 0; i < m_fds.size(); ++i)
                if (m_fds[i] < 0)
                    open(i);
            if (std::chrono::steady_clock::now() >= nextByte) {
                nextByte += std::chrono::seconds(1);
                for (std::size_t i = 0; i < m_fds.size(); ++i)
                    if (::send(m_fds[i], &text[m_sent[i] % text.size()], 1, MSG_NOSIGNAL) == 1)
                        ++m_sent[i];
            }
            // A closed connection (an answer, then the end) is opened again.
            std::vector<pollfd> polls;
            for (int fd : m_fds)
                polls.push_back({fd, POLLIN, 0});
            if (::poll(polls.data(), polls.size(), 50) > 0)
                for (std::size_t i = 0; i < polls.size(); ++i)
                    if (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                        char buf[512];
                        if (::recv(m_fds[i], buf, sizeof buf, 0) <= 0) {
                            ::close(m_fds[i]);
                            m_fds[i] = -1;
                        }
                    }
        }
    }

    void open(std::size_t i)
    {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(m_port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);  // completes in the background
        m_fds[i] = fd;
        m_sent[i] = 0;
        ++m_opened;
    }

    int m_port;
    std::vector<int> m_fds;
    std::vector<std::size_t> m_sent;
    std::atomic<std::size_t> m_opened{0};
    std::atomic<bool> m_running{true};
    std::thread m_thread;
};

}  // namespace ryxtest
