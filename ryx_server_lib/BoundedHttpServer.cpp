#include "ryx_server_lib/BoundedHttpServer.h"

#include "platform/ryx_cpp/Settings.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <functional>
#include <iterator>
#include <list>
#include <malloc.h>
#include <memory>
#include <mutex>

namespace httplib::detail {
const char* status_message(int status);  // exported by the library, not declared in its header
}

namespace ryx_server {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Waits are cut into slices so that a stop is seen within one of them.
constexpr milliseconds StopSlice{100};
// For an answer to be taken, and between requests; within a request its deadline counts.
constexpr milliseconds IoTimeout{5000};

// Idle keep-alive connections hold a worker each. The pool grows with the connections so
// that idle ones never keep a new client waiting; workers beyond the first few end after
// a while without work, and a stop waits for busy ones only a bounded time.
constexpr std::size_t MinWorkers = 8;
constexpr std::size_t MaxWorkers = 512;
constexpr milliseconds WorkerIdle{3000};
constexpr milliseconds ShutdownWait{1500};

// When most workers are taken, a client gets at most this long from its connection (or from
// the end of its last request) for a whole request, body included, less the more connections
// there are, and answers end their connections (saying so): slow clients then cannot hold
// the service away from whole requests.
constexpr std::size_t LoadedConnections = MaxWorkers * 3 / 4;
constexpr milliseconds LoadedHeaderDeadline{1000};
constexpr milliseconds ShortestHeaderDeadline{250};
// After an answer that ends a connection, what the client still sends is read and dropped
// for a while, so that closing does not reset the connection under the answer.
constexpr milliseconds LingerLimit{1000};
constexpr milliseconds LoadedLingerLimit{100};
constexpr std::size_t LingerBytes = 4 * 1024 * 1024;

// A body takes its room among the bodies in flight as its bytes come, never from what its
// head announces: a client that announces much and sends little holds little. Its first step
// waits a while for room; a body that has begun waits longer for more, as long as an update
// list waits for the room it builds in.
constexpr milliseconds BodyRoomWait{3000};
constexpr milliseconds BodyGrowWait{60000};
constexpr std::size_t BodyRoomStep = 64 * 1024;
// A body that sent nothing for this long while others wait for room gives its room back (408),
// well before a body waiting for its first room is refused: silent bodies cannot keep the
// room from those that send.
constexpr milliseconds BodyStallLimit{1000};
// Each socket's send buffer: answers are short, and a client that does not read holds no more
// kernel memory than this.
constexpr int SendBuffer = 32 * 1024;
// Body memory freed since the heap was last given back to the system, once no body is held.
constexpr std::size_t TrimAfter = 16 * 1024 * 1024;
// The library matches a Range value against a pattern that recurses once per character. The
// server serves no ranges, and a real one is a few numbers.
constexpr std::size_t LongestRange = 256;
// The library refuses a field line longer than this, CRLF included, as a malformed request.
constexpr std::size_t LongestFieldLine = 8192;
// What the library's own matcher sees of a request served by prefix: a fixed path, matched by a
// pattern of its own letters, so that no pattern is ever matched against a client's path.
const std::string PrefixServedPath = "/";

}  // namespace

// The room that the bodies of the requests being served take together.
struct BodyRoom {
    explicit BodyRoom(std::size_t limit) : limit(limit) {}

    // Counts its holder among those waiting for room from its first wait on.
    class Waiter {
    public:
        explicit Waiter(BodyRoom& room) : m_room(room) {}
        ~Waiter()
        {
            if (m_counted)
                --m_room.waiting;
        }
        void waits()
        {
            if (!m_counted)
                ++m_room.waiting;
            m_counted = true;
        }

    private:
        BodyRoom& m_room;
        bool m_counted = false;
    };
    bool someoneWaits() const { return waiting > 0; }

    // A place in the queue behind the bodies whose requests began no later.
    std::list<Clock::time_point>::iterator joinByAge(Clock::time_point begun)
    {
        auto at = queue.end();
        while (at != queue.begin() && *std::prev(at) > begun)
            --at;
        return queue.insert(at, begun);
    }

    // A body's first room. False when `n` bytes found no room within `wait`, or `stopping`
    // came first. Bodies wait for room in the order their requests began (`begun`): one that
    // began later, as a body sent again after it was ended does, waits behind the others.
    bool take(std::size_t n, Clock::time_point begun, milliseconds wait, const std::function<bool()>& stopping)
    {
        std::unique_lock lock(mutex);
        auto place = joinByAge(begun);
        Waiter waiter(*this);
        auto until = Clock::now() + wait;
        bool got = true;
        while (queue.begin() != place || held + n > limit) {
            if (stopping() || Clock::now() >= until) {
                got = false;
                break;
            }
            waiter.waits();
            freed.wait_for(lock, std::min<Clock::duration>(StopSlice, until - Clock::now()));
        }
        queue.erase(place);
        if (got)
            held += n;
        lock.unlock();
        freed.notify_all();  // the next in line may go
        return got;
    }

    // `n` more bytes for a body that holds `holding`, in the same order. When all that is held
    // belongs to bodies waiting for more, none of it would ever come back: the first of them
    // then takes its room beyond the limit, so that bodies growing together never wait on each
    // other's room for good.
    bool grow(std::size_t n, std::size_t holding, Clock::time_point begun, milliseconds wait,
              const std::function<bool()>& stopping)
    {
        std::unique_lock lock(mutex);
        auto place = joinByAge(begun);
        auto grower = growers.insert(growers.end(), 0);
        heldByGrowers += holding;
        Waiter waiter(*this);
        auto until = Clock::now() + wait;
        bool got = true;
        while ((queue.begin() != place || held + n > limit) && (growers.begin() != grower || held > heldByGrowers)) {
            if (stopping() || Clock::now() >= until) {
                got = false;
                break;
            }
            waiter.waits();
            freed.wait_for(lock, std::min<Clock::duration>(StopSlice, until - Clock::now()));
        }
        queue.erase(place);
        growers.erase(grower);
        heldByGrowers -= holding;
        if (got)
            held += n;
        lock.unlock();
        freed.notify_all();  // the next in line may go
        return got;
    }

    // Room for what a handler builds, taken whole: such requests take it in the order they
    // asked, the first when it fits beside what is held, or when no other one builds (so that
    // one larger than all may hold is served too, alone, the bodies then waiting for it).
    // False when `wait` or `stopping` came first.
    bool takeWhole(std::size_t n, milliseconds wait, const std::function<bool()>& stopping)
    {
        std::unique_lock lock(mutex);
        auto place = builders.insert(builders.end(), 0);
        Waiter waiter(*this);
        auto until = Clock::now() + wait;
        while (builders.begin() != place || (held + n > limit && building > 0)) {
            if (stopping() || Clock::now() >= until) {
                builders.erase(place);
                lock.unlock();
                freed.notify_all();  // the next in line may go
                return false;
            }
            waiter.waits();
            freed.wait_for(lock, std::min<Clock::duration>(StopSlice, until - Clock::now()));
        }
        builders.erase(place);
        held += n;
        ++building;
        lock.unlock();
        freed.notify_all();
        return true;
    }

    void give(std::size_t n, bool built = false)
    {
        bool trim = false;
        {
            std::lock_guard lock(mutex);
            held -= n;
            if (built)
                --building;
            freedSinceTrim += n;
            // What one handler built is given back at once: the next one runs on another
            // worker, whose heap would not reuse it.
            if ((held == 0 || built) && freedSinceTrim >= TrimAfter) {
                freedSinceTrim = 0;
                trim = true;
            }
        }
        freed.notify_all();
        // The workers' heaps keep what serving the bodies freed: without this the idle
        // server would hold it for good.
        if (trim)
            malloc_trim(0);
    }

    std::mutex mutex;
    std::condition_variable freed;
    const std::size_t limit;
    std::size_t held = 0;
    std::size_t freedSinceTrim = 0;
    std::list<char> builders;  // waiting for room to build, in order
    std::size_t building = 0;
    std::list<Clock::time_point> queue;  // when the requests of the bodies waiting for room began
    std::list<char> growers;  // bodies waiting for more room, in order
    std::size_t heldByGrowers = 0;
    std::atomic<std::size_t> waiting{0};  // bodies and builders waiting for room
};

// Connections accepted and not yet closed, whether a worker serves them or they wait for one.
struct ConnectionLoad {
    std::atomic<std::size_t> held{0};
    bool high() const { return held >= LoadedConnections; }
    milliseconds headerDeadline() const
    {
        std::size_t n = std::max<std::size_t>(held, LoadedConnections);
        auto share = LoadedHeaderDeadline * static_cast<long>(LoadedConnections) / static_cast<long>(n);
        return std::max(ShortestHeaderDeadline, share);
    }
};

namespace {

thread_local Clock::time_point acceptedAt{};

class GrowingPool : public httplib::TaskQueue {
public:
    struct State;

    explicit GrowingPool(std::shared_ptr<ConnectionLoad> load) : m_state(std::make_shared<State>())
    {
        m_state->load = std::move(load);
        std::lock_guard lock(m_state->mutex);
        for (std::size_t i = 0; i < MinWorkers; ++i)
            spawn(m_state);
    }

    void enqueue(std::function<void()> fn) override
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->jobs.push_back({std::move(fn), Clock::now()});
            ++m_state->load->held;
            if (m_state->idle < m_state->jobs.size() && m_state->workers < MaxWorkers)
                spawn(m_state);
        }
        m_state->wake.notify_one();
    }

    // Workers still busy after the wait are left to end on their own: they hold the
    // state, not the pool.
    void shutdown() override
    {
        std::unique_lock lock(m_state->mutex);
        m_state->shutdown = true;
        m_state->wake.notify_all();
        m_state->ended.wait_for(lock, ShutdownWait, [&] { return m_state->workers == 0; });
    }

    std::shared_ptr<State> state() const { return m_state; }

    static bool ended(State& state)
    {
        std::lock_guard lock(state.mutex);
        return state.workers == 0;
    }

    struct State {
        std::mutex mutex;
        std::condition_variable wake, ended;
        struct Job {
            std::function<void()> fn;
            Clock::time_point queued;
        };
        std::list<Job> jobs;
        std::shared_ptr<ConnectionLoad> load;
        std::size_t workers = 0;
        std::size_t idle = 0;
        bool shutdown = false;
    };

private:
    static void spawn(const std::shared_ptr<State>& state)
    {
        ++state->workers;
        std::thread([state] {
            std::unique_lock lock(state->mutex);
            for (;;) {
                ++state->idle;
                bool woken = state->wake.wait_for(lock, WorkerIdle,
                                                  [&] { return state->shutdown || !state->jobs.empty(); });
                --state->idle;
                if (state->jobs.empty() && (state->shutdown || (!woken && state->workers > MinWorkers)))
                    break;
                if (state->jobs.empty())
                    continue;
                auto job = std::move(state->jobs.front());
                state->jobs.pop_front();
                lock.unlock();
                acceptedAt = job.queued;
                job.fn();
                job.fn = nullptr;
                --state->load->held;
                lock.lock();
            }
            --state->workers;
            state->ended.notify_all();
        }).detach();
    }

    std::shared_ptr<State> m_state;
};

// A Host value (RFC 9110 7.2, RFC 3986 3.2.2): empty, or a host (a name, an IPv4 address or an
// IP literal in brackets) and an optional port. No user information and no blank; no comma
// either, which would make it a list of hosts, as two Host fields are.
bool hostValue(const std::string& field)
{
    std::string value = field;
    value.erase(0, std::min(value.size(), value.find_first_not_of(" \t")));
    value.erase(std::min(value.size(), value.find_last_not_of(" \t") + 1));
    if (value.empty())
        return true;
    auto hostChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-._~!$&'()*+;=%", c); };
    std::size_t end = 0;
    if (value[0] == '[') {
        end = value.find(']');
        if (end == std::string::npos || end == 1 ||
            !std::all_of(value.begin() + 1, value.begin() + static_cast<long>(end),
                         [&](char c) { return hostChar(c) || c == ':'; }))
            return false;
        ++end;
    } else {
        end = std::min(value.find(':'), value.size());
        if (end == 0 || !std::all_of(value.begin(), value.begin() + static_cast<long>(end), hostChar))
            return false;
        for (std::size_t at = value.find('%'); at < end; at = value.find('%', at + 1))
            if (at + 2 >= end || !std::isxdigit(static_cast<unsigned char>(value[at + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(value[at + 2])))
                return false;
    }
    if (end == value.size())
        return true;
    return value[end] == ':' && value.find_first_not_of("0123456789", end + 1) == std::string::npos;
}

// One connection, read through a buffer so that every byte of a request is counted and
// timed: the header block has a limit, and the request a deadline from its first byte.
class BoundedStream : public httplib::Stream {
public:
    BoundedStream(socket_t sock, const RequestBounds& bounds, const std::atomic<socket_t>& listenSocket,
                  const ConnectionLoad& load, BodyRoom& bodies)
        : m_sock(sock), m_bounds(bounds), m_listenSocket(listenSocket), m_load(load), m_bodies(bodies),
          m_waitingSince(acceptedAt == Clock::time_point{} ? Clock::now() : acceptedAt)
    {
    }
    ~BoundedStream() override { releaseBody(); }

    bool is_readable() const override { return m_pos < m_len || waitFor(POLLIN, readLimit(), Wait::Request) > 0; }
    bool is_writable() const override { return waitFor(POLLOUT, IoTimeout, Wait::Plain) > 0; }

    ssize_t read(char* ptr, size_t size) override
    {
        for (;;) {
            ssize_t n = readPart(ptr, size);
            // What is left out of a chunked body (its trailer fields) gives nothing to pass on.
            if (n != 0 || size == 0 || m_failed)
                return n;
        }
    }

    ssize_t readPart(char* ptr, size_t size)
    {
        if (m_failed || size == 0)
            return m_failed ? -1 : 0;
        if (m_inHeaders && m_headerScan != HeaderScan::Done)
            return readHeaders(ptr, size);
        if (m_pos == m_len && !fill())
            return -1;
        std::size_t n = std::min(size, m_len - m_pos);
        if (m_inHeaders && (m_headerBytes += n) > m_bounds.headerLimit) {
            fail(431);
            return -1;
        }
        // Whatever the framing, chunks included: refused before the library stores it.
        if (m_inRequest && !m_inHeaders && (m_bodyBytes += n) > m_bounds.payloadLimit) {
            fail(413);
            return -1;
        }
        if (m_inRequest && !m_inHeaders && m_bodyBytes > m_bodyHeld && m_storesBody && !growBody()) {
            fail(503);
            return -1;
        }
        if (m_inRequest && !m_inHeaders && m_chunks != Chunks::None) {
            std::size_t passed = 0;
            if (int status = checkChunks(m_buffer + m_pos, n, ptr, passed)) {
                fail(status);
                return -1;
            }
            m_pos += n;
            return static_cast<ssize_t>(passed);
        }
        std::memcpy(ptr, m_buffer + m_pos, n);
        m_pos += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (m_failed)
            return static_cast<ssize_t>(size);  // the request was answered already
        if (!m_answerStarted) {
            m_answerStarted = true;
            // The library answers a request it could not read (its line, headers or body)
            // as if the connection went on; nothing tells where a next request would begin.
            int status = size > 12 && std::memcmp(ptr, "HTTP/1.1 ", 9) == 0 ? std::atoi(ptr + 9) : 0;
            // Under load the connection ends after the answer: the answer says so, so that
            // no client sends a next request that would not be read.
            if ((m_inRequest && status >= 400 && status != 404) || m_load.high() || m_closeWanted) {
                m_closeAfter = true;
                std::string head(ptr, size);
                std::size_t at = head.find("\r\nKeep-Alive: ");
                if (at != std::string::npos) {
                    std::size_t end = head.find("\r\n", at + 2);
                    head.replace(at, end - at, "\r\nConnection: close");
                    return sendAll(head.data(), head.size()) ? static_cast<ssize_t>(size) : -1;
                }
            } else if (m_sayKept) {
                std::string head(ptr, size);
                std::size_t at = head.find("\r\nKeep-Alive: ");
                if (at != std::string::npos) {
                    head.insert(at, "\r\nConnection: keep-alive");
                    return sendAll(head.data(), head.size()) ? static_cast<ssize_t>(size) : -1;
                }
            }
        }
        return sendAll(ptr, size) ? static_cast<ssize_t>(size) : -1;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(false, ip, port); }
    socket_t socket() const override { return m_sock; }

    // Between two requests: true once the next one begins.
    bool waitForRequest(milliseconds idle)
    {
        if (m_pos < m_len)
            return true;
        return waitFor(POLLIN, idle, m_answered ? Wait::Idle : Wait::First) > 0;
    }

    void beginRequest()
    {
        m_chunks = Chunks::None;
        m_inRequest = m_inHeaders = true;
        m_headerScan = HeaderScan::RequestLine;
        m_held.clear();
        m_heldOut = 0;
        m_holding = m_dropLine = false;
        m_lineBytes = 0;
        m_hostFields = 0;
        m_answerStarted = m_closeAfter = m_closeWanted = m_sayKept = false;
        m_storesBody = true;
        m_body = nullptr;
        m_bodyLength = 0;
        m_headerBytes = m_bodyBytes = 0;
        m_begun = m_lastBytes = Clock::now();
        m_deadline = m_begun + m_bounds.requestDeadline;
    }
    void headersComplete() { m_inHeaders = false; }
    // The body comes in chunks: their framing is read strictly as it passes.
    void expectChunks()
    {
        m_chunks = Chunks::Size;
        m_line.clear();
    }
    bool headersRead() const { return !m_inHeaders; }
    // The Host fields of the request's header block, an empty one included.
    std::size_t hostFields() const { return m_hostFields; }
    void requestComplete() { m_inRequest = false; }
    void requestAnswered()
    {
        releaseBody();
        m_answered = true;
        m_waitingSince = Clock::now();
    }
    // The body announced with a length goes into `body`, which grows with its room.
    void expectBody(std::string& body, std::size_t length)
    {
        m_body = &body;
        m_bodyLength = length;
    }
    // A body that no handler reads is read and dropped: left in the stream, it would be taken
    // for the next request. False when it did not come whole.
    bool dropBody(std::size_t length)
    {
        m_storesBody = false;
        char scrap[4096];
        for (std::size_t left = length; left > 0;) {
            ssize_t n = read(scrap, std::min(left, sizeof scrap));
            if (n <= 0)
                return false;
            left -= static_cast<std::size_t>(n);
        }
        return true;
    }
    // The answer ends the connection (an HTTP/1.0 client that did not ask to keep it).
    void closeAfterAnswer() { m_closeWanted = true; }
    // The answer to an HTTP/1.0 client says that the connection is kept, as it asked.
    void sayKeptAlive() { m_sayKept = true; }
    // Room for `n` more bytes of this request's body among the bodies in flight. The time it
    // waits for the room is the server's, not the client's: it does not count against the
    // request's deadline.
    bool holdBody(std::size_t n)
    {
        if (n == 0)
            return true;
        auto begun = Clock::now();
        auto stop = [this] { return stopping(); };
        bool got = m_bodyHeld == 0 ? m_bodies.take(n, m_begun, BodyRoomWait, stop)
                                   : m_bodies.grow(n, m_bodyHeld, m_begun, BodyGrowWait, stop);
        m_deadline += Clock::now() - begun;
        m_lastBytes += Clock::now() - begun;  // nor against its silence
        if (!got)
            return false;
        m_bodyHeld += n;
        return true;
    }
    // Room for what the handler builds, held with the body's.
    bool holdBuild(std::size_t n, milliseconds wait)
    {
        if (m_buildHeld > 0 || !m_bodies.takeWhole(n, wait, [this] { return clientGone(); }))
            return false;
        m_buildHeld = n;
        return true;
    }
    void releaseBody()
    {
        if (m_bodyHeld > 0)
            m_bodies.give(m_bodyHeld);
        m_bodyHeld = 0;
        if (m_buildHeld > 0)
            m_bodies.give(m_buildHeld, true);
        m_buildHeld = 0;
    }
    bool failed() const { return m_failed; }
    // The answer written said the connection ends.
    bool closing() const { return m_failed || m_closeAfter; }

    // Answers at once and closes: what the library would still write is dropped.
    void fail(int status)
    {
        if (m_failed)
            return;
        std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + httplib::detail::status_message(status) +
                             "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
        sendAll(answer.data(), answer.size());
        m_failed = true;
    }

    // Before closing after an answer: what the client still sends is dropped, for a while,
    // so that the close does not reset the connection before the client read the answer.
    void linger(milliseconds limit)
    {
        ::shutdown(m_sock, SHUT_WR);
        auto until = Clock::now() + limit;
        std::size_t dropped = 0;
        while (dropped < LingerBytes && !stopping()) {
            auto now = Clock::now();
            if (now >= until)
                break;
            pollfd p{m_sock, POLLIN, 0};
            int r = ::poll(&p, 1, static_cast<int>(std::min(StopSlice, std::chrono::ceil<milliseconds>(until - now)).count()));
            if (r < 0)
                break;
            if (r == 0)
                continue;
            ssize_t n = ::recv(m_sock, m_buffer, sizeof m_buffer, 0);
            if (n <= 0)
                break;
            dropped += static_cast<std::size_t>(n);
        }
    }

private:
    // Room for the bytes of the body read so far, taken a step at a time, up to the announced
    // length when there is one: what a body holds follows what it sent.
    bool growBody()
    {
        std::size_t need = m_bodyBytes - m_bodyHeld;
        std::size_t step = std::max(BodyRoomStep, need);
        if (m_body)
            step = std::max(need, std::min(step, m_bodyLength - m_bodyHeld));
        if (!holdBody(step))
            return false;
        // The announced length at once: the string then never grows (the library's string
        // would double its capacity, and copy, with each step), and the pages of what is not
        // sent are never touched, so that its memory too follows what it sent.
        if (m_body && m_body->capacity() < m_bodyLength)
            m_body->reserve(m_bodyLength);
        return true;
    }

    // Where the header block stands: the request line, the start of a field line, its name,
    // its value, the line end after the last field, or read whole.
    enum class HeaderScan { RequestLine, LineStart, Name, Value, ValueCR, EndCR, Done };

    // The header block, read by the library a byte at a time: each byte is checked as it
    // passes, and a Range field is left out. The server serves no ranges; the library would
    // answer a range it cannot read with 416 before any route ran.
    ssize_t readHeaders(char* ptr, size_t size)
    {
        std::size_t passed = 0;
        while (passed < size) {
            if (!m_holding && m_heldOut < m_held.size()) {
                ptr[passed++] = m_held[m_heldOut++];
                if (m_heldOut == m_held.size()) {
                    m_held.clear();
                    m_heldOut = 0;
                }
                continue;
            }
            // The body is read as a body; bytes in hand are passed on, not held for more.
            if (m_headerScan == HeaderScan::Done || (passed > 0 && m_pos == m_len))
                break;
            if (m_pos == m_len && !fill())
                return -1;
            const char c = m_buffer[m_pos++];
            Fate fate = Fate::Pass;
            int status = ++m_headerBytes > m_bounds.headerLimit ? 431 : scanHeaderByte(c, fate);
            if (status) {
                fail(status);
                return -1;
            }
            if (fate == Fate::Pass)
                ptr[passed++] = c;
            else if (fate == Fate::Hold)
                m_held += c;
        }
        return static_cast<ssize_t>(passed);
    }

    // What becomes of a byte of the header block: passed on, held back until its field's name
    // is known, or left out with its field.
    enum class Fate { Pass, Hold, Drop };

    // 400 when the field lines are not plain "name: value" CRLF lines with a token for a
    // name. The library takes "Content-Length : 5" for a field of another name, and skips a
    // line without a colon or ending in a bare LF: a length so hidden would leave the body to
    // be read as the next request (RFC 9112 5.1, 2.2). 400 for a second Host field and for a
    // Host value that is no host (RFC 9112 3.2). 431 for a field line longer than the library
    // takes (it would answer 400), and for a Range value beyond what a real one is.
    int scanHeaderByte(char c, Fate& fate)
    {
        fate = m_dropLine ? Fate::Drop : m_holding ? Fate::Hold : Fate::Pass;
        if (m_headerScan != HeaderScan::RequestLine && ++m_lineBytes > LongestFieldLine)
            return 431;
        switch (m_headerScan) {
        case HeaderScan::RequestLine:
            if (c == '\n') {
                m_headerScan = HeaderScan::LineStart;
                m_lineBytes = 0;
            }
            break;
        case HeaderScan::LineStart:
            if (c == '\r')
                m_headerScan = HeaderScan::EndCR;
            else if (tokenChar(c))
                m_headerScan = HeaderScan::Name;
            else
                return 400;  // a folded line, an empty name or a bare LF
            m_fieldName.clear();
            m_fieldName += c;
            // A name that may be Range is held back until its colon tells.
            if (c == 'r' || c == 'R') {
                m_holding = true;
                fate = Fate::Hold;
            }
            break;
        case HeaderScan::Name:
            if (c == ':') {
                m_headerScan = HeaderScan::Value;
                m_rangeValue = strcasecmp(m_fieldName.c_str(), "Range") == 0;
                m_hostValue = strcasecmp(m_fieldName.c_str(), "Host") == 0;
                m_value.clear();
                m_valueBytes = 0;
                if (m_hostValue && ++m_hostFields > 1)
                    return 400;
                if (m_holding && m_rangeValue) {
                    m_held.clear();
                    m_dropLine = true;
                    fate = Fate::Drop;
                }
                m_holding = false;
            } else if (!tokenChar(c)) {
                return 400;
            } else if (m_fieldName.size() < 8) {
                m_fieldName += c;  // enough to tell the names looked for
            }
            if (m_holding && (m_fieldName.size() > 5 || strncasecmp(m_fieldName.c_str(), "range", m_fieldName.size()) != 0))
                m_holding = false;  // no Range: what was held goes on
            break;
        case HeaderScan::Value:
            if (c == '\r')
                m_headerScan = HeaderScan::ValueCR;
            else if (c == '\n' || c == '\0')
                return 400;
            else if (m_rangeValue && ++m_valueBytes > LongestRange)
                return 431;
            else if (m_hostValue)
                m_value += c;
            break;
        case HeaderScan::ValueCR:
            if (c != '\n')
                return 400;
            m_headerScan = HeaderScan::LineStart;
            m_lineBytes = 0;
            m_dropLine = false;
            if (m_hostValue && !hostValue(m_value))
                return 400;
            break;
        case HeaderScan::EndCR:
            if (c != '\n')
                return 400;
            m_headerScan = HeaderScan::Done;
            break;
        case HeaderScan::Done:
            return 0;
        }
        return 0;
    }

    static bool tokenChar(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c));
    }

    // Where the chunked body stands: a size line, data, the line end after the data, the
    // trailer lines, or read whole.
    enum class Chunks { None, Size, Data, DataEnd, Trailer, Done };
    static constexpr std::size_t LongestChunkLine = 1024;

    // 0 while the bytes keep the framing, else the status that refuses the request; what the
    // library is to read of them goes to `out` (`passed` bytes). A size is hex digits only, an
    // extension after ";" allowed (RFC 9112 7.1): the library would also take "0x10", "+10"
    // or " 10", which another reader may take otherwise. The library takes no trailer field
    // after the last chunk: they are checked here and left out (RFC 9112 7.1.2).
    int checkChunks(const char* bytes, std::size_t n, char* out, std::size_t& passed)
    {
        passed = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (m_chunks == Chunks::Done) {
                std::memcpy(out + passed, bytes + i, n - i);
                passed += n - i;
                return 0;
            }
            if (m_chunks == Chunks::Data) {
                std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(m_chunkLeft, n - i));
                std::memcpy(out + passed, bytes + i, take);
                passed += take;
                m_chunkLeft -= take;
                i += take - 1;
                if (m_chunkLeft == 0) {
                    m_chunks = Chunks::DataEnd;
                    m_line.clear();
                }
                continue;
            }
            // A trailer line is a field when it does not begin with its line end.
            if (m_chunks == Chunks::Trailer && m_line.empty())
                m_trailerField = bytes[i] != '\r' && bytes[i] != '\n';
            if (m_chunks != Chunks::Trailer || !m_trailerField)
                out[passed++] = bytes[i];
            if (bytes[i] != '\n') {
                if (m_line.size() >= LongestChunkLine)
                    return 400;
                m_line += bytes[i];
                continue;
            }
            if (m_chunks == Chunks::Trailer && (m_line.empty() || m_line.back() != '\r'))
                return 400;  // a bare LF, which the header block does not take either
            if (!m_line.empty() && m_line.back() == '\r')
                m_line.pop_back();
            if (int status = chunkLine())
                return status;
            m_line.clear();
        }
        return 0;
    }

    // A whole line of the chunk framing, its line end taken off.
    int chunkLine()
    {
        switch (m_chunks) {
        case Chunks::Size: {
            std::size_t digits = 0;
            while (digits < m_line.size() && std::isxdigit(static_cast<unsigned char>(m_line[digits])))
                ++digits;
            if (digits == 0)
                return 400;
            std::size_t rest = m_line.find_first_not_of(" \t", digits);
            if (rest == std::string::npos ? digits != m_line.size() : m_line[rest] != ';')
                return 400;  // after the size only an extension, not blanks alone
            // Its value counts, not its digits: leading zeros are allowed.
            m_chunkLeft = 0;
            for (std::size_t i = 0; i < digits; ++i) {
                const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(m_line[i])));
                m_chunkLeft = m_chunkLeft * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
                if (m_chunkLeft > m_bounds.payloadLimit)
                    return 413;
            }
            m_chunks = m_chunkLeft == 0 ? Chunks::Trailer : Chunks::Data;
            return 0;
        }
        case Chunks::DataEnd:
            if (!m_line.empty())
                return 400;
            m_chunks = Chunks::Size;
            return 0;
        case Chunks::Trailer:
            if (m_line.empty())
                m_chunks = Chunks::Done;
            return m_line.empty() || trailerField(m_line) ? 0 : 400;
        default:
            return 0;
        }
    }

    // A trailer field as a header field line is (a token, a colon, a value without CR or NUL)
    // and none that frames the message: a reader that merged it into the header block would
    // read the body otherwise (RFC 9110 6.5.1).
    static bool trailerField(const std::string& line)
    {
        std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0 ||
            !std::all_of(line.begin(), line.begin() + static_cast<long>(colon), tokenChar) ||
            line.find_first_of(std::string("\r\0", 2), colon) != std::string::npos)
            return false;
        std::string name = line.substr(0, colon);
        return strcasecmp(name.c_str(), "Content-Length") != 0 && strcasecmp(name.c_str(), "Transfer-Encoding") != 0;
    }

    // Idle: between requests; First: for the first byte of a connection.
    enum class Wait { Request, First, Idle, Plain };

    bool stopping() const { return m_listenSocket == INVALID_SOCKET; }
    // A client that hung up (or shut its side) is not waited for: its request has no one to
    // answer.
    bool clientGone() const
    {
        pollfd p{m_sock, POLLRDHUP, 0};
        return stopping() || (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)));
    }

    // When a request must be whole by; the deadline shrinks while most workers are taken.
    Clock::time_point requestDeadline() const
    {
        if (m_inRequest && m_load.high())
            return std::min(m_deadline, m_waitingSince + m_load.headerDeadline());
        return m_deadline;
    }

    // >0 ready, 0 timed out or stopping, <0 error; a request past its deadline is failed.
    int waitFor(short events, milliseconds limit, Wait wait) const
    {
        auto until = Clock::now() + limit;
        bool request = wait == Wait::Request && m_inRequest;
        for (;;) {
            // A kept-alive connection whose answer promised more is not cut under load: a
            // next request may be on its way.
            if (stopping())
                return 0;
            auto now = Clock::now();
            bool late = (wait == Wait::First && m_load.high() && now >= m_waitingSince + m_load.headerDeadline()) ||
                        (request && now >= requestDeadline());
            if (late || now >= until) {
                // What is in the socket already is taken, however late: a connection that
                // waited long for a worker still gets the answer to a request it sent whole.
                pollfd p{m_sock, events, 0};
                if (::poll(&p, 1, 0) > 0 && (p.revents & (events | POLLHUP | POLLERR)))
                    return 1;
                if (request && now >= requestDeadline())
                    const_cast<BoundedStream*>(this)->fail(408);
                return 0;
            }
            auto slice = std::min<milliseconds>(StopSlice, std::chrono::ceil<milliseconds>(until - now));
            if (request)
                slice = std::max(milliseconds(1),
                                 std::min(slice, std::chrono::ceil<milliseconds>(requestDeadline() - now)));
            pollfd p{m_sock, events, 0};
            int r = ::poll(&p, 1, static_cast<int>(slice.count()));
            if (r != 0)
                return r < 0 ? r : ((p.revents & (events | POLLHUP | POLLERR)) ? 1 : 0);
            if (request && stalledBody(Clock::now())) {
                const_cast<BoundedStream*>(this)->fail(408);
                return 0;
            }
        }
    }

    // A body that holds room, sent nothing for a while, and keeps others waiting for room.
    bool stalledBody(Clock::time_point now) const
    {
        return m_bodyHeld > 0 && now - m_lastBytes >= BodyStallLimit && m_bodies.someoneWaits();
    }

    // How long a read may wait: within a request up to its deadline, which then answers 408.
    milliseconds readLimit() const
    {
        if (!m_inRequest)
            return IoTimeout;
        auto left = std::chrono::ceil<milliseconds>(requestDeadline() - Clock::now());
        return std::max(left, milliseconds(0)) + StopSlice;
    }

    bool fill()
    {
        m_pos = m_len = 0;
        if (waitFor(POLLIN, readLimit(), Wait::Request) <= 0)
            return false;
        ssize_t n = ::recv(m_sock, m_buffer, sizeof m_buffer, 0);
        if (n <= 0)
            return false;
        m_len = static_cast<std::size_t>(n);
        m_lastBytes = Clock::now();
        return true;
    }

    bool sendAll(const char* ptr, size_t size)
    {
        while (size > 0) {
            if (waitFor(POLLOUT, IoTimeout, Wait::Plain) <= 0)
                return false;
            ssize_t n = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            ptr += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    void address(bool peer, std::string& ip, int& port) const
    {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        int r = peer ? getpeername(m_sock, reinterpret_cast<sockaddr*>(&a), &len)
                     : getsockname(m_sock, reinterpret_cast<sockaddr*>(&a), &len);
        ip.clear();
        port = 0;
        if (r != 0)
            return;
        char text[INET6_ADDRSTRLEN] = {};
        if (a.ss_family == AF_INET) {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
            inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            port = ntohs(v4->sin_port);
        } else if (a.ss_family == AF_INET6) {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
            inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            port = ntohs(v6->sin6_port);
        }
        ip = text;
    }

    socket_t m_sock;
    const RequestBounds& m_bounds;
    const std::atomic<socket_t>& m_listenSocket;
    const ConnectionLoad& m_load;
    BodyRoom& m_bodies;
    std::size_t m_bodyHeld = 0;
    std::size_t m_buildHeld = 0;
    char m_buffer[4096];
    std::size_t m_pos = 0, m_len = 0;
    bool m_inRequest = false, m_inHeaders = false, m_failed = false;
    bool m_answerStarted = false, m_closeAfter = false, m_answered = false, m_closeWanted = false, m_sayKept = false;
    bool m_storesBody = true;
    std::string* m_body = nullptr;
    std::size_t m_bodyLength = 0;
    std::size_t m_headerBytes = 0, m_bodyBytes = 0;
    Chunks m_chunks = Chunks::None;
    HeaderScan m_headerScan = HeaderScan::RequestLine;
    std::string m_fieldName;  // its first letters
    bool m_rangeValue = false, m_hostValue = false;
    std::size_t m_valueBytes = 0, m_lineBytes = 0;
    std::string m_value;  // of a Host field
    std::size_t m_hostFields = 0;
    std::string m_held;  // the start of a field line that may be Range's
    std::size_t m_heldOut = 0;
    bool m_holding = false, m_dropLine = false;
    std::string m_line;
    std::uint64_t m_chunkLeft = 0;
    bool m_trailerField = false;
    Clock::time_point m_deadline{};
    Clock::time_point m_begun{};
    Clock::time_point m_lastBytes{};  // when the request's last bytes came
    Clock::time_point m_waitingSince;
};

thread_local BoundedStream* currentStream = nullptr;

// A request served by prefix while the library routes it: its path is set aside, and the
// library sees `PrefixServedPath` instead, until the handler (or the answer) takes it back.
struct PrefixServed {
    httplib::Request* request = nullptr;
    const httplib::Server::Handler* handler = nullptr;
    std::string path;

    void restore()
    {
        if (request)
            request->path = std::move(path);
        request = nullptr;
    }
};
thread_local PrefixServed* currentPrefixServed = nullptr;

void servePrefixed(const httplib::Request&, httplib::Response& response)
{
    PrefixServed* served = currentPrefixServed;
    if (!served || !served->request) {
        response.status = 404;  // a client's own path that happens to be the stand-in
        return;
    }
    httplib::Request& request = *served->request;
    served->restore();
    (*served->handler)(request, response);
}

std::string trimmed(const std::string& s)
{
    auto b = s.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Whether the connection stays open after the answer: its options are tokens of any case
// (RFC 9110 7.6.1), an HTTP/1.0 one stays only when it asks to.
bool keptAlive(const httplib::Request& request)
{
    bool close = false, keep = false;
    for (std::size_t i = 0, n = request.get_header_value_count("Connection"); i < n; ++i) {
        std::string options = request.get_header_value("Connection", i);
        for (std::size_t at = 0; at <= options.size();) {
            std::size_t end = std::min(options.find(',', at), options.size());
            std::string option = trimmed(options.substr(at, end - at));
            close = close || strcasecmp(option.c_str(), "close") == 0;
            keep = keep || strcasecmp(option.c_str(), "keep-alive") == 0;
            at = end + 1;
        }
    }
    return !close && (keep || request.version != "HTTP/1.0");
}

// 400 for an HTTP/1.1 request without Host (RFC 9112 3.2), an empty one counting: the library
// keeps no field of an empty value. A second one, or one that is no host, was refused as it came.
int hostRefusal(const httplib::Request& request, std::size_t hostFields)
{
    return hostFields == 0 && request.version == "HTTP/1.1" ? 400 : 0;
}

// 0 when the body's framing is plain, else the status that refuses the request. Framing two
// parties could read differently lets a request hide in another's body (RFC 9112 6.1, 6.3).
int framingRefusal(httplib::Request& request, std::size_t payloadLimit, bool& chunked, std::size_t& length)
{
    std::size_t lengths = request.get_header_value_count("Content-Length");
    std::size_t encodings = request.get_header_value_count("Transfer-Encoding");
    chunked = false;
    length = 0;
    if (encodings > 0) {
        if (lengths > 0 || encodings > 1)
            return 400;
        std::string coding = trimmed(request.get_header_value("Transfer-Encoding"));
        chunked = strcasecmp(coding.c_str(), "chunked") == 0;
        return chunked ? 0 : 400;
    }
    // Without a length and without chunks a request has no body; the library would read
    // until the client hangs up.
    if (lengths == 0) {
        request.set_header("Content-Length", "0");
        return 0;
    }
    std::string text = trimmed(request.get_header_value("Content-Length"));
    for (std::size_t i = 1; i < lengths; ++i)
        if (trimmed(request.get_header_value("Content-Length", i)) != text)
            return 400;
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return 400;
    // Refused before the library reads (and throws away) a body of any size.
    if (text.size() > 18)
        return 413;
    const unsigned long long given = std::stoull(text);
    if (given > payloadLimit)
        return 413;
    length = static_cast<std::size_t>(given);
    return 0;
}

// The methods whose body the library reads; of any other a body would stay in the stream.
bool readsBody(const std::string& method)
{
    return method == "PUT" || method == "POST" || method == "PATCH" || method == "DELETE" || method == "PRI";
}

}  // namespace

RequestBounds requestBoundsSetting()
{
    RequestBounds bounds;
    bounds.requestDeadline = ryx::millisecondsSetting("RYX_SERVER_REQUEST_DEADLINE_MS", bounds.requestDeadline);
    return bounds;
}

BoundedHttpServer::BoundedHttpServer(const RequestBounds& bounds)
    : m_bounds(bounds), m_load(std::make_shared<ConnectionLoad>()),
      m_bodies(std::make_shared<BodyRoom>(bounds.bodiesLimit))
{
    set_payload_max_length(bounds.payloadLimit);
    new_task_queue = [this] {
        auto* pool = new GrowingPool(m_load);
        m_pool = pool->state();
        return pool;
    };
    // Before the answer is written and logged: a request that never reached its handler gets
    // its own path back.
    set_post_routing_handler([](const httplib::Request&, httplib::Response&) {
        if (currentPrefixServed)
            currentPrefixServed->restore();
    });
    // Only SO_REUSEADDR: a second server must not share the port.
    set_socket_options([this](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        m_listenSocket = sock;
    });
}

int BoundedHttpServer::bindTo(const std::string& host, int port)
{
    bool bound = port == 0 ? (port = bind_to_any_port(host)) > 0 : bind_to_port(host, port);
    if (!bound)
        return 0;
    // The library listens with a backlog of 5, which drops bursts of new connections;
    // listening again only widens it.
    ::listen(m_listenSocket, m_bounds.backlog);
    return port;
}

void BoundedHttpServer::stopServing()
{
    if (is_running())
        stop();
}

bool BoundedHttpServer::workersEnded() const
{
    return !m_pool || GrowingPool::ended(*std::static_pointer_cast<GrowingPool::State>(m_pool));
}

bool BoundedHttpServer::requestComplete()
{
    if (!currentStream)
        return true;
    currentStream->requestComplete();
    return !currentStream->failed();
}

bool BoundedHttpServer::holdForRequest(std::size_t bytes, std::chrono::milliseconds wait)
{
    return !currentStream || currentStream->holdBuild(bytes, wait);
}

void BoundedHttpServer::endAfterAnswer()
{
    if (currentStream)
        currentStream->closeAfterAnswer();
}

void BoundedHttpServer::servePrefix(const std::string& method, const std::string& prefix, Handler handler)
{
    bool first = std::none_of(m_prefixRoutes.begin(), m_prefixRoutes.end(),
                              [&](const PrefixRoute& r) { return r.method == method; });
    m_prefixRoutes.push_back({method, prefix, std::move(handler)});
    if (first && method == "GET")
        Get(PrefixServedPath, servePrefixed);
    else if (first && method == "PUT")
        Put(PrefixServedPath, servePrefixed);
}

bool BoundedHttpServer::process_and_close_socket(socket_t sock)
{
    bool ret = false;
    {
        ::setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &SendBuffer, sizeof SendBuffer);
        BoundedStream stream(sock, m_bounds, svr_sock_, *m_load, *m_bodies);
        std::size_t count = keep_alive_max_count_;
        while (!stopping() && count > 0 && stream.waitForRequest(std::chrono::seconds(keep_alive_timeout_sec_))) {
            stream.beginRequest();
            bool connectionClosed = false;
            currentStream = &stream;
            PrefixServed served;
            currentPrefixServed = &served;
            ret = process_request(stream, count == 1, connectionClosed, [&](httplib::Request& request) {
                stream.headersComplete();
                // The answers are whole JSON texts: a range of one is never asked for.
                request.ranges.clear();
                // Every route reads its body as the JSON bytes they are: the library would parse
                // a form body itself (and refuse one over 8 KB) and take a multipart body apart.
                request.headers.erase("Content-Type");
                // The library reads the options of a connection in one spelling each, and would
                // promise one kept that it ends.
                connectionClosed = !keptAlive(request);
                if (connectionClosed)
                    stream.closeAfterAnswer();
                else if (request.version == "HTTP/1.0")
                    stream.sayKeptAlive();
                bool chunked = false;
                std::size_t length = 0;
                if (int status = hostRefusal(request, stream.hostFields()))
                    stream.fail(status);
                else if (int status = framingRefusal(request, m_bounds.payloadLimit, chunked, length))
                    stream.fail(status);
                else if (!readsBody(request.method) && chunked)
                    stream.fail(400);
                else if (!readsBody(request.method) && !stream.dropBody(length))
                    stream.fail(400);
                else if (chunked)
                    stream.expectChunks();
                else
                    stream.expectBody(request.body, length);
                const std::string& method = request.method == "HEAD" ? "GET" : request.method;
                for (const auto& route : m_prefixRoutes)
                    if (route.method == method && request.path.compare(0, route.prefix.size(), route.prefix) == 0) {
                        served.request = &request;
                        served.handler = &route.handler;
                        served.path = std::move(request.path);
                        request.path = PrefixServedPath;
                        break;
                    }
            });
            currentPrefixServed = nullptr;
            currentStream = nullptr;
            stream.requestAnswered();
            // After a request the library could not read, nothing tells where the next one
            // begins (a body longer than announced, say): close.
            if (!ret || connectionClosed || stream.closing() || !stream.headersRead()) {
                if (!stopping())
                    stream.linger(m_load->high() ? LoadedLingerLimit : LingerLimit);
                break;
            }
            --count;
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ret;
}

}  // namespace ryx_server
