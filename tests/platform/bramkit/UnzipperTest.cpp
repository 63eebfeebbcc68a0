/*
 * Builds small archives with libzip and unpacks them to check where entries land, which names are
 * refused, how the size limit acts and what happens with unreadable archives. An unpacker is used
 * in a fixed order: open the archive, set the output folder, then unzip entries by index. The
 * scratch folder keeps the output one level down, so an entry that climbed out would appear beside
 * it, where the tests look. A last test covers the stopwatch.
 */
#include "platform/bramkit/StopWatch.h"
#include "platform/bramkit/Unzipper.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace Bramkit;
namespace fs = std::filesystem;

namespace {

// Leftovers are removed first because the tests count files. `out` exists from the start; other
// output folders are not prepared here.
struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("bramkit_unzip." + std::to_string(::getpid()));
    Scratch() { fs::remove_all(dir); fs::create_directories(dir / "out"); }
    ~Scratch() { fs::remove_all(dir); }
    fs::path out() const { return dir / "out"; }
};

// An archive with these (name, content) entries, names stored as given.
std::string makeZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(z, nullptr);
    for (const auto& [name, bytes] : entries) {
        // The final 0 leaves the buffer with the caller. libzip reads it only in `zip_close`, so
        // `entries` has to stay alive and unchanged until then.
        zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        // Once added, the source belongs to the archive and must not be freed here.
        EXPECT_GE(zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    // The archive is written at this point, so a failure to write shows up here and not at the
    // adds.
    EXPECT_EQ(zip_close(z), 0);
    return path.string();
}

// Folders are not counted, so an output folder with empty subfolders still gives 0.
size_t filesBelow(const fs::path& dir) {
    size_t n = 0;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) ++n;
    return n;
}

TEST(Unzipper, EntriesLandInTheFolderUnderTheirPathOrTheirName) {
    Scratch s;
    const std::string zip = makeZip(s.dir / "a.zip", {{"a.txt", "alpha"}, {"sub/", ""}, {"sub/b.txt", "beta"}});
    CUnzipper u;
    ASSERT_TRUE(u.OpenZip(zip));
    ASSERT_TRUE(u.SetOutputFolder(s.out().string()));
    // The folder entry "sub/" has an index of its own, which makes "sub/b.txt" entry 2.
    ASSERT_EQ(u.GetFileCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(u.UnzipFile(i)) << u.getLastError();
    std::ifstream b(s.out() / "sub" / "b.txt");
    std::string text;
    b >> text;
    EXPECT_EQ(text, "beta");
    // Without the stored path: the file name only.
    ASSERT_TRUE(u.SetOutputFolder((s.dir / "flat").string()));
    // `true` drops the stored path: "sub/b.txt" becomes flat/b.txt.
    EXPECT_TRUE(u.UnzipFile(2, true));
    EXPECT_EQ(u.GetLastFilePath(), (s.dir / "flat" / "b.txt").string());
    EXPECT_TRUE(fs::exists(s.dir / "flat" / "b.txt"));
}

TEST(Unzipper, NamesThatLeaveTheFolderAreRefusedAndWriteNothing) {
    Scratch s;
    // Parent steps at the start and in the middle, an absolute path, a drive with and without a
    // backslash, and a parent step written with a backslash.
    const std::vector<std::string> bad = {"../x", "sub/../../x", "/abs/x", "C:\\x", "C:x", "..\\x"};
    for (const std::string& name : bad) {
        const std::string zip = makeZip(s.dir / "bad.zip", {{name, "evil"}});
        CUnzipper u;
        ASSERT_TRUE(u.OpenZip(zip));
        ASSERT_TRUE(u.SetOutputFolder(s.out().string()));
        EXPECT_FALSE(u.UnzipFile(0)) << name;
        // The name is refused even when only its last part would be used, so flattening does not
        // turn "../x" into "x".
        EXPECT_FALSE(u.UnzipFile(0, true)) << name;
        EXPECT_NE(u.getLastError().find(name), std::string::npos) << u.getLastError();
        // "../x" taken from `out` would land exactly here.
        EXPECT_FALSE(fs::exists(s.dir / "x")) << name;
        EXPECT_FALSE(fs::exists("/abs/x"));
        EXPECT_EQ(filesBelow(s.out()), 0u) << name;
    }
}

TEST(Unzipper, TheBytesUnpackedAreBoundedAndNoPartialFileStays) {
    Scratch s;
    const std::string zip = makeZip(s.dir / "big.zip", {{"small.txt", "12345"}, {"big.txt", std::string(100000, 'x')}});
    // The limit is 50000 bytes: the 5 bytes of the first entry fit, the 100000 of the second do
    // not.
    CUnzipper u(50000);
    ASSERT_TRUE(u.OpenZip(zip));
    ASSERT_TRUE(u.SetOutputFolder(s.out().string()));
    EXPECT_TRUE(u.UnzipFile(0));
    EXPECT_FALSE(u.UnzipFile(1));
    EXPECT_FALSE(fs::exists(s.out() / "big.txt"));
    // Only small.txt remains; the refused entry leaves nothing under another name either.
    EXPECT_EQ(filesBelow(s.out()), 1u);
}

TEST(Unzipper, AnArchiveThatCannotBeReadIsNotOpened) {
    Scratch s;
    std::ofstream(s.dir / "garbage.zip") << "this is no zip archive";
    CUnzipper u;
    EXPECT_FALSE(u.OpenZip((s.dir / "garbage.zip").string()));
    EXPECT_FALSE(u.OpenZip((s.dir / "missing.zip").string()));
    EXPECT_EQ(u.GetFileCount(), 0);
    // Without an open archive, unzipping fails instead of using an index into nothing.
    EXPECT_FALSE(u.UnzipFile(0));
}

TEST(StopWatch, MeasuresFromStartToStopAndKeepsTheFigure) {
    // `false` creates the watch stopped; stopping one that was never started gives 0.
    StopWatch idle(false);
    EXPECT_FALSE(idle.isRunning());
    EXPECT_EQ(idle.stop(), 0.0);
    StopWatch w(false);
    w.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double first = w.stop();
    // The figure is in seconds. The lower bound sits just under the 20 ms slept, while 5.0 leaves
    // room for a busy machine and would still catch a result in milliseconds.
    EXPECT_GE(first, 0.019);
    EXPECT_LT(first, 5.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A second stop returns the stored figure, so exact equality of the doubles is right despite
    // the extra sleep.
    EXPECT_EQ(w.stop(), first);
}

}  // namespace
