// The crash reporter: a crashing child process leaves a report and still dies of its signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/crashrpt/CrashRpt.h"

namespace fs = std::filesystem;

namespace {

class CrashReporter : public ::testing::Test {
 protected:
  // The process id and test name give each test a folder of its own. Test info is available here
  // because the fixture is constructed while its test is current.
  fs::path dir_ = fs::temp_directory_path() / ("crashrpt-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    // The data folder is redirected before any fork, so the child inherits the setting and its
    // report lands in `dir_`.
    fs::remove_all(dir_);
    ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs crash() in a child with the reporter installed; the signal it died of (0: exited).
  int crashChild(void (*crash)()) {
    // The reporter is installed in the child alone, so the crash and its handlers do not affect
    // the test program.
    pid_t pid = fork();
    if (pid == 0) {
      CR_INSTALL_INFO info;
      info.pszAppName = u"Kelmot";
      info.pszAppVersion = u"9.8.0";
      // `_exit` skips the exit handlers and stream flushing inherited from the test program. A
      // failed install ends with a normal exit, which the parent sees as 0 instead of the expected
      // signal.
      if (crInstall(&info) != 0) _exit(3);
      crAddProperty(u"BuildPlatform", u"64-bit");
      crash();
      // Reached only if `crash` returns, which also shows up as 0.
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  // Gives the first file found, and directory order is unspecified, so it is meaningful only with
  // a single report in the folder.
  std::string report() const {
    fs::path folder = dir_ / "kelmot" / "CrashReports";
    if (!fs::is_directory(folder)) return {};
    for (const auto& e : fs::directory_iterator(folder)) {
      std::ifstream in(e.path());
      std::stringstream s;
      s << in.rdbuf();
      return s.str();
    }
    return {};
  }
};

TEST_F(CrashReporter, SignalsLeaveAReportAndTheProcessStillDies) {
  // The lambdas capture nothing, so they convert to the plain function pointers that `crashChild`
  // takes.
  const std::pair<int, void (*)()> cases[] = {
      {SIGSEGV, [] { raise(SIGSEGV); }},
      {SIGABRT, [] { std::abort(); }},
      {SIGFPE, [] { raise(SIGFPE); }},
      {SIGBUS, [] { raise(SIGBUS); }},
  };
  for (auto [signal, crash] : cases) {
    SCOPED_TRACE(signal);
    // Removes the previous signal's report, so the text checked below comes from this crash.
    fs::remove_all(dir_);
    EXPECT_EQ(crashChild(crash), signal);
    std::string text = report();
    EXPECT_NE(text.find("Crash report of Kelmot 9.8.0"), std::string::npos) << text;
    EXPECT_NE(text.find("BuildPlatform: 64-bit"), std::string::npos) << text;
    EXPECT_NE(text.find("(signal " + std::to_string(signal) + ")"), std::string::npos) << text;
  }
}

TEST_F(CrashReporter, AnUncaughtExceptionIsReported) {
  // `std::terminate` ends in abort, so the process dies of SIGABRT while the report names the
  // exception as the reason.
  EXPECT_EQ(crashChild([] { std::terminate(); }), SIGABRT);
  EXPECT_NE(report().find("an exception nobody caught"), std::string::npos);
}

TEST_F(CrashReporter, InstallIsOnceAndScreenshotsAreRefused) {
  CR_INSTALL_INFO info;
  info.pszAppName = u"Kelmot";
  // Installed in the test process itself this time, which is why the test has to uninstall again
  // before it ends.
  ASSERT_EQ(crInstall(&info), 0);
  EXPECT_NE(crInstall(&info), 0);
  ASSERT_NE(crashrpt::installed(), nullptr);
  EXPECT_EQ(crashrpt::installed()->pszAppName, u"Kelmot");
  // The refusal also sets the message that `crGetLastErrorMsg` returns below.
  EXPECT_NE(crAddScreenshot2(CR_AS_PROCESS_WINDOWS, 95), 0);
  char16_t error[512];
  EXPECT_GT(crGetLastErrorMsg(error, 512), 0);
  EXPECT_EQ(std::u16string(error), u"Screenshots are not supported.");
  EXPECT_EQ(crUninstall(), 0);
  EXPECT_EQ(crashrpt::installed(), nullptr);
  // With nothing installed any more, uninstalling fails.
  EXPECT_NE(crUninstall(), 0);
}

}  // namespace
