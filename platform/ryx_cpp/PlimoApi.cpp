/*
 * Implements the client API as a thin layer over one shared runtime: methods pass their name and
 * arguments to enter, then read or change runtime state under its mutex. Getters hand out copies,
 * so a caller's edits count only once they are passed to a setter. Long operations copy what they
 * need under the lock and start a job that reports through a callback from its own run. An API
 * object with a remote state shares the same runtime but answers some calls from the matching
 * remote entry and refuses others. Project calls build on each other: select a project, then a
 * vehicle information, then ask for services.
 */
#include "platform/ryx_cpp/PlimoApi.h"

#include "platform/bramkit/Bramkit.h"
#include "platform/ryx_cpp/Runtime.h"
#include "platform/ryx_cpp/UserInfo.h"

#include <chrono>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace ryx {

using detail::u16;
using detail::u8;

// The text for what() is built from the member, because the parameter has already been moved from.
// The member holding it must therefore stay declared after the message member.
PlimoApiException::PlimoApiException(int32_t code, WString message, std::shared_ptr<ErrorDetail> detail)
    : m_code(code), m_message(std::move(message)), m_detail(std::move(detail)), m_what(u8(m_message))
{
}

namespace {

// Whole items only, and no more than the log keeps of a line: an item cut apart could show
// a part of a token that its masking would no longer find.
template <typename List, typename Text> std::string join(const List& v, Text text)
{
    // The size is tested before an item is added, so the item that crosses the limit is still kept
    // whole and the result can exceed the limit by that one item. Later items are dropped.
    std::string r;
    for (std::size_t i = 0; i < v.size() && r.size() <= detail::Runtime::LongestLogLine; ++i)
        r += (i ? "," : "") + u8(text(v[i]));
    return r;
}

std::string join(const std::vector<WString>& v)
{
    // The explicit reference return type keeps the lambda from copying each string.
    return join(v, [](const WString& w) -> const WString& { return w; });
}

std::string inputs(const std::vector<std::shared_ptr<ServiceInput>>& in)
{
    // A null input becomes an empty name instead of being skipped, so positions stay visible: A,
    // null, B gives "A,,B".
    std::vector<WString> names;
    for (const auto& i : in)
        names.push_back(i ? i->serviceName : u"");
    return join(names);
}

std::string b(bool v) { return v ? "true" : "false"; }

// Sleeps in small steps; false when the job was cancelled or the runtime shuts down.
bool runFor(detail::Runtime& rt, detail::Job& job, int ms)
{
    // The steady clock keeps the duration independent of changes to the system time.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (job.cancel || rt.shuttingDown())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Catches a cancel that arrived during the last sleep. With a duration of zero or less the
    // loop is skipped and this test alone decides.
    return !job.cancel;
}

// A hanging job never reports and ignores a cancel; it ends only with the runtime.
void hang(detail::Runtime& rt)
{
    while (!rt.shuttingDown())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Looks up the configured failure for a key. Null means that no error is configured, which the
// jobs treat as success.
std::shared_ptr<ErrorInfo> errorFor(const std::map<WString, WString>& errors, const WString& key)
{
    auto it = errors.find(key);
    if (it == errors.end())
        return nullptr;
    auto e = std::make_shared<ErrorInfo>();
    e->text = it->second;
    // Only the first bar splits: "a|b|c" gives the text "a" and the server text "b|c". Without a
    // bar the whole entry is the text and there is no server error.
    auto bar = it->second.find(u"|");
    if (bar != WString::npos) {  // "text|server text"
        e->text = it->second.substr(0, bar);
        e->serverError = std::make_shared<ErrorInfo>(ErrorInfo{it->second.substr(bar + 1), nullptr});
    }
    return e;
}

}  // namespace

// A null remote state makes this the local API; the methods branch on that pointer.
PlimoApi::PlimoApi(std::shared_ptr<detail::Runtime> runtime, std::shared_ptr<detail::RemoteState> remote)
    : m_rt(std::move(runtime)), m_remote(std::move(remote))
{
}

PlimoApi::~PlimoApi() = default;

// Guards operations that make sense only on the local API. Callers run it before enter, so a
// refused call never gets as far as enter.
void PlimoApi::requireLocal(const char* op) const
{
    if (m_remote)
        throw PlimoApiException(-20, u"Not available on a remote client API: " + u16(op));
}

// life -----------------------------------------------------------------------------------

void PlimoApi::initialize() { m_rt->enter("initialize"); }

void PlimoApi::deinitialize()
{
    // Servers go first, so that no diagnostic client can ask for new work while the jobs are being
    // stopped. The mutex is taken only after both stops: destroying a server joins its client
    // threads, and those take the same mutex to answer a command, so holding it here could
    // deadlock.
    m_rt->enter("deinitialize");
    m_rt->stopAllDiagServers();
    m_rt->stopAllJobs();
    std::lock_guard lock(m_rt->mutex);
    // A diagnostic command copies the handler pointer under this mutex before calling it, so a
    // request already under way keeps its handler alive after the reset.
    m_rt->handler.reset();
}

// The returned address is the one to keep, since stopServer finds the server by exactly that text.
// Asked for "localhost:0", the system picks a free port and the result names it, for example
// "localhost:40123". A broker URL comes back unchanged, with no local listener.
WString PlimoApi::startServer(const WString& address)
{
    requireLocal("startServer");
    m_rt->enter("startServer", {maskAddress(u8(address))});
    return m_rt->startDiagServer(address);
}

// Expects the text startServer returned; an address that is not registered throws with code -5.
void PlimoApi::stopServer(const WString& address)
{
    m_rt->enter("stopServer", {maskAddress(u8(address))});
    m_rt->stopDiagServer(address);
}

void PlimoApi::startSovdServer() { m_rt->enter("startSovdServer"); }
void PlimoApi::stopSovdServer() { m_rt->enter("stopSovdServer"); }

void PlimoApi::setServerHandler(std::shared_ptr<ServerHandler> handler)
{
    // A null handler is allowed and removes the current one. RUN and CANCEL are then answered with
    // UNHANDLED, while PING and STATUS work as before.
    m_rt->enter("setServerHandler", {handler ? "set" : "none"});
    std::lock_guard lock(m_rt->mutex);
    m_rt->handler = std::move(handler);
}

// Sets the text that diagnostic clients receive in reply to STATUS.
void PlimoApi::setStatusText(const WString& text)
{
    m_rt->enter("setStatusText", {u8(text)});
    std::lock_guard lock(m_rt->mutex);
    m_rt->statusText = text;
}

// settings -------------------------------------------------------------------------------

std::shared_ptr<ServerConfiguration> PlimoApi::getServerConfiguration()
{
    m_rt->enter("getServerConfiguration");
    // A shared lock is enough for copying, so several readers can do this at once while writers
    // are kept out.
    std::shared_lock lock(m_rt->mutex);
    return std::make_shared<ServerConfiguration>(m_rt->serverConfiguration);
}

std::shared_ptr<ClientSettings> PlimoApi::getSettings()
{
    m_rt->enter("getSettings");
    std::shared_lock lock(m_rt->mutex);
    return std::make_shared<ClientSettings>(m_rt->settings);
}

void PlimoApi::setSettings(std::shared_ptr<ClientSettings> s)
{
    // The null case is described to enter before it is rejected below, so the argument text must
    // not dereference the pointer unchecked.
    m_rt->enter("setSettings", {s ? "tracing=" + b(s->tracing) + " jobTracing=" + b(s->jobTracing) : "none"});
    if (!s)
        throw PlimoApiException(-6, u"No settings given");
    std::lock_guard lock(m_rt->mutex);
    m_rt->settings = *s;
}

void PlimoApi::applySettings() { m_rt->enter("applySettings"); }

// On a remote API only the port forwarding part is filled in, taken from the refreshed remote
// entry; the other fields keep their defaults. An unknown key, an unreachable remote or an earlier
// disconnect all end in code -21.
std::shared_ptr<ClientConfiguration> PlimoApi::getConfiguration()
{
    m_rt->enter("getConfiguration");
    std::lock_guard lock(m_rt->mutex);
    if (m_remote) {
        m_rt->refreshRemotes();
        for (const auto& r : m_rt->remotes)
            if (r.key() == m_remote->key && r.reachable && !m_remote->disconnected) {
                auto c = std::make_shared<ClientConfiguration>();
                c->portForwarding = r.portForwarding;
                return c;
            }
        throw PlimoApiException(-21, u"Remote client API does not answer: " + m_remote->key);
    }
    return std::make_shared<ClientConfiguration>(m_rt->configuration);
}

void PlimoApi::setConfiguration(std::shared_ptr<ClientConfiguration> c)
{
    requireLocal("setConfiguration");
    m_rt->enter("setConfiguration",
                {c ? "tracing=" + b(c->tracing) + " browseProjects=" + b(c->browseProjects) : "none"});
    if (!c)
        throw PlimoApiException(-6, u"No configuration given");
    std::lock_guard lock(m_rt->mutex);
    m_rt->configuration = *c;
}

void PlimoApi::applyConfiguration() { m_rt->enter("applyConfiguration"); }

std::shared_ptr<FeatureSwitches> PlimoApi::getFeatureSwitches()
{
    m_rt->enter("getFeatureSwitches");
    std::shared_lock lock(m_rt->mutex);
    return std::make_shared<FeatureSwitches>(m_rt->featureSwitches);
}

void PlimoApi::setFeatureSwitches(std::shared_ptr<FeatureSwitches> s)
{
    // Flattens the switches of all groups into one list such as "x=true,y=false"; group boundaries
    // are not kept. A null argument leaves the text empty and is rejected after enter.
    std::string text;
    if (s)
        for (const auto& g : s->groups)
            for (const auto& sw : g.switches)
                text += (text.empty() ? "" : ",") + u8(sw.name) + "=" + b(sw.enabled);
    m_rt->enter("setFeatureSwitches", {text});
    if (!s)
        throw PlimoApiException(-6, u"No feature switches given");
    std::lock_guard lock(m_rt->mutex);
    m_rt->featureSwitches = *s;
}

void PlimoApi::applyFeatureSwitches() { m_rt->enter("applyFeatureSwitches"); }

void PlimoApi::installUpdates(const std::vector<std::shared_ptr<UpdatePackageInfo>>& packages)
{
    // Gives the lambda below something lasting to refer to when a package is null, since it
    // returns a reference.
    static const WString none;
    auto path = [](const std::shared_ptr<UpdatePackageInfo>& p) -> const WString& { return p ? p->packagePath : none; };
    m_rt->enter("installUpdates", {join(packages, path)});
    // Stops at the first path that is not valid and names it in the exception. A null package is
    // checked as an empty path.
    for (const auto& p : packages)
        if (!Bramkit::FileTool::isFilePathValid(u8(path(p))))
            throw PlimoApiException(-30, u"Update package not found: " + path(p));
}

// info -----------------------------------------------------------------------------------

WString PlimoApi::getServerVersion()
{
    m_rt->enter("getServerVersion");
    std::shared_lock lock(m_rt->mutex);
    return m_rt->serverVersion;
}

std::vector<std::shared_ptr<VersionRecord>> PlimoApi::getDpduVersion()
{
    m_rt->enter("getDpduVersion");
    std::shared_lock lock(m_rt->mutex);
    std::vector<std::shared_ptr<VersionRecord>> r;
    for (const auto& v : m_rt->dpduVersions)
        r.push_back(std::make_shared<VersionRecord>(v));
    return r;
}

std::shared_ptr<DeviceInfo> PlimoApi::getDeviceInfo()
{
    m_rt->enter("getDeviceInfo");
    std::shared_lock lock(m_rt->mutex);
    return std::make_shared<DeviceInfo>(DeviceInfo{m_rt->cosVersion, m_rt->hardwareType});
}

// projects -------------------------------------------------------------------------------

std::vector<std::shared_ptr<Project>> PlimoApi::getProjects()
{
    m_rt->enter("getProjects");
    std::lock_guard lock(m_rt->mutex);
    std::vector<std::shared_ptr<Project>> r;
    for (const auto& p : m_rt->projects)
        r.push_back(std::make_shared<Project>(Project{p.name}));
    return r;
}

WString PlimoApi::getSelectedProject()
{
    m_rt->enter("getSelectedProject");
    std::lock_guard lock(m_rt->mutex);
    return m_rt->selectedProject;
}

// An empty name clears the selection. An unknown name throws before anything is changed, so the
// previous project and vehicle information stay selected.
void PlimoApi::selectProject(const WString& name)
{
    m_rt->enter("selectProject", {u8(name)});
    std::lock_guard lock(m_rt->mutex);
    if (!name.empty() && !m_rt->findProject(name))
        throw PlimoApiException(10, u"Project not found: " + name);
    m_rt->selectedProject = name;
    // The vehicle information was chosen within the previous project. It is cleared even when the
    // same project is selected again, so it has to be chosen anew after each call.
    m_rt->selectedVehicleInformation.clear();
}

bool PlimoApi::prepareProjectSelection()
{
    m_rt->enter("prepareProjectSelection");
    return true;
}

std::shared_ptr<ProjectDetails> PlimoApi::getProjectDetails()
{
    m_rt->enter("getProjectDetails");
    std::lock_guard lock(m_rt->mutex);
    const auto* p = m_rt->selected();
    if (!p)
        throw PlimoApiException(11, u"No project selected");
    auto d = std::make_shared<ProjectDetails>();
    d->name = p->name;
    for (const auto& v : p->vehicleInformations)
        d->vehicleInformations.push_back(v.name);
    return d;
}

// Works without a selected project and leaves the selection alone. An unknown name gives code 10,
// whereas getProjectDetails gives code 11 when nothing is selected.
std::shared_ptr<ProjectDetails> PlimoApi::getProjectDetailsByName(const WString& name)
{
    m_rt->enter("getProjectDetailsByName", {u8(name)});
    std::lock_guard lock(m_rt->mutex);
    const auto* p = m_rt->findProject(name);
    if (!p)
        throw PlimoApiException(10, u"Project not found: " + name);
    auto d = std::make_shared<ProjectDetails>();
    d->name = p->name;
    for (const auto& v : p->vehicleInformations)
        d->vehicleInformations.push_back(v.name);
    return d;
}

// Needs a selected project. An unknown name throws code 12 and keeps the earlier choice;
// getServices later reads the name stored here.
void PlimoApi::selectVehicleInformation(const WString& name)
{
    m_rt->enter("selectVehicleInformation", {u8(name)});
    std::lock_guard lock(m_rt->mutex);
    const auto* p = m_rt->selected();
    if (!p)
        throw PlimoApiException(11, u"No project selected");
    for (const auto& v : p->vehicleInformations)
        if (v.name == name) {
            m_rt->selectedVehicleInformation = name;
            return;
        }
    throw PlimoApiException(12, u"Vehicle information not found: " + name);
}

// Lists the direct subfolders of the selected project's folder and, on request, the regular files
// directly inside each. Deeper levels are not visited, and files lying beside the subfolders are
// not reported.
std::vector<std::shared_ptr<ProjectFolder>> PlimoApi::getProjectContent(bool withFiles)
{
    m_rt->enter("getProjectContent", {b(withFiles)});
    // The path is copied out so that the disk is read without holding the mutex. The project
    // pointer belongs to the runtime and must not be used once the lock is released.
    std::string folder;
    {
        std::lock_guard lock(m_rt->mutex);
        const auto* p = m_rt->selected();
        if (!p)
            throw PlimoApiException(11, u"No project selected");
        folder = p->folder;
    }
    std::vector<std::shared_ptr<ProjectFolder>> r;
    std::error_code ec;
    // A project without a folder, or whose folder does not exist, counts as empty and is not an
    // error.
    if (folder.empty() || !fs::is_directory(folder, ec))
        return r;
    std::vector<fs::path> dirs;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_directory(ec))
            dirs.push_back(e.path());
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(dirs.begin(), dirs.end());
    for (const auto& d : dirs) {
        auto f = std::make_shared<ProjectFolder>();
        f->name = u16(d.filename().string());
        if (withFiles) {
            std::vector<fs::path> files;
            // With the error code overload a directory that cannot be opened gives an empty range,
            // so the folder is still listed, just without files.
            for (const auto& e : fs::directory_iterator(d, ec))
                if (e.is_regular_file(ec))
                    files.push_back(e.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files)
                f->files.push_back({true, u16(file.filename().string()), u16(file.string())});
        }
        r.push_back(f);
    }
    return r;
}

std::vector<WString> PlimoApi::importFlashFiles(const std::vector<WString>& files)
{
    m_rt->enter("importFlashFiles", {join(files)});
    return files;
}

std::vector<std::shared_ptr<Target>> PlimoApi::getTargets()
{
    m_rt->enter("getTargets");
    std::lock_guard lock(m_rt->mutex);
    std::vector<std::shared_ptr<Target>> r;
    // Without a selected project the list is simply empty; unlike getProjectDetails, this does not
    // throw.
    if (const auto* p = m_rt->selected())
        for (const auto& t : p->targets)
            r.push_back(std::make_shared<Target>(Target{t.name, t.state}));
    return r;
}

void PlimoApi::setTargetFilters(const std::vector<std::shared_ptr<TargetFilter>>& filters)
{
    std::vector<WString> v;
    // Each filter is written as name and kind, so name "x" with kind 2 becomes "x/2"; a null
    // filter leaves an empty item.
    for (const auto& f : filters)
        v.push_back(f ? f->name + u"/" + u16(std::to_string(f->kind)) : u"");
    m_rt->enter("setTargetFilters", {join(v)});
}

std::shared_ptr<TargetDetails> PlimoApi::getTargetDetails(const WString& target)
{
    m_rt->enter("getTargetDetails", {u8(target)});
    std::lock_guard lock(m_rt->mutex);
    // With no project selected the search is skipped, so that case ends in the same code 13 as an
    // unknown target.
    if (const auto* p = m_rt->selected())
        for (const auto& t : p->targets)
            if (t.name == target)
                return std::make_shared<TargetDetails>(TargetDetails{t.ecu, t.variant});
    throw PlimoApiException(13, u"Target not found: " + target);
}

// Collects the sessions of every target whose ECU and variant both match. Two targets sharing both
// contribute one after the other, so a session can appear twice; no match gives an empty list.
std::vector<std::shared_ptr<FlashSession>> PlimoApi::getFlashSessions(const WString& ecu, const WString& variant)
{
    m_rt->enter("getFlashSessions", {u8(ecu), u8(variant)});
    std::lock_guard lock(m_rt->mutex);
    std::vector<std::shared_ptr<FlashSession>> r;
    if (const auto* p = m_rt->selected())
        for (const auto& t : p->targets)
            if (t.ecu == ecu && t.variant == variant)
                for (const auto& s : t.sessions)
                    r.push_back(std::make_shared<FlashSession>(FlashSession{s}));
    return r;
}

std::vector<std::shared_ptr<Service>> PlimoApi::getServices(const WString& target, const WString& name,
                                                            const std::vector<WString>& names, bool flag)
{
    m_rt->enter("getServices", {u8(target), u8(name), join(names), b(flag)});
    std::lock_guard lock(m_rt->mutex);
    std::vector<std::shared_ptr<Service>> r;
    const auto* p = m_rt->selected();
    if (!p)
        throw PlimoApiException(11, u"No project selected");
    // The project check comes first, so a missing selection throws whatever the target is. Any
    // target other than this one has no services here. The name, the name list and the flag reach
    // only enter and do not narrow the result.
    if (target != u"#OTX")
        return r;
    for (const auto& v : p->vehicleInformations)
        if (v.name == m_rt->selectedVehicleInformation)
            for (const auto& s : v.otx)
                r.push_back(std::make_shared<Service>(Service{s}));
    return r;
}

// jobs -----------------------------------------------------------------------------------

void PlimoApi::connectVehicle() { m_rt->enter("connectVehicle"); }

std::vector<std::shared_ptr<QuickTestResult>> PlimoApi::identifyVehicle(const std::vector<WString>* targets,
                                                                        PerformQuickTestCallback*)
{
    // The target list may be null; enter then receives the same empty text as for an empty list.
    m_rt->enter("identifyVehicle", {targets ? join(*targets) : ""});
    return {};
}

// Gives one result for each input, in the same order. A null input or an empty request becomes a
// result with an error, so one bad entry does not stop the others.
std::vector<std::shared_ptr<ServiceResult>> PlimoApi::executeServiceSync(
    const WString& target, const std::vector<std::shared_ptr<ServiceInput>>& in)
{
    m_rt->enter("executeServiceSync", {u8(target), inputs(in)});
    std::vector<std::shared_ptr<ServiceResult>> r;
    std::lock_guard lock(m_rt->mutex);
    for (const auto& i : in) {
        auto res = std::make_shared<ServiceResult>();
        res->serviceName = i ? i->serviceName : u"";
        if (!i || i->request.empty()) {
            res->error = std::make_shared<ErrorInfo>(ErrorInfo{u"Empty request", nullptr});
        } else {
            ServiceResponse resp;
            // A positive UDS response starts with the request's service id plus 0x40, followed
            // here by the rest of the request: 22 F1 90 becomes 62 F1 90. The cast keeps the sum
            // within one byte.
            resp.bytes = {static_cast<uint8_t>(i->request[0] + 0x40)};
            resp.bytes.insert(resp.bytes.end(), i->request.begin() + 1, i->request.end());
            static const std::vector<uint8_t> readVin = {0x22, 0xF1, 0x90};
            // The whole request has to match, so the VIN is appended only for these exact three
            // bytes on this target; a longer request is merely echoed.
            if (target == u"UDS_CAN_D" && i->request == readVin)
                resp.bytes.insert(resp.bytes.end(), m_rt->vin.begin(), m_rt->vin.end());
            res->responses.push_back(resp);
        }
        r.push_back(res);
    }
    return r;
}

// Returns the job's handle at once; the result comes later in a single final report. The callback
// is held as a plain pointer, so it must stay valid until that report has returned. It may be
// null.
JobHandle PlimoApi::executeService(const WString& target, const std::vector<std::shared_ptr<ServiceInput>>& in,
                                   ExecuteServiceCallback* callback)
{
    m_rt->enter("executeService", {u8(target), inputs(in)});
    bool hangs = m_rt->hangs("service");
    // The names are copied because the job runs after this call has returned, when the caller may
    // have changed the inputs.
    std::vector<WString> names;
    for (const auto& i : in)
        names.push_back(i ? i->serviceName : u"");
    int ms;
    std::map<WString, WString> errors;
    {
        // Duration and errors are fixed here, so later changes to the runtime's values do not
        // affect a job already started.
        std::lock_guard lock(m_rt->mutex);
        ms = m_rt->jobDurationMs;
        errors = m_rt->serviceErrors;
    }
    // The job captures the runtime and not this object, so the API object may be destroyed while
    // the job still runs.
    auto rt = m_rt;
    return m_rt->startJob([rt, hangs, names, ms, errors, callback](detail::Job& job, JobHandle h) {
        if (hangs)
            return hang(*rt);
        bool complete = runFor(*rt, job, ms);
        std::vector<std::shared_ptr<ServiceResult>> results;
        // A cancelled job still reports, but with an empty result list.
        if (complete)
            for (const auto& n : names) {
                auto r = std::make_shared<ServiceResult>();
                r->serviceName = n;
                r->error = errorFor(errors, n);
                if (!r->error)
                    r->responses.push_back({{0x71, 0x01}});
                results.push_back(r);
            }
        rt->log("report\texecuteService\t" + std::to_string(h) + (complete ? "\tdone" : "\tcancelled"));
        if (callback)
            callback->report(results, h, nullptr, true);
    });
}

JobHandle PlimoApi::performQuickTest(const std::vector<WString>& targets, std::shared_ptr<QuicktestConfig> config,
                                     PerformQuickTestCallback* callback)
{
    std::string cfg;
    // The mask and options appear only if a DTC read configuration is given; without any
    // configuration the text stays empty.
    if (config) {
        std::ostringstream s;
        s << "steps=" << config->stepMask;
        if (config->dtcReadConfig)
            s << " dtcMask=" << config->dtcReadConfig->statusMask << " options=" << b(config->dtcReadConfig->firstOption)
              << "," << b(config->dtcReadConfig->secondOption);
        s << " testTypes=";
        for (std::size_t i = 0; i < config->testTypes.size(); ++i)
            s << (i ? "," : "") << config->testTypes[i];
        cfg = s.str();
    }
    m_rt->enter("performQuickTest", {join(targets), cfg});
    bool hangs = m_rt->hangs("quickTest");
    int ms;
    std::map<WString, WString> errors;
    {
        std::lock_guard lock(m_rt->mutex);
        ms = m_rt->jobDurationMs;
        errors = m_rt->quickTestErrors;
    }
    auto rt = m_rt;
    return m_rt->startJob([rt, hangs, targets, ms, errors, callback](detail::Job& job, JobHandle h) {
        if (hangs)
            return hang(*rt);
        std::vector<std::shared_ptr<QuickTestResult>> results;
        bool complete = true;
        for (const auto& t : targets) {
            // The duration is shared among the targets: 1000 ms over three gives 334 ms each. The
            // added 1 keeps a step from shrinking to zero when there are more targets than
            // milliseconds. Dividing by the size is fine here, as the loop body runs only when
            // there is a target.
            if (!(complete = runFor(*rt, job, ms / static_cast<int>(targets.size()) + 1)))
                break;
            auto r = std::make_shared<QuickTestResult>();
            r->targetName = t;
            r->error = errorFor(errors, t);
            // Finished targets stay in the list after a cancel: stopped during the third of five,
            // the job reports two results.
            results.push_back(r);
        }
        rt->log("report\tperformQuickTest\t" + std::to_string(h) + (complete ? "\tdone" : "\tcancelled"));
        if (callback)
            callback->report(results, h, nullptr, true);
    });
}

JobHandle PlimoApi::executeFlashSessions(const WString& target, const std::vector<WString>& sessions,
                                         std::shared_ptr<void>, ExecuteFlashSessionsCallback* callback)
{
    m_rt->enter("executeFlashSessions", {u8(target), join(sessions)});
    bool hangs = m_rt->hangs("flash");
    int ms;
    std::shared_ptr<ErrorInfo> error;
    {
        std::lock_guard lock(m_rt->mutex);
        ms = m_rt->jobDurationMs;
        // The error is looked up by target, not by session, and is attached only to the final
        // report.
        error = errorFor(m_rt->flashErrors, target);
    }
    auto rt = m_rt;
    return m_rt->startJob([rt, hangs, sessions, ms, error, callback](detail::Job& job, JobHandle h) {
        if (hangs)
            return hang(*rt);
        bool complete = true;
        std::shared_ptr<FlashResult> last;
        for (const auto& s : sessions) {
            // Every session takes about the full duration in four steps: with 1000 ms each step
            // lasts 251 ms, so two sessions need about 2008 ms.
            for (uint16_t pct = 25; pct <= 100 && complete; pct += 25) {
                complete = runFor(*rt, job, ms / 4 + 1);
                last = std::make_shared<FlashResult>(FlashResult{complete ? pct : uint16_t(0), s, nullptr});
                // The last session's 100 percent is held back for the final report, so two
                // sessions give seven interim reports and one final one. Comparing addresses
                // instead of names keeps this right when the same session is listed twice.
                if (complete && callback && !(pct == 100 && &s == &sessions.back()))
                    callback->report({last}, h, nullptr, false);
            }
            if (!complete)
                break;
        }
        // With no sessions the loop never creates a result; the code below needs one to attach an
        // error to and to report.
        if (!last)
            last = std::make_shared<FlashResult>();
        // A configured error takes precedence over the cancel message. The result changed here has
        // not been reported yet, so nothing the callback already received is altered.
        if (error)
            last->error = error;
        else if (!complete)
            last->error = std::make_shared<ErrorInfo>(ErrorInfo{u"Flash job cancelled", nullptr});
        rt->log("report\texecuteFlashSessions\t" + std::to_string(h) + (complete ? "\tdone" : "\tcancelled"));
        if (callback)
            callback->report({last}, h, nullptr, true);
    });
}

void PlimoApi::cancelJobs(const std::vector<JobHandle>& jobs)
{
    std::string list;
    for (auto j : jobs)
        list += (list.empty() ? "" : ",") + std::to_string(j);
    m_rt->enter("cancelJobs", {list});
    // Running jobs notice the cancel in their next short wait and still send their final report; a
    // hanging job ignores it.
    for (auto j : jobs)
        m_rt->cancelJob(j);
}

WString PlimoApi::createVehicleReport(const WString& reportName, std::shared_ptr<QuicktestConfig> config,
                                      const std::vector<std::shared_ptr<QuickTestResult>>& results,
                                      std::shared_ptr<VehicleReportConfig> reportConfig)
{
    m_rt->enter("createVehicleReport",
                {u8(reportName), std::to_string(results.size()),
                 reportConfig ? u8(reportConfig->firstText) + "," + u8(reportConfig->secondText) + "," +
                                    std::to_string(reportConfig->scope)
                              : ""});
    return u"Vehicle report " + reportName + u" with " + u16(std::to_string(results.size())) + u" results";
}

std::shared_ptr<StartServiceResult> PlimoApi::startService(const WString& target,
                                                           const std::vector<std::shared_ptr<ServiceInput>>& in)
{
    m_rt->enter("startService", {u8(target), inputs(in)});
    std::lock_guard lock(m_rt->mutex);
    // The handle comes from the same counter as port forwarding handles, so the two kinds never
    // share a number while the counter does not wrap.
    return std::make_shared<StartServiceResult>(StartServiceResult{m_rt->nextHandle++});
}

void PlimoApi::stopService(uint64_t handle) { m_rt->enter("stopService", {std::to_string(handle)}); }

// remote ---------------------------------------------------------------------------------

std::vector<std::shared_ptr<RemoteServer>> PlimoApi::getRemoteServers()
{
    requireLocal("getRemoteServers");
    m_rt->enter("getRemoteServers");
    std::lock_guard lock(m_rt->mutex);
    m_rt->refreshRemotes();
    std::vector<std::shared_ptr<RemoteServer>> r;
    // Disabled and unreachable remotes are listed too; connectRemoteApi is stricter and accepts
    // only enabled, reachable ones.
    for (const auto& d : m_rt->remotes)
        r.push_back(std::make_shared<RemoteServer>(RemoteServer{d.enabled, d.address, d.ports}));
    return r;
}

std::shared_ptr<PlimoApi> PlimoApi::connectRemoteApi(const WString& key)
{
    requireLocal("connectRemoteApi");
    m_rt->enter("connectRemoteApi", {maskAddress(u8(key))});
    std::lock_guard lock(m_rt->mutex);
    m_rt->refreshRemotes();
    // The new API shares this runtime but gets a remote state of its own, so disconnecting it does
    // not affect another API connected with the same key. No match returns null instead of
    // throwing, so callers must check.
    for (const auto& d : m_rt->remotes)
        if (d.key() == key && d.enabled && d.reachable)
            return std::make_shared<PlimoApi>(m_rt, std::make_shared<detail::RemoteState>(detail::RemoteState{key}));
    return nullptr;
}

std::shared_ptr<PortForwardings> PlimoApi::getPortForwardings()
{
    m_rt->enter("getPortForwardings", {m_remote ? maskAddress(u8(m_remote->key)) : ""});
    std::lock_guard lock(m_rt->mutex);
    auto r = std::make_shared<PortForwardings>();
    if (!m_remote) {
        r->groups = m_rt->portForwardings;
        return r;
    }
    m_rt->refreshRemotes();
    for (const auto& d : m_rt->remotes)
        if (d.key() == m_remote->key && d.reachable && !m_remote->disconnected) {
            r->groups = d.groups;
            // Forwardings made through createPortForwarding are shown as an extra group holding
            // only their target ports: 8080 to 80 appears as 80. The group is added to the
            // returned copy, not to the remote entry, and is left out when empty.
            PortForwardingGroup created{u"created", {}};
            for (const auto& f : m_rt->createdForwardings[m_remote->key])
                created.entries.push_back({f.targetPort});
            if (!created.entries.empty())
                r->groups.push_back(created);
            return r;
        }
    throw PlimoApiException(-21, u"Remote client API does not answer: " + m_remote->key);
}

std::shared_ptr<PortForwardingHandle> PlimoApi::createPortForwarding(uint16_t sourcePort, uint16_t targetPort)
{
    m_rt->enter("createPortForwarding",
                {m_remote ? maskAddress(u8(m_remote->key)) : "", std::to_string(sourcePort), std::to_string(targetPort)});
    if (!m_remote)
        throw PlimoApiException(-22, u"Port forwardings are created on a remote client API");
    std::lock_guard lock(m_rt->mutex);
    auto h = std::make_shared<PortForwardingHandle>(
        PortForwardingHandle{m_remote->key, sourcePort, targetPort, m_rt->nextHandle++});
    // Stored by remote key, not by API object, so every API connected with that key sees the
    // entry. Repeated calls with the same ports add further entries, each with its own handle.
    m_rt->createdForwardings[m_remote->key].push_back(*h);
    return h;
}

// Has no effect on the local API beyond enter, and repeating it changes nothing. The flag is set
// under the runtime mutex because the remote getters read it under that lock; nothing here resets
// it, so a new connection needs connectRemoteApi.
void PlimoApi::disconnect()
{
    m_rt->enter("disconnect", {m_remote ? maskAddress(u8(m_remote->key)) : ""});
    if (m_remote) {
        std::lock_guard lock(m_rt->mutex);
        m_remote->disconnected = true;
    }
}

// Hands out one local API for the whole process, created on first use; diagnostic commands pass
// this same object to the server handler. The lock makes simultaneous first calls agree on one
// object, and if creation throws, the pointer stays empty and the next call tries again.
std::shared_ptr<PlimoApi> getPlimoApi()
{
    static std::mutex m;
    static std::shared_ptr<PlimoApi> api;
    std::lock_guard lock(m);
    if (!api)
        api = std::make_shared<PlimoApi>(detail::globalRuntime());
    return api;
}

void RyxGlobals::init() { detail::globalRuntime(); }

}  // namespace ryx
