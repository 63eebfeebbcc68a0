// The file and folder operations the document uses: removal, copy, titles, path steps, the
// folder search and the program's folders.
#include "platform/bramkit/Bramkit.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>

#include <filesystem>
#include <fstream>

using namespace Bramkit;
namespace fs = std::filesystem;

namespace {

// The process id keeps test programs running side by side apart. The destructor also cleans up
// when an ASSERT leaves the test early, and `/` yields a std::string so that the result goes
// straight into the FileTool calls.
struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("bramkit_files." + std::to_string(::getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
    std::string operator/(const char* name) const { return (dir / name).string(); }
};

void write(const std::string& path, const char* text) { std::ofstream(path) << text; }
// `false` leaves a byte order mark in place, so comparisons see the stored bytes.
std::string read(const std::string& path) { return FileTool::readFile(path, false); }

}  // namespace

TEST(FileTools, RemoveCopyAndTheKindOfAPath) {
    Scratch s;
    fs::create_directories(s / "folder/sub");
    write(s / "folder/sub/a.odx", "a");
    write(s / "file.qyd", "db");
    fs::create_symlink(s / "folder", s / "link");

    EXPECT_TRUE(FileTool::isDirectoryPathValid(s / "folder"));
    EXPECT_FALSE(FileTool::isDirectoryPathValid(s / "file.qyd"));
    EXPECT_FALSE(FileTool::isDirectoryPathValid(""));
    // A file is no folder, a folder no file; a link to a folder goes as a link, its folder stays.
    EXPECT_FALSE(FileTool::removeDir(s / "file.qyd"));
    EXPECT_FALSE(FileTool::removeFile(s / "folder"));
    EXPECT_TRUE(FileTool::removeFile(s / "link"));
    EXPECT_TRUE(fs::exists(s / "folder/sub/a.odx"));
    EXPECT_FALSE(FileTool::removeFile(s / "missing"));

    // The third argument `true` means fail if the target exists. Here there is no target yet, so
    // the copy succeeds.
    EXPECT_TRUE(FileTool::copyFile(s / "file.qyd", s / "copy.qyd", true));
    EXPECT_EQ(read(s / "copy.qyd"), "db");
    // Content that differs from the source makes the next two copies distinguishable: the refused
    // one must leave "other", the overwriting one must bring back "db".
    write(s / "copy.qyd", "other");
    EXPECT_FALSE(FileTool::copyFile(s / "file.qyd", s / "copy.qyd", true));
    EXPECT_EQ(read(s / "copy.qyd"), "other");
    EXPECT_TRUE(FileTool::copyFile(s / "file.qyd", s / "copy.qyd", false));
    EXPECT_EQ(read(s / "copy.qyd"), "db");
    // Folders are refused as a source even when overwriting is allowed; this call copies single
    // files.
    EXPECT_FALSE(FileTool::copyFile(s / "folder", s / "folder.copy", false));
    EXPECT_FALSE(FileTool::copyFile(s / "missing", s / "x", false));

    // The folder still contains sub/a.odx, so removal has to be recursive.
    EXPECT_TRUE(FileTool::removeDir(s / "folder"));
    EXPECT_FALSE(fs::exists(s / "folder"));
    EXPECT_TRUE(FileTool::removeFile(s / "file.qyd"));
    EXPECT_FALSE(fs::exists(s / "file.qyd"));
}

TEST(FileTools, TitlesAndPathSteps) {
    // Only the last extension is cut, so "Engine.v2.qyd" gives "Engine.v2". A leading dot starts a
    // name rather than an extension, and a path ending in a separator has an empty title.
    const struct { const char* path; const char* title; } titles[] = {
        {"/data/Engine.qyd", "Engine"}, {"C:\\data\\Engine.v2.qyd", "Engine.v2"}, {"Engine", "Engine"},
        {"/data/.hidden", ".hidden"},   {"/data/", ""},
    };
    for (const auto& t : titles) EXPECT_EQ(FileTool::fileTitleFromPath(t.path), t.title) << t.path;

    // A trailing separator does not count as a step: "/data/projects/" goes up to "/data". The
    // root stays the root, and a bare name has nothing above it and becomes empty.
    const struct { const char* path; const char* up; } ups[] = {
        {"/data/projects/Engine.qyd", "/data/projects"}, {"/data/projects/", "/data"}, {"C:\\data\\x.qyd", "C:\\data"},
        {"/data", "/"}, {"/", "/"}, {"file.qyd", ""},
    };
    for (const auto& u : ups) EXPECT_EQ(PathString(u.path).goUp().str(), u.up) << u.path;
    EXPECT_EQ(PathString("/data").combine("Engine.qyd").str(), "/data/Engine.qyd");
    EXPECT_EQ(PathString("/data/").combine("/Engine.qyd").str(), "/data/Engine.qyd");
    // The const object makes the compiler hold `combine` to its promise not to modify the path.
    const PathString base("/data");
    EXPECT_EQ(base.combine("x").str(), "/data/x");
    EXPECT_EQ(base.str(), "/data");   // combine leaves the path it starts from
}

TEST(FileTools, FileSearchListsMatchesInOrder) {
    Scratch s;
    // A folder whose name fits the pattern, to show that the search reports folders as well as
    // files.
    fs::create_directories(s / "sub.odx");
    write(s / "b.odx-d", "");
    write(s / "A.ODX-C", "");
    write(s / "notes.txt", "");
    MFileFind find;
    // `findFile` only prepares the search and tells whether there is a match; the getters are read
    // after a `findNextFile`.
    ASSERT_TRUE(find.findFile(s.dir.string(), "*.odx*"));
    std::vector<std::string> names;
    bool more = true;
    while (more) {
        // The return value tells whether another match follows the one just loaded, so the entry
        // is used even when it is false. Three matches give true, true, false; testing the result
        // before reading would lose the last one.
        more = find.findNextFile();
        names.push_back(find.getFileName() + (find.isDirectory() ? "/" : ""));
        EXPECT_EQ(find.getFilePath(), (s.dir / find.getFileName()).string());
    }
    // "A.ODX-C" matches "*.odx*", so the pattern ignores case.
    EXPECT_EQ(names, (std::vector<std::string>{"A.ODX-C", "b.odx-d", "sub.odx/"}));
    // The same object can start a new search; no match and a missing folder both give false.
    EXPECT_FALSE(find.findFile(s.dir.string(), "*.pdx"));
    EXPECT_FALSE(find.findFile(s / "missing"));
}

TEST(FileTools, TheProgramsFolders) {
    const std::string install = SystemInformation::getInstallationPath();
    EXPECT_EQ(SystemInformation::getBinaryPath(), install);
    ::unsetenv("BRAMKIT_PROJECT_PATH");
    // Projects are the user's data, never the program's folder.
    const char* data = std::getenv("XDG_DATA_HOME");
    // Copied into a string, because the pointer from getenv may become invalid once setenv or
    // unsetenv changes the variable.
    const std::string savedData = data ? data : "";
    ::setenv("XDG_DATA_HOME", "/data/u", 1);
    EXPECT_EQ(SystemInformation::getProjectPath(), "/data/u/kelmot/projects");
    ::unsetenv("XDG_DATA_HOME");
    // Without XDG_DATA_HOME the path falls back to .local/share under HOME, or under /tmp when
    // HOME is not set either.
    EXPECT_EQ(SystemInformation::getProjectPath(), std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") +
                                                       "/.local/share/kelmot/projects");
    if (!savedData.empty()) ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    ::setenv("BRAMKIT_PROJECT_PATH", "/elsewhere/projects", 1);
    // The variable's value is the complete path; no "kelmot/projects" is appended to it.
    EXPECT_EQ(SystemInformation::getProjectPath(), "/elsewhere/projects");
    ::unsetenv("BRAMKIT_PROJECT_PATH");
    // With none of the three set the result is /tmp. They are then added from the weakest to the
    // strongest while the earlier ones stay set, so each step proves a precedence: TMPDIR beats
    // TEMP, and TEMP beats TMP.
    for (const char* name : {"TMPDIR", "TEMP", "TMP"}) ::unsetenv(name);
    EXPECT_EQ(SystemInformation::getTempPath(), "/tmp");
    ::setenv("TMP", "/t3", 1);
    EXPECT_EQ(SystemInformation::getTempPath(), "/t3");
    ::setenv("TEMP", "/t2", 1);
    EXPECT_EQ(SystemInformation::getTempPath(), "/t2");
    ::setenv("TMPDIR", "/t1", 1);
    EXPECT_EQ(SystemInformation::getTempPath(), "/t1");
    for (const char* name : {"TMPDIR", "TEMP", "TMP"}) ::unsetenv(name);
}
