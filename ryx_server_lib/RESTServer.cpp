#include "ryx_server_lib/RESTServer.h"

#include "platform/bramkit/Bramkit.h"
#include "platform/bramkit/JsonParse.h"
#include "platform/ryx_cpp/PlimoApi.h"
#include "platform/ryx_cpp/UserInfo.h"
#include "ryx_server_lib/BoundedHttpServer.h"
#include "ryx_server_lib/Console.h"
#include "ryx_server_lib/ContainedPath.h"
#include "ryx_server_lib/RequestBody.h"
#include "ryx_server_lib/ServerHandlerSequence.h"
#include "platform/ryx_cpp/Settings.h"
#include "ryx_server_lib/Utf8.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <list>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <strings.h>

namespace httplib::detail {
const char* status_message(int status);  // exported by the library, not declared in its header
}

#define INFO(...) Bramkit::TraceHelper::InfoTrace("ryx_server_lib/RESTServer", __LINE__, __VA_ARGS__)

namespace ryx_server {

using ryx::PlimoApiException;

namespace {

std::shared_ptr<ryx::PlimoApi> handlerApi;

constexpr const char* JsonType = "application/json";
constexpr time_t KeepAliveSeconds = 5;
constexpr std::size_t KeepAliveRequests = 10000;
// A sequence holds the selection for its whole run. A request waits for it a short while, and
// only so many wait for it at once: beyond them a request is answered busy at once, so that
// requests waiting for a sequence never hold the workers that health or a stop need. Requests
// that only wait for each other's short select-and-read queue, as many as there are workers.
constexpr std::chrono::milliseconds SelectionWait{2000};
constexpr std::chrono::milliseconds SelectionSlice{50};
constexpr int SelectionWaiters = 64;
std::atomic<int> selectionWaiters{0};

// The requests that browse a project, in the order they came: the first one selects, the
// others wait their turn, each woken alone when it comes.
class SelectionTurns {
public:
    struct Place {
        std::condition_variable turn;
    };
    using Ticket = std::list<Place>::iterator;

    Ticket join()
    {
        std::lock_guard lock(m_mutex);
        return m_queue.emplace(m_queue.end());
    }
    // True once the ticket is first; false after `slice` without that.
    bool waitFirst(Ticket ticket, std::chrono::milliseconds slice)
    {
        std::unique_lock lock(m_mutex);
        return ticket->turn.wait_for(lock, slice, [&] { return m_queue.begin() == ticket; });
    }
    void leave(Ticket ticket)
    {
        std::lock_guard lock(m_mutex);
        bool wasFirst = m_queue.begin() == ticket;
        m_queue.erase(ticket);
        if (wasFirst && !m_queue.empty())
            m_queue.front().turn.notify_one();
    }

private:
    std::mutex m_mutex;
    std::list<Place> m_queue;
};

SelectionTurns selectionTurns;
// What the heap gives for `n` bytes: its header, rounded up to 16, at least 32.
constexpr std::size_t heapChunk(std::size_t n) { return std::max<std::size_t>(32, (n + 8 + 15) & ~std::size_t(15)); }
// What one package of an update list costs, as measured: its shared object with the counts
// beside it, and its path in UTF-16 where the string's own room for 7 units is too small (a
// path of 40 units: 224 bytes, of 430: 1008); its place in the list, which is reserved
// whole, comes on top.
constexpr std::size_t updatePackageCost(std::size_t pathUnits)
{
    return heapChunk(sizeof(ryx::UpdatePackageInfo) + 16) + (pathUnits > 7 ? heapChunk(2 * (pathUnits + 1)) : 0);
}
// How long a list waits for the room that lists before it give back.
constexpr std::chrono::milliseconds UpdateRoomWait{60000};
// The longest path routed, no longer than the library's longest request line: beyond it 414,
// whatever request lines the library takes.
constexpr std::size_t LongestPath = 8192;
const std::string ApiPrefix = "/ryx/v1/";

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

// The member of an object body, read in two steps: a body that is no JSON is a bad request
// at once; one of another kind or without the key fails only when the member is taken, as a
// handler that reads it as an object fails: with the library's answer to an exception (500,
// its text in the header "EXCEPTION_WHAT").
class BodyMember {
public:
    BodyMember(const httplib::Request& request, const char* key) : m_key(key)
    {
        m_read = bodyMember(request.body, key, m_value);
        if (m_read == BodyRead::NotJson)
            throw StatusCode::BadRequest;
    }
    const picojson::value& take() const
    {
        if (m_read != BodyRead::Read)
            throw std::runtime_error(std::string("the body is no object with \"") + m_key + "\"");
        return m_value;
    }

private:
    const char* m_key;
    BodyRead m_read;
    picojson::value m_value;
};

}  // namespace

int restPortSetting() { return static_cast<int>(ryx::wholeSetting("RYX_SERVER_REST_PORT", RestPort, 0, 65535)); }

void checkRestSettings()
{
    restPortSetting();
    requestBoundsSetting();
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

namespace {

// Whether a key names a secret: it holds one of the words, or "pin", "pw" or "otp" as a word of
// its own ("pin", "simPin", "PIN_CODE", "old_pw"; not "mapping", "hotplug").
bool secretName(const std::string& key)
{
    static const char* const secretWords[] = {"pass",       "pwd",  "token",   "secret", "key",
                                              "credential", "auth", "session", "cookie", "bearer"};
    std::string lower = key;
    for (auto& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const char* w : secretWords)
        if (lower.find(w) != std::string::npos)
            return true;
    // The key's words: cut at what is no letter and where camel case begins a word.
    std::string word;
    auto isUpper = [&](std::size_t i) { return i < key.size() && std::isupper(static_cast<unsigned char>(key[i])); };
    auto isLower = [&](std::size_t i) { return i < key.size() && std::islower(static_cast<unsigned char>(key[i])); };
    for (std::size_t i = 0; i <= key.size(); ++i) {
        bool letter = isUpper(i) || isLower(i);
        bool begins = letter && i > 0 && isUpper(i) && (isLower(i - 1) || (isUpper(i - 1) && isLower(i + 1)));
        if (!letter || begins) {
            if (word == "pin" || word == "pw" || word == "otp")
                return true;
            word.clear();
        }
        if (letter)
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(key[i])));
    }
    return false;
}

// The end of the JSON string that begins at `i` (past its closing quote).
std::size_t stringEnd(const std::string& body, std::size_t i)
{
    std::size_t end = i + 1;
    while (end < body.size() && body[end] != '"')
        end += body[end] == '\\' ? 2 : 1;
    return std::min(end + 1, body.size());
}

// The end of the object or array that begins at `i`, strings inside it skipped whole.
std::size_t nestedEnd(const std::string& body, std::size_t i)
{
    std::size_t depth = 0;
    while (i < body.size()) {
        char c = body[i];
        if (c == '"') {
            i = stringEnd(body, i);
            continue;
        }
        if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && --depth == 0)
            return i + 1;
        ++i;
    }
    return body.size();
}

bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }
bool token68Char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-._~+/=", c); }

// Credentials told by their form, whatever key holds them: the token after an authentication
// scheme ("Bearer abc", "Basic dXNlcg=="), and the value after a name that names a secret and
// "=" ("password=x", "Pwd=x;" of a connection string).
std::string maskCredentialForms(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (!wordChar(text[i])) {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && wordChar(text[end]))
            ++end;
        std::string word = text.substr(i, end - i);
        out += word;
        i = end;
        std::size_t token = text.find_first_not_of(" \t", i);
        if ((strcasecmp(word.c_str(), "Bearer") == 0 || strcasecmp(word.c_str(), "Basic") == 0) && token > i &&
            token < text.size() && token68Char(text[token])) {
            out.append(text, i, token - i);
            for (i = token; i < text.size() && token68Char(text[i]);)
                ++i;
            out += "***";
        } else if (i < text.size() && text[i] == '=' && secretName(word)) {
            std::size_t valueEnd = std::min(text.find_first_of(" \t\r\n;&,\"'", i + 1), text.size());
            out += valueEnd > i + 1 ? "=***" : "=";
            i = valueEnd;
        }
    }
    return out;
}

// A text's user information and credentials masked.
std::string maskedText(const std::string& text)
{
    return maskCredentialForms(text.find('@') == std::string::npos ? text : ryx::maskUserInfo(text));
}

// A JSON string (quotes and escapes included) with its user information and credentials
// masked as the console masks them; a string whose escapes spell one is shown decoded.
std::string maskedString(const std::string& token)
{
    if (token.find('\\') == std::string::npos)
        return maskedText(token);
    picojson::value decoded;
    if (!Bramkit::parseJson(decoded, token).empty() || !decoded.is<std::string>())
        return maskedText(token);  // cut off: masked as text
    const std::string& text = decoded.get<std::string>();
    std::string masked = maskedText(text);
    return masked == text ? token : picojson::value(masked).serialize();
}

std::string maskJsonSecrets(const std::string& body)
{
    std::string out;
    out.reserve(body.size());
    bool maskNext = false;  // the last string was a key naming a secret
    std::size_t i = 0;
    while (i < body.size()) {
        char c = body[i];
        if (c == '"') {
            std::size_t end = stringEnd(body, i);
            std::size_t next = body.find_first_not_of(" \t\r\n", end);
            bool isKey = next != std::string::npos && body[next] == ':';
            if (maskNext && !isKey) {
                out += "\"***\"";
            } else if (isKey) {
                out.append(body, i, end - i);
            } else {
                out += maskedString(body.substr(i, end - i));
            }
            if (isKey) {
                // The key as JSON reads it: escapes spell a name as well as its letters do.
                std::string name = body.substr(i + 1, end - i - 2);
                picojson::value decoded;
                if (Bramkit::parseJson(decoded, body.substr(i, end - i)).empty() && decoded.is<std::string>())
                    name = decoded.get<std::string>();
                maskNext = secretName(name);
            } else {
                maskNext = false;
            }
            i = end;
        } else if (maskNext && (c == '{' || c == '[')) {
            // A secret's value is hidden whole, whatever it holds.
            out += "***";
            i = nestedEnd(body, i);
            maskNext = false;
        } else if (maskNext && c != ':' && !std::isspace(static_cast<unsigned char>(c))) {
            // A number, true, false or null.
            std::size_t end = body.find_first_of(",}] \t\r\n", i);
            if (end == std::string::npos)
                end = body.size();
            out += "***";
            i = end;
            maskNext = false;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// A form body (name=value&...): the value of a name that names a secret becomes "***", the
// others lose their user information and credentials; a piece without "=" is masked as JSON
// text would be.
std::string maskFormSecrets(const std::string& body)
{
    std::string out;
    auto pairs = splitString(body, "&");
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::string& pair = pairs[i];
        out += i ? "&" : "";
        std::size_t eq = pair.find('=');
        if (eq == std::string::npos) {
            out += maskCredentialForms(maskJsonSecrets(pair));
            continue;
        }
        std::string value = httplib::detail::decode_url(pair.substr(eq + 1), true);
        std::string masked = maskedText(value);
        if (secretName(httplib::detail::decode_url(pair.substr(0, eq), true)))
            out += pair.substr(0, eq + 1) + "***";
        else
            out += masked == value ? pair : pair.substr(0, eq + 1) + masked;
    }
    return out;
}

// Where a JSON body begins: after byte-order marks and white space, of JSON's kinds and of the
// others a client may put there (a form feed), so that none makes it look like a form.
std::size_t jsonStart(const std::string& body)
{
    std::size_t at = 0;
    for (;;) {
        if (body.compare(at, 3, "\xEF\xBB\xBF") == 0)
            at += 3;
        else if (at < body.size() && std::isspace(static_cast<unsigned char>(body[at])))
            ++at;
        else
            return at;
    }
}

}  // namespace

std::string maskSecrets(const std::string& body)
{
    std::size_t first = jsonStart(body);
    if (first < body.size() && body[first] != '{' && body[first] != '[')
        return maskFormSecrets(body);
    return maskJsonSecrets(body);
}

bool allInterfacesMarker(const std::string& path, std::string& why)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        why = "no " + path + " in the working folder";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = path + " ignored: not a regular file";
        return false;
    }
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        why = path + " ignored: owned by another user";
        return false;
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        why = path + " ignored: writable by other users";
        return false;
    }
    why = path + " found in the working folder";
    return true;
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

std::size_t FunctionMap::depth() const
{
    std::size_t deepest = 0;
    for (const auto& [segment, child] : children)
        deepest = std::max(deepest, 1 + child->depth());
    return deepest;
}

std::shared_ptr<ryx::PlimoApi> getHandlerApi() { return handlerApi; }

void sendErrorResponse(const PlimoApiException& e, httplib::Response& response, const std::vector<std::string>& names)
{
    response.status = 500;
    response.reason = httplib::detail::status_message(500);
    // Paths below the installation folder are named from it: where the program lies is no
    // business of a client's.
    std::string message = utf8(e.getText());
    std::string installation = Bramkit::SystemInformation::getInstallationPath() + "/";
    for (std::size_t at; installation.size() > 1 && (at = message.find(installation)) != std::string::npos;)
        message.erase(at, installation.size());
    for (const auto& name : names) {
        std::string shown = shownName(name);
        if (shown.size() == name.size())
            continue;
        for (std::size_t at = 0; (at = message.find(name, at)) != std::string::npos; at += shown.size())
            message.replace(at, name.size(), shown);
    }
    answer(response, {{"errorCode", picojson::value(std::to_string(e.getCode()))},
                      {"errorMessage", picojson::value(message)}});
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
    server = std::make_unique<BoundedHttpServer>(requestBoundsSetting());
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

    m_routeDepth = routes.depth();
    server->servePrefix("GET", ApiPrefix, [this](const httplib::Request& q, httplib::Response& r) { handleRequest(q, r, "get"); });
    server->servePrefix("PUT", ApiPrefix, [this](const httplib::Request& q, httplib::Response& r) { handleRequest(q, r, "put"); });
    server->set_logger([this](const httplib::Request& q, const httplib::Response&) { logRequest(q); });
    server->set_keep_alive_timeout(KeepAliveSeconds);
    server->set_keep_alive_max_count(KeepAliveRequests);
    server->set_tcp_nodelay(true);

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
    std::string why;
    if (allInterfacesMarker(".testing.device", why))
        host = bindHost = "0.0.0.0";
    int port = restPortSetting();
    int boundPort = server->bindTo(bindHost, port);
    bool bound = boundPort > 0;
    if (bound) {
        port = boundPort;
        m_boundPort = port;
        INFO("REST server listening on http://%s:%d\n", host.c_str(), port);
        printLine("REST API Listening in http://" + host + ":" + std::to_string(port));
        printLine(std::string(host == "localhost" ? "REST API serves the loopback interface only: "
                                                  : "REST API serves every interface: ") +
                  why);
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
    server->stopServing();
    if (listenThread.joinable())
        listenThread.join();
    return true;
}

bool RESTServer::workersEnded() const
{
    return !server || server->workersEnded();
}

void RESTServer::logRequest(const httplib::Request& request)
{
    if (Bramkit::TraceHelper::infoEnabled())
        INFO("REST API Request: %s %s\n%s", request.method.c_str(), request.path.c_str(),
             maskSecrets(request.body).c_str());
}

void RESTServer::handleRequest(const httplib::Request& request, httplib::Response& response, const std::string& method)
{
    if (Bramkit::TraceHelper::infoEnabled())
        INFO("Received Command: %s : %s", method.c_str(), request.path.c_str());
    if (!BoundedHttpServer::requestComplete())
        return;
    response.status = 200;
    response.reason = "OK";
    try {
        // The path as sent, split before its segments are decoded: an encoded "/" belongs to its
        // segment (a name may hold one) and never makes two of it.
        const std::string path = request.target.substr(0, request.target.find('?'));
        if (path.size() > LongestPath)
            throw StatusCode::UriTooLong;
        // Beyond the deepest route no key can match: such a path is never split.
        if (static_cast<std::size_t>(std::count(path.begin(), path.end(), '/')) > m_routeDepth + 1)
            throw StatusCode::NotFound;
        auto pieces = splitString(path, "/");
        bool nul = false, lineEnd = false;
        for (auto& piece : pieces) {
            if (piece.find('%') != std::string::npos)
                piece = httplib::detail::decode_url(piece, false);
            nul = nul || piece.find('\0') != std::string::npos;
            lineEnd = lineEnd || piece.find_first_of("\r\n") != std::string::npos;
        }
        // A name cut at an encoded NUL would act on another name. Line ends never matched the
        // listener's path pattern.
        if (nul)
            throw StatusCode::BadRequest;
        if (lineEnd || pieces.size() < 4 || !pieces[0].empty() || pieces[1] != "ryx" || pieces[2] != "v1")
            throw StatusCode::NotFound;
        std::vector<std::string> key(std::make_move_iterator(pieces.begin() + 2), std::make_move_iterator(pieces.end()));
        key[0] = method;
        routes.execute(this, request, response, key, 0);
    } catch (StatusCode code) {
        // Busy: what the client holds is given back, as for a body that found no room.
        if (code == StatusCode::ServiceUnavailable)
            BoundedHttpServer::endAfterAnswer();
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
    // The selection is the library's one for the whole process: no other request and no
    // sequence may change it between this request's select and read. A request waits its
    // turn behind the others; only the time a sequence holds the selection is bounded.
    struct Turn {
        SelectionTurns::Ticket ticket = selectionTurns.join();
        ~Turn() { selectionTurns.leave(ticket); }
    } turn;
    struct Waiter {
        bool counted = false;
        std::chrono::milliseconds waited{0};
        ~Waiter()
        {
            if (counted)
                --selectionWaiters;
        }
    } waiter;
    // After each slice without the selection: busy once a sequence kept it past the bound.
    auto waitedFor = [&](bool sequence) {
        if (*stopRequested)
            throw StatusCode::ServiceUnavailable;
        if (!sequence)
            return;
        if (!waiter.counted) {
            waiter.counted = true;
            if (++selectionWaiters > SelectionWaiters)
                throw StatusCode::ServiceUnavailable;
        }
        waiter.waited += SelectionSlice;
        if (waiter.waited >= SelectionWait)
            throw StatusCode::ServiceUnavailable;
    };
    if (!selectionTurns.waitFirst(turn.ticket, std::chrono::milliseconds(0))) {
        waitedFor(sequenceHandler->sequenceHoldsSelection());
        while (!selectionTurns.waitFirst(turn.ticket, SelectionSlice))
            waitedFor(sequenceHandler->sequenceHoldsSelection());
    }
    // First in line: only a sequence (or a cancel's short selection) can hold it now.
    std::unique_lock selection(sequenceHandler->selectionMutex(), std::defer_lock);
    while (!selection.try_lock_for(SelectionSlice))
        waitedFor(true);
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
        auto it = variables.find("PROJECTNAME");
        sendErrorResponse(e, response, {it == variables.end() ? std::string() : utf8(it->second)});
    }
}

// Control routes -----------------------------------------------------------------------

void RESTServer::putTracing(const httplib::Request& request, httplib::Response& response, const RouteVariables&)
{
    bool on = BodyMember(request, "tracing").take().evaluate_as_boolean();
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
    bool enable = BodyMember(request, "enable").take().evaluate_as_boolean();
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
    std::string folder = Bramkit::SystemInformation::getInstallationPath() + "/Update/";
    const std::size_t folderUnits = wide(folder).size();
    // Read through once to check every name and to learn what the list will cost: a list that
    // got only part of its room could wait for the rest while others wait for its part.
    std::size_t count = 0;
    std::size_t cost = 0;
    auto check = [&](const picojson::value& patchName) {
        std::string name = patchName.to_str();
        // Packages come only from the update folder, also where a link points elsewhere. An
        // empty name names the update folder itself, which is no package.
        if (containedPath(folder, name).empty() || wide(name).empty())
            throw StatusCode::BadRequest;
        ++count;
        // UTF-8 has at least as many bytes as UTF-16 has units.
        cost += updatePackageCost(folderUnits + name.size()) + (name.size() > 256 ? heapChunk(name.size() + 1) : 0);
    };
    switch (forEachBodyMember(request.body, "patchName", check)) {
    case BodyRead::NotJson:
        throw StatusCode::BadRequest;
    case BodyRead::WrongKind:
        // As a handler that reads an array where none is: the library's answer to it.
        throw std::runtime_error("the update body is no array of objects with \"patchName\"");
    case BodyRead::Read:
        break;
    }
    // Lists that do not fit together wait and are served one after another.
    if (!BoundedHttpServer::holdForRequest(cost + count * sizeof(std::shared_ptr<void>), UpdateRoomWait))
        throw StatusCode::ServiceUnavailable;
    std::vector<std::shared_ptr<ryx::UpdatePackageInfo>> packages;
    packages.reserve(count);
    std::vector<std::string> longNames;  // the only ones an error answer shows otherwise
    forEachBodyMember(request.body, "patchName", [&](const picojson::value& patchName) {
        std::string name = patchName.to_str();
        // Only a name of over 256 bytes can be shown shortened.
        if (name.size() > 256 && shownName(name).size() != name.size())
            longNames.push_back(name);
        auto package = std::make_shared<ryx::UpdatePackageInfo>();
        package->packagePath = wide(folder + name);
        packages.push_back(std::move(package));
    });
    try {
        getHandlerApi()->installUpdates(packages);
        answerOk(response);
    } catch (const PlimoApiException& e) {
        sendErrorResponse(e, response, longNames);
    }
}

void RESTServer::putScripts(const httplib::Request& request, httplib::Response& response,
                            const RouteVariables& variables)
{
    BodyMember member(request, "script");
    auto it = variables.find("BUTTON");
    std::u16string button = it == variables.end() ? std::u16string() : it->second;
    if (button != u"F1" && button != u"F2")
        throw StatusCode::BadRequest;
    std::string script = member.take().to_str();
    // A button runs scripts of the scripts folder only.
    if (!script.empty() && (containedPath(scriptsFolder(), script).empty() || wide(script).empty()))
        throw StatusCode::BadRequest;
    try {
        if (button == u"F1")
            sequenceHandler->changeF1Sequence(wide(script), getHandlerApi());
        else
            sequenceHandler->changeF2Sequence(wide(script), getHandlerApi());
        answerOk(response);
    } catch (const PlimoApiException& e) {
        sendErrorResponse(e, response, {script});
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
