#include "ryx_server_lib/RESTServer.h"

#include "platform/bramkit/Bramkit.h"
#include "platform/ryx_cpp/PlimoApi.h"
#include "ryx_server_lib/Console.h"
#include "ryx_server_lib/ServerHandlerSequence.h"
#include "ryx_server_lib/Utf8.h"

#include <httplib.h>
#include <picojson.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstdlib>
#include <list>

namespace httplib::detail {
const char* status_message(int status);  // exported by the library, not declared in its header
}

#define INFO(...) Bramkit::TraceHelper::InfoTrace("ryx_server_lib/RESTServer", __LINE__, __VA_ARGS__)

namespace ryx_server {

using ryx::PlimoApiException;

namespace {

std::shared_ptr<ryx::PlimoApi> handlerApi;

constexpr const char* JsonType = "application/json";
// Idle keep-alive connections hold a worker each. The pool grows with the connections so
// that idle ones never keep a new client waiting, and an idle connection is closed after
// a few seconds so that they cannot pile up.
constexpr std::size_t MinWorkers = 8;
constexpr std::size_t MaxWorkers = 512;
constexpr time_t KeepAliveSeconds = 5;
constexpr std::size_t KeepAliveRequests = 10000;

class GrowingPool : public httplib::TaskQueue {
public:
    GrowingPool()
    {
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < MinWorkers; ++i)
            spawn();
    }
    ~GrowingPool() override = default;

    void enqueue(std::function<void()> fn) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(fn));
            if (m_idle < m_jobs.size() && m_threads.size() < MaxWorkers)
                spawn();
        }
        m_cond.notify_one();
    }

    void shutdown() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_shutdown = true;
        }
        m_cond.notify_all();
        for (auto& t : m_threads)
            t.join();
    }

private:
    void spawn()
    {
        m_threads.emplace_back([this] {
            for (;;) {
                std::function<void()> fn;
                {
                    std::unique_lock lock(m_mutex);
                    ++m_idle;
                    m_cond.wait(lock, [&] { return m_shutdown || !m_jobs.empty(); });
                    --m_idle;
                    if (m_jobs.empty())
                        return;  // shut down with nothing left to do
                    fn = std::move(m_jobs.front());
                    m_jobs.pop_front();
                }
                fn();
            }
        });
    }

    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::list<std::function<void()>> m_jobs;
    std::list<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_shutdown = false;
};

void answer(httplib::Response& response, const picojson::object& body)
{
    response.set_content(picojson::value(body).serialize(), JsonType);
}

void answerOk(httplib::Response& response)
{
    static const std::string ok = picojson::value(picojson::object{{"status", picojson::value("OK")}}).serialize();
    response.set_content(ok, JsonType);
}

picojson::value str(const std::u16string& w) { return picojson::value(utf8(w)); }

// The parser limits the nesting of arrays but not of objects; a body nested deeper than
// its limit would recurse until the stack runs out.
bool nestingWithinLimit(const std::string& text, int limit)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit)
                return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

// The body as JSON, or 400.
picojson::value parseBody(const httplib::Request& request)
{
    picojson::value v;
    if (!nestingWithinLimit(request.body, 100) || !picojson::parse(v, request.body).empty())
        throw StatusCode::BadRequest;
    return v;
}

// A member of an object body; a body of another kind or without the key is a bad request.
const picojson::value& requireMember(const picojson::value& body, const char* key)
{
    if (!body.is<picojson::object>())
        throw StatusCode::BadRequest;
    const auto& o = body.get<picojson::object>();
    auto it = o.find(key);
    if (it == o.end())
        throw StatusCode::BadRequest;
    return it->second;
}

}  // namespace

int restPortSetting()
{
    const char* v = std::getenv("RYX_SERVER_REST_PORT");
    if (!v || !*v)
        return RestPort;
    char* end = nullptr;
    long p = std::strtol(v, &end, 10);
    return (*end == '\0' && p >= 0 && p <= 65535) ? static_cast<int>(p) : RestPort;
}

std::vector<std::string> splitString(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> pieces;
    if (delimiter.empty())
        return {text};
    std::size_t start = 0;
    for (;;) {
        std::size_t pos = text.find(delimiter, start);
        if (pos == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, pos - start));
        start = pos + delimiter.size();
    }
}

// Route tree ---------------------------------------------------------------------------

FunctionMap::FunctionMap()
{
    children.max_load_factor(1.0f);
    children.reserve(8);
}

void FunctionMap::add(const std::string& routeKey, RouteHandler h) { insert(h, splitString(routeKey, "/"), 0); }

void FunctionMap::insert(RouteHandler h, const std::vector<std::string>& segments, std::size_t index)
{
    if (index == segments.size()) {
        for (std::size_t i = 0; i < segments.size(); ++i)
            if (segments[i].rfind("VAR_", 0) == 0) {
                variableIndexes.push_back(i);
                variableNames.push_back(segments[i].substr(4));
            }
        handler = h;
        return;
    }
    const std::string& segment = segments[index];
    std::string key = segment.rfind("VAR_", 0) == 0 ? std::string() : segment;
    auto& child = children[key];
    if (!child)
        child = std::make_shared<FunctionMap>();
    child->insert(h, segments, index + 1);
}

void FunctionMap::execute(RESTServer* restServer, const httplib::Request& request, httplib::Response& response,
                          const std::vector<std::string>& segments, std::size_t index) const
{
    const FunctionMap* node = this;
    for (; index < segments.size(); ++index) {
        auto it = node->children.find(segments[index]);
        if (it == node->children.end())
            it = node->children.find(std::string());
        if (it == node->children.end())
            throw StatusCode::NotFound;
        node = it->second.get();
    }
    if (!node->handler)
        throw StatusCode::NotFound;
    RouteVariables variables;
    for (std::size_t i = 0; i < node->variableIndexes.size() && i < node->variableNames.size(); ++i) {
        auto p = node->variableIndexes[i];
        variables[node->variableNames[i]] = p < segments.size() ? wide(segments[p]) : std::u16string();
    }
    (restServer->*(node->handler))(request, response, variables);
}

std::shared_ptr<ryx::PlimoApi> getHandlerApi() { return handlerApi; }

void sendErrorResponse(const PlimoApiException& e, httplib::Response& response)
{
    response.status = 500;
    response.reason = httplib::detail::status_message(500);
    answer(response, {{"errorCode", picojson::value(std::to_string(e.getCode()))},
                      {"errorMessage", str(e.getText())}});
}

// Listener -----------------------------------------------------------------------------

RESTServer::RESTServer(std::atomic<bool>* stop, std::shared_ptr<ServerHandlerSequence> handler)
    : stopRequested(stop), sequenceHandler(std::move(handler))
{
}

RESTServer::~RESTServer()
{
    sequenceHandler.reset();
    if (listenThread.joinable())  // the owner should have stopped it; never leave it running
        stop();
}

bool RESTServer::start(std::shared_ptr<ryx::PlimoApi> clientApi)
{
    if (server)
        return false;
    server = std::make_unique<httplib::Server>();
    if (!server->is_valid()) {
        printText("Invalid REST API server");
        return false;
    }
    handlerApi = std::move(clientApi);

    routes.add("get/configurations", &RESTServer::getConfigurations);
    routes.add("get/tracing", &RESTServer::getTracing);
    routes.add("put/tracing", &RESTServer::putTracing);
    routes.add("get/projects/VAR_PROJECTNAME/otx", &RESTServer::getProjectOtx);
    routes.add("put/stop", &RESTServer::putStop);
    routes.add("get/version", &RESTServer::getVersion);
    routes.add("get/health", &RESTServer::getHealth);
    routes.add("put/update", &RESTServer::putUpdate);
    routes.add("get/simulation", &RESTServer::getSimulation);
    routes.add("put/simulation", &RESTServer::putSimulation);
    routes.add("put/scripts/VAR_BUTTON", &RESTServer::putScripts);
    routes.add("put/sequence/abort", &RESTServer::putSequenceAbort);

    server->Get("/ryx/v1/.*", [this](const httplib::Request& q, httplib::Response& r) { handleRequest(q, r, "get"); });
    server->Put("/ryx/v1/.*", [this](const httplib::Request& q, httplib::Response& r) { handleRequest(q, r, "put"); });
    server->set_logger([this](const httplib::Request& q, const httplib::Response&) { logRequest(q); });
    server->set_keep_alive_timeout(KeepAliveSeconds);
    server->set_keep_alive_max_count(KeepAliveRequests);
    server->set_tcp_nodelay(true);
    server->new_task_queue = [] { return new GrowingPool; };
    // Only SO_REUSEADDR: a second server must not share the port.
    server->set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    m_listenEnded = false;
    listenThread = std::thread([this] { listen(); });
    while (!server->is_running() && !m_listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return server->is_running();
}

void RESTServer::listen()
{
    std::string host = "localhost";
    std::string bindHost = "127.0.0.1";
    if (Bramkit::FileTool::exists(".testing.device"))
        host = bindHost = "0.0.0.0";
    int port = restPortSetting();
    bool bound = port == 0 ? (port = server->bind_to_any_port(bindHost)) > 0 : server->bind_to_port(bindHost, port);
    if (bound) {
        m_boundPort = port;
        INFO("REST server listening on http://%s:%d\n", host.c_str(), port);
        printLine("REST API Listening in http://" + host + ":" + std::to_string(port));
        bound = server->listen_after_bind();
    }
    if (bound) {
        INFO("REST server stop listening on http://%s:%d\n", host.c_str(), port);
        printLine("REST API stop listening in http://" + host + ":" + std::to_string(port));
    } else {
        INFO("REST API server failed to stop listening in http://%s:%d\n", host.c_str(), port);
        printLine("REST API server failed to stop listening in http://" + host + ":" + std::to_string(port));
    }
    m_listenEnded = true;
}

bool RESTServer::stop()
{
    if (!server)
        return false;
    if (server->is_running())
        server->stop();
    if (listenThread.joinable())
        listenThread.join();
    return true;
}

void RESTServer::logRequest(const httplib::Request& request)
{
    if (Bramkit::TraceHelper::infoEnabled())
        INFO("REST API Request: %s %s\n%s", request.method.c_str(), request.path.c_str(), request.body.c_str());
}

void RESTServer::handleRequest(const httplib::Request& request, httplib::Response& response, const std::string& method)
{
    if (Bramkit::TraceHelper::infoEnabled())
        INFO("Received Command: %s : %s", method.c_str(), request.path.c_str());
    response.status = 200;
    response.reason = "OK";
    auto pieces = splitString(request.path, "/");
    std::vector<std::string> key;
    if (pieces.size() > 2) {
        key.assign(pieces.begin() + 2, pieces.end());
        key[0] = method;
    }
    try {
        routes.execute(this, request, response, key, 0);
    } catch (StatusCode code) {
        response.status = static_cast<int>(code);
        response.reason = httplib::detail::status_message(response.status);
        response.body.clear();
        response.headers.erase("Content-Type");
    }
}

// Read routes --------------------------------------------------------------------------

void RESTServer::getConfigurations(const httplib::Request&, httplib::Response& response, const RouteVariables&)
{
    try {
        auto settings = getHandlerApi()->getSettings();
        answer(response, {{"ownPath", picojson::value(Bramkit::SystemInformation::getInstallationPath())},
                          {"projectsPath", str(settings->projectsPath)},
                          {"reportsPath", str(settings->reportsPath)},
                          {"tracesPath", str(settings->tracesPath)}});
    } catch (const PlimoApiException& e) {
        sendErrorResponse(e, response);
    }
}

void RESTServer::getTracing(const httplib::Request&, httplib::Response& response, const RouteVariables&)
{
    try {
        auto settings = getHandlerApi()->getSettings();
        answer(response, {{"tracing", picojson::value(settings->tracing)}});
    } catch (const PlimoApiException& e) {
        sendErrorResponse(e, response);
    }
}

void RESTServer::getHealth(const httplib::Request&, httplib::Response& response, const RouteVariables&)
{
    answerOk(response);
}

void RESTServer::getVersion(const httplib::Request&, httplib::Response& response, const RouteVariables&)
{
    try {
        picojson::object body;
        body["version"] = str(getHandlerApi()->getServerVersion());
        for (const auto& record : getHandlerApi()->getDpduVersion())
            if (record && record->kind == 1) {
                body["dpduVersion"] = str(record->version);
                break;
            }
        body["cosVersion"] = str(getHandlerApi()->getDeviceInfo()->cosVersion);
        answer(response, body);
    } catch (const PlimoApiException& e) {
        sendErrorResponse(e, response);
    }
}

void RESTServer::getSimulation(const httplib::Request&, httplib::Response& response, const RouteVariables&)
{
    try {
        bool enabled = false;
        auto switches = getHandlerApi()->getFeatureSwitches();
        for (const auto& group : switches->groups)
            for (const auto& s : group.switches)
                if (s.name == u"Simulation") {
                    enabled = s.enabled;
                    break;
                }
        answer(response, {{"enabled", picojson::value(enabled)}});
    } catch (const PlimoApiException& e) {
        sendErrorResponse(e, response);
    }
}

void RESTServer::getProjectOtx(const httplib::Request&, httplib::Response& response, const RouteVariables& variables)
{
    try {
        auto configuration = getHandlerApi()->getConfiguration();
        bool browse = configuration->browseProjects;
        configuration->browseProjects = true;
        getHandlerApi()->setConfiguration(configuration);
        // A failed browse must not leave a project selected or the browse flag raised.
        struct Restore {
            std::shared_ptr<ryx::ClientConfiguration> configuration;
            bool browse;
            bool armed = true;
            ~Restore()
            {
                if (!armed)
                    return;
                try {
                    getHandlerApi()->selectProject(u"");
                    configuration->browseProjects = browse;
                    getHandlerApi()->setConfiguration(configuration);
                } catch (const PlimoApiException&) {
                    // the answer reports the first failure
                }
            }
        } restore{configuration, browse};
        if (!getHandlerApi()->getSelectedProject().empty())
            getHandlerApi()->selectProject(u"");
        auto it = variables.find("PROJECTNAME");
        std::u16string project = it == variables.end() ? std::u16string() : it->second;
        getHandlerApi()->prepareProjectSelection();
        getHandlerApi()->selectProject(project);
        auto details = getHandlerApi()->getProjectDetailsByName(project);
        picojson::array otx;
        for (const auto& vi : details->vehicleInformations) {
            getHandlerApi()->selectVehicleInformation(vi);
            for (const auto& service : getHandlerApi()->getServices(u"#OTX", u"", {}, false))
                if (service)
                    otx.push_back(picojson::value(picojson::object{{"name", str(service->name)},
                                                                   {"vehicleInformation", str(vi)}}));
        }
        restore.armed = false;
        getHandlerApi()->selectProject(u"");
        configuration->browseProjects = browse;
        getHandlerApi()->setConfiguration(configuration);
        answer(response, {{"otx", picojson::value(otx)}});
    } catch (const PlimoApiException& e) {
        sendErrorResponse(e, response);
    }
}

// Control routes -----------------------------------------------------------------------

void RESTServer::putTracing(const httplib::Request& request, httplib::Response& response, const RouteVariables&)
{
    bool on = requireMember(parseBody(request), "tracing").evaluate_as_boolean();
    try {
        auto configuration = getHandlerApi()->getConfiguration();
        configuration->tracing = on;
        getHandlerApi()->setConfiguration(configuration);
        getHandlerApi()->applyConfiguration();
        auto settings = getHandlerApi()->getSettings();
        settings->tracing = settings->jobTracing = on;
        getHandlerApi()->setSettings(settings);
        getHandlerApi()->applySettings();
        answerOk(response);
    } catch (const PlimoApiException& e) {
        sendErrorResponse(e, response);
    }
}

void RESTServer::putSimulation(const httplib::Request& request, httplib::Response& response, const RouteVariables&)
{
    bool enable = requireMember(parseBody(request), "enable").evaluate_as_boolean();
    try {
        auto switches = getHandlerApi()->getFeatureSwitches();
        if (enable) {
            for (auto& group : switches->groups)
                for (auto& s : group.switches)
                    s.enabled = s.name == u"Simulation";
        } else {
            bool simulationOff = false, otherOn = false;
            for (auto& group : switches->groups) {
                for (auto& s : group.switches) {
                    if (s.name == u"Simulation") {
                        s.enabled = false;
                        simulationOff = true;
                    } else if (!otherOn) {
                        s.enabled = true;
                        otherOn = true;
                    }
                }
                if (simulationOff && otherOn)
                    break;
            }
        }
        getHandlerApi()->setFeatureSwitches(switches);
        getHandlerApi()->applyFeatureSwitches();
        answerOk(response);
    } catch (const PlimoApiException& e) {
        sendErrorResponse(e, response);
    }
}

void RESTServer::putUpdate(const httplib::Request& request, httplib::Response& response, const RouteVariables&)
{
    picojson::value body = parseBody(request);
    if (!body.is<picojson::array>())
        throw StatusCode::BadRequest;
    std::string folder = Bramkit::SystemInformation::getInstallationPath() + "/Update/";
    std::vector<std::shared_ptr<ryx::UpdatePackageInfo>> packages;
    for (const auto& element : body.get<picojson::array>()) {
        std::string name = requireMember(element, "patchName").to_str();
        // Packages come only from the update folder.
        if (!Bramkit::FileTool::isContainedRelativePath(name) || wide(name).empty())
            throw StatusCode::BadRequest;
        auto package = std::make_shared<ryx::UpdatePackageInfo>();
        package->packagePath = wide(folder + name);
        packages.push_back(package);
    }
    try {
        getHandlerApi()->installUpdates(packages);
        answerOk(response);
    } catch (const PlimoApiException& e) {
        sendErrorResponse(e, response);
    }
}

void RESTServer::putScripts(const httplib::Request& request, httplib::Response& response,
                            const RouteVariables& variables)
{
    std::string script = requireMember(parseBody(request), "script").to_str();
    auto it = variables.find("BUTTON");
    std::u16string button = it == variables.end() ? std::u16string() : it->second;
    if (button != u"F1" && button != u"F2")
        throw StatusCode::BadRequest;
    // A button runs scripts of the scripts folder only.
    if (!script.empty() && (!Bramkit::FileTool::isContainedRelativePath(script) || wide(script).empty()))
        throw StatusCode::BadRequest;
    try {
        if (button == u"F1")
            sequenceHandler->changeF1Sequence(wide(script), getHandlerApi());
        else
            sequenceHandler->changeF2Sequence(wide(script), getHandlerApi());
        answerOk(response);
    } catch (const PlimoApiException& e) {
        sendErrorResponse(e, response);
    }
}

void RESTServer::putSequenceAbort(const httplib::Request&, httplib::Response& response, const RouteVariables&)
{
    try {
        sequenceHandler->abortSequence(getHandlerApi());
        answerOk(response);
    } catch (const PlimoApiException& e) {
        sendErrorResponse(e, response);
    }
}

void RESTServer::putStop(const httplib::Request&, httplib::Response& response, const RouteVariables&)
{
    answerOk(response);
    stopRequested->exchange(true);
}

}  // namespace ryx_server
