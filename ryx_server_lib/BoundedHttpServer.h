// The HTTP server of the REST listener with bounds on what one client can hold: the whole
// request within a deadline, the header block and the body within limits, a listen backlog
// that takes bursts, and workers that end when idle or stopped. Only RESTServer.cpp sees it.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace ryx_server {

struct RequestBounds {
    std::size_t headerLimit = 64 * 1024;
    // The largest real body is an update list of a few hundred package names.
    std::size_t payloadLimit = 1024 * 1024;
    // What the bodies of all requests being served, and what handlers build from them, may
    // hold together. A body takes room as its bytes come: its first step waits for room a
    // while, a step beyond what is free gets 503 at once.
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

private:
    bool process_and_close_socket(socket_t sock) override;
    bool stopping() const { return svr_sock_ == INVALID_SOCKET; }

    RequestBounds m_bounds;
    std::shared_ptr<void> m_pool;  // the state of the last pool, which outlives it
    std::shared_ptr<ConnectionLoad> m_load;
    std::shared_ptr<BodyRoom> m_bodies;
    socket_t m_listenSocket = INVALID_SOCKET;
};

}  // namespace ryx_server
