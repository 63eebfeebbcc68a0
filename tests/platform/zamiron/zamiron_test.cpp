// Projects of a projects folder: a new one gets its folder, its database folder and its
// project file; names that are no plain folder name and existing projects are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/zamiron/Zamiron.h"

namespace fs = std::filesystem;

namespace {

struct Projects : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    char tmpl[] = "/tmp/zamiron_XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(Projects, ANewProjectHasItsFoldersAndItsProjectFile) {
  Zamiron::ProjectConfiguration config = Zamiron::RuntimeSystem::instance().getProjectConfiguration(dir.string());
  EXPECT_FALSE(config.existsProject("Brake"));
  auto project = config.createProject("Brake");
  project->setOption(0x8001);
  EXPECT_TRUE(config.existsProject("Brake"));
  EXPECT_TRUE(fs::is_directory(dir / "Brake" / "db"));
  std::ifstream in(dir / "Brake" / Zamiron::kProjectFileName);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("NAME=\"Brake\""), std::string::npos);
  EXPECT_NE(text.str().find("OPTION=\"32769\""), std::string::npos);
  EXPECT_THROW(config.createProject("Brake"), asam::mcd::MCDException);
}

TEST_F(Projects, NamesThatAreNoFolderNameAreRefused) {
  Zamiron::ProjectConfiguration config(dir.string());
  for (const char* bad : {"", ".", "..", "a/b", "/abs", "x\\y", "tab\there"}) {
    try {
      config.createProject(bad);
      ADD_FAILURE() << "created " << bad;
    } catch (const asam::mcd::MCDException& e) {
      EXPECT_FALSE(e.getCodeDescription().empty());
    }
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
