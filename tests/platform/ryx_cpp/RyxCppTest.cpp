// The client library's runtime in-process, as the server and the watchdog use it.
#include "platform/ryx_cpp/PlimoApi.h"
#include "platform/ryx_cpp/Simulation.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace ryx;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

class Folder {
public:
    Folder()
    {
        std::string t = (fs::temp_directory_path() / "ryx_cpp_test.XXXXXX").string();
        root = mkdtemp(t.data());
    }
    ~Folder() { fs::remove_all(root); }
    std::string file(const std::string& name, const std::string& text) const
    {
        fs::path p = fs::path(root) / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p.string();
    }
    std::string root;
};

struct Collector : PlimoApi::ExecuteServiceCallback {
    void report(const std::vector<std::shared_ptr<ServiceResult>>& r, JobHandle, std::shared_ptr<void>,
                bool finished) override
    {
        results += static_cast<int>(r.size());
        if (finished)
            done = true;
    }
    std::atomic<int> results{0};
    std::atomic<bool> done{false};
};

bool waitFor(const std::atomic<bool>& flag, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!flag && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(2ms);
    return flag;
}

std::string line(int port, const std::string& command)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return "no connection";
    }
    std::string msg = command + "\n", reply;
    ::send(fd, msg.data(), msg.size(), MSG_NOSIGNAL);
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char c;
    while (::recv(fd, &c, 1, 0) == 1 && c != '\n')
        reply += c;
    ::close(fd);
    return reply;
}

}  // namespace

TEST(RemoteServers, ForwardingsAsTheBridgeUsesThem)
{
    Folder f;
    auto remotes = [](bool reachable) {
        return std::string(R"({"remoteServers": [
            {"address": "127.0.0.2", "ports": [8011, 9000], "reachable": )") +
               (reachable ? "true" : "false") + R"(,
             "portForwarding": {"enabled": true, "host": "", "sourcePort": 5000, "targetPort": 6000}},
            {"address": "127.0.0.3", "ports": [8011], "enabled": false},
            {"address": "127.0.0.4", "ports": [8011], "reachable": false},
            {"address": "fe80::1", "ports": [8011], "portForwardings": [{"name": "g", "ports": [6000]}]}]})";
    };
    std::string path = f.file("scenario.json", remotes(true));
    sim::loadScenarioFile(path);
    auto api = getPlimoApi();
    auto list = api->getRemoteServers();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_TRUE(list[0]->enabled);
    EXPECT_EQ(list[0]->ports, (std::vector<uint32_t>{8011, 9000}));
    EXPECT_FALSE(list[1]->enabled);

    EXPECT_FALSE(api->connectRemoteApi(u"127.0.0.3:8011"));  // disabled
    EXPECT_FALSE(api->connectRemoteApi(u"127.0.0.4:8011"));  // does not answer
    EXPECT_FALSE(api->connectRemoteApi(u"127.0.0.2:9000"));  // keyed by the first port
    auto v6 = api->connectRemoteApi(u"fe80::1");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->getPortForwardings()->groups.at(0).entries.at(0).port, 6000);

    auto remote = api->connectRemoteApi(u"127.0.0.2:8011");
    ASSERT_TRUE(remote);
    EXPECT_TRUE(remote->isRemote());
    auto settings = remote->getConfiguration()->portForwarding;
    EXPECT_TRUE(settings.enabled);
    EXPECT_EQ(settings.sourcePort, 5000u);
    EXPECT_EQ(settings.targetPort, 6000u);
    EXPECT_TRUE(remote->getPortForwardings()->groups.empty());
    auto handle = remote->createPortForwarding(5000, 6000);
    ASSERT_TRUE(handle);
    // The forwarding lives on the remote: a new connection sees it too.
    auto again = api->connectRemoteApi(u"127.0.0.2:8011");
    EXPECT_EQ(again->getPortForwardings()->groups.at(0).entries.at(0).port, 6000);
    EXPECT_THROW(remote->startServer(u"127.0.0.1:0"), PlimoApiException);

    // The remote vanishes: its probe fails until the scenario brings it back.
    std::this_thread::sleep_for(20ms);
    f.file("scenario.json", remotes(false));
    EXPECT_THROW(remote->getPortForwardings(), PlimoApiException);
    EXPECT_FALSE(api->connectRemoteApi(u"127.0.0.2:8011"));
    remote->disconnect();
    std::this_thread::sleep_for(20ms);
    f.file("scenario.json", remotes(true));
    EXPECT_THROW(remote->getPortForwardings(), PlimoApiException);  // disconnected stays disconnected
    EXPECT_TRUE(api->connectRemoteApi(u"127.0.0.2:8011"));
}

TEST(Faults, InjectedBySkipAndTimes)
{
    sim::loadScenarioText(R"({"faults": [{"call": "getServerVersion", "code": -3, "message": "own", "detail": "detail",
                                          "skip": 1, "times": 2}]})");
    auto api = getPlimoApi();
    EXPECT_NO_THROW(api->getServerVersion());
    for (int i = 0; i < 2; ++i) {
        try {
            api->getServerVersion();
            ADD_FAILURE() << "no fault";
        } catch (const PlimoApiException& e) {
            EXPECT_EQ(e.getCode(), -3);
            EXPECT_EQ(e.getMessage(), u"own");
            EXPECT_EQ(e.getText(), u"detail");
        }
    }
    EXPECT_NO_THROW(api->getServerVersion());
}

TEST(Jobs, ReportCancelAndHang)
{
    // A job of a minute: only the cancel can end it within the wait.
    sim::loadScenarioText(R"({"jobs": {"durationMs": 60000, "hang": ["quickTest"]}})");
    auto api = getPlimoApi();
    Collector c;
    JobHandle job = api->executeService(u"#OTX", {std::make_shared<ServiceInput>(ServiceInput{u"JobA", {}})}, &c);
    api->cancelJobs({job});
    ASSERT_TRUE(waitFor(c.done, 10000ms));
    EXPECT_EQ(c.results, 0);  // cancelled before it delivered anything

    sim::loadScenarioText(R"({"jobs": {"durationMs": 10, "serviceErrors": {"Bad": "broken"}}})");
    Collector d;
    api->executeService(u"#OTX", {std::make_shared<ServiceInput>(ServiceInput{u"Bad", {}})}, &d);
    ASSERT_TRUE(waitFor(d.done, 3000ms));
    EXPECT_EQ(d.results, 1);

    // A job that hangs never reports; de-initialising ends it.
    sim::loadScenarioText(R"({"jobs": {"hang": ["service"]}})");
    Collector h;
    api->executeService(u"#OTX", {std::make_shared<ServiceInput>(ServiceInput{u"JobA", {}})}, &h);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(h.done);
    api->deinitialize();
    EXPECT_FALSE(h.done);
}

TEST(DiagnosticServer, ListensAndAnswersItsLineProtocol)
{
    sim::loadScenarioText("{}");
    auto api = getPlimoApi();
    WString running = api->startServer(u"127.0.0.1:0");
    ASSERT_EQ(running.rfind(u"127.0.0.1:", 0), 0u);
    int port = std::stoi(std::string(running.begin() + 10, running.end()));
    ASSERT_GT(port, 0);
    EXPECT_EQ(line(port, "PING"), "PONG");
    api->setStatusText(u"Idle");
    EXPECT_EQ(line(port, "STATUS"), "STATUS Idle");
    EXPECT_EQ(line(port, "RUN x.json"), "UNHANDLED");  // no handler registered
    EXPECT_EQ(line(port, "FORMAT C:"), "ERROR unknown command");
    // The port is taken: a second server there fails instead of sharing it.
    EXPECT_THROW(api->startServer(running), PlimoApiException);
    api->stopServer(running);
    EXPECT_EQ(line(port, "PING"), "no connection");
    EXPECT_THROW(api->stopServer(running), PlimoApiException);
    EXPECT_THROW(api->startServer(u"no port"), PlimoApiException);
}

TEST(Projects, ReadFromTheProjectsFolder)
{
    Folder f;
    f.file("projects/Alpha/project.json", R"({"vehicleInformations": [{"name": "VI", "otx": ["J1", "J2"]}],
        "targets": [{"name": "ECU", "flashSessions": ["S"]}]})");
    f.file("projects/Alpha/flashdata/a.hex", "x");
    f.file("projects/Alpha/flashdata/b.txt", "x");
    f.file("projects/Broken/project.json", "{");
    f.file("projects/NoFile/readme", "");
    sim::loadScenarioText(R"({"settings": {"projectsPath": ")" + f.root + R"(/projects"}})");
    auto api = getPlimoApi();
    auto projects = api->getProjects();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0]->name, u"Alpha");
    EXPECT_THROW(api->selectProject(u"Broken"), PlimoApiException);
    api->selectProject(u"Alpha");
    api->selectVehicleInformation(u"VI");
    EXPECT_EQ(api->getServices(u"#OTX", u"", {}, false).size(), 2u);
    auto content = api->getProjectContent(true);
    ASSERT_EQ(content.size(), 1u);
    EXPECT_EQ(content[0]->name, u"flashdata");
    ASSERT_EQ(content[0]->files.size(), 2u);
    EXPECT_EQ(content[0]->files[0].fileName, u"a.hex");
    auto details = api->getTargetDetails(u"ECU");
    EXPECT_EQ(api->getFlashSessions(details->ecuName, details->variantName).size(), 1u);
    api->selectProject(u"");
    EXPECT_EQ(api->getSelectedProject(), u"");
}

TEST(CallLog, IsPrivateBoundedAndKeepsNoToken)
{
    Folder f;
    std::string log = f.root + "/calls.log";
    sim::loadScenarioText(R"({"callLog": ")" + log + R"("})");
    auto api = getPlimoApi();
    try {
        api->startServer(u"https://svc:tok3n@broker.invalid/b");
        api->startServer(u"to ken@no-such-host.invalid:1");
    } catch (const PlimoApiException&) {
        // the second cannot be resolved; the call is logged all the same
    }
    // A status text of 10 kB gives a line of 4 kB; 4,200 of them fill more than one log.
    api->setStatusText(std::u16string(10000, u'x'));
    const std::u16string status(4000, u'y');
    for (int i = 0; i < 4200; ++i)
        api->setStatusText(status);
    sim::loadScenarioText("{}");

    struct stat st {};
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_LE(fs::file_size(log), 16u * 1024 * 1024);
    ASSERT_TRUE(fs::exists(log + ".1"));
    EXPECT_LE(fs::file_size(log + ".1"), 16u * 1024 * 1024);
    EXPECT_GT(fs::file_size(log) + fs::file_size(log + ".1"), 16u * 1024 * 1024);  // nothing lost but the oldest
    std::ifstream older(log + ".1");
    std::string first, second, third;
    std::getline(older, first);
    std::getline(older, second);
    std::getline(older, third);
    EXPECT_EQ(first, "startServer\thttps://svc:***@broker.invalid/b");
    EXPECT_EQ(second, "startServer\t***@no-such-host.invalid:1");
    EXPECT_EQ(third, "setStatusText\t" + std::string(4096 - 14, 'x') + "...");
}
