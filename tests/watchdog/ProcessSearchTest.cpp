// The process search in this process, against stand-in processes of chosen names.
#include "Processes.h"
#include "watchdog/Watchdog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using namespace wdtest;

namespace {

class ProcessSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        marker = "search-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        setenv("RYX_WATCHDOG_SCOPE", marker.c_str(), 1);
    }
    void TearDown() override { unsetenv("RYX_WATCHDOG_SCOPE"); }

    // A process whose program name is `name`: a link to `target` under that name.
    std::unique_ptr<Child> start(const std::string& name, const std::string& target = "/bin/sleep",
                                 const std::string& scope = "")
    {
        std::string dir = folder.path(std::to_string(++links));
        fs::create_directories(dir);
        fs::create_symlink(target, dir + "/" + name);
        return std::make_unique<Child>(dir + "/" + name, std::vector<std::string>{"30"},
                                       std::map<std::string, std::string>{
                                           {"RYX_WATCHDOG_SCOPE", scope.empty() ? marker : scope}},
                                       dir + "/out.txt", dir);
    }

    // The name is set when the program is loaded; until then the child carries ours.
    static void waitNamed(const Child& c, const std::string& name)
    {
        for (int i = 0; i < 200 && readFile("/proc/" + std::to_string(c.pid()) + "/comm") != name + "\n"; ++i)
            std::this_thread::sleep_for(5ms);
    }

    static inline int counter = 0;
    Folder folder;
    std::string marker;
    int links = 0;
};

TEST_F(ProcessSearch, MatchesTheExactProgramNameOnly)
{
    struct Case {
        const char* name;
        bool found;
    } cases[] = {
        {"ryx_server", true},         {"ryx_server_watchdog", false}, {"ryx_server.exe", false},
        {"Ryx_server", false},        {"ryx_serve", false},           {"xryx_server", false},
        {"(ryx_server)", false},      {"ryx_server) S 1", false},
    };
    for (const auto& c : cases) {
        auto child = start(c.name);
        waitNamed(*child, std::string(c.name).substr(0, 15));
        EXPECT_EQ(watchdog::findServerProcess(), c.found ? static_cast<uint32_t>(child->pid()) : 0u) << c.name;
        auto table = watchdog::enumerateProcesses();
        EXPECT_EQ(table.count(static_cast<uint32_t>(getpid())), 0u) << "the search lists itself";
    }
}

TEST_F(ProcessSearch, SkipsEndedServersAndServersOutsideItsScope)
{
    auto other = start("ryx_server", "/bin/sleep", marker + "-other");
    waitNamed(*other, "ryx_server");
    EXPECT_EQ(watchdog::findServerProcess(), 0u) << "a server of another scope counts";

    // Ended but not reaped: only its exit status is left.
    auto ended = start("ryx_server", "/bin/true");
    for (int i = 0; i < 400 && statFieldsOf(ended->pid()).at(0) != "Z"; ++i)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(statFieldsOf(ended->pid()).at(0), "Z");
    EXPECT_EQ(watchdog::findServerProcess(), 0u) << "an ended server counts";

    unsetenv("RYX_WATCHDOG_SCOPE");  // the plain search sees every live server
    auto table = watchdog::enumerateProcesses();
    EXPECT_EQ(table.count(static_cast<uint32_t>(other->pid())), 1u);
    EXPECT_EQ(table.count(static_cast<uint32_t>(ended->pid())), 0u);
}

}  // namespace
