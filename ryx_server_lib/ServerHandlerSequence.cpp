/*
 * Runs scripted sequences of vehicle actions (select a project, execute a service, quick-test,
 * flash, unlock) for start-up, diagnostic clients and two proximity-sensor buttons. runSequence
 * loads a script and hands its actions one by one to the run methods; those that start a job
 * publish it in m_runningJob and wait on a reporter member. One watch thread per button calls
 * runSequence through runButtonSequence. Cancels and shutdown set flags that the steps look at
 * between calls, and after a limit they abandon the reporters of a job that hangs. m_sequenceLock
 * lets one sequence run at a time; m_selectionMutex guards the selected project.
 */
#include "ryx_server_lib/ServerHandlerSequence.h"

#include "platform/settara/Settara.h"
#include "ryx_server_lib/Console.h"
#include "ryx_server_lib/ContainedPath.h"
#include "ryx_server_lib/Device.h"
#include "platform/ryx_cpp/Settings.h"
#include "ryx_server_lib/Utf8.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>

// Macros rather than functions, so that __LINE__ gives the line of the call. The text is a printf
// format: strings go in through c_str().
#define INFO(...) Bramkit::TraceHelper::InfoTrace("ryx_server_lib/ServerHandlerSequence", __LINE__, __VA_ARGS__)
#define ERROR_TRACE(...) \
    Bramkit::TraceHelper::ErrorTrace("ryx_server_lib/ServerHandlerSequence", __LINE__, __VA_ARGS__)

namespace ryx_server {

using ryx::PlimoApiException;

std::chrono::milliseconds jobWaitLimit()
{
    return ryx::millisecondsSetting("RYX_SERVER_JOB_WAIT_MS", std::chrono::milliseconds(5000));
}

namespace {

// Answer of lookup for a name that is in no table. In a bit mask it sets the whole mask, so an
// unknown name widens a request instead of being dropped.
constexpr uint32_t AllBits = 0xFFFFFFFFu;
// How long a sequence asked for over the diagnostic port waits for the one that runs.
constexpr std::chrono::seconds SequenceLockWait{5};

// No table here holds AllBits as a value of its own; a caller that must not act on an unknown name
// passes known and checks it.
uint32_t lookup(const std::map<WString, uint32_t>& table, const WString& name, bool* known = nullptr)
{
    auto it = table.find(name);
    if (known)
        *known = it != table.end();
    return it == table.end() ? AllBits : it->second;
}

}  // namespace

// Apart from Empty, which adds nothing, each name is one bit, so runQuicktest ORs the results:
// Pending and Confirmed give 4 | 8 = 12.
uint32_t parseDtcStatus(const WString& name)
{
    // Built once, at the first call; the language makes other threads that arrive meanwhile wait
    // for it.
    static const std::map<WString, uint32_t> table = {
        {u"Empty", 0},
        {u"TestFailed", 1},
        {u"TestFailedThisMonitoringCycle", 2},
        {u"Pending", 4},
        {u"Confirmed", 8},
        {u"TestNotCompletedSinceLastClear", 16},
        {u"TestFailedSinceLastClear", 32},
        {u"TestNotCompletedThisMonitoringCycle", 64},
        {u"WarningIndicatorRequested", 128},
    };
    return lookup(table, name);
}

// Bits for the step mask: IdentValues and ClearErrors give 1 | 32 = 33. An unknown name returns
// all bits, ClearErrors among them, so look at known before using the result.
uint32_t parseReportSection(const WString& name, bool* known)
{
    static const std::map<WString, uint32_t> table = {
        {u"IdentValues", 1},         {u"CurrentDtcs", 2},     {u"SupportedDtcs", 4},
        {u"CodingStrings", 8},       {u"ClearErrors", 32},    {u"AdditionalServices", 64},
        {u"PreActions", 128},        {u"PostActions", 256},   {u"ReadFingerprint", 512},
        {u"ReadFlashId", 1024},      {u"VehicleReportServices", 2048},
    };
    return lookup(table, name, known);
}

// These values are consecutive numbers, not bits: 3 is SWT_DelDTCs and not SWT_Initial with
// SWT_Final. runQuicktest puts the result in a list instead of ORing it.
uint32_t parseTestType(const WString& name)
{
    static const std::map<WString, uint32_t> table = {
        {u"Undefined", 0}, {u"SWT_Initial", 1}, {u"SWT_Final", 2},          {u"SWT_DelDTCs", 3}, {u"Tool", 4},
        {u"Tool_DelDTCs", 5}, {u"CVCR", 6},     {u"ECU_Identification", 7}, {u"ReadDTC", 8},
    };
    return lookup(table, name);
}

// Alternatives, not bits: All is 1, although In is 2 and Out is 3.
uint32_t parseReportScope(const WString& name)
{
    static const std::map<WString, uint32_t> table = {{u"In", 2}, {u"Out", 3}, {u"All", 1}};
    return lookup(table, name);
}

ServerHandlerSequence::ServerHandlerSequence() = default;

// The watch threads use this object, so they have to be joined before its members go.
ServerHandlerSequence::~ServerHandlerSequence() { stopScriptThreads(); }

void ServerHandlerSequence::onServerEvent(int32_t, std::shared_ptr<void>, std::shared_ptr<void>) {}
void ServerHandlerSequence::onIgnoredEvent(std::shared_ptr<void>, std::shared_ptr<void>) {}

// LED ----------------------------------------------------------------------------------

void ServerHandlerSequence::setLedColor(const std::string& basePath, const LedColor& color)
{
    // The channel names are appended as they are, so base has to end with a slash.
    std::string base = devicePath(basePath);
    const char* channels[] = {"red/brightness", "green/brightness", "blue/brightness"};
    int values[] = {color.red, color.green, color.blue};
    // -1 marks a channel that is not open. The closing loop skips it, and descriptors opened
    // beside a failed one are still closed.
    int fds[3] = {-1, -1, -1};
    bool all = true;
    for (int i = 0; i < 3; ++i) {
        // Without O_CREAT: a device without this LED gets no stray files.
        fds[i] = ::open((base + channels[i]).c_str(), O_WRONLY | O_CLOEXEC);
        all = all && fds[i] >= 0;
    }
    // All three channels are opened before one is written: with a channel missing, the LED keeps
    // its colour instead of showing a mix.
    if (all)
        for (int i = 0; i < 3; ++i) {
            std::string v = std::to_string(values[i]);
            // A sysfs attribute ignores the truncation; a plain file needs it.
            int t = ::ftruncate(fds[i], 0);
            // A failed write is dropped, so an LED that cannot be set does not end a sequence.
            ssize_t n = ::pwrite(fds[i], v.data(), v.size(), 0);
            (void)t;
            (void)n;
        }
    for (int fd : fds)
        if (fd >= 0)
            ::close(fd);
}

// Held services and the common exception report -------------------------------------------

void ServerHandlerSequence::runServiceList(std::shared_ptr<PlimoApi> api, const WString& target,
                                           const WString& serviceName, uint64_t* handle)
{
    // On a stop, or without a result, *handle keeps its value. Callers start with 0, which means
    // that no service is held.
    if (stopping())
        return;
    auto input = std::make_shared<ryx::ServiceInput>();
    input->serviceName = serviceName;
    // The service stays started after this returns; the caller ends it with stopService and the
    // handle.
    auto result = api->startService(target, {input});
    if (result && handle)
        *handle = result->handle;
}

void ServerHandlerSequence::reportException(std::shared_ptr<PlimoApi> api, const PlimoApiException& e)
{
    WString text = u"Exception caught: " + e.getText();
    printLine(exceptionLine(e));
    // With 0 here a later cancelRunningJob returns at once instead of cancelling a job that nobody
    // waits for any more.
    m_runningJob = 0;
    try {
        api->setStatusText(text);
    } catch (const PlimoApiException&) {
        // the status is only informative; the failure is reported already
    }
}

std::string scriptsFolder()
{
    return Bramkit::PathString(Bramkit::SystemInformation::getConfigPath()).changeDir("RyxServerScripts").str();
}

// Sequence runner ------------------------------------------------------------------------

bool ServerHandlerSequence::runSequence(const WString& name, std::shared_ptr<PlimoApi> api, ScriptOrigin origin)
{
    // Deferred, since the branches below take the lock differently: blocking, or in slices with a
    // time limit. It is taken before m_selectionMutex; a method that took both the other way round
    // could deadlock.
    std::unique_lock lock(m_sequenceLock, std::defer_lock);
    if (origin != ScriptOrigin::Outside || !ryx::sequenceRequested()) {
        // Start-up and the buttons wait their turn.
        lock.lock();
    } else {
        // A diagnostic client waits for the running sequence a while, then is told that one runs; one
        // that hung up meanwhile is not waited for.
        auto until = std::chrono::steady_clock::now() + SequenceLockWait;
        // Slices of 50 ms let the wait notice a shutdown or a client that hung up. After 5 s
        // without the lock the client gets the busy error as an exception.
        while (!lock.try_lock_for(std::chrono::milliseconds(50))) {
            if (m_shuttingDown || ryx::sequenceRequesterGone())
                return false;
            if (std::chrono::steady_clock::now() >= until)
                throw PlimoApiException(ryx::SequenceBusyCode, u"Another sequence runs");
        }
        // The client may have hung up during the very slice that got the lock.
        if (ryx::sequenceRequesterGone())
            return false;
    }
    // Sequences that waited for the lock while the server began to stop do not start.
    if (m_shuttingDown)
        return false;
    // The actions select a project and work on it; nothing else may select meanwhile.
    std::lock_guard selection(m_selectionMutex);
    // Sets m_sequenceSelects for the length of this call and restores the former value on each way
    // out, an exception included.
    struct Selecting {
        std::atomic<bool>& flag;
        bool before;
        explicit Selecting(std::atomic<bool>& f) : flag(f), before(f.exchange(true)) {}
        ~Selecting() { flag = before; }
    } selecting(m_sequenceSelects);
    std::string name8 = utf8(name);
    INFO("-> Running sequence: %s", name8.c_str());
    api->setStatusText(u"Running sequence: " + name);

    // What a client asks for again and again does not fill the console.
    auto refusal = origin == ScriptOrigin::Outside ? printRefusal : printLine;
    std::string path;
    // A name from outside has to resolve to a path inside the scripts folder. A null character is
    // refused as well: file calls would end the name there and open another path than the one
    // checked.
    if (origin == ScriptOrigin::Outside) {
        // Also where a link in the scripts folder points elsewhere.
        if (name.find(u'\0') != WString::npos || containedPath(scriptsFolder(), name8).empty()) {
            ERROR_TRACE("Refused script name: %s", shownName(name8).c_str());
            refusal("Refused script name: " + shownName(name8));
            setLedColor(LedBasePath, LedRed);
            return false;
        }
        path = Bramkit::PathString(scriptsFolder()).changeDir(name8).str();
    } else if (Bramkit::FileTool::isFilePathValid(name8)) {
        // Other origins may name a full path: a valid one is taken as it stands, and anything else
        // is looked up in the scripts folder.
        path = name8;
    } else {
        path = Bramkit::PathString(Bramkit::SystemInformation::getConfigPath())
                   .changeDir("RyxServerScripts")
                   .changeDir(name8)
                   .str();
    }
    if (!Bramkit::FileTool::isFilePathValid(path)) {
        // A name from outside may be long: it is named by its start.
        ERROR_TRACE("File not found: %s", shownName(name8).c_str());
        refusal("File not found: " + shownName(path));
        return false;
    }
    // Blue stands while the actions run. The end replaces it with red or green, or leaves it when
    // a successful script wants no result light.
    setLedColor(LedBasePath, LedBlue);

    auto document = Settara::createConfigBase();
    bool success = true;
    bool resultLight = true;
    if (!document->load(path, 0, 0)) {
        ERROR_TRACE("Script not loaded: %s: %s", shownName(path).c_str(), document->lastError().c_str());
        refusal("Script could not be loaded: " + shownName(path) + ": " + document->lastError());
        success = false;
    } else if (auto script = Settara::sptr_cast<Settara::CfxRyxServerScript>(document->getRoot()); !script) {
        ERROR_TRACE("Not a server script: %s", shownName(path).c_str());
        refusal("Script could not be loaded: " + shownName(path) + ": not a server script");
        success = false;
    } else {
        resultLight = script->getResultLight();
        for (std::size_t i = 0; i < script->getActionCount(); ++i) {
            // The first failed action ends the sequence. A stop ends it too, but leaves success as
            // it is.
            if (stopping() || !success)
                break;
            auto action = script->getAction(i);
            switch (action->getTypeId()) {
            case Settara::TypeExecuteAction: {
                auto a = Settara::sptr_cast<Settara::CfxExecuteAction>(action);
                if (a && a->hasServiceName())
                    success = success && runExecuteAction(api, a->getServiceName());
                break;
            }
            case Settara::TypeSelectAction: {
                auto a = Settara::sptr_cast<Settara::CfxSelectAction>(action);
                if (!a)
                    break;
                // Selecting no project ends the held unlock service first. The handle is a member,
                // so the service may come from an earlier sequence.
                if (a->projectName.empty() && m_unlockHandle != 0) {
                    api->stopService(m_unlockHandle);
                    m_unlockHandle = 0;
                }
                success = success && runSelectAction(api, a->projectName, a->vehicleInformationName, a->connect);
                break;
            }
            case Settara::TypeQuicktestAction:
                if (auto a = Settara::sptr_cast<Settara::CfxQuicktestAction>(action))
                    success = runQuicktest(api, *a);
                break;
            case Settara::TypeFlashingAction:
                if (auto a = Settara::sptr_cast<Settara::CfxFlashingAction>(action))
                    success = runFlashing(api, *a);
                break;
            case Settara::TypeUnlockAction: {
                auto a = Settara::sptr_cast<Settara::CfxUnlockAction>(action);
                // One unlock service is held at a time: with a handle present, a further unlock
                // action does nothing. The service outlives this sequence until an empty select
                // action or a stop releases it.
                if (a && m_unlockHandle == 0 && a->hasUnlockService)
                    runServiceList(api, a->unlockService.targetName, a->unlockService.serviceName, &m_unlockHandle);
                break;
            }
            // An action of another type is skipped and does not fail the sequence.
            default:
                break;
            }
        }
    }
    document->close();

    // A stop also undoes what a sequence otherwise leaves behind: the held unlock service and the
    // selected project. Clearing the request here lets the next sequence start afresh.
    if (m_stopRequested) {
        if (m_unlockHandle != 0) {
            api->stopService(m_unlockHandle);
            m_unlockHandle = 0;
        }
        api->selectProject(u"");
        m_stopRequested = false;
    }
    // A sequence that was stopped without a failed action counts as a success here and in the
    // return value.
    if (!success)
        setLedColor(LedBasePath, LedRed);
    else if (resultLight)
        setLedColor(LedBasePath, LedGreen);
    INFO("<- Running sequence: %s", name8.c_str());
    // The red light tells a failed sequence.
    api->setStatusText(u"Idle");
    return success;
}

void ServerHandlerSequence::onSequenceRequest(const WString& name, std::shared_ptr<PlimoApi> api,
                                              std::shared_ptr<void>, bool& handled)
{
    if (handled || m_shuttingDown)
        return;
    // Without port forwardings nothing runs and handled stays false, which tells the caller so.
    auto forwardings = api->getPortForwardings();
    if (forwardings && !forwardings->groups.empty()) {
        // The request arrives over the diagnostic server's network connection.
        runSequence(name, api, ScriptOrigin::Outside);
        // Set after a failed sequence too, as the result of runSequence is not passed on. The busy
        // exception leaves it false.
        handled = true;
    }
}

// Cancels the job a sequence waits for; leaves it running (and says so) when it does not
// end within the wait limit, so that neither the caller nor the sequence waits for ever.
void ServerHandlerSequence::cancelRunningJob(std::shared_ptr<PlimoApi> api, const char* who)
{
    // Read once: the sequence thread may set m_runningJob to 0 during the wait, and the id is
    // still needed for the messages.
    uint64_t job = m_runningJob;
    if (job == 0)
        return;
    api->cancelJobs({job});
    // The limit is read at each look: a shutdown shortens a wait under way as well.
    auto start = std::chrono::steady_clock::now();
    // m_runningJob does not tell which kind of job it is, so all three reporters are asked. This
    // works only if a reporter without a job counts as done.
    auto ended = [&] { return m_serviceReporter.isDone() && m_quickTestReporter.isDone() && m_flashReporter.isDone(); };
    while (!ended() && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(m_jobWaitMs.load()))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!ended()) {
        ERROR_TRACE("%s: job %llu did not end after its cancel; it is left running", who,
                    static_cast<unsigned long long>(job));
        printLine(std::string(who) + ": job " + std::to_string(job) + " did not end; it is left running");
        // The sequence thread is still waiting on one of these reporters. Abandoning lets it go
        // on, and its action then returns false.
        m_serviceReporter.abandon();
        m_quickTestReporter.abandon();
        m_flashReporter.abandon();
    }
    m_runningJob = 0;
}

// A cancel comes from another thread: its empty selection waits (a while) until the stopped
// sequence or a request that browses a project has let the selection go, so that it does not
// land in the middle of one.
void ServerHandlerSequence::selectNoProject(std::shared_ptr<PlimoApi> api)
{
    // Whether the lock was got makes no difference below: after the limit the empty selection is
    // made anyway. unique_lock releases only a lock that it holds.
    std::unique_lock selection(m_selectionMutex, std::defer_lock);
    (void)selection.try_lock_for(std::chrono::milliseconds(m_jobWaitMs.load()));
    api->selectProject(u"");
}

void ServerHandlerSequence::cancelSequence(std::shared_ptr<PlimoApi> api, std::shared_ptr<void>, bool& handled)
{
    INFO("-> cancelSequence ");
    api->setStatusText(u"Running cancel sequence");
    if (!handled) {
        auto forwardings = api->getPortForwardings();
        if (forwardings && !forwardings->groups.empty()) {
            // A button change, the start-up and another cancel start and stop the same watches.
            std::lock_guard lock(m_buttonMutex);
            // The first cancel does the work; one that finds a stop already requested only marks
            // itself handled.
            if (!m_stopRequested.exchange(true)) {
                // The watches are joined first, together with a button's sequence. A job still
                // running after that belongs to a sequence of another thread.
                stopScriptThreads();
                // Set before the cancel, so that the sequence does not count the errors of its
                // cancelled job as a failure.
                m_jobAborted = true;
                cancelRunningJob(api, "cancelSequence");
                selectNoProject(api);
                // Cleared only after selectNoProject has given the sequence time to end, since the
                // sequence has to see the request.
                m_stopRequested = false;
            }
            handled = true;
        }
    }
    api->setStatusText(u"Idle");
    INFO("<- cancelSequence ");
}

// Unlike cancelSequence this leaves m_stopRequested and the button watches alone, and it deselects
// the project without waiting for m_selectionMutex.
void ServerHandlerSequence::abortSequence(std::shared_ptr<PlimoApi> api)
{
    INFO("-> abortSequence ");
    api->setStatusText(u"Running abort sequence");
    auto forwardings = api->getPortForwardings();
    if (forwardings && !forwardings->groups.empty()) {
        if (m_runningJob != 0) {
            m_jobAborted = true;
            cancelRunningJob(api, "abortSequence");
        }
        api->selectProject(u"");
    }
    api->setStatusText(u"Idle");
    INFO("<- abortSequence ");
}

// Actions --------------------------------------------------------------------------------

bool ServerHandlerSequence::runSelectAction(std::shared_ptr<PlimoApi> api, const WString& projectName,
                                            const WString& vehicleInformation, bool connect)
{
    try {
        INFO("-> runSelectAction");
        if (!stopping()) {
            // The automatic choice talks to the vehicle and takes time, hence another look at the
            // stop after it. When no project matches, the empty result goes on as a selection of
            // no project.
            WString project = projectName == u"AUTO_SELECT" ? autoSelectProject(api, connect) : projectName;
            if (!stopping()) {
                api->setStatusText(u"Selecting project " + project);
                api->selectProject(project);
                // Without a project there is nothing to identify or connect to, and the action
                // still succeeds.
                if (!project.empty() && !stopping()) {
                    api->setStatusText(u"Project " + project + u" selected.");
                    api->selectVehicleInformation(vehicleInformation);
                    if (!stopping()) {
                        if (connect)
                            api->connectVehicle();
                        else
                            api->identifyVehicle();
                    }
                }
            }
        }
        INFO("<- runSelectAction");
        api->setStatusText(u"Idle");
        // Also true after a stop: only an exception fails this action.
        return true;
    } catch (const PlimoApiException& e) {
        reportException(api, e);
        return false;
    }
}

WString ServerHandlerSequence::autoSelectProject(std::shared_ptr<PlimoApi> api, bool connect)
{
    try {
        WString vin = wide(readVehicleIdentification(api, connect));
        if (vin.size() > 5) {
            // Characters 4 to 6 pick the project: ABCDEFG1234 gives DEF, and the first project
            // whose name contains DEF is taken. The size check makes sure that these three
            // characters exist.
            WString part = vin.substr(3, 3);
            for (const auto& p : api->getProjects())
                if (p && p->name.find(part) != WString::npos)
                    return p->name;
        }
        return {};
    } catch (const PlimoApiException& e) {
        // Caught here and not left to runSelectAction, so a vehicle that cannot be read leads to
        // an empty selection and not to a failed action.
        reportException(api, e);
        api->selectProject(u"");
        return {};
    }
}

std::string ServerHandlerSequence::readVehicleIdentification(std::shared_ptr<PlimoApi> api, bool connect)
{
    std::string result;
    // The reading needs a project of its own; it stays selected until runSelectAction selects the
    // one that was found.
    api->selectProject(u"VIN_Reader");
    api->selectVehicleInformation(u"DefaultVIT");
    if (stopping())
        return result;
    if (connect)
        api->connectVehicle();
    else
        api->identifyVehicle();
    auto input = std::make_shared<ryx::ServiceInput>();
    input->serviceName = u"HexService";
    // UDS ReadDataByIdentifier (0x22) for identifier 0xF190, the vehicle identification number.
    input->request = {0x22, 0xF1, 0x90};
    auto results = api->executeServiceSync(u"UDS_CAN_D", {input});
    if (results.size() == 1 && results[0] && !results[0]->error && results[0]->responses.size() == 1) {
        const auto& bytes = results[0]->responses[0].bytes;
        // A positive answer repeats 0x62 0xF1 0x90 before the data: of 20 bytes the last 17 are
        // the number. Three bytes or fewer carry no data and leave the result empty.
        if (bytes.size() > 3) {
            std::string text(bytes.begin() + 3, bytes.end());
            // Cuts the text at the first null byte; without one, find returns npos and the whole
            // text stays.
            result = text.substr(0, text.find('\0'));
        }
    }
    return result;
}

bool ServerHandlerSequence::runExecuteAction(std::shared_ptr<PlimoApi> api, const WString& serviceName)
{
    try {
        std::string name8 = utf8(serviceName);
        INFO("-> runExecuteAction");
        api->setStatusText(u"Running execute action: " + serviceName);
        bool ok = true;
        // A stop or an empty name runs nothing and still returns true.
        if (!stopping() && !serviceName.empty()) {
            auto input = std::make_shared<ryx::ServiceInput>();
            input->serviceName = serviceName;
            INFO("ryx_server::execute: %s", name8.c_str());
            // Reporter and flag are reset before the start: the state of the job before must not
            // end this wait early or hide the errors of this job.
            m_serviceReporter.reset();
            m_jobAborted = false;
            try {
                // The job gets a pointer to the reporter, which is a member and not a local
                // because an abandoned job may still run after this method has returned.
                m_runningJob = api->executeService(u"#OTX", {input}, &m_serviceReporter);
            } catch (...) {
                // cancelRunningJob waits for all three reporters, so one left undone here would
                // hold up the cancel of a later job of another kind for the full limit.
                m_serviceReporter.markDone();  // a job that never started counts as done
                throw;
            }
            m_serviceReporter.waitUntilDone();
            m_runningJob = 0;
            // An abandoned job fails the action, as its outcome is unknown. A cancelled one that
            // ended does not, and its errors are not printed.
            if (m_serviceReporter.abandoned()) {
                ok = false;
            } else if (!m_jobAborted) {
                for (const auto& r : m_serviceReporter.takeResults())
                    if (r && r->error) {
                        ERROR_TRACE("ryx_server::execute: %s failed: %s", name8.c_str(), utf8(r->error->text).c_str());
                        printLine("Execute action " + name8 + " failed: " + utf8(r->error->text));
                        ok = false;
                    }
            }
        }
        INFO("<- runExecuteAction");
        api->setStatusText(u"Idle");
        return ok;
    } catch (const PlimoApiException& e) {
        reportException(api, e);
        return false;
    }
}

void ServerHandlerSequence::buildTargetFilter(std::shared_ptr<PlimoApi> api, const Settara::CfxTargetAction& action,
                                              std::vector<WString>& targets)
{
    targets = action.targetNames;
    std::vector<std::shared_ptr<ryx::TargetFilter>> filters;
    for (const auto& f : action.targetFilters) {
        auto filter = std::make_shared<ryx::TargetFilter>();
        filter->name = f.name;
        filter->kind = f.kind;
        filters.push_back(filter);
    }
    // Without filters the fixed names are the whole list. With filters they are kept, and targets
    // in state 1 are added behind them.
    if (!filters.empty()) {
        api->setTargetFilters(filters);
        for (const auto& t : api->getTargets())
            if (t && t->state == 1)
                targets.push_back(t->name);
    }
}

bool ServerHandlerSequence::runQuicktest(std::shared_ptr<PlimoApi> api, const Settara::CfxQuicktestAction& action)
{
    // The configuration is checked before anything is started: an unknown step would ask
    // for every step, clearing the error memories among them.
    auto config = std::make_shared<ryx::QuicktestConfig>();
    auto dtc = std::make_shared<ryx::DtcReadConfig>();
    for (const auto& s : action.dtcStatusNames)
        dtc->statusMask |= parseDtcStatus(s);
    // Both options keep the defaults of DtcReadConfig unless the script gives a value.
    if (action.hasFirstDtcReadOption)
        dtc->firstOption = action.firstDtcReadOption;
    if (action.hasSecondDtcReadOption)
        dtc->secondOption = action.secondDtcReadOption;
    for (const auto& s : action.stepNames) {
        bool known = false;
        uint32_t bits = parseReportSection(s, &known);
        if (!known) {
            ERROR_TRACE("Unknown quick-test step: %s", utf8(s).c_str());
            printLine("Unknown quick-test step: " + utf8(s));
            return false;
        }
        config->stepMask |= bits;
    }
    if (action.hasTestType)
        config->testTypes.push_back(parseTestType(action.testTypeName));
    config->dtcReadConfig = dtc;

    // 0 means that nothing is held, and it stays 0 when there is no preparation service or it gave
    // no result.
    uint64_t held = 0;
    if (action.hasPreparationService)
        runServiceList(api, action.preparationService.targetName, action.preparationService.serviceName, &held);
    std::vector<WString> targets;
    buildTargetFilter(api, action, targets);
    WString reportName;
    std::shared_ptr<ryx::VehicleReportConfig> reportConfig;
    if (action.hasVehicleReport) {
        reportConfig = std::make_shared<ryx::VehicleReportConfig>();
        reportConfig->firstText = action.vehicleReport.firstText;
        reportConfig->secondText = action.vehicleReport.secondText;
        reportConfig->scope = parseReportScope(action.vehicleReport.scopeName);
        reportConfig->projectDetails = api->getProjectDetails();
        reportName = action.vehicleReport.reportName;
    }
    // runQuicktestAction turns a PlimoApiException into false instead of passing it on, so the
    // held service is stopped after a failed test as well.
    bool result = runQuicktestAction(api, targets, config, reportName, reportConfig);
    if (held != 0)
        api->stopService(held);
    return result;
}

bool ServerHandlerSequence::runQuicktestAction(std::shared_ptr<PlimoApi> api, const std::vector<WString>& targets,
                                               std::shared_ptr<ryx::QuicktestConfig> config,
                                               const WString& reportName,
                                               std::shared_ptr<ryx::VehicleReportConfig> reportConfig)
{
    try {
        INFO("-> runQuicktestAction");
        api->setStatusText(u"Running quicktest action");
        bool ok = true;
        if (!stopping()) {
            m_quickTestReporter.reset();
            m_jobAborted = false;
            try {
                m_runningJob = api->performQuickTest(targets, config, &m_quickTestReporter);
            } catch (...) {
                m_quickTestReporter.markDone();
                throw;
            }
            m_quickTestReporter.waitUntilDone();
            // Taken before the checks, because the report below needs the results of a failed test
            // too.
            auto results = m_quickTestReporter.takeResults();
            if (m_quickTestReporter.abandoned()) {
                ok = false;
            } else if (!m_jobAborted) {
                for (const auto& r : results)
                    if (r && r->error) {
                        printLine("Quick test of " + utf8(r->targetName) + " failed: " + utf8(r->error->text));
                        ok = false;
                    }
            }
            // A report is written for a quick test with failures as well: it shows them.
            if (reportConfig && !stopping() && !m_quickTestReporter.abandoned()) {
                WString report = api->createVehicleReport(reportName, config, results, reportConfig);
                INFO("ryx_server::runQuicktestAction: %s finas report craeted", utf8(report).c_str());
            }
            // Kept until the report is written, so a cancel in that time still finds the job id.
            m_runningJob = 0;
        }
        INFO("<- runQuicktestAction");
        api->setStatusText(u"Idle");
        return ok;
    } catch (const PlimoApiException& e) {
        reportException(api, e);
        return false;
    }
}

void ServerHandlerSequence::handOverFlashFiles(std::shared_ptr<PlimoApi> api)
{
    std::vector<WString> files;
    for (const auto& folder : api->getProjectContent(true)) {
        if (!folder || folder->name != u"flashdata")
            continue;
        for (const auto& f : folder->files) {
            // Intel hex and type 18, the ODX files (".odx", ".odx-f": the flash containers that
            // describe the data), go to the runtime; Motorola S files are flash data like Intel hex.
            using Bramkit::FileTool;
            int32_t type = FileTool::getFileType(utf8(f.fileName));
            if (f.selected && (type == FileTool::TypeIntelHex || type == FileTool::TypeOdx ||
                               type == FileTool::TypeMotorolaS))
                files.push_back(f.path);
        }
        // Only the first folder of that name is used.
        break;
    }
    if (!files.empty())
        api->importFlashFiles(files);
}

bool ServerHandlerSequence::runFlashing(std::shared_ptr<PlimoApi> api, const Settara::CfxFlashingAction& action)
{
    // The import comes first: runFlashingAction asks for the flash sessions afterwards, and the
    // containers handed over here describe the flash data.
    handOverFlashFiles(api);
    uint64_t held = 0;
    if (action.hasPreparationService)
        runServiceList(api, action.preparationService.targetName, action.preparationService.serviceName, &held);
    std::vector<WString> targets;
    buildTargetFilter(api, action, targets);
    // Returns false for a PlimoApiException instead of throwing it, so the preparation service is
    // stopped in that case too.
    bool result = runFlashingAction(api, targets);
    if (held != 0)
        api->stopService(held);
    return result;
}

bool ServerHandlerSequence::runFlashingAction(std::shared_ptr<PlimoApi> api, const std::vector<WString>& targets)
{
    try {
        INFO("-> runFlashingAction");
        api->setStatusText(u"Running flashing action");
        bool ok = true;
        // One job per target, one after the other. A flash job that reports an error does not keep
        // the next target from its turn; a stop or an exception ends the loop.
        for (const auto& target : targets) {
            if (stopping())
                break;
            m_flashReporter.reset();
            m_jobAborted = false;
            std::vector<WString> sessions;
            try {
                // The lookups stand inside the try because reset() has already cleared the done
                // state: if one of them throws, the reporter has to be marked done although no job
                // was started.
                auto details = api->getTargetDetails(target);
                for (const auto& s : api->getFlashSessions(details->ecuName, details->variantName))
                    if (s)
                        sessions.push_back(s->name);
                m_runningJob = api->executeFlashSessions(target, sessions, nullptr, &m_flashReporter);
            } catch (...) {
                m_flashReporter.markDone();
                throw;
            }
            // Polled instead of using waitUntilDone, so that progress can be shown: the newest
            // result gives a status such as "40% of Flashsession X done".
            while (!m_flashReporter.isDone()) {
                auto results = m_flashReporter.takeResults();
                if (!results.empty() && results.back()) {
                    const auto& last = *results.back();
                    api->setStatusText(wide(std::to_string(last.percent)) + u"% of Flashsession " + last.sessionName +
                                       u" done");
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            // Fetches what came in since the last poll; only the last result is checked for an
            // error.
            auto results = m_flashReporter.takeResults();
            if (m_flashReporter.abandoned()) {
                ok = false;
            } else if (!results.empty() && results.back() && results.back()->error) {
                const auto& error = *results.back()->error;
                WString text = u"Flashing aborted due to flashjob error: " + error.text;
                if (error.serverError)
                    text += u" VCIServerError: " + error.serverError->text;
                api->setStatusText(text);
                printLine(utf8(text));
                if (!m_jobAborted)
                    ok = false;  // the other targets are still flashed
            }
        }
        // Not cleared between targets: the next job id replaces the old one.
        m_runningJob = 0;
        INFO("<- runFlashingAction");
        api->setStatusText(u"Idle");
        return ok;
    } catch (const PlimoApiException& e) {
        reportException(api, e);
        return false;
    }
}

// Buttons --------------------------------------------------------------------------------

void ServerHandlerSequence::startScriptThread(int button, const WString& name, std::shared_ptr<PlimoApi> api)
{
    // changeF1Sequence and changeF2Sequence get here with the mutex held, and they call
    // cancelSequence and stopScriptThreads the same way. m_buttonMutex therefore has to be one
    // that its owner can lock again.
    std::lock_guard lock(m_buttonMutex);
    // No watch starts once the server stops: nothing would stop it again.
    if (m_shuttingDown)
        return;
    auto& w = watch(button);
    if (w.thread) {
        // The start-up arms a button that a change over REST armed meanwhile: that watch stays.
        if (!w.thread->finished())
            return;
        // The old watch ended by itself, for instance because its sensor could not be read. It is
        // joined before its holder is replaced.
        w.thread->join();
        w.thread.reset();
    }
    INFO(button == 1 ? "-> start F1 script thread" : "-> start F2 script thread");
    // Name and API are set before the thread starts, as the thread reads them without a lock.
    w.sequenceName = name;
    w.api = std::move(api);
    w.thread = std::make_unique<ThreadHolder>([this, button] { watchProximitySensor(button); });
}

void ServerHandlerSequence::startF1ScriptThread(const WString& name, std::shared_ptr<PlimoApi> api)
{
    startScriptThread(1, name, std::move(api));
}

void ServerHandlerSequence::startF2ScriptThread(const WString& name, std::shared_ptr<PlimoApi> api)
{
    startScriptThread(2, name, std::move(api));
}

void ServerHandlerSequence::changeF1Sequence(const WString& name, std::shared_ptr<PlimoApi> api)
{
    std::lock_guard lock(m_buttonMutex);
    INFO("-> changeF1Sequence");
    // Stopping ends both watches, so the other button is armed again below under its former name,
    // now with the API passed in here.
    WString other = m_f2.sequenceName;
    bool handled = false;
    cancelSequence(api, nullptr, handled);
    // cancelSequence stops no watch without port forwardings; this call covers that case.
    stopScriptThreads();
    // Left set, the request would make the next sequence drop its unlock service and its project
    // at its end.
    m_stopRequested = false;
    if (name.empty())
        m_f1.sequenceName.clear();
    else
        startF1ScriptThread(name, api);
    if (!other.empty())
        startF2ScriptThread(other, api);
}

void ServerHandlerSequence::changeF2Sequence(const WString& name, std::shared_ptr<PlimoApi> api)
{
    std::lock_guard lock(m_buttonMutex);
    INFO("-> changeF2Sequence");
    // Mirror of changeF1Sequence: a change to the order of steps in one belongs in the other.
    WString other = m_f1.sequenceName;
    bool handled = false;
    cancelSequence(api, nullptr, handled);
    stopScriptThreads();
    m_stopRequested = false;
    if (!other.empty())
        startF1ScriptThread(other, api);
    // An empty name disarms the button: no watch is started for it, and a later change of F1 finds
    // no name to arm again.
    if (name.empty())
        m_f2.sequenceName.clear();
    else
        startF2ScriptThread(name, api);
}

void ServerHandlerSequence::beginShutdown(std::chrono::milliseconds limit)
{
    // Can only shorten the limit: from 5000, a limit of 1000 gives 1000, while one of 8000 leaves
    // 5000.
    m_jobWaitMs = std::min<long long>(m_jobWaitMs, limit.count());
    m_shuttingDown = true;
}

void ServerHandlerSequence::stopScriptThreads()
{
    std::lock_guard lock(m_buttonMutex);
    // Still set on return; cancelSequence and the change methods clear it once they are done.
    m_stopRequested = true;
    // A sequence clears the stop request when it ends; the watches have a flag of their own
    // so that a watch whose sequence ended that way still stops.
    m_watchStop = true;
    for (int button : {1, 2}) {
        auto& w = watch(button);
        if (!w.thread)
            continue;
        INFO(button == 1 ? "-> wait to stop F1 thread" : "-> wait to stop F2 thread");
        // A watch running a sequence is joined when that sequence ends; a job that hangs
        // is left behind after the wait limit so that the join has an end.
        auto start = std::chrono::steady_clock::now();
        // Twice the job limit for each watch: at 5000 ms that is up to 10 s per button, one button
        // after the other.
        while (!w.thread->finished() &&
               std::chrono::steady_clock::now() - start < 2 * std::chrono::milliseconds(m_jobWaitMs.load()))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!w.thread->finished()) {
            ERROR_TRACE("F%d sequence waits for a job that does not end; it is left running", button);
            m_serviceReporter.abandon();
            m_quickTestReporter.abandon();
            m_flashReporter.abandon();
        }
        // Joined before the API and the window are reset, since the thread uses both through its
        // watch.
        w.thread->join();
        INFO(button == 1 ? "-> start stop F1 thread" : "-> start stop F2 thread");
        w.thread.reset();
        w.api.reset();
        // The next watch starts its sum at 0, which fits only an empty window.
        w.window.clear();
    }
    // Cleared after both joins; otherwise a watch started later would end at once.
    m_watchStop = false;
}

void ServerHandlerSequence::runButtonSequence(int button)
{
    auto& own = watch(button);
    try {
        // The name goes in by reference, so own.sequenceName must not change while the sequence
        // runs. The change methods therefore stop the watches before they touch it. As an outside
        // origin, the script has to lie in the scripts folder.
        runSequence(own.sequenceName, own.api, ScriptOrigin::Outside);
    } catch (const PlimoApiException& e) {
        // The exception ends here, so the watch goes on and a later press can try again.
        printLine(exceptionLine(e));
        setLedColor(LedBasePath, LedRed);
    } catch (const std::exception& e) {
        printLine(std::string("Exception caught: ") + e.what());
        setLedColor(LedBasePath, LedRed);
    }
}

void ServerHandlerSequence::watchProximitySensor(int button)
{
    auto& own = watch(button);
    auto& other = watch(button == 1 ? 2 : 1);
    std::ifstream sensor(devicePath(button == 1 ? F1SensorPath : F2SensorPath));
    if (!sensor)
        return;
    std::string line;
    // A sensor that cannot be read even once ends the watch; its thread then counts as finished,
    // and startScriptThread can replace it.
    if (!std::getline(sensor, line))
        return;
    // Sum of own.window, updated along with it so that the average needs no loop. It has 64 bits
    // because ten 32-bit readings can exceed 32.
    int64_t sum = 0;
    int high = 0;
    while (!stopping() && !m_watchStop) {
        // After a failed read seekg would fail too; clearing the state first lets the file be read
        // again from its start.
        sensor.clear();
        sensor.seekg(0);
        bool read = static_cast<bool>(std::getline(sensor, line));
        char* end = nullptr;
        // strtoll reports an overflow through errno and does not reset it on success, so an old
        // error would make a good reading invalid.
        errno = 0;
        long long parsed = read ? std::strtoll(line.c_str(), &end, 10) : 0;
        // A line that is no decimal integer is skipped like a failed read.
        bool valid = read && end != line.c_str() && errno == 0 && parsed >= INT32_MIN && parsed <= INT32_MAX;
        if (valid) {
            auto value = static_cast<int32_t>(parsed);
            // The first ten readings only fill the window. At one reading in about 200 ms, no
            // touch is seen for some 2 s.
            if (own.window.size() < 10) {
                own.window.push_back(value);
                sum += value;
            } else {
                // Average at rest plus 3000: ten readings of 1000 give 10000 / 10 + 3000 = 4000,
                // so 3999 is low and 4000 is high.
                int64_t threshold = sum / 10 + 3000;
                if (value < threshold) {
                    // White at the first low reading after high ones, unless the other button is
                    // pressed and the light shows its state.
                    if (high != 0 && !other.pressed)
                        setLedColor(LedBasePath, LedWhite);
                    high = 0;
                    // Only low readings move a full window: 1100 in place of a front value of 1000
                    // turns a sum of 10000 into 10100. High ones stay out, so a touch does not
                    // raise its own threshold while it is counted.
                    sum = sum - own.window.front() + value;
                    own.window.pop_front();
                    own.window.push_back(value);
                    own.pressed = false;
                } else {
                    ++high;
                    if (!other.pressed)
                        setLedColor(LedBasePath, LedTouchCounting);
                    // The 11th high reading since the last low one starts the sequence, after
                    // roughly 2 s of touch; skipped readings do not reset the count. From then on
                    // pressed blocks both buttons until a low reading clears it.
                    if (high > 10 && !own.pressed && !other.pressed) {
                        own.pressed = true;
                        setLedColor(LedBasePath, LedBlue);
                        // Runs in the watch thread, so this button takes no reading until the
                        // sequence has ended.
                        runButtonSequence(button);
                        // The readings are out of date after a sequence. The rest level is learnt
                        // afresh from the next ten, and pressed stays set until a low reading
                        // after them.
                        own.window.clear();
                        sum = 0;
                        high = 0;
                    }
                }
            }
        }
        // About 200 ms between readings, in steps of 10 ms so that a stop is noticed soon.
        for (int i = 0; i < 20 && !stopping() && !m_watchStop; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace ryx_server
