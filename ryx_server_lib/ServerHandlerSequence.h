// Runs scripted sequences (project selection, services, quick tests, flashing, unlock)
// for the start-up, the proximity buttons, the REST API and the client library.
#pragma once

#include "platform/bramkit/Bramkit.h"
#include "platform/ryx_cpp/PlimoApi.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Settara {
class CfxQuicktestAction;
class CfxFlashingAction;
class CfxTargetAction;
}  // namespace Settara

namespace ryx_server {

using ryx::PlimoApi;
using WString = std::u16string;

struct LedColor {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};

inline constexpr LedColor LedTouchCounting{255, 80, 0};
inline constexpr LedColor LedWhite{255, 255, 255};
inline constexpr LedColor LedBlue{0, 0, 255};
inline constexpr LedColor LedGreen{0, 255, 0};
inline constexpr LedColor LedRed{255, 0, 0};

// Where a script name comes from. Names from outside (REST, buttons, requests over the
// diagnostic server) must stay inside the scripts folder; the device's own start
// sequence may also name a script by its path.
enum class ScriptOrigin { Configuration, Outside };

// "RyxServerScripts" of the configuration folder: the scripts that outside names may run.
std::string scriptsFolder();

// How long cancel and abort wait for a job before they leave it running;
// RYX_SERVER_JOB_WAIT_MS changes it (a value out of range throws std::runtime_error).
std::chrono::milliseconds jobWaitLimit();

template <class R, class C>
class AsyncReporterCallback : public C {
public:
    void report(const std::vector<std::shared_ptr<R>>& results, ryx::JobHandle, std::shared_ptr<void>,
                bool finished) override
    {
        std::lock_guard lock(m_mutex);
        m_results.insert(m_results.end(), results.begin(), results.end());
        m_done = finished;
    }
    bool isDone() const { return m_done; }
    std::vector<std::shared_ptr<R>> takeResults()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::shared_ptr<R>> r;
        r.swap(m_results);
        return r;
    }
    // Before a job starts.
    void reset()
    {
        std::lock_guard lock(m_mutex);
        m_results.clear();
        m_abandoned = false;
        m_done = false;
    }
    // A job that did not start, or that is left running, ends the wait for it.
    void markDone() { m_done = true; }
    void abandon()
    {
        m_abandoned = true;
        m_done = true;
    }
    bool abandoned() const { return m_abandoned; }
    // A cancel or abort that gives up on the job ends this wait by abandoning it.
    void waitUntilDone() const
    {
        while (!m_done)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

private:
    mutable std::recursive_mutex m_mutex;
    std::vector<std::shared_ptr<R>> m_results;
    std::atomic<bool> m_done{true};
    std::atomic<bool> m_abandoned{false};
};

uint32_t parseDtcStatus(const WString& name);
// `known` (when given) tells whether the name is in the table.
uint32_t parseReportSection(const WString& name, bool* known = nullptr);
uint32_t parseTestType(const WString& name);
uint32_t parseReportScope(const WString& name);

class ThreadHolder {
public:
    template <class F>
    explicit ThreadHolder(F f) : m_thread([this, f] {
        f();
        m_finished = true;
    })
    {
    }
    ~ThreadHolder()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool finished() const { return m_finished; }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

class ServerHandlerSequence : public ryx::ServerHandler {
public:
    ServerHandlerSequence();
    ~ServerHandlerSequence() override;

    // ServerHandler
    void onServerEvent(int32_t event, std::shared_ptr<void> first, std::shared_ptr<void> second) override;
    void onIgnoredEvent(std::shared_ptr<void> first, std::shared_ptr<void> second) override;
    void onSequenceRequest(const WString& name, std::shared_ptr<PlimoApi> api, std::shared_ptr<void> other,
                           bool& handled) override;
    void cancelSequence(std::shared_ptr<PlimoApi> api, std::shared_ptr<void> other, bool& handled) override;

    // Runs a script synchronously, one sequence at a time; true when it succeeded. One asked
    // for from outside waits a few seconds for the running one, then throws a
    // PlimoApiException with ryx::SequenceBusyCode; it does not run once its client hung up.
    bool runSequence(const WString& name, std::shared_ptr<PlimoApi> api,
                     ScriptOrigin origin = ScriptOrigin::Configuration);
    void abortSequence(std::shared_ptr<PlimoApi> api);
    // Held by whoever selects a project and reads or works on it.
    std::recursive_timed_mutex& selectionMutex() { return m_selectionMutex; }
    // A sequence holds the selection: it keeps it for its whole run, not for a short read.
    bool sequenceHoldsSelection() const { return m_sequenceSelects; }

    static void setLedColor(const std::string& basePath, const LedColor& color);

    // Buttons
    void startF1ScriptThread(const WString& name, std::shared_ptr<PlimoApi> api);
    void startF2ScriptThread(const WString& name, std::shared_ptr<PlimoApi> api);
    void changeF1Sequence(const WString& name, std::shared_ptr<PlimoApi> api);
    void changeF2Sequence(const WString& name, std::shared_ptr<PlimoApi> api);
    void stopScriptThreads();
    // The server stops: no sequence or action starts any more, and cancel, abort and stop
    // leave a job running after `limit` at most, so that the stop ends whatever the client
    // library does.
    void beginShutdown(std::chrono::milliseconds limit);
    void watchProximitySensor(int button);

    // Actions
    void runServiceList(std::shared_ptr<PlimoApi> api, const WString& target, const WString& serviceName,
                        uint64_t* handle);
    bool runSelectAction(std::shared_ptr<PlimoApi> api, const WString& project, const WString& vehicleInformation,
                         bool connect);
    WString autoSelectProject(std::shared_ptr<PlimoApi> api, bool connect);
    std::string readVehicleIdentification(std::shared_ptr<PlimoApi> api, bool connect);
    bool runExecuteAction(std::shared_ptr<PlimoApi> api, const WString& serviceName);
    bool runQuicktestAction(std::shared_ptr<PlimoApi> api, const std::vector<WString>& targets,
                            std::shared_ptr<ryx::QuicktestConfig> config, const WString& reportName,
                            std::shared_ptr<ryx::VehicleReportConfig> reportConfig);
    bool runFlashingAction(std::shared_ptr<PlimoApi> api, const std::vector<WString>& targets);
    void buildTargetFilter(std::shared_ptr<PlimoApi> api, const Settara::CfxTargetAction& action,
                           std::vector<WString>& targets);

private:
    struct ButtonWatch {
        std::unique_ptr<ThreadHolder> thread;
        WString sequenceName;
        std::shared_ptr<PlimoApi> api;
        std::deque<int32_t> window;
        std::atomic<bool> pressed{false};
    };

    bool runQuicktest(std::shared_ptr<PlimoApi> api, const Settara::CfxQuicktestAction& action);
    bool runFlashing(std::shared_ptr<PlimoApi> api, const Settara::CfxFlashingAction& action);
    void handOverFlashFiles(std::shared_ptr<PlimoApi> api);
    void reportException(std::shared_ptr<PlimoApi> api, const ryx::PlimoApiException& e);
    void cancelRunningJob(std::shared_ptr<PlimoApi> api, const char* who);
    void selectNoProject(std::shared_ptr<PlimoApi> api);
    void startScriptThread(int button, const WString& name, std::shared_ptr<PlimoApi> api);
    void runButtonSequence(int button);
    // A stop request or the shutdown: the actions skip what is left of their work.
    bool stopping() const { return m_stopRequested || m_shuttingDown; }
    ButtonWatch& watch(int button) { return button == 1 ? m_f1 : m_f2; }

    std::recursive_timed_mutex m_sequenceLock;
    std::recursive_timed_mutex m_selectionMutex;
    AsyncReporterCallback<ryx::ServiceResult, PlimoApi::ExecuteServiceCallback> m_serviceReporter;
    AsyncReporterCallback<ryx::QuickTestResult, PlimoApi::PerformQuickTestCallback> m_quickTestReporter;
    AsyncReporterCallback<ryx::FlashResult, PlimoApi::ExecuteFlashSessionsCallback> m_flashReporter;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<uint64_t> m_runningJob{0};
    std::atomic<bool> m_jobAborted{false};
    std::atomic<bool> m_watchStop{false};
    std::atomic<bool> m_shuttingDown{false};
    std::atomic<bool> m_sequenceSelects{false};
    std::atomic<long long> m_jobWaitMs{jobWaitLimit().count()};
    uint64_t m_unlockHandle = 0;
    // Held by every start, stop and change of the watches, and by a cancel that stops them.
    std::recursive_mutex m_buttonMutex;
    ButtonWatch m_f1;
    ButtonWatch m_f2;
};

}  // namespace ryx_server
