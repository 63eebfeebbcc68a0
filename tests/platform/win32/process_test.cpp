// Starting another program detached: every argument arrives as it was given, no shell sees
// them, and a program that cannot be started is reported.
#include "platform/win32/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

TEST(DetachedProcess, ArgumentsArriveUnchangedAndFailuresAreReported) {
    // The process id in the folder name keeps test runs that overlap from sharing files.
    const fs::path dir = fs::temp_directory_path() / ("win32_process." + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path tool = dir / "tool with blank", out = dir / "args.txt", marker = dir / "shell-ran";
    {
        std::ofstream script(tool);
        // The script writes to a .part name and renames it at the end, so args.txt holds the full
        // list as soon as it exists and the loop below can wait on existence alone.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string() << ".part'\nmv '"
               << out.string() << ".part' '" << out.string() << "'\n";
    }
    fs::permissions(tool, fs::perms::owner_all);
    const std::vector<std::string> args = {tool.string(), "/c", "a \"quoted\" path.qyd",
                                           "$(touch " + marker.string() + ")", "semi;colon|pipe"};
    std::string error;
    ASSERT_TRUE(win32::startDetachedProcess(args, &error)) << error;
    // A detached program gives no exit to wait for, so this polls 500 times at 10 ms, about five
    // seconds, before the checks fail.
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // The first element of args names the program and is not part of "$@", so the expected text
    // starts at /c.
    EXPECT_EQ(text.str(), "/c\na \"quoted\" path.qyd\n$(touch " + marker.string() + ")\nsemi;colon|pipe\n");
    EXPECT_FALSE(fs::exists(marker));

    error.clear();
    EXPECT_FALSE(win32::startDetachedProcess({(dir / "missing").string()}, &error));
    EXPECT_FALSE(error.empty());
    {
        std::ofstream(dir / "not-executable") << "#!/bin/sh\n";
    }
    EXPECT_FALSE(win32::startDetachedProcess({(dir / "not-executable").string()}));
    EXPECT_FALSE(win32::startDetachedProcess({}));
    fs::remove_all(dir);
}
