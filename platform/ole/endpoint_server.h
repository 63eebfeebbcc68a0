// The server side of the local automation endpoint (protocol: endpoint_wire.h): one client,
// over a Unix-domain socket in a folder only this user can enter. The peer of a connection must
// be this user (SO_PEERCRED); the first accepted client is the only one: the socket is removed
// then. Requests are read on a thread of the endpoint; every call into an object is handed to
// `post` and runs where it puts it (the program's user-interface thread), one at a time.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/ole/endpoint_wire.h"

namespace ole::endpoint {

struct ServerOptions {
    std::string socketPath;
    // A new object for the class text of a Create request (a ProgID or "{CLSID}"), one
    // reference for the endpoint. Called through post.
    std::function<HRESULT(std::u16string_view classText, IDispatch** object)> create;
    // Runs the function later on the thread that owns the objects; callable from any thread.
    std::function<void(std::function<void()>)> post;
    // Through post, once: the client released its last object or the connection ended (the
    // objects still held are released first). Also when no client came within acceptTimeoutMs.
    std::function<void()> clientGone;
    uid_t allowedUser = static_cast<uid_t>(-1);  // -1: the user running the program
    uint32_t maxMessage = kMaxMessage;
    int acceptTimeoutMs = 60000;
};

class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();  // stop()
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Checks the socket's folder (made private when missing), listens and starts serving.
    // False with the reason when the folder is not private or the socket cannot be made.
    bool start(std::string* error = nullptr);
    // Ends the connection, removes the socket and releases every object still handed out; on
    // the thread that owns the objects.
    void stop();
    const std::string& socketPath() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// The socket path a program started by a launcher serves at: the launcher's, else
// "<runtime folder>/kelmot-automation-<pid>/socket".
std::string serverSocketPath();

}  // namespace ole::endpoint
