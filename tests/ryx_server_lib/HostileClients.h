// What hostile clients do to a server, shared by the tests and the benchmark: slow clients
// holding its workers, and what that costs it.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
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

// Each connection takes a descriptor here and one in the server.
inline void raiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

namespace detail {

// A connection to the port on 127.0.0.1, with a receive buffer of that size when one is
// given; -1 when none could be made.
inline int connectTo(int port, int receiveBuffer = 0)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0 && receiveBuffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// One whole answer (head and the body its length gives), or "" after the limit or the end.
inline std::string readAnswer(int fd, std::chrono::steady_clock::time_point until)
{
    std::string got;
    std::size_t need = std::string::npos;
    while (got.size() < need) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char buf[4096];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return {};
        got.append(buf, static_cast<std::size_t>(n));
        std::size_t head = got.find("\r\n\r\n");
        if (need == std::string::npos && head != std::string::npos) {
            std::size_t at = got.find("Content-Length: ");
            std::size_t length = at != std::string::npos && at < head ? std::strtoul(got.c_str() + at + 16, nullptr, 10) : 0;
            need = head + 4 + length;
        }
    }
    return got;
}

}  // namespace detail

// What a trickler sends a byte a second: its request line and headers, or the body of a
// request whose headers it sent at once (100 kB, or a megabyte announced). A stalled one sends
// the headers of a megabyte and 600,000 bytes of it at once, and then nothing.
enum class Trickle { Headers, Body, AnnouncedBody, Stalled };

// Connections that send a request one byte a second (or stall), opened again whenever the
// server closes them.
class Tricklers {
public:
    Tricklers(int port, std::size_t count, Trickle kind = Trickle::Headers)
        : m_port(port), m_fds(count, -1), m_sent(count, 0)
    {
        if (kind != Trickle::Headers) {
            std::size_t length = kind == Trickle::Body ? 100000 : 1024 * 1024;
            m_text = "PUT /ryx/v1/tracing HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(length) +
                     "\r\n\r\n";
            m_burst = m_text.size() + (kind == Trickle::Stalled ? 600000 : 0);
            m_trickles = kind != Trickle::Stalled;
            m_text += std::string(length, ' ');
        } else {
            m_text = "GET /ryx/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(4000, 's');
        }
        raiseDescriptorLimit();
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
    // Connections that sent what they send at once, whole.
    std::size_t burstsSent() const { return m_burstsSent; }

private:
    void run()
    {
        const std::string& text = m_text;
        auto nextByte = std::chrono::steady_clock::now();
        while (m_running) {
            for (std::size_t i = 0; i < m_fds.size(); ++i) {
                if (m_fds[i] < 0)
                    open(i);
                // What goes at once, as soon as the connection is made.
                if (m_sent[i] < m_burst) {
                    ssize_t n = ::send(m_fds[i], text.data() + m_sent[i], m_burst - m_sent[i], MSG_NOSIGNAL);
                    if (n > 0 && (m_sent[i] += static_cast<std::size_t>(n)) == m_burst)
                        ++m_burstsSent;
                }
            }
            if (m_trickles && std::chrono::steady_clock::now() >= nextByte) {
                nextByte += std::chrono::seconds(1);
                for (std::size_t i = 0; i < m_fds.size(); ++i)
                    if (m_sent[i] >= m_burst &&
                        ::send(m_fds[i], &text[m_sent[i] % text.size()], 1, MSG_NOSIGNAL) == 1)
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
    std::string m_text;
    std::size_t m_burst = 0;
    bool m_trickles = true;
    std::vector<int> m_fds;
    std::vector<std::size_t> m_sent;
    std::atomic<std::size_t> m_opened{0}, m_burstsSent{0};
    std::atomic<bool> m_running{true};
    std::thread m_thread;
};

// Connections to the diagnostic port that send `line` after `line` and never read a reply:
// the server's replies fill the connection until its writes cannot go on. Made once the
// server took no more from any of them for a while (or `limit` passed).
class NeverReaders {
public:
    NeverReaders(int port, std::size_t count, const std::string& line = "STATUS\n",
                 std::chrono::milliseconds limit = std::chrono::seconds(8))
    {
        raiseDescriptorLimit();
        std::string lines;
        while (lines.size() < 32768)
            lines += line;
        std::vector<std::size_t> sent;
        std::vector<std::chrono::steady_clock::time_point> moved;
        for (std::size_t i = 0; i < count; ++i) {
            int fd = detail::connectTo(port, 4096);  // a small window: the replies back up soon
            if (fd < 0)
                continue;
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            m_fds.push_back(fd);
            sent.push_back(0);
            moved.push_back(std::chrono::steady_clock::now());
        }
        auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            auto now = std::chrono::steady_clock::now();
            bool stalled = true;
            for (std::size_t i = 0; i < m_fds.size(); ++i) {
                std::size_t at = sent[i] % lines.size();
                ssize_t n = ::send(m_fds[i], lines.data() + at, lines.size() - at, MSG_NOSIGNAL);
                if (n > 0) {
                    sent[i] += static_cast<std::size_t>(n);
                    moved[i] = now;
                }
                stalled = stalled && now - moved[i] > std::chrono::milliseconds(300);
            }
            if (stalled || now > until)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~NeverReaders()
    {
        for (int fd : m_fds)
            ::close(fd);
    }
    std::size_t connected() const { return m_fds.size(); }

private:
    std::vector<int> m_fds;
};

// Requests over one kept-alive connection, opened again only after an answer that said
// "Connection: close": a request that a connection promised to take and that ends unanswered
// is lost.
struct KeptAliveRun {
    int answered = 0;
    int lost = 0;
    int reconnects = 0;
    std::vector<double> ms;  // per answered request
};


// A JSON body of about `bytes` bytes that costs a parser building it whole the most:
// {"x":[{},{},...]}.
inline std::string emptyObjectsBody(std::size_t bytes)
{
    std::string body = "{\"x\":[";
    while (body.size() + 7 < bytes)
        body += "{},";
    return body + "{}]}";
}

// `count` copies of `request` sent at once, each on a new connection of its own; the head of
// each answer ("" when none came within `limit`).
inline std::vector<std::string> concurrentRequests(int port, std::size_t count, const std::string& request,
                                                   std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    raiseDescriptorLimit();
    std::vector<std::string> heads(count);
    std::vector<std::thread> clients;
    std::atomic<bool> go{false};
    auto until = std::chrono::steady_clock::now() + limit;
    for (std::size_t i = 0; i < count; ++i)
        clients.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            int fd = detail::connectTo(port);
            if (fd < 0)
                return;
            timeval timeout{static_cast<time_t>(limit.count() / 1000), 0};
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
            // An answer may come before the whole body was taken (a refusal): it still counts.
            for (std::size_t at = 0; at < request.size();) {
                ssize_t n = ::send(fd, request.data() + at, request.size() - at, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                at += static_cast<std::size_t>(n);
            }
            std::string answer = detail::readAnswer(fd, until);
            heads[i] = answer.substr(0, answer.find("\r\n\r\n"));
            ::close(fd);
        });
    go = true;
    for (auto& c : clients)
        c.join();
    return heads;
}

// Whether an answer head is one the server may give a whole request under load: its reply,
// or 503 that ends the connection.
inline bool answeredUnderLoad(const std::string& head, int status)
{
    return head.rfind("HTTP/1.1 " + std::to_string(status), 0) == 0 ||
           (head.rfind("HTTP/1.1 503", 0) == 0 && head.find("\r\nConnection: close") != std::string::npos);
}

// `requests` requests, GET health and PUT tracing by turns, each given `limit` for its answer.
inline KeptAliveRun keptAlive(int port, int requests, std::chrono::milliseconds limit)
{
    const std::string get = "GET /ryx/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string put = "PUT /ryx/v1/tracing HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 17\r\n\r\n"
                            "{\"tracing\":false}";
    KeptAliveRun run;
    int fd = -1;
    for (int i = 0; i < requests; ++i) {
        if (fd < 0 && (fd = detail::connectTo(port)) < 0) {
            ++run.lost;
            continue;
        }
        const std::string& request = i % 2 ? put : get;
        auto start = std::chrono::steady_clock::now();
        std::string answer;
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size()))
            answer = detail::readAnswer(fd, start + limit);
        if (answer.rfind("HTTP/1.1 200", 0) != 0) {
            ++run.lost;
            ::close(fd);
            fd = -1;
            continue;
        }
        ++run.answered;
        run.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (answer.find("\r\nConnection: close") < answer.find("\r\n\r\n")) {
            ::close(fd);
            fd = -1;
            ++run.reconnects;
        }
    }
    if (fd >= 0)
        ::close(fd);
    return run;
}

// An update list of `names` package names of `length` (at least 12) characters each: 8,000 of
// 12 make 232 kB.
inline std::string updateList(std::size_t names, std::size_t length = 12)
{
    std::string list = "[";
    char number[16];
    for (std::size_t i = 0; i < names; ++i) {
        std::snprintf(number, sizeof number, "u%07zu", i % 10000000);
        list += std::string(i ? "," : "") + R"({"patchName":")" + number + std::string(length - 12, '-') + ".zip\"}";
    }
    return list + "]";
}

// `clients` keep-alive clients at once, each making `perClient` requests with `send`: how many
// answers came with each status (0: no answer).
inline std::map<int, int> keptAliveStatuses(int port, int clients, int perClient,
                                            const std::function<httplib::Result(httplib::Client&)>& send)
{
    raiseDescriptorLimit();
    std::map<int, int> statuses;
    std::mutex mutex;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t)
        threads.emplace_back([&] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            c.set_read_timeout(60, 0);
            c.set_write_timeout(60, 0);
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < perClient; ++i) {
                auto r = send(c);
                std::lock_guard lock(mutex);
                ++statuses[r ? r->status : 0];
            }
        });
    go = true;
    for (auto& t : threads)
        t.join();
    return statuses;
}

// A client of the diagnostic port that keeps its connection: each line's reply line, or ""
// when none came within the limit (the next line connects again).
class DiagClient {
public:
    explicit DiagClient(int port) : m_port(port) {}
    ~DiagClient() { drop(); }
    DiagClient(const DiagClient&) = delete;
    DiagClient& operator=(const DiagClient&) = delete;
    std::string ask(const std::string& line, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        if (m_fd < 0 && (m_fd = detail::connectTo(m_port)) < 0)
            return {};
        std::string message = line + "\n";
        if (::send(m_fd, message.data(), message.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(message.size())) {
            drop();
            return {};
        }
        auto until = std::chrono::steady_clock::now() + limit;
        std::size_t eol;
        while ((eol = m_pending.find('\n')) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd p{m_fd, POLLIN, 0};
            char buf[512];
            ssize_t n = 0;
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0 ||
                (n = ::recv(m_fd, buf, sizeof buf, 0)) <= 0) {
                drop();
                return {};
            }
            m_pending.append(buf, static_cast<std::size_t>(n));
        }
        std::string reply = m_pending.substr(0, eol);
        m_pending.erase(0, eol + 1);
        return reply;
    }

private:
    void drop()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_pending.clear();
    }
    int m_port;
    int m_fd = -1;
    std::string m_pending;
};

// What a button's changes got while another client did its own requests beside them.
struct ButtonChangeRun {
    int changed = 0;  // answered 200
    int failed = 0;   // any other answer, or none
    int besides = 0;  // requests of the other client
};

// PUT scripts/<button> with `script` in a loop for `length`, while `beside` is called in a loop
// on another thread until it returns false or the time is up.
inline ButtonChangeRun buttonChangesBeside(int rest, const std::string& button, const std::string& script,
                                           const std::function<bool()>& beside, std::chrono::milliseconds length)
{
    ButtonChangeRun run;
    auto until = std::chrono::steady_clock::now() + length;
    std::thread other([&] {
        while (std::chrono::steady_clock::now() < until) {
            ++run.besides;
            if (!beside())
                break;
        }
    });
    httplib::Client c("127.0.0.1", rest);
    c.set_keep_alive(true);
    c.set_connection_timeout(2, 0);
    c.set_read_timeout(15, 0);
    const std::string body = "{\"script\":\"" + script + "\"}";
    while (std::chrono::steady_clock::now() < until) {
        auto r = c.Put("/ryx/v1/scripts/" + button, body, "application/json");
        ++(r && r->status == 200 ? run.changed : run.failed);
    }
    other.join();
    return run;
}

}  // namespace ryxtest
