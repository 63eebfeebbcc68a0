#include "platform/win32/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace win32 {

bool startDetachedProcess(const std::vector<std::string>& argv, std::string* error) {
    if (argv.empty() || argv[0].empty()) {
        if (error) *error = "no program";
        return false;
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The exec error travels back through a pipe that closes on a successful exec.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int e = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        if (error) *error = std::strerror(e);
        return false;
    }
    if (child == 0) {
        // An intermediate child that exits at once, so the program is nobody's zombie.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execv(args[0], args.data());
            const int e = errno;
            (void)!::write(fds[1], &e, sizeof e);
            ::_exit(127);
        }
        if (grandchild < 0) {
            const int e = errno;
            (void)!::write(fds[1], &e, sizeof e);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    int execError = 0;
    ssize_t n;
    while ((n = ::read(fds[0], &execError, sizeof execError)) < 0 && errno == EINTR) {}
    ::close(fds[0]);
    if (n == static_cast<ssize_t>(sizeof execError)) {
        if (error) *error = std::strerror(execError);
        return false;
    }
    return true;
}

}  // namespace win32
