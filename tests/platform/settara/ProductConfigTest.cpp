// The product configuration file: what is read, and what makes it unreadable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/settara/ProductConfig.h"

namespace {

TEST(ProductConfig, ReadsItsKeysAndRefusesMalformedFiles) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("productconfig-" + std::to_string(getpid()));
  fs::create_directories(dir);
  ::setenv("BRAMKIT_DEFAULT_CONFIG_PATH", dir.c_str(), 1);
  auto write = [&](const char* text) { std::ofstream(dir / "JqvConfig.txt") << text; };

  fs::remove(dir / "JqvConfig.txt");
  EXPECT_EQ(Settara::getJqvConfig(), nullptr);
  EXPECT_EQ(Settara::getInstallationConfig(), nullptr);

  write("# comment\nproduct = JQV Kelmot\n\nodx201.program = /opt/k201 # the old edition\n"
        "crashreport.recipient = a@b.example\ncrashreport.minidump = 2\n");
  Settara::CfxJqvConfig* c = Settara::getJqvConfig();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->productName, u"JQV Kelmot");
  ASSERT_NE(c->getProgramEntry(Settara::kOdx201Edition), nullptr);
  EXPECT_EQ(c->getProgramEntry(Settara::kOdx201Edition)->programPath, u"/opt/k201");
  EXPECT_EQ(c->getProgramEntry(u"Other"), nullptr);
  EXPECT_EQ(Settara::getInstallationConfig()->getCrashReportRecipient(), u"a@b.example");
  EXPECT_EQ(Settara::getCrashRptConfig()->getMinidumpType(), 2);

  for (const char* bad : {"product JQV\n", "product = X\nunknown = 1\n", "product = X\ncrashreport.minidump = 2x\n",
                          "odx201.program = /x\n", ""}) {
    SCOPED_TRACE(bad);
    write(bad);
    EXPECT_EQ(Settara::getJqvConfig(), nullptr);
  }
  fs::remove_all(dir);
  ::unsetenv("BRAMKIT_DEFAULT_CONFIG_PATH");
}

}  // namespace
