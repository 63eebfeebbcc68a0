// Client library of the diagnostic runtime. getPlimoApi() hands out the process-wide API
// object; every operation may throw PlimoApiException. Texts are UTF-16.
//
// This build carries its own runtime: projects come from the projects folder (one
// sub-folder per project with a "project.json"), ECUs and jobs are simulated on threads of
// their own, startServer opens a real TCP listener, and a scenario file (JSON, named by
// the environment variable RYX_CPP_SCENARIO) sets settings, switches, projects, faults to
// inject, port forwardings and remote servers, and names the call log. See Simulation.h.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace ryx {

using WString = std::u16string;
using JobHandle = uint64_t;

struct ErrorDetail {
    WString message;
};

class PlimoApiException : public std::exception {
public:
    PlimoApiException(int32_t code, WString message, std::shared_ptr<ErrorDetail> detail = {});
    int32_t getCode() const { return m_code; }
    // The exception's own message.
    const WString& getMessage() const { return m_message; }
    const std::shared_ptr<ErrorDetail>& getDetail() const { return m_detail; }
    // The detail's message when there is a detail, else the own message.
    const WString& getText() const { return m_detail ? m_detail->message : m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int32_t m_code;
    WString m_message;
    std::shared_ptr<ErrorDetail> m_detail;
    std::string m_what;
};

// Settings -----------------------------------------------------------------------------

struct ServerAddress {
    WString IpAddress;
    int32_t Port = 0;
};

struct ServerConfiguration {
    std::vector<ServerAddress> ServerAddresses;
    WString startSequence;
    WString f1Sequence;
    WString f2Sequence;
};

struct ClientSettings {
    WString projectsPath;
    WString tracesPath;
    WString reportsPath;
    bool tracing = false;     // reported by GET tracing
    bool jobTracing = false;  // switched together with `tracing`
};

struct PortForwardingSettings {
    bool enabled = false;
    WString host;
    uint32_t sourcePort = 0;
    uint32_t targetPort = 0;
};

struct ClientConfiguration {
    WString brokerUrl;
    WString brokerUrlFile;  // a file whose content overrides brokerUrl
    bool tracing = false;
    bool browseProjects = false;  // raised while projects are browsed without a vehicle
    PortForwardingSettings portForwarding;
};

struct FeatureSwitch {
    WString name;
    bool enabled = false;
};

struct FeatureSwitchGroup {
    WString name;
    std::vector<FeatureSwitch> switches;
};

struct FeatureSwitches {
    std::vector<FeatureSwitchGroup> groups;
};

struct UpdatePackageInfo {
    WString packagePath;
    WString name;
    WString version;
    uint64_t size = 0;
};

// Information --------------------------------------------------------------------------

struct VersionRecord {
    WString version;
    int32_t kind = 0;  // 1: D-PDU API
};

struct DeviceInfo {
    WString cosVersion;
    int32_t hardwareType = 0;
};

// Projects -----------------------------------------------------------------------------

struct Project {
    WString name;
};

struct ProjectDetails {
    WString name;
    std::vector<WString> vehicleInformations;
};

struct ProjectFileEntry {
    bool selected = false;
    WString fileName;
    WString path;
};

struct ProjectFolder {
    WString name;
    std::vector<ProjectFileEntry> files;
};

struct Target {
    WString name;
    int32_t state = 0;  // 1: present and selectable
};

struct TargetFilter {
    WString name;
    int32_t kind = 0;
};

struct TargetDetails {
    WString ecuName;
    WString variantName;
};

struct FlashSession {
    WString name;
};

struct Service {
    WString name;
};

// Jobs ---------------------------------------------------------------------------------

struct ServiceInput {
    WString serviceName;
    std::vector<uint8_t> request;
};

struct ErrorInfo {
    WString text;
    std::shared_ptr<ErrorInfo> serverError;
};

struct ServiceResponse {
    std::vector<uint8_t> bytes;
};

struct ServiceResult {
    WString serviceName;
    std::shared_ptr<ErrorInfo> error;
    std::vector<ServiceResponse> responses;
};

struct QuickTestResult {
    WString targetName;
    std::shared_ptr<ErrorInfo> error;
    std::vector<WString> dtcs;
};

struct FlashResult {
    uint16_t percent = 0;
    WString sessionName;
    std::shared_ptr<ErrorInfo> error;
};

struct DtcReadConfig {
    uint32_t statusMask = 0;
    bool firstOption = false;
    bool secondOption = false;
};

struct QuicktestConfig {
    uint32_t stepMask = 1;
    std::shared_ptr<DtcReadConfig> dtcReadConfig;
    std::vector<uint32_t> testTypes;
};

struct VehicleReportConfig {
    WString firstText;
    WString secondText;
    uint32_t scope = 2;
    std::shared_ptr<ProjectDetails> projectDetails;
};

struct StartServiceResult {
    uint64_t handle = 0;
};

// Remote servers and port forwardings ---------------------------------------------------

struct RemoteServer {
    bool enabled = false;
    WString address;
    std::vector<uint32_t> ports;
};

struct PortForwardingEntry {
    uint16_t port = 0;
};

struct PortForwardingGroup {
    WString name;
    std::vector<PortForwardingEntry> entries;
};

struct PortForwardings {
    std::vector<PortForwardingGroup> groups;
};

// Opaque to callers: keeps a created forwarding.
struct PortForwardingHandle {
    WString remoteKey;
    uint16_t sourcePort = 0;
    uint16_t targetPort = 0;
    uint64_t id = 0;
};

class PlimoApi;

// Callbacks the library calls ------------------------------------------------------------

class ServerHandler {
public:
    virtual ~ServerHandler() = default;
    virtual void onServerEvent(int32_t event, std::shared_ptr<void> first, std::shared_ptr<void> second) = 0;
    virtual void onIgnoredEvent(std::shared_ptr<void> first, std::shared_ptr<void> second) = 0;
    virtual void onSequenceRequest(const WString& name, std::shared_ptr<PlimoApi> api,
                                   std::shared_ptr<void> other, bool& handled) = 0;
    virtual void cancelSequence(std::shared_ptr<PlimoApi> api, std::shared_ptr<void> other, bool& handled) = 0;
};

// A request to run a sequence that the handler refuses because another one runs and did not
// end within its wait: the client is told so ("BUSY").
constexpr int32_t SequenceBusyCode = -50;

// Whether the diagnostic client whose request the calling thread serves has hung up: its
// sequence need not run. False on any other thread.
bool sequenceRequesterGone();
// Whether the calling thread serves a diagnostic client's request to run a sequence.
bool sequenceRequested();

namespace detail {
class Runtime;
struct RemoteState;
}  // namespace detail

class PlimoApi : public std::enable_shared_from_this<PlimoApi> {
public:
    template <class R>
    class ResultCallback {
    public:
        virtual ~ResultCallback() = default;
        // Called on the library's threads; `finished` marks the last report of a job.
        virtual void report(const std::vector<std::shared_ptr<R>>& results, JobHandle job,
                            std::shared_ptr<void> extra, bool finished) = 0;
    };
    using ExecuteServiceCallback = ResultCallback<ServiceResult>;
    using PerformQuickTestCallback = ResultCallback<QuickTestResult>;
    using ExecuteFlashSessionsCallback = ResultCallback<FlashResult>;

    explicit PlimoApi(std::shared_ptr<detail::Runtime> runtime, std::shared_ptr<detail::RemoteState> remote = {});
    ~PlimoApi();
    PlimoApi(const PlimoApi&) = delete;
    PlimoApi& operator=(const PlimoApi&) = delete;

    // life
    void initialize();
    void deinitialize();
    // "host:port" (port 0 picks a free one) or a URL; returns the address of the running server.
    WString startServer(const WString& address);
    void stopServer(const WString& address);
    void startSovdServer();
    void stopSovdServer();
    void setServerHandler(std::shared_ptr<ServerHandler> handler);
    void setStatusText(const WString& text);

    // settings
    std::shared_ptr<ServerConfiguration> getServerConfiguration();
    std::shared_ptr<ClientSettings> getSettings();
    void setSettings(std::shared_ptr<ClientSettings> settings);
    void applySettings();
    std::shared_ptr<ClientConfiguration> getConfiguration();
    void setConfiguration(std::shared_ptr<ClientConfiguration> configuration);
    void applyConfiguration();
    std::shared_ptr<FeatureSwitches> getFeatureSwitches();
    void setFeatureSwitches(std::shared_ptr<FeatureSwitches> switches);
    void applyFeatureSwitches();
    void installUpdates(const std::vector<std::shared_ptr<UpdatePackageInfo>>& packages);

    // info
    WString getServerVersion();
    std::vector<std::shared_ptr<VersionRecord>> getDpduVersion();
    std::shared_ptr<DeviceInfo> getDeviceInfo();

    // projects
    std::vector<std::shared_ptr<Project>> getProjects();
    WString getSelectedProject();
    void selectProject(const WString& name);
    bool prepareProjectSelection();
    std::shared_ptr<ProjectDetails> getProjectDetails();
    std::shared_ptr<ProjectDetails> getProjectDetailsByName(const WString& name);
    void selectVehicleInformation(const WString& name);
    std::vector<std::shared_ptr<ProjectFolder>> getProjectContent(bool withFiles);
    std::vector<WString> importFlashFiles(const std::vector<WString>& files);
    std::vector<std::shared_ptr<Target>> getTargets();
    void setTargetFilters(const std::vector<std::shared_ptr<TargetFilter>>& filters);
    std::shared_ptr<TargetDetails> getTargetDetails(const WString& target);
    std::vector<std::shared_ptr<FlashSession>> getFlashSessions(const WString& ecuName, const WString& variantName);
    std::vector<std::shared_ptr<Service>> getServices(const WString& target, const WString& name,
                                                      const std::vector<WString>& names, bool flag);

    // jobs
    void connectVehicle();
    std::vector<std::shared_ptr<QuickTestResult>> identifyVehicle(const std::vector<WString>* targets = nullptr,
                                                                  PerformQuickTestCallback* callback = nullptr);
    std::vector<std::shared_ptr<ServiceResult>> executeServiceSync(const WString& target,
                                                                   const std::vector<std::shared_ptr<ServiceInput>>& inputs);
    JobHandle executeService(const WString& target, const std::vector<std::shared_ptr<ServiceInput>>& inputs,
                             ExecuteServiceCallback* callback);
    JobHandle performQuickTest(const std::vector<WString>& targets, std::shared_ptr<QuicktestConfig> config,
                               PerformQuickTestCallback* callback);
    JobHandle executeFlashSessions(const WString& target, const std::vector<WString>& sessions,
                                   std::shared_ptr<void> options, ExecuteFlashSessionsCallback* callback);
    void cancelJobs(const std::vector<JobHandle>& jobs);
    WString createVehicleReport(const WString& reportName, std::shared_ptr<QuicktestConfig> config,
                                const std::vector<std::shared_ptr<QuickTestResult>>& results,
                                std::shared_ptr<VehicleReportConfig> reportConfig);
    std::shared_ptr<StartServiceResult> startService(const WString& target,
                                                     const std::vector<std::shared_ptr<ServiceInput>>& inputs);
    void stopService(uint64_t handle);

    // remote servers and port forwardings
    std::vector<std::shared_ptr<RemoteServer>> getRemoteServers();
    // Key "address:port" (or a bare IPv6 address); none when the remote cannot be reached.
    std::shared_ptr<PlimoApi> connectRemoteApi(const WString& key);
    std::shared_ptr<PortForwardings> getPortForwardings();
    std::shared_ptr<PortForwardingHandle> createPortForwarding(uint16_t sourcePort, uint16_t targetPort);
    void disconnect();

    bool isRemote() const { return static_cast<bool>(m_remote); }

private:
    void requireLocal(const char* op) const;
    std::shared_ptr<detail::Runtime> m_rt;
    std::shared_ptr<detail::RemoteState> m_remote;
};

std::shared_ptr<PlimoApi> getPlimoApi();

class RyxGlobals {
public:
    // Reads the scenario and prepares the runtime; getPlimoApi() does it on first use.
    static void init();
};

}  // namespace ryx
