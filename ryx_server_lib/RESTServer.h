// The REST API of the server: HTTP listener, route tree and handlers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace ryx {
class PlimoApi;
class PlimoApiException;
}  // namespace ryx

namespace ryx_server {

class BoundedHttpServer;
class ServerHandlerSequence;
class RESTServer;

constexpr int RestPort = 8011;

// Port of the listener: 8011, or RYX_SERVER_REST_PORT (0 picks a free port); throws
// std::runtime_error for a value that is no port.
int restPortSetting();
// Reads the listener's settings once, so that one out of range throws before anything starts.
void checkRestSettings();

// Thrown by a handler to end the request with a status.
enum class StatusCode : int {
    BadRequest = 400,
    NotFound = 404,
    UriTooLong = 414,
    InternalServerError = 500,
    ServiceUnavailable = 503
};

using RouteVariables = std::unordered_map<std::string, std::u16string>;
using RouteHandler = void (RESTServer::*)(const httplib::Request&, httplib::Response&, const RouteVariables&);

std::vector<std::string> splitString(const std::string& text, const std::string& delimiter);

// The body for the trace: values of keys that name a secret become "***".
std::string maskSecrets(const std::string& body);

// Whether the marker file that opens the listener to every interface counts: a regular
// file owned by this user or root and writable by nobody else. `why` tells the console.
bool allInterfacesMarker(const std::string& path, std::string& why);

class FunctionMap {
public:
    FunctionMap();
    void add(const std::string& routeKey, RouteHandler handler);
    void insert(RouteHandler handler, const std::vector<std::string>& segments, std::size_t index);
    void execute(RESTServer* restServer, const httplib::Request& request, httplib::Response& response,
                 const std::vector<std::string>& segments, std::size_t index) const;
    // The most segments a route key below this node has.
    std::size_t depth() const;

private:
    RouteHandler handler = nullptr;
    std::vector<uint64_t> variableIndexes;
    std::vector<std::string> variableNames;
    std::unordered_map<std::string, std::shared_ptr<FunctionMap>> children;
};

std::shared_ptr<ryx::PlimoApi> getHandlerApi();
// `names` are the request's own names that the message may quote: a long one is cut.
void sendErrorResponse(const ryx::PlimoApiException& e, httplib::Response& response,
                       const std::vector<std::string>& names = {});

class RESTServer {
public:
    RESTServer(std::atomic<bool>* stopRequested, std::shared_ptr<ServerHandlerSequence> sequenceHandler);
    ~RESTServer();
    RESTServer(const RESTServer&) = delete;
    RESTServer& operator=(const RESTServer&) = delete;

    // True once the listener serves; false when it cannot bind its port.
    bool start(std::shared_ptr<ryx::PlimoApi> clientApi);
    bool stop();
    // False while a handler still runs after a stop (one stuck in the client library).
    bool workersEnded() const;
    int port() const { return m_boundPort; }

    void handleRequest(const httplib::Request& request, httplib::Response& response, const std::string& method);
    void logRequest(const httplib::Request& request);

    void getConfigurations(const httplib::Request&, httplib::Response&, const RouteVariables&);
    void getTracing(const httplib::Request&, httplib::Response&, const RouteVariables&);
    void putTracing(const httplib::Request&, httplib::Response&, const RouteVariables&);
    void getProjectOtx(const httplib::Request&, httplib::Response&, const RouteVariables&);
    void putStop(const httplib::Request&, httplib::Response&, const RouteVariables&);
    void getVersion(const httplib::Request&, httplib::Response&, const RouteVariables&);
    void getHealth(const httplib::Request&, httplib::Response&, const RouteVariables&);
    void putUpdate(const httplib::Request&, httplib::Response&, const RouteVariables&);
    void getSimulation(const httplib::Request&, httplib::Response&, const RouteVariables&);
    void putSimulation(const httplib::Request&, httplib::Response&, const RouteVariables&);
    void putScripts(const httplib::Request&, httplib::Response&, const RouteVariables&);
    void putSequenceAbort(const httplib::Request&, httplib::Response&, const RouteVariables&);

private:
    void listen();

    std::unique_ptr<BoundedHttpServer> server;
    std::thread listenThread;
    std::atomic<bool>* stopRequested;
    FunctionMap routes;
    std::shared_ptr<ServerHandlerSequence> sequenceHandler;
    std::atomic<bool> m_listenEnded{false};
    std::atomic<int> m_boundPort{0};
    std::size_t m_routeDepth = 0;
};

}  // namespace ryx_server
