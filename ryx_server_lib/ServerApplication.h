// The server program: command line, start-up, the wait for a stop, shutdown.
#pragma once

#include "platform/ryx_cpp/PlimoApi.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ryx_server {

class RESTServer;
class ServerHandlerSequence;

struct ServerArguments {
    bool delayedStart = false;
    bool nonInteractive = false;
    bool dbus = false;
    bool rest = false;
    bool sovd = false;
    // Arguments that are no option, the program path included; 1: no address given.
    int32_t argumentCount = 0;
    // In order of appearance: slot 0 the program path, slot 1 the address, slot 2 the port.
    std::array<std::u16string, 10> arguments;
};

// 0 to go on, 1 when the usage was printed.
int parseCommandLine(ServerArguments& arguments, int argc, const std::u16string* argv);
void printServerUsage(const std::u16string& programPath);
std::u16string hardwareTypeName(int32_t code);

// Exit codes beyond 0, 1 and 2.
constexpr int ExitRestServerFailed = 3;

class ServerApplication {
public:
    explicit ServerApplication(const ServerArguments& arguments);
    ~ServerApplication();
    ServerApplication(const ServerApplication&) = delete;
    ServerApplication& operator=(const ServerApplication&) = delete;

    int init();
    int run();
    void printServerInfo();
    void runStartSequence();
    void startF1Sequence();
    void startF2Sequence();
    bool startRestServer();
    void startSovdServer();
    void runConsole();
    void startConfiguredServers();
    void startServerOnAdapter();
    void waitForStop();
    void shutdown();
    // A stop was asked for: by 'q', PUT stop, SIGTERM or SIGINT.
    bool stopping() const;

    std::atomic<bool>& stopFlag() { return stopRequested; }

private:
    // False when a stop came first.
    bool waitUnlessStopped(std::chrono::milliseconds time) const;

    ServerArguments arguments;
    std::shared_ptr<ryx::PlimoApi> clientApi;
    std::u16string brokerUrl;
    std::shared_ptr<ServerHandlerSequence> sequenceHandler;
    std::shared_ptr<ryx::ServerConfiguration> serverConfiguration;
    std::vector<std::u16string> startedAddresses;
    std::unique_ptr<RESTServer> restServer;
    std::atomic<bool> stopRequested{false};
};

void keyboardThreadProc(ServerApplication* application);

int serverMain(int argc, const std::u16string* argv);

}  // namespace ryx_server
