/*
 * Turns a JSON scenario into the state that the simulated diagnostic runtime serves, and keeps
 * that runtime's call log, injected faults and job threads. The helpers at the top read one field
 * each and throw BadValue for a value the field cannot hold; loadScenarioText() adds the
 * scenario's path and rethrows. globalRuntime() builds the single Runtime on first use from the
 * environment, and the ryx::sim functions at the end act on that same object. Three locks divide
 * the state: mutex for the scenario data, m_logMutex for the log, m_jobMutex for the job table.
 * Where they nest, the order is m_jobMutex, then mutex, then m_logMutex.
 */
#include "platform/ryx_cpp/Runtime.h"

#include "platform/bramkit/Bramkit.h"
#include "platform/bramkit/JsonParse.h"
#include "platform/ryx_cpp/Settings.h"
#include "platform/ryx_cpp/Simulation.h"
#include "platform/ryx_cpp/UserInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;

namespace ryx::detail {

// The converter's verdict is not passed on by this function or by u16(). A caller that has to
// refuse malformed text calls the converter itself and tests its result, as text() does.
std::string u8(const WString& w)
{
    std::string s;
    Bramkit::StringUtils::utf16ToUtf8(w, s);
    return s;
}

WString u16(const std::string& s)
{
    WString w;
    Bramkit::StringUtils::utf8ToUtf16(s, w);
    return w;
}

namespace {

using picojson::array;
using picojson::object;
using picojson::value;

// Null means that the key is absent, which callers tell apart from a key whose value is JSON null.
// The pointer leads into the object and is good only while that object lives.
const value* member(const object& o, const char* key)
{
    auto it = o.find(key);
    return it == o.end() ? nullptr : &it->second;
}

// A value that its field cannot take is refused with the field and the value: read in
// another way it would make a value the file does not hold.
struct BadValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A value as the refusal shows it: JSON, with bytes that are not UTF-8 as \xHH.
std::string shown(const value& v)
{
    // The conversion to UTF-16 serves only as a validity test and its output is thrown away. When
    // it fails, ASCII stays as it is and each other byte is written out, so a byte of value 255
    // shows as the four characters \xFF.
    std::string json = v.serialize();
    WString ignored;
    if (Bramkit::StringUtils::utf8ToUtf16(json, ignored))
        return json;
    std::string out;
    for (unsigned char c : json) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Four characters and the closing NUL need five of these bytes.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// The longest text a scenario gives: what the library hands out shows in console lines and
// answers, which a text of megabytes would make as long.
constexpr std::size_t LongestText = 4096;

// Counts bytes, not characters: 4096 pass and 4097 are refused. It hands back the reference it was
// given, so a caller can wrap it around an expression without a copy.
const std::string& bounded(const char* key, const std::string& text)
{
    if (text.size() > LongestText)
        throw BadValue(std::string(key) + " of " + std::to_string(text.size()) + " bytes is longer than " +
                       std::to_string(LongestText));
    return text;
}

// A missing key and a JSON null both give the fallback, but an empty string is a value and is
// returned as such. The length is tested before the value is converted or quoted in a message,
// which keeps the later refusals short as well.
WString text(const object& o, const char* key, const WString& fallback = {})
{
    const auto* v = member(o, key);
    if (!v || v->is<picojson::null>())
        return fallback;
    if (!v->is<std::string>())
        throw BadValue(std::string(key) + " " + shown(*v) + " is not a text");
    bounded(key, v->get<std::string>());
    WString w;
    if (!Bramkit::StringUtils::utf8ToUtf16(v->get<std::string>(), w))
        throw BadValue(std::string(key) + " " + shown(*v) + " is not valid UTF-8");
    // A name cut at it would name something else.
    if (w.find(u'\0') != WString::npos)
        throw BadValue(std::string(key) + " " + shown(*v) + " holds a NUL character");
    return w;
}

// The address of a configured server: one without a text would be retried for ever.
WString serverAddressText(const object& o)
{
    const auto* v = member(o, "ipAddress");
    if (!v || v->is<picojson::null>())
        throw BadValue("ipAddress is missing");
    WString address = text(o, "ipAddress");
    if (address.empty())
        throw BadValue("ipAddress \"\" is empty");
    return address;
}

// Only the JSON literals count: 1 or "true" is refused rather than taken as true.
bool flag(const object& o, const char* key, bool fallback)
{
    const auto* v = member(o, key);
    if (!v || v->is<picojson::null>())
        return fallback;
    if (!v->is<bool>())
        throw BadValue(std::string(key) + " " + shown(*v) + " is not true or false");
    return v->get<bool>();
}

// A number that a field of a narrower type takes is refused outside that type's range (a
// cast would make any value of it), and so is one with a fraction or a number written as text.
long long whole(const value& v, const char* key, long long low, long long high)
{
    if (!v.is<double>())
        throw BadValue(std::string(key) + " " + shown(v) + " is not a number");
    double d = v.get<double>();
    // The test is written as a negated "inside" so that a NaN, for which both comparisons are
    // false, is refused too. It has to come before the cast below, because converting a double
    // outside the target's range is undefined. For a port with the range 0 to 65535, 70000 is out
    // of range here and 80.5 fails at the next test.
    if (!(d >= static_cast<double>(low) && d <= static_cast<double>(high)))
        throw BadValue(std::string(key) + " " + v.to_str() + " is out of range");
    if (d != std::floor(d))
        throw BadValue(std::string(key) + " " + v.to_str() + " is not a whole number");
    return static_cast<long long>(d);
}

// Unless the caller narrows them, the limits are those of T, which is what makes the cast to T
// lossless. The fallback is returned as given, without a range test.
template <class T>
T whole(const object& o, const char* key, T fallback, long long low = std::numeric_limits<T>::min(),
        long long high = std::numeric_limits<T>::max())
{
    const auto* v = member(o, key);
    return v && !v->is<picojson::null>() ? static_cast<T>(whole(*v, key, low, high)) : fallback;
}

// A list and an object where the file names one: a value of another kind would be read as
// none, and what it meant to say would be left out without a word.
const array& list(const object& o, const char* key)
{
    // Static because a reference is returned: a local empty array would be gone before the caller
    // could walk it. The same holds for the empty object in obj().
    static const array empty;
    const auto* v = member(o, key);
    if (!v || v->is<picojson::null>())
        return empty;
    if (!v->is<array>())
        throw BadValue(std::string(key) + " " + shown(*v) + " is not a list");
    return v->get<array>();
}

// JSON null reads as an object without members, so each field read from it takes its fallback. The
// key serves only the message.
const object& obj(const value& v, const char* key)
{
    static const object empty;
    if (v.is<picojson::null>())
        return empty;
    if (!v.is<object>())
        throw BadValue(std::string(key) + " " + shown(v) + " is not an object");
    return v.get<object>();
}

// The objects of a list.
std::vector<const object*> objects(const object& o, const char* key)
{
    // The pointers lead into the parsed document, so the result must not outlive it.
    std::vector<const object*> r;
    for (const auto& e : list(o, key))
        r.push_back(&obj(e, key));
    return r;
}

std::vector<WString> texts(const object& o, const char* key)
{
    std::vector<WString> r;
    for (const auto& e : list(o, key)) {
        // Stricter than text(): a null inside the list is refused, since an entry has no fallback
        // to take.
        if (!e.is<std::string>())
            throw BadValue(std::string(key) + " " + shown(e) + " is not a text");
        r.push_back(u16(bounded(key, e.get<std::string>())));
    }
    return r;
}

// Each group has a name and a list of bare port numbers: {"name": "a", "ports": [8011, 8012]}
// becomes group a with two entries. The bounds given to whole() make the cast to 16 bits exact.
std::vector<PortForwardingGroup> groups(const array& a)
{
    std::vector<PortForwardingGroup> r;
    for (const auto& g : a) {
        PortForwardingGroup group;
        group.name = text(obj(g, "portForwardings"), "name");
        for (const auto& p : list(obj(g, "portForwardings"), "ports"))
            group.entries.push_back({static_cast<uint16_t>(whole(p, "port", 0, 65535))});
        r.push_back(group);
    }
    return r;
}

PortForwardingSettings forwardingSettings(const object& o)
{
    PortForwardingSettings s;
    s.enabled = flag(o, "enabled", false);
    s.host = text(o, "host");
    s.sourcePort = whole<uint32_t>(o, "sourcePort", 0);
    s.targetPort = whole<uint32_t>(o, "targetPort", 0);
    return s;
}

// Serves both the projects written in the scenario and the project.json files of the projects
// folder. The name may stay empty here; loadProjectsFolder() then puts the folder's name in its
// place.
ProjectDef project(const object& o)
{
    ProjectDef p;
    p.name = text(o, "name");
    for (const auto* v : objects(o, "vehicleInformations"))
        p.vehicleInformations.push_back({text(*v, "name"), texts(*v, "otx")});
    for (const auto* t : objects(o, "targets")) {
        TargetDef d;
        d.name = text(*t, "name");
        d.state = whole<int32_t>(*t, "state", 1);
        // A target that names no ECU or variant uses its own name for both, so d.name has to be
        // read first.
        d.ecu = text(*t, "ecu", d.name);
        d.variant = text(*t, "variant", d.name);
        d.sessions = texts(*t, "flashSessions");
        p.targets.push_back(d);
    }
    return p;
}

// Builds a fresh list and touches no runtime state. refreshRemotes() relies on this: when a bad
// value throws halfway, the list in use is still the old one.
std::vector<RemoteDef> remotesOf(const object& root)
{
    std::vector<RemoteDef> r;
    for (const auto* e : objects(root, "remoteServers")) {
        const auto& o = *e;
        RemoteDef d;
        d.address = text(o, "address");
        for (const auto& p : list(o, "ports"))
            d.ports.push_back(static_cast<uint32_t>(whole(p, "port", 0, UINT32_MAX)));
        d.enabled = flag(o, "enabled", true);
        d.reachable = flag(o, "reachable", true);
        if (const auto* pf = member(o, "portForwarding"))
            d.portForwarding = forwardingSettings(obj(*pf, "portForwarding"));
        d.groups = groups(list(o, "portForwardings"));
        r.push_back(d);
    }
    return r;
}

// An absent key and a null both give an empty map. Names and values are both held to the length
// limit, and a refusal quotes the key of the whole map.
std::map<WString, WString> textMap(const object& o, const char* key)
{
    std::map<WString, WString> r;
    if (const auto* v = member(o, key))
        for (const auto& [k, t] : obj(*v, key)) {
            if (!t.is<std::string>())
                throw BadValue(std::string(key) + " " + shown(t) + " is not a text");
            r[u16(bounded(key, k))] = u16(bounded(key, t.get<std::string>()));
        }
    return r;
}

// The parser's message for one console line: it spans lines, and at the end of the text it
// has nothing to quote.
std::string shownParseError(std::string err)
{
    std::replace(err.begin(), err.end(), '\n', ' ');
    const std::string near = " near: ";
    if (err.size() >= near.size() && err.compare(err.size() - near.size(), near.size(), near) == 0)
        err.replace(err.size() - near.size(), near.size(), ", where the text ends");
    return err;
}

// Reads a document through without building it, for what the parse lets pass and a scenario
// must not hold: a key given twice in one object, of which the parse keeps one and drops the
// other without a word. The parse has bounded the nesting already.
class KeyChecker {
public:
    // Returning true tells the parser to go on; plain values need no look here.
    bool set_null() { return true; }
    bool set_bool(bool) { return true; }
#ifdef PICOJSON_USE_INT64
    bool set_int64(int64_t) { return true; }
#endif
    bool set_number(double) { return true; }
    template <typename Iter> bool parse_string(picojson::input<Iter>& in)
    {
        // The string still has to be parsed to move the input past it, but its characters go into
        // a sink that stores nothing.
        picojson::null_parse_context::dummy_str skipped;
        return picojson::_parse_string(skipped, in);
    }
    bool parse_array_start() { return true; }
    template <typename Iter> bool parse_array_item(picojson::input<Iter>& in, std::size_t)
    {
        return picojson::_parse(*this, in);
    }
    bool parse_array_stop(std::size_t) { return true; }
    bool parse_object_start()
    {
        // One set for each object that is open at the moment, the innermost last. The same key at
        // two depths is therefore no repeat: {"a": {"a": 1}} passes, while {"a": 1, "a": 2} is
        // reported with key a.
        m_keys.emplace_back();
        return true;
    }
    template <typename Iter> bool parse_object_item(picojson::input<Iter>& in, const std::string& key)
    {
        // The key goes into the set before its value is parsed, because a nested object in that
        // value pushes and pops sets of its own on the same stack. Only the first repeat found is
        // kept for the message.
        if (!m_keys.back().insert(key).second && m_twice.empty())
            m_twice = key;
        return picojson::_parse(*this, in);
    }
    bool parse_object_stop()
    {
        m_keys.pop_back();
        return true;
    }
    const std::string& twice() const { return m_twice; }

private:
    std::vector<std::set<std::string>> m_keys;
    std::string m_twice;
};

// Why a scenario that parsed is still refused, or empty: a byte-order mark (the text is read
// as it is), text after its object, a key given twice.
std::string strictnessFault(const std::string& json)
{
    if (json.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return "begins with a byte-order mark";
    KeyChecker checker;
    std::string err;
    // The parser stops right after the value it has read, so end marks where trailing text would
    // begin. Blanks and line breaks are allowed there: "{}" followed by a newline passes and "{}
    // x" does not.
    auto end = picojson::_parse(checker, json.begin(), json.end(), &err);
    if (!err.empty())
        return "not valid JSON: " + err;
    if (std::find_if(end, json.end(), [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; }) !=
        json.end())
        return "text after the JSON object";
    if (!checker.twice().empty())
        return "key \"" + checker.twice() + "\" is given twice";
    return {};
}

// A number to compare for equality only: the modification time in nanoseconds plus the size in
// bytes. A file of 20 bytes changed at 10 s and 5 ns gives 10000000025. An empty path and a file
// that stat cannot reach both give 0.
long long stampOf(const std::string& path)
{
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return 0;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec + st.st_size;
}

}  // namespace

// The text by which a remote is named when connecting. Address "host" with the ports 8080 and 9090
// gives "host:8080", and without ports "host:0". An address containing "::" stands alone, as a
// port after another colon could not be told from the address.
WString RemoteDef::key() const
{
    if (address.find(u"::") != WString::npos)
        return address;
    return address + u":" + u16(std::to_string(ports.empty() ? 0 : ports.front()));
}

// These defaults last only until a scenario names the same section, which then replaces the whole
// list instead of adding to it.
Runtime::Runtime()
{
    dpduVersions = {{u"2.2.0", 1}};
    featureSwitches.groups = {{u"Mode", {{u"Simulation", false}, {u"Vehicle", true}}}};
    portForwardings = {{u"default", {{8011}}}};
}

Runtime::~Runtime()
{
    // Servers and jobs end before the log is closed, so that nothing they still log reopens the
    // file behind the destructor.
    stopAllDiagServers();
    stopAllJobs();
    std::lock_guard lock(m_logMutex);
    closeLog();
}

// The caller holds m_logMutex. The -1 makes a second call harmless and tells log() to open the
// file again for its next line.
void Runtime::closeLog()
{
    if (m_logFd >= 0)
        ::close(m_logFd);
    m_logFd = -1;
}

void Runtime::loadFromEnvironment()
{
    diagLineDeadline();  // a setting out of range fails every caller, as a broken scenario does
    const char* path = givenSetting("RYX_CPP_SCENARIO");
    // Without a scenario an empty one is loaded, so the projects folder and the remaining steps go
    // the same way in both cases. The empty path also keeps refreshRemotes() idle.
    if (!path) {
        loadScenarioText("{}", "");
        return;
    }
    std::error_code ec;
    auto status = fs::status(path, ec);
    if (ec || !fs::exists(status))
        throw std::runtime_error("scenario " + std::string(path) + ": cannot be read: " +
                                 (ec ? ec.message() : std::string("no such file")));
    if (fs::is_directory(status))
        throw std::runtime_error("scenario " + std::string(path) + ": is a folder, not a file");
    // Opened only to find out whether the file can be read, so that this gets its own message; the
    // content comes from readFile() below.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("scenario " + std::string(path) + ": cannot be read");
    std::string text = Bramkit::FileTool::readFile(path, false);
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        throw std::runtime_error("scenario " + std::string(path) + ": is empty");
    loadScenarioText(text, path);
}

// Parses and checks before it takes any lock, then applies the sections under mutex. Left out, the
// sections for settings, configuration, server configuration, feature switches, versions, port
// forwardings and jobs keep their present values, whereas the VIN, projects, remote servers,
// faults and call log are reset. The try block spans the whole function, so a BadValue from any
// helper leaves as a runtime_error that names the scenario.
void Runtime::loadScenarioText(const std::string& json, const std::string& path)
try {
    value doc;
    // The mark is cut off for this parse only. strictnessFault() then sees the untouched text and
    // can name the mark, where the parser would give a syntax error.
    std::string err = Bramkit::parseJson(doc, json.compare(0, 3, "\xEF\xBB\xBF") == 0 ? json.substr(3) : json);
    if (!err.empty() || !doc.is<object>()) {
        throw std::runtime_error("scenario " + path + ": " +
                                 (err.empty() ? "not a JSON object" : "not valid JSON: " + shownParseError(err)));
    }
    if (std::string fault = strictnessFault(json); !fault.empty())
        throw std::runtime_error("scenario " + path + ": " + fault);
    const auto& root = doc.get<object>();
    std::string logPath = u8(text(root, "callLog"));
    {
        // A log that cannot be opened would be missed only when it is looked for.
        std::error_code ec;
        // A bare file name such as calls.log has no parent path and skips the folder test.
        fs::path logFolder = fs::path(logPath).parent_path();
        if (!logPath.empty() && !logFolder.empty() && !fs::is_directory(logFolder, ec))
            throw BadValue("callLog \"" + logPath + "\": its folder does not exist");
        // Nor one that is a folder or may not be written.
        if (!logPath.empty()) {
            // A trial with the flags log() will use: it creates the file if need be and leaves
            // existing content alone. O_NONBLOCK is extra, because opening a named pipe that
            // nobody reads would otherwise block here instead of failing.
            int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0600);
            if (fd < 0)
                throw BadValue("callLog \"" + logPath + "\": " +
                               (errno == EISDIR ? std::string("is a folder, not a file")
                                                : "cannot be written: " + std::string(std::strerror(errno))));
            ::close(fd);
        }
    }
    std::lock_guard lock(mutex);
    m_scenarioPath = path;
    m_scenarioStamp = stampOf(path);
    {
        std::lock_guard l(m_logMutex);
        // An unchanged path keeps its open descriptor. After a change the next log() call opens
        // the new file.
        if (logPath != m_logPath)
            closeLog();
        m_logPath = logPath;
        m_logging = !m_logPath.empty();
    }
    // A section that is present sets all the fields read here: a path it leaves out becomes empty
    // and does not keep its former value.
    if (const auto* s = member(root, "settings")) {
        const auto& o = obj(*s, "settings");
        settings.projectsPath = text(o, "projectsPath");
        settings.tracesPath = text(o, "tracesPath");
        settings.reportsPath = text(o, "reportsPath");
        settings.tracing = settings.jobTracing = flag(o, "tracing", false);
    }
    if (const auto* c = member(root, "configuration")) {
        const auto& o = obj(*c, "configuration");
        configuration.brokerUrl = text(o, "brokerUrl");
        configuration.brokerUrlFile = text(o, "brokerUrlFile");
        configuration.tracing = flag(o, "tracing", false);
        if (const auto* pf = member(o, "portForwarding"))
            configuration.portForwarding = forwardingSettings(obj(*pf, "portForwarding"));
    }
    if (const auto* c = member(root, "serverConfiguration")) {
        const auto& o = obj(*c, "serverConfiguration");
        // Reset first, since the addresses are appended below and would pile up over repeated
        // loads.
        serverConfiguration = {};
        serverConfiguration.startSequence = text(o, "startSequence");
        serverConfiguration.f1Sequence = text(o, "f1Sequence");
        serverConfiguration.f2Sequence = text(o, "f2Sequence");
        for (const auto* a : objects(o, "serverAddresses"))
            serverConfiguration.ServerAddresses.push_back(
                {serverAddressText(*a), whole<int32_t>(*a, "port", 58000, 0, 65535)});
    }
    if (member(root, "featureSwitches")) {
        featureSwitches.groups.clear();
        for (const auto* g : objects(root, "featureSwitches")) {
            FeatureSwitchGroup group;
            group.name = text(*g, "name");
            for (const auto* s : objects(*g, "switches"))
                group.switches.push_back({text(*s, "name"), flag(*s, "enabled", false)});
            featureSwitches.groups.push_back(group);
        }
    }
    // The present value is passed as the fallback, so a scenario without the key changes nothing.
    serverVersion = text(root, "serverVersion", serverVersion);
    cosVersion = text(root, "cosVersion", cosVersion);
    hardwareType = whole<int32_t>(root, "hardwareType", hardwareType);
    if (member(root, "dpduVersions")) {
        dpduVersions.clear();
        for (const auto* e : objects(root, "dpduVersions"))
            dpduVersions.push_back({text(*e, "version"), whole<int32_t>(*e, "kind", 0)});
    }
    vin = u8(text(root, "vin"));
    projects.clear();
    for (const auto* p : objects(root, "projects"))
        projects.push_back(project(*p));
    if (member(root, "portForwardings"))
        portForwardings = groups(list(root, "portForwardings"));
    remotes = remotesOf(root);
    faults.clear();
    for (const auto* f : objects(root, "faults")) {
        const auto& o = *f;
        FaultDef d;
        d.call = u8(text(o, "call"));
        d.code = whole<int32_t>(o, "code", 1);
        d.message = text(o, "message", u"injected fault");
        // Tested on the key and not on the text, so that an empty detail still gives the exception
        // a detail object. getText() then returns that empty text instead of the message.
        d.hasDetail = member(o, "detail") != nullptr;
        d.detail = text(o, "detail");
        d.skip = whole<int>(o, "skip", 0);
        d.times = whole<int>(o, "times", -1);
        faults.push_back(d);
    }
    // Lets enter() leave without taking mutex when there is nothing to inject.
    m_hasFaults = !faults.empty();
    if (const auto* j = member(root, "jobs")) {
        const auto& o = obj(*j, "jobs");
        // A job of no time at all is allowed; one that would end before it began is not.
        jobDurationMs = whole<int>(o, "durationMs", jobDurationMs, 0);
        hangKinds.clear();
        for (const auto& k : texts(o, "hang"))
            hangKinds.push_back(u8(k));
        serviceErrors = textMap(o, "serviceErrors");
        quickTestErrors = textMap(o, "quickTestErrors");
        flashErrors = textMap(o, "flashErrors");
    }
    // Comes last, since it reads the projectsPath set above and appends to the projects already
    // listed. It runs with mutex held and must not take it again.
    loadProjectsFolder();
} catch (const BadValue& e) {
    throw std::runtime_error("scenario " + path + ": " + e.what());
}

// An unset path or one that is no folder just adds no projects. A sub-folder without a
// project.json file is passed over silently.
void Runtime::loadProjectsFolder()
{
    std::string folder = u8(settings.projectsPath);
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return;
    std::vector<fs::path> dirs;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_directory(ec) && fs::is_regular_file(e.path() / "project.json", ec))
            dirs.push_back(e.path());
    // A directory is listed in no defined order; sorting makes the order of the projects the same
    // on each load.
    std::sort(dirs.begin(), dirs.end());
    for (const auto& d : dirs) {
        value doc;
        std::string file = (d / "project.json").string();
        std::string err = Bramkit::parseJson(doc, Bramkit::FileTool::readFile(file, true));
        ProjectDef p;
        if (err.empty()) {
            try {
                p = project(obj(doc, "project"));
            } catch (const BadValue& e) {
                err = e.what();
            }
        } else {
            err = "not valid JSON: " + shownParseError(err);
        }
        if (!err.empty()) {
            // A broken project file leaves that project out, and says so.
            std::cout << "project " << file << ": " << err << "; left out" << std::endl;
            continue;
        }
        if (p.name.empty())
            p.name = u16(d.filename().string());
        p.folder = d.string();
        projects.push_back(p);
    }
}

// Picks up remote servers edited while the program runs; the scenario's other sections stay as
// loaded. It takes no lock of its own.
void Runtime::refreshRemotes()
{
    if (m_scenarioPath.empty())
        return;
    // Taken before the file is read. If the file changes between the two steps, the older stamp is
    // what gets stored, and the next call sees a difference and reads again.
    long long stamp = stampOf(m_scenarioPath);
    if (stamp == m_scenarioStamp)
        return;
    value doc;
    if (!Bramkit::parseJson(doc, Bramkit::FileTool::readFile(m_scenarioPath, true)).empty() || !doc.is<object>())
        return;  // half-written file: keep what we have and look again next time
    try {
        remotes = remotesOf(doc.get<object>());
    } catch (const BadValue&) {
        return;  // as a half-written file
    }
    // Set only after success, so a text that could not be used is tried again on the next call
    // even if the file has not changed since.
    m_scenarioStamp = stamp;
}

// The first match wins, so a project from the scenario hides one of the same name from the
// projects folder. The pointer leads into the projects vector and dies when a scenario is loaded
// again.
const ProjectDef* Runtime::findProject(const WString& name) const
{
    for (const auto& p : projects)
        if (p.name == name)
            return &p;
    return nullptr;
}

void Runtime::log(const std::string& full)
{
    std::string line = full;
    if (line.size() > LongestLogLine) {
        std::size_t cut = LongestLogLine;
        // line[cut] is the first byte to be dropped. While it is a continuation byte, the cut
        // would split a character, so it moves back to that character's first byte. If the limit
        // falls on the last byte of a three-byte character, cut drops by two and the character
        // goes as a whole.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;  // no UTF-8 sequence cut apart
        line = line.substr(0, cut) + "...";
    }
    std::lock_guard lock(m_logMutex);
    // The list in memory is independent of the file: it fills even when no log path is set.
    if (m_record)
        m_log.push_back(line);
    if (m_logPath.empty())
        return;
    // Opened once and kept: opening it for every line made the log the lock every call
    // waited for.
    auto open = [this] {
        // The user's alone: it names projects, targets and addresses.
        m_logFd = ::open(m_logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        struct stat st {};
        // Appending to an existing file starts from its present size, so the limit also counts
        // what earlier runs wrote.
        m_logSize = m_logFd >= 0 && ::fstat(m_logFd, &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
    };
    if (m_logFd < 0)
        open();
    // The "or equal" leaves room for the newline added later. With a limit of 100 and 90 bytes in
    // the file, a line of 9 brings it to exactly 100, and a line of 10 starts a new log.
    if (m_logFd >= 0 && m_logSize + line.size() >= LongestLog) {
        // Full: it becomes the one older log, and a new one begins.
        closeLog();
        // rename replaces an existing target, so the former older log is dropped here.
        std::rename(m_logPath.c_str(), (m_logPath + ".1").c_str());
        open();
    }
    if (m_logFd < 0)
        return;
    line += '\n';
    ssize_t written = ::write(m_logFd, line.data(), line.size());
    if (written > 0)  // a call log that cannot be written costs the caller nothing
        m_logSize += static_cast<std::uintmax_t>(written);
}

// Logs a call and then throws if a fault is due for it. The line is written first, so a call that
// a fault makes fail is in the log as well. log() takes only m_logMutex, and mutex is taken after
// it has returned.
void Runtime::enter(const char* name, std::initializer_list<std::string> args)
{
    if (m_logging || m_record) {
        std::string line = name;
        for (const auto& a : args) {
            line += '\t';
            line += maskUserInfo(a);
        }
        log(line);
    }
    if (!m_hasFaults)
        return;
    std::lock_guard lock(mutex);
    for (auto& f : faults) {
        if (f.call != name)
            continue;
        // Each matching call counts as seen, and the first skip of them pass. With skip 2 and
        // times 1, calls one and two pass, the third throws and later ones pass again; a negative
        // times never runs out. A fault that lets the call pass leaves it to the next one in the
        // list, but one that throws ends the loop, and faults behind it do not count that call.
        if (f.seen++ < f.skip)
            continue;
        if (f.times >= 0 && f.fired >= f.times)
            continue;
        ++f.fired;
        std::shared_ptr<ErrorDetail> detail;
        if (f.hasDetail)
            detail = std::make_shared<ErrorDetail>(ErrorDetail{f.detail});
        throw PlimoApiException(f.code, f.message, detail);
    }
}

std::vector<std::string> Runtime::callLog()
{
    std::lock_guard lock(m_logMutex);
    return m_log;
}

// Empties the list in memory only; the log file keeps its lines.
void Runtime::clearCallLog()
{
    std::lock_guard lock(m_logMutex);
    m_log.clear();
}

bool Runtime::hangs(const char* kind)
{
    std::lock_guard lock(mutex);
    return std::find(hangKinds.begin(), hangKinds.end(), kind) != hangKinds.end();
}

// Runs body on a thread of its own and returns the handle that cancelJob() takes. An exception
// that escapes body would end the process, as it would leave a std::thread.
JobHandle Runtime::startJob(std::function<void(Job&, JobHandle)> body)
{
    std::lock_guard lock(m_jobMutex);
    // A thread cannot join itself, so finished jobs are collected when the next one starts. The
    // join is short, because ended is set as the last step of the thread's function.
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if (it->second->ended) {
            it->second->thread.join();
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
    JobHandle handle;
    {
        std::lock_guard l(mutex);
        handle = nextHandle++;
    }
    auto job = std::make_shared<Job>();
    Job* raw = job.get();
    // The thread gets a plain pointer, and the job table keeps the Job alive until the thread is
    // joined. A shared pointer could make the thread the last owner, which would then destroy its
    // own joinable std::thread and terminate the process. The thread may run before the entry
    // below exists, but a cancelJob() from it waits for m_jobMutex and so finds the entry.
    job->thread = std::thread([raw, handle, body = std::move(body)] {
        body(*raw, handle);
        raw->ended = true;
    });
    m_jobs[handle] = job;
    return handle;
}

// Only raises the flag and does not wait; the body has to look at it. A handle that is unknown or
// already collected is ignored.
void Runtime::cancelJob(JobHandle handle)
{
    std::lock_guard lock(m_jobMutex);
    auto it = m_jobs.find(handle);
    if (it != m_jobs.end())
        it->second->cancel = true;
}

void Runtime::stopAllJobs()
{
    m_shutdown = true;
    std::map<JobHandle, std::shared_ptr<Job>> jobs;
    {
        std::lock_guard lock(m_jobMutex);
        // The table is emptied under the lock, but the threads are joined outside it. A body that
        // calls startJob() or cancelJob() while it ends would otherwise wait for a lock whose
        // holder is waiting for that body.
        jobs.swap(m_jobs);
    }
    for (auto& [h, j] : jobs) {
        j->cancel = true;
        if (j->thread.joinable())
            j->thread.join();
    }
    m_shutdown = false;
}

std::shared_ptr<Runtime> globalRuntime()
{
    static std::mutex m;
    static std::shared_ptr<Runtime> rt;
    // Held during the load too, so callers that arrive together wait for one load instead of each
    // starting their own. If it throws, rt stays empty and the next call reads the scenario
    // afresh.
    std::lock_guard lock(m);
    if (!rt) {
        // Kept only once loaded: a broken scenario fails every caller alike.
        auto loaded = std::make_shared<Runtime>();
        loaded->loadFromEnvironment();
        rt = loaded;
    }
    return rt;
}

}  // namespace ryx::detail

namespace ryx::sim {

// The environment's scenario is loaded first if the runtime is not there yet, so sections this
// text leaves out keep the values from it. With no path given, refreshRemotes() has no file to
// watch.
void loadScenarioText(const std::string& json) { detail::globalRuntime()->loadScenarioText(json, ""); }

void loadScenarioFile(const std::string& path)
{
    // The path is handed on as well as the text, so refreshRemotes() follows later changes to this
    // file.
    detail::globalRuntime()->loadScenarioText(Bramkit::FileTool::readFile(path, true), path);
}

void recordCalls(bool on) { detail::globalRuntime()->recordCalls(on); }
std::vector<std::string> callLog() { return detail::globalRuntime()->callLog(); }
void clearCallLog() { detail::globalRuntime()->clearCallLog(); }

std::string statusText()
{
    auto rt = detail::globalRuntime();
    std::lock_guard lock(rt->mutex);
    return detail::u8(rt->statusText);
}

}  // namespace ryx::sim
