// Inner runtime of the client library (not for callers).
#pragma once

#include "platform/ryx_cpp/PlimoApi.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

namespace ryx::detail {

std::string u8(const WString& w);
WString u16(const std::string& s);

struct VehicleInfoDef {
    WString name;
    std::vector<WString> otx;
};

struct TargetDef {
    WString name;
    int32_t state = 1;
    WString ecu;
    WString variant;
    std::vector<WString> sessions;
};

struct ProjectDef {
    WString name;
    std::vector<VehicleInfoDef> vehicleInformations;
    std::vector<TargetDef> targets;
    std::string folder;  // empty for projects given in the scenario
};

struct FaultDef {
    std::string call;
    int32_t code = 0;
    WString message;
    WString detail;
    bool hasDetail = false;
    int skip = 0;
    int times = -1;  // -1: every call
    int seen = 0;
    int fired = 0;
};

struct RemoteDef {
    WString address;
    std::vector<uint32_t> ports;
    bool enabled = true;
    bool reachable = true;
    PortForwardingSettings portForwarding;
    std::vector<PortForwardingGroup> groups;
    WString key() const;
};

struct RemoteState {
    WString key;
    bool disconnected = false;
};

struct Job {
    std::atomic<bool> cancel{false};
    std::atomic<bool> ended{false};
    std::thread thread;
};

class DiagServer;

class Runtime : public std::enable_shared_from_this<Runtime> {
public:
    Runtime();
    ~Runtime();

    void loadScenarioText(const std::string& json, const std::string& path);
    void loadFromEnvironment();

    // Lines of the call log: longer ones are cut; a log that grows beyond its bound becomes
    // "<log>.1" (the older one goes) and a new one begins.
    static constexpr std::size_t LongestLogLine = 4096;
    static constexpr std::uintmax_t LongestLog = 16 * 1024 * 1024;

    // Logs the call (user information masked) and throws an injected fault for it.
    void enter(const char* name, std::initializer_list<std::string> args = {});
    void log(const std::string& line);
    std::vector<std::string> callLog();
    void clearCallLog();
    void recordCalls(bool on) { m_record = on; }

    std::shared_mutex mutex;
    // state under `mutex`
    ServerConfiguration serverConfiguration;
    ClientSettings settings;
    ClientConfiguration configuration;
    FeatureSwitches featureSwitches;
    WString serverVersion = u"1.0.0";
    WString cosVersion = u"1.0";
    int32_t hardwareType = 256;
    std::vector<VersionRecord> dpduVersions;
    std::string vin;
    std::vector<ProjectDef> projects;
    WString selectedProject;
    WString selectedVehicleInformation;
    std::vector<PortForwardingGroup> portForwardings;
    std::vector<RemoteDef> remotes;
    std::map<WString, std::vector<PortForwardingHandle>> createdForwardings;
    std::vector<FaultDef> faults;
    int jobDurationMs = 20;
    std::vector<std::string> hangKinds;
    std::map<WString, WString> serviceErrors, quickTestErrors, flashErrors;
    WString statusText;
    std::shared_ptr<ServerHandler> handler;
    uint64_t nextHandle = 1;

    const ProjectDef* findProject(const WString& name) const;
    const ProjectDef* selected() const { return findProject(selectedProject); }
    void refreshRemotes();

    // Jobs run on threads of their own; `body` gets the job to watch for a cancel.
    JobHandle startJob(std::function<void(Job&, JobHandle)> body);
    void cancelJob(JobHandle job);
    bool hangs(const char* kind);
    bool shuttingDown() const { return m_shutdown; }
    void stopAllJobs();

    WString startDiagServer(const WString& address);
    void stopDiagServer(const WString& address);
    void stopAllDiagServers();
    std::string handleDiagCommand(const std::string& line);

private:
    void loadProjectsFolder();
    std::string m_scenarioPath;
    long long m_scenarioStamp = 0;
    std::atomic<bool> m_record{false};     // in memory, for tests in-process
    std::atomic<bool> m_logging{false};    // anything to log to at all
    std::atomic<bool> m_hasFaults{false};
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
    std::string m_logPath;
    int m_logFd = -1;
    std::uintmax_t m_logSize = 0;
    void closeLog();  // with m_logMutex held
    std::mutex m_jobMutex;
    std::map<JobHandle, std::shared_ptr<Job>> m_jobs;
    std::atomic<bool> m_shutdown{false};
    std::mutex m_serverMutex;
    std::map<WString, std::shared_ptr<DiagServer>> m_servers;
};

std::shared_ptr<Runtime> globalRuntime();

// Time a client of the diagnostic server has for each whole line and each reply:
// RYX_CPP_DIAG_DEADLINE_MS, 10 s by default; throws std::runtime_error for a value that is no
// whole number of milliseconds from 1 to a day.
std::chrono::milliseconds diagLineDeadline();

}  // namespace ryx::detail
