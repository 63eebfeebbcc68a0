// The HTTP server of the REST listener with bounds on what one client can hold: the whole
// request within a deadline, the header block and the body within limits, a listen backlog
// that takes bursts, workers that end when idle or stopped, and routes found by prefix, so that
// no path costs stack by its length. Only RESTServer.cpp sees it.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ryx_server {

struct RequestBounds {
    std::size_t headerLimit = 64 * 1024;
    // The largest real body is an update list of a few hundred package names.
    std::size_t payloadLimit = 1024 * 1024;
    // What the bodies of all requests being served, and what handlers build from them, may
    // hold together. A body takes room as its bytes come, each step waiting a while for room
    // that others give back.
    std::size_t bodiesLimit = 64 * 1024 * 1024;
    // From the first byte of a request to its last; RYX_SERVER_REQUEST_DEADLINE_MS.
    std::chrono::milliseconds requestDeadline{10000};
    int backlog = 512;
};

// With RYX_SERVER_REQUEST_DEADLINE_MS; throws std::runtime_error for a value out of range.
RequestBounds requestBoundsSetting();

struct ConnectionLoad;
struct BodyRoom;

class BoundedHttpServer : public httplib::Server {
public:
    explicit BoundedHttpServer(const RequestBounds& bounds);

    // Binds as the base class does, with the wider backlog; the port in use, or 0.
    int bindTo(const std::string& host, int port);
    // Ends waiting connections at once; workers busy in a handler end with it.
    void stopServing();
    // True when no worker runs any more: none was left busy by a stop.
    bool workersEnded() const;

    // The dispatcher got the request whole: its deadline no longer runs. False when the
    // request was refused and answered already: it must not act.
    static bool requestComplete();
    // Room among the bodies in flight for all that the handler builds from its request's
    // body, taken once, held until the answer is written. Handlers that wait for it take it in
    // turn; false when it did not come within `wait`.
    static bool holdForRequest(std::size_t bytes, std::chrono::milliseconds wait);
    // The answer being written ends the connection.
    static void endAfterAnswer();

    // Serves the requests of `method` ("GET", which takes HEAD too, or "PUT") whose path begins
    // with `prefix`, without matching the path against a pattern: the library's patterns
    // recurse once per character, so that a long path would cost stack by its length.
    void servePrefix(const std::string& method, const std::string& prefix, Handler handler);

private:
    bool process_and_close_socket(socket_t sock) override;
    bool stopping() const { return svr_sock_ == INVALID_SOCKET; }

    RequestBounds m_bounds;
    std::shared_ptr<void> m_pool;  // the state of the last pool, which outlives it
    std::shared_ptr<ConnectionLoad> m_load;
    std::shared_ptr<BodyRoom> m_bodies;
    socket_t m_listenSocket = INVALID_SOCKET;
    struct PrefixRoute {
        std::string method, prefix;
        Handler handler;
    };
    std::vector<PrefixRoute> m_prefixRoutes;
};

}  // namespace ryx_server
