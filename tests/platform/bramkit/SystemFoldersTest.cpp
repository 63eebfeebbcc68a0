// Copies of whole folders and the installation's default configuration folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/bramkit/Bramkit.h"

namespace fs = std::filesystem;
using Bramkit::FileTool;
using Bramkit::SystemInformation;

namespace {

// A file that cannot be opened reads as an empty string, so a missing copy shows up as a failed
// comparison.
std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SystemFolders, CopyDirectoryAndCopyIfMissing) {
  fs::path dir = fs::temp_directory_path() / ("folders-" + std::to_string(getpid()));
  // A process id can come round again, so leftovers of an earlier run are cleared before the tree
  // is built.
  fs::remove_all(dir);
  fs::create_directories(dir / "src/sub");
  std::ofstream(dir / "src/a.txt") << "a";
  std::ofstream(dir / "src/sub/b.txt") << "b";

  EXPECT_TRUE(FileTool::copyDirectory((dir / "src").string(), (dir / "dst").string(), false));
  EXPECT_EQ(read(dir / "dst/sub/b.txt"), "b");
  // The source now differs from the copy already made ("A" against "a"), which shows whether a
  // further copy overwrites.
  std::ofstream(dir / "src/a.txt") << "A";
  // With `false` existing files are kept, and the call still counts as a success.
  EXPECT_TRUE(FileTool::copyDirectory((dir / "src").string(), (dir / "dst").string(), false));
  EXPECT_EQ(read(dir / "dst/a.txt"), "a");
  EXPECT_TRUE(FileTool::copyDirectory((dir / "src").string(), (dir / "dst").string(), true));
  EXPECT_EQ(read(dir / "dst/a.txt"), "A");
  // Either separator; a missing source is a failure.
  EXPECT_TRUE(FileTool::copyDirectory((dir / "src").string(), dir.string() + "\\back", false));
  // The backslash in the target acted as a separator: the copy is in a folder "back", not in one
  // with a backslash in its name.
  EXPECT_EQ(read(dir / "back/sub/b.txt"), "b");
  EXPECT_FALSE(FileTool::copyDirectory((dir / "none").string(), (dir / "x").string(), false));
  // The failed copy must not leave an empty target folder behind.
  EXPECT_FALSE(fs::exists(dir / "x"));

  // Only when missing: an existing target keeps its content.
  fs::create_directories(dir / "kept");
  // The target comes first here and the source second, the reverse of `copyDirectory`. An existing
  // target is a success even though it is empty and nothing is copied.
  EXPECT_TRUE(FileTool::copyDirectoryIfMissing((dir / "kept").string(), (dir / "src").string()));
  EXPECT_FALSE(fs::exists(dir / "kept/a.txt"));
  EXPECT_TRUE(FileTool::copyDirectoryIfMissing((dir / "fresh").string(), (dir / "src").string()));
  EXPECT_EQ(read(dir / "fresh/a.txt"), "A");
  fs::remove_all(dir);
}

TEST(SystemFolders, DefaultConfigurationFolder) {
  ::unsetenv("BRAMKIT_DEFAULT_CONFIG_PATH");
  // Without the variable the folder is "Config" below the installation; when set, its value is
  // taken as it stands.
  EXPECT_EQ(SystemInformation::getDefaultConfigPath(), (fs::path(SystemInformation::getInstallationPath()) / "Config").string());
  ::setenv("BRAMKIT_DEFAULT_CONFIG_PATH", "/somewhere/Config", 1);
  EXPECT_EQ(SystemInformation::getDefaultConfigPath(), "/somewhere/Config");
  ::unsetenv("BRAMKIT_DEFAULT_CONFIG_PATH");
}

}  // namespace

namespace {

TEST(FileKinds, KelmotKindsBesideTheFlashFormats) {
  // "x.odx" and "x.odx-d" are both 18, but a hyphen with nothing after it gives 0. Only the last
  // path component counts: "dir.odx/file" has no extension, and "/a.pdx/x.odx-d" is 18 rather than
  // 15.
  const std::pair<const char*, int32_t> cases[] = {
      {"a.pdx", 15},      {"A.PDX", 15},    {"x.odx", 18},      {"x.odx-d", 18},   {"X.ODX-CS", 18},
      {"t.qyt", 1},       {"f.hex", 103},   {"f.s19", 104},     {"f.mot", 104},      {"f.bin", 17},     {"db.qyd", 0},
      {"x.odx-", 0},      {"noext", 0},     {"dir.odx/file", 0}, {"dir.odx-old/file", 0}, {"/a.pdx/x.odx-d", 18},
  };
  for (auto [name, type] : cases) EXPECT_EQ(FileTool::getFileType(name), type) << name;
  for (const char* yes : {"r.jyr", "r.JYR", "m.moddb", "/a/b.ModDb"}) EXPECT_TRUE(FileTool::isModDbOrJyrFile(yes)) << yes;
  // The extension must be the last one and needs its dot, so "r.jyr.bak" and "jyr" are refused.
  for (const char* no : {"r.qyd", "jyr", "r.jyr.bak", ""}) EXPECT_FALSE(FileTool::isModDbOrJyrFile(no)) << no;
}

}  // namespace
