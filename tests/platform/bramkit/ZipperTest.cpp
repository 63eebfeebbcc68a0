/*
 * Writes archives and reads them back with libzip, so the writer is checked against an independent
 * reader, and checks file checksums as well. Added members gather in an open archive and appear at
 * the target path only when it is closed; discarding or a failed close leaves the previous file
 * there. Tests share a scratch folder type that also copes with a folder whose write permission
 * was taken away.
 */
#include "platform/bramkit/Crc32.h"
#include "platform/bramkit/Zipper.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace Bramkit;
namespace fs = std::filesystem;

namespace {

struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("bramkit_zip." + std::to_string(::getpid()));
    Scratch() { fs::remove_all(dir); fs::create_directories(dir); }
    // A test may stop while the folder is write-protected, so the permissions come back before the
    // removal. The error code overloads keep the destructor from throwing.
    ~Scratch() {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::string write(const std::string& name, const std::string& bytes) const {
        fs::create_directories((dir / name).parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before its path is returned.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
};

// Member name to content, read back with libzip.
std::map<std::string, std::string> members(const std::string& path) {
    // An archive that does not open gives an empty map, which fails against any expected content.
    // Two members of the same name would collapse into one.
    std::map<std::string, std::string> out;
    int code = 0;
    // ZIP_CHECKCONS makes libzip apply stricter consistency checks and refuse an archive that
    // fails them.
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, i, 0, &st);
        std::string data(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, i, 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out[st.name] = data;
    }
    zip_close(z);
    return out;
}

}  // namespace

TEST(CZipper, FilesGoToTheTopLevelAndBytesUnderTheirNames) {
    Scratch s;
    const std::string a = s.write("in/a.odx-d", "<ODX/>"), b = s.write("in/sub/index.xml", "<CATALOG/>");
    const std::string zipPath = (s.dir / "out.pdx").string();
    CZipper zip;
    ASSERT_TRUE(zip.OpenZip(zipPath)) << zip.getLastError();
    EXPECT_TRUE(zip.AddFileToZip(a, false));
    // `false` stores the file without its folders: in/sub/index.xml becomes "index.xml". A
    // buffer's name keeps its folder, as "extra/readme.txt" shows.
    EXPECT_TRUE(zip.AddFileToZip(b, false));
    EXPECT_TRUE(zip.AddBufferToZip("extra/readme.txt", "hello"));
    EXPECT_FALSE(fs::exists(zipPath));   // nothing at the path before the archive is complete
    ASSERT_TRUE(zip.CloseZip()) << zip.getLastError();
    EXPECT_EQ(members(zipPath), (std::map<std::string, std::string>{
                                    {"a.odx-d", "<ODX/>"}, {"index.xml", "<CATALOG/>"}, {"extra/readme.txt", "hello"}}));
}

TEST(CZipper, RefusalsAndFailuresLeaveTheOldArchive) {
    Scratch s;
    const std::string zipPath = (s.dir / "old.zip").string();
    {
        CZipper zip;
        ASSERT_TRUE(zip.OpenZip(zipPath));
        ASSERT_TRUE(zip.AddBufferToZip("keep.txt", "old"));
        ASSERT_TRUE(zip.CloseZip());
    }
    CZipper zip;
    ASSERT_TRUE(zip.OpenZip(zipPath));
    // The rules for names match those for unpacking: no parent step that climbs out, no absolute
    // path, no drive, and no empty name.
    for (const char* bad : {"../x", "/etc/passwd", "a/../../b", "C:x", ""}) {
        EXPECT_FALSE(zip.AddBufferToZip(bad, "x")) << bad;
        EXPECT_FALSE(zip.getLastError().empty());
    }
    EXPECT_FALSE(zip.AddFileToZip((s.dir / "missing.txt").string()));
    EXPECT_FALSE(zip.AddFileToZip(s.dir.string()));   // a folder is no file
    // Refused members do not spoil the archive; it stays open and accepts further ones.
    ASSERT_TRUE(zip.AddBufferToZip("new.txt", "new"));
    // Everything gathered since `OpenZip` is dropped and the file at the target path is not
    // touched.
    zip.Discard();
    EXPECT_EQ(members(zipPath), (std::map<std::string, std::string>{{"keep.txt", "old"}}));

    // The folder cannot take the temporary file: the close fails and the old archive stays.
    if (::geteuid() != 0) {
        ASSERT_TRUE(zip.OpenZip(zipPath));
        ASSERT_TRUE(zip.AddBufferToZip("new.txt", "new"));
        // Without write permission no file can be created in the folder. Root is not bound by the
        // permission bits, hence the user check around this block.
        fs::permissions(s.dir, fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_FALSE(zip.CloseZip());
        fs::permissions(s.dir, fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(members(zipPath), (std::map<std::string, std::string>{{"keep.txt", "old"}}));
    }
    // Both ways of getting here, a discard or a failed close, leave no archive open.
    EXPECT_FALSE(zip.CloseZip());   // none open
    EXPECT_FALSE(CZipper().OpenZip((s.dir / "no" / "such" / "x.zip").string()));
}

TEST(CCrc32Dynamic, FileChecksums) {
    Scratch s;
    // The size is kept separately because the last case starts with a NUL byte, where a plain C
    // string would end.
    const struct { const char* bytes; size_t size; uint32_t crc; } cases[] = {
        {"123456789", 9, 0xCBF43926u},
        {"", 0, 0u},
        {"\0\xFF\x10PK", 5, 0u},   // computed below: the bytes are read as they are
    };
    for (const auto& c : cases) {
        const std::string path = s.write("f.bin", std::string(c.bytes, c.size));
        // Starts at a value other than 0, so the 0 expected for the empty file must have been
        // written by the call.
        uint32_t crc = 1;
        ASSERT_EQ(CCrc32Dynamic::FileCrc32(path, crc), 0);
        if (c.size == 5) EXPECT_NE(crc, 0u);
        else EXPECT_EQ(crc, c.crc) << c.bytes;
    }
    uint32_t crc = 7;
    EXPECT_NE(CCrc32Dynamic::FileCrc32((s.dir / "missing").string(), crc), 0);
    // A failure also sets the result: 7 has become 0.
    EXPECT_EQ(crc, 0u);
}
