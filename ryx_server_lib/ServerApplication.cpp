/*
 * Runs the server from its command line to its exit code. The main thread parses the arguments,
 * starts the diagnostic servers, the REST and SOVD interfaces and the configured sequences, and
 * then polls until a stop is asked for. Stop requests only raise flags, one in the application
 * object and one set by the signal handler; the teardown itself is done by the application's
 * destructor on the main thread. The order there matters: waiting jobs are released first, then
 * the listener stops, then the client library is shut down. The terminal mode changed for the
 * console is global state, restored on each way out that the code handles.
 */
#include "ryx_server_lib/ServerApplication.h"

#include "platform/bramkit/Bramkit.h"
#include "ryx_server_lib/Console.h"
#include "ryx_server_lib/Device.h"
#include "ryx_server_lib/RESTServer.h"
#include "ryx_server_lib/ServerAddresses.h"
#include "ryx_server_lib/ServerHandlerSequence.h"
#include "ryx_server_lib/Utf8.h"
#include "platform/ryx_cpp/Settings.h"

#include <malloc.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace ryx_server {

using ryx::PlimoApiException;

namespace {

// A stop ends the process within about two seconds: a job that has not ended by then after
// its cancel is left running.
constexpr std::chrono::milliseconds ShutdownJobWait{500};

// The hardware type codes of the device information.
enum HardwareType : int32_t {
    HardwareUnknown = 0, HardwareDervakon = 1, HardwareQtx = 10, HardwareRaspberry = 100,
    HardwareLinux = 256, HardwareWindows = 257, HardwareIos = 258, HardwareAndroid = 259,
};

// A match anywhere in the argument is enough, so "--REST=1" switches REST on just as "--REST"
// does.
bool contains(const std::u16string& text, const char16_t* option) { return text.find(option) != std::u16string::npos; }

termios savedTerminal;
// True only once `savedTerminal` holds the real settings and the changed ones are in force;
// restoring before that would write an unfilled structure to the terminal.
bool terminalChanged = false;

// May run more than once, from the destructor, at exit and from a signal handler: writing the same
// saved settings again changes nothing.
void restoreTerminal()
{
    if (terminalChanged)
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
}

// The signals that end the program at once, but not with a console left without echo.
void restoreTerminalAndDie(int sig)
{
    restoreTerminal();
    // With the default action back in place the raised signal ends the process itself, so the
    // parent sees a death by that signal and not an ordinary exit code.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// SIGTERM and SIGINT stop the server as PUT stop does; a second one, while that stop runs,
// ends it at once.
std::atomic<bool> stopSignalled{false};

// exchange gives the value from before: the first signal gets false and only leaves the flag set,
// the second gets true and ends the process. The handler does no other work because little may be
// called from within a signal handler.
void stopOnSignal(int sig)
{
    if (stopSignalled.exchange(true))
        restoreTerminalAndDie(sig);
}

void handleStopSignals()
{
    struct sigaction action {};
    action.sa_handler = stopOnSignal;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART a signal would make the keyboard thread's read fail, and that thread
    // takes a failed read for a console that is gone.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT})
        sigaction(sig, &action, nullptr);
}

}  // namespace

// Returns 1 when the usage was printed and the program should end, otherwise 0. The program path
// is itself the first positional argument: "ryx_server --REST eth0 58005" gives the path, "eth0"
// and "58005", a count of 3. Positional arguments beyond the size of the array are dropped without
// a message.
int parseCommandLine(ServerArguments& arguments, int argc, const std::u16string* argv)
{
    if (argc < 1)
        return 0;
    for (int i = 0; i < argc; ++i) {
        const std::u16string& a = argv[i];
        if (contains(a, u"--delayedStart"))
            arguments.delayedStart = true;
        else if (contains(a, u"--non_interactive"))
            arguments.nonInteractive = true;
        else if (contains(a, u"--dbus"))
            arguments.dbus = true;
        else if (contains(a, u"--REST"))
            arguments.rest = true;
        else if (contains(a, u"--sovd") || contains(a, u"--SOVD"))
            arguments.sovd = true;
        else if (contains(a, u"--help") || contains(a, u"-help") || a == u"?") {
            printServerUsage(argv[0]);
            return 1;
        } else if (contains(a, u"--watchdogPresent")) {
            // accepted, nothing to do
        } else if (arguments.argumentCount < static_cast<int32_t>(arguments.arguments.size())) {
            // Positional arguments keep their order whatever options stand between them.
            arguments.arguments[arguments.argumentCount++] = a;
        }
    }
    return 0;
}

void printServerUsage(const std::u16string& programPath)
{
    std::string name = Bramkit::FileTool::fileNameFromPath(utf8(programPath));
    printLine("Usage: ");
    printLine(" " + name + " <adapter name or ip address> <port number>");
    printLine("\t example: ");
    printLine(" " + name + " 192.168.1.10 58005");
    printLine("\t or ");
    printLine(" " + name + " eth0");
    printLine("\t port number is optional parameter, default value is 58000 \n");
    printLine("\t or add the following to the RyxServer.xml\r\n <ServerAddresses >\r\n  <ServerAddress>\r\n"
              "   <IpAddress>eth0</IpAddress>\r\n   <Port>58000</Port>\r\n  </ServerAddress>\r\n"
              "  <ServerAddress>\r\n   <IpAddress>wlan0</IpAddress>\r\n   <Port>58000</Port>\r\n"
              "  </ServerAddress>\r\n </ServerAddresses>");
    printLine("\nAdd --delayedStart parameter if you want a 2 second wait before starting server (possible after "
              "restart)");
}

// A code outside the list gets a text too, so that the caller can print the result without
// checking it.
std::u16string hardwareTypeName(int32_t code)
{
    switch (code) {
    case HardwareUnknown: return u"Unknown";
    case HardwareDervakon: return u"Dervakon";
    case HardwareQtx: return u"QTX";
    case HardwareRaspberry: return u"Raspberry";
    case HardwareLinux: return u"Linux";
    case HardwareWindows: return u"Windows";
    case HardwareIos: return u"IOS";
    case HardwareAndroid: return u"Android";
    default: return u"Invalid \"HardwareType\" value -- conversion not possible";
    }
}

ServerApplication::ServerApplication(const ServerArguments& a) : arguments(a) {}

// Undoes what run() got done, however far that was: each member may still be null if the start
// ended early. Exceptions of the client library are caught in two separate blocks, so that a
// failed shutdown does not keep the watches from being stopped or the library from being
// deinitialized.
ServerApplication::~ServerApplication()
{
    try {
        shutdown();
        ServerHandlerSequence::setLedColor(LedBasePath, LedWhite);
    } catch (const PlimoApiException& e) {
        printLine(exceptionLine(e));
    }
    // The watches end with the program, whatever the cancel above could do.
    if (sequenceHandler)
        sequenceHandler->stopScriptThreads();
    if (clientApi) {
        try {
            clientApi->deinitialize();
        } catch (const PlimoApiException& e) {
            printLine(exceptionLine(e));
        }
    }
    // A handler stuck in the client library still uses the listener; the process ends
    // anyway, so it is left to it rather than freed under it.
    if (restServer && !restServer->workersEnded())
        restServer.release();
    // Does nothing after the release above. The client library's pointer is dropped last, after
    // the objects that work with it.
    restServer.reset();
    startedAddresses.clear();
    serverConfiguration.reset();
    sequenceHandler.reset();
    brokerUrl.clear();
    clientApi.reset();
    restoreTerminal();
}

// Returns 0 to go on, or 1 when there is no address to serve. The library must be initialized
// before the configuration is read from it, and the broker URL must be there before the addresses
// are built.
int ServerApplication::init()
{
    clientApi = ryx::getPlimoApi();
    clientApi->initialize();
    brokerUrl = readBrokerUrl(clientApi);
    sequenceHandler = std::make_shared<ServerHandlerSequence>();
    serverConfiguration = clientApi->getServerConfiguration();
    // A count of 1 means that only the program path was given, so the addresses have to come from
    // the configuration.
    if (arguments.argumentCount == 1 && serverConfiguration->ServerAddresses.empty()) {
        printLine("Missing ServerAddresses configuration in ryxServer.xml and also address is not given as parameter "
                  "to application");
        printServerUsage(arguments.arguments[0]);
        return 1;
    }
    return 0;
}

// Gives the exit code: 0 after a start or an early stop, 1 without an address, 2 after an
// exception, ExitRestServerFailed when the listener cannot start. On 0 the servers go on running
// after the return; serverMain does the waiting.
int ServerApplication::run()
{
    try {
        // A setting that is no value of its kind ends the program before it starts anything.
        checkRestSettings();
        jobWaitLimit();
        // A folder given as nothing names none: read as unset it would be the default one.
        for (const char* folder : {"BRAMKIT_CONFIG_PATH", "BRAMKIT_INSTALLATION_PATH", "RYX_SERVER_DEVICE_ROOT"})
            ryx::givenSetting(folder);
        if (int r = init())
            return r;
        if (arguments.argumentCount <= 1)
            startConfiguredServers();
        else
            startServerOnAdapter();
        // Both start functions also return when a stop breaks their wait, possibly with no server
        // running, so this is tested before anything else is started.
        if (stopping())
            return 0;  // stopped while it waited for the network
        printServerInfo();
        clientApi->setServerHandler(sequenceHandler);
        clientApi->setStatusText(u"Idle");
        if (!startRestServer())
            return ExitRestServerFailed;
        startSovdServer();
        runStartSequence();
        startF1Sequence();
        startF2Sequence();
        runConsole();
        return 0;
    } catch (const PlimoApiException& e) {
        printLine(exceptionLine(e));
        return 2;
    } catch (const std::exception& e) {
        // A broken configuration or scenario file: say which and what, and end cleanly.
        std::string why = e.what();
        printLine("Cannot start: " + (why.empty() ? std::string("an error without a text") : why));
        return 2;
    }
}

// Goes through the configured addresses until a pass starts at least one, with three seconds
// between passes. One success ends the loop: entries that failed in that same pass are not tried
// again.
void ServerApplication::startConfiguredServers()
{
    for (;;) {
        bool started = false;
        for (const auto& entry : serverConfiguration->ServerAddresses) {
            // A copy, so that the placeholders stay in the configuration and are filled in afresh
            // on the next pass.
            std::u16string text = entry.IpAddress;
            substituteAddressPlaceholders(text, brokerUrl);
            std::u16string address = formatServerAddress(text, entry.Port);
            bool already = false;
            for (const auto& s : startedAddresses)
                already = already || s == address;
            if (already)
                continue;
            // Caught for each entry, so that one address that cannot be served does not keep the
            // later ones from being tried.
            try {
                std::u16string running = clientApi->startServer(address);
                if (!Bramkit::StringUtils::endsWith(startedAddresses, formatWString(":%d", entry.Port)))
                    startedAddresses.push_back(running);
                printLine("server address: " + maskAddress(utf8(running)));
                started = true;
            } catch (const PlimoApiException& e) {
                std::string shown = utf8(address);
                printLine("startServer(" + maskAddress(shown) + ") failed. Exception caught : " +
                          maskUserInfo(utf8(e.getText()), shown) + " code : " + std::to_string(e.getCode()));
            }
        }
        if (started || !waitUnlessStopped(std::chrono::milliseconds(3000)))
            return;
        printLine("waiting for network...");
    }
}

// Serves the single address from the command line. Only an adapter without an address is waited
// for; when startServer throws, the exception goes up to run(), which ends the program with 2.
void ServerApplication::startServerOnAdapter()
{
    for (;;) {
        // Read again on each round, because the adapter may get its address while this loop waits.
        std::u16string text = arguments.arguments[1];
        if (isAdapterName(text)) {
            std::u16string resolved = resolveAdapterAddress(text);
            if (resolved.empty()) {
                if (!waitUnlessStopped(std::chrono::milliseconds(3000)))
                    return;
                printLine("waiting for network...");
                continue;
            }
            text = resolved;
        }
        int32_t port = DefaultServerPort;
        if (arguments.argumentCount >= 3)
            port = static_cast<int32_t>(std::strtol(utf8(arguments.arguments[2]).c_str(), nullptr, 10));
        std::u16string running = clientApi->startServer(formatServerAddress(text, port));
        startedAddresses.push_back(running);
        printLine("server address: " + maskAddress(utf8(running)));
        return;
    }
}

void ServerApplication::printServerInfo()
{
    printLine("project path: " + utf8(clientApi->getSettings()->projectsPath));
    printLine("server version: " + utf8(clientApi->getServerVersion()));
    auto device = clientApi->getDeviceInfo();
    printLine("cos version: " + utf8(device->cosVersion));
    printLine("server device: " + utf8(hardwareTypeName(device->hardwareType)));
}

// True also when REST was not asked for, so that false means only a listener that failed to start.
bool ServerApplication::startRestServer()
{
    if (!arguments.rest)
        return true;
    // The listener gets the address of this object's stop flag, so it must not be used after the
    // application is gone unless its workers have ended or it is left to the process.
    restServer = std::make_unique<RESTServer>(&stopRequested, sequenceHandler);
    if (!restServer->start(clientApi)) {
        printLine("REST server could not be started on port " + std::to_string(restPortSetting()));
        return false;
    }
    printLine("REST server started");
    return true;
}

void ServerApplication::startSovdServer()
{
    if (!arguments.sovd)
        return;
    clientApi->startSovdServer();
    printLine("SOVD server started");
}

// A start sequence that fails with a library exception is reported and the server goes on without
// it; the F1 and F2 sequences are treated alike.
void ServerApplication::runStartSequence()
{
    const auto& name = serverConfiguration->startSequence;
    if (name.empty())
        return;
    try {
        printLine("Running start sequence: " + utf8(name));
        clientApi->setStatusText(u"Running start sequence: " + name);
        sequenceHandler->runSequence(name, clientApi, ScriptOrigin::Configuration);
    } catch (const PlimoApiException& e) {
        printLine(exceptionLine(e));
    }
}

void ServerApplication::startF1Sequence()
{
    const auto& name = serverConfiguration->f1Sequence;
    if (name.empty())
        return;
    try {
        printLine("Press F1 to run sequence: " + utf8(name));
        sequenceHandler->startF1ScriptThread(name, clientApi);
    } catch (const PlimoApiException& e) {
        printLine(exceptionLine(e));
    }
}

void ServerApplication::startF2Sequence()
{
    const auto& name = serverConfiguration->f2Sequence;
    if (name.empty())
        return;
    try {
        printLine("Press F2 to run sequence: " + utf8(name));
        sequenceHandler->startF2ScriptThread(name, clientApi);
    } catch (const PlimoApiException& e) {
        printLine(exceptionLine(e));
    }
}

void ServerApplication::runConsole()
{
    if (arguments.nonInteractive)
        return;
    printText("Enter 'q' and Enter to exit\n");
    // Detached because the thread sits in a blocking read that nothing here interrupts; joining it
    // would hold up a stop that came from REST or a signal.
    std::thread(keyboardThreadProc, this).detach();
}

// Waits for a 'q' on standard input. When that is no terminal, the mode is left alone and the
// bytes are read as they come, so a 'q' through a pipe works too.
void keyboardThreadProc(ServerApplication* application)
{
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &savedTerminal) == 0) {
        termios raw = savedTerminal;
        // Without ICANON each key arrives at once and not only after Enter; without ECHO it is not
        // shown.
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        // One byte at least and no time limit: read blocks until a key comes, so the loop below
        // uses no processor time while idle.
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
            terminalChanged = true;
            std::atexit(restoreTerminal);
            // SIGINT and SIGTERM are left out, as they already have the handler that asks for an
            // orderly stop.
            for (int sig : {SIGHUP, SIGQUIT})
                std::signal(sig, restoreTerminalAndDie);
        }
    }
    char c = 0;
    for (;;) {
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n <= 0)
            return;  // no console any more: only the REST route can stop the server
        if (c == 'q')
            break;
    }
    application->stopFlag().exchange(true);
}

// Two flags, because the signal handler has no application object to reach and sets a global one;
// either is enough.
bool ServerApplication::stopping() const { return stopRequested || stopSignalled; }

// Returns true when the whole time has passed, false when a stop came. It sleeps in steps of 100
// ms, so a stop during a 3000 ms wait is noticed after about a tenth of a second. The steady clock
// keeps a change of the system time from stretching the wait.
bool ServerApplication::waitUnlessStopped(std::chrono::milliseconds time) const
{
    for (auto end = std::chrono::steady_clock::now() + time; !stopping() && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return !stopping();
}

// A stop is noticed up to a second late, which is part of the two seconds that a stop may take.
void ServerApplication::waitForStop()
{
    while (!stopping())
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
}

// Called by the destructor, also after a start that failed, hence the tests for null. Jobs are
// told of the shutdown first, then requests end, and only then are the running sequence cancelled
// and the diagnostic servers stopped.
void ServerApplication::shutdown()
{
    printLine("Shutting down ryx_server");
    // Before the listener stops: a handler waiting for a job waits no longer than the rest.
    if (sequenceHandler)
        sequenceHandler->beginShutdown(ShutdownJobWait);
    if (arguments.rest && restServer)
        restServer->stop();
    if (!clientApi)
        return;
    if (arguments.sovd)
        clientApi->stopSovdServer();
    clientApi->setStatusText(u"Shutting down");
    if (sequenceHandler) {
        bool handled = false;
        sequenceHandler->cancelSequence(clientApi, nullptr, handled);
    }
    for (const auto& address : startedAddresses)
        clientApi->stopServer(address);
}

int serverMain(int argc, const std::u16string* argv)
{
    // Request bodies (up to a megabyte) are mapped on their own, so that their memory goes
    // back to the system when they are freed; left to itself the allocator raises the
    // threshold after the first such free and keeps every later body in a heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Installed before anything else, so that a signal during the start is kept as a flag which
    // the waits and run() look at.
    handleStopSignals();
    ServerArguments arguments;
    if (parseCommandLine(arguments, argc, argv) == 1)
        return 0;
    if (arguments.delayedStart) {
        printLine("starting server with a 2sec delay (from restart request)");
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    }
    int code;
    {
        // The inner block makes the destructor, and with it the whole shutdown, run before the
        // exit code is returned. After an early stop run() also gives 0, and waitForStop() then
        // returns at once because the flag is still set.
        ServerApplication application(arguments);
        code = application.run();
        if (code == 0) {
            application.waitForStop();
        }
    }
    return code;
}

}  // namespace ryx_server
