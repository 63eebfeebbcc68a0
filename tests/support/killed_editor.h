// A run of Kelmot killed after its edits: this test program once more, as the editor that one of
// its tests plays, killed with SIGKILL once it has said "edits done".
#pragma once

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace kelmot::test {

// Runs the tests of `filter` in a child with the environment set as given; false when the child
// did not say it was done within a minute.
inline bool runEditorAndKillIt(const std::string& filter, const std::vector<std::pair<std::string, std::string>>& env) {
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return false;
    exe[n] = 0;
    int out[2];
    if (::pipe(out) != 0) return false;
    const std::string filterArgument = "--gtest_filter=" + filter;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        ::execl(exe, exe, filterArgument.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string said;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (said.find("edits done\n") == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 200) != 1) continue;
        char buf[512];
        const ssize_t r = ::read(out[0], buf, sizeof buf);
        if (r <= 0) break;
        said.append(buf, static_cast<size_t>(r));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
    if (said.find("edits done\n") == std::string::npos) std::cerr << "the editor said:\n" << said;
    return said.find("edits done\n") != std::string::npos;
}

}  // namespace kelmot::test
