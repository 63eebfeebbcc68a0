/*
 * Checks the registry calls of windows.h against a store kept as text files in a folder. The
 * fixture points KELMOT_REGISTRY_DIR at a fresh folder for each test and reloads the store. The
 * tests then create, read, change and delete keys through the Reg functions, often calling
 * reloadStore in between to prove that a result came from disk and not from memory. Others look at
 * the hive file itself: its name, its inode, damaged lines in it, and what happens when it cannot
 * be written.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/windows.h"

namespace {

namespace fs = std::filesystem;

// Every test gets its own store folder through the environment, so nothing touches the
// user's settings.
class RegistryStore : public ::testing::Test {
 protected:
  // The order matters: leftovers are removed and the variable is set before the reload, so that
  // the store starts empty in this test's folder and forgets what an earlier test loaded.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kelmot-reg-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    ::setenv("KELMOT_REGISTRY_DIR", dir_.c_str(), 1);
    kelmot::registry::reloadStore();
  }
  void TearDown() override {
    fs::remove_all(dir_);
    ::unsetenv("KELMOT_REGISTRY_DIR");
  }

  // The size is in bytes and counts the terminating null, as REG_SZ data is stored on Windows: ten
  // characters are passed as (10 + 1) * 2 = 22 bytes.
  static LONG setString(HKEY key, const char16_t* name, const std::u16string& text) {
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  }
  static LONG setDword(HKEY key, const char16_t* name, DWORD v) {
    return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  }
  // Asks twice: the first call passes no buffer and only learns type and size, the second fetches
  // the text. A missing value and a value that is not REG_SZ both give dflt, so a test that must
  // tell them apart has to query the type itself.
  static std::u16string getString(HKEY key, const char16_t* name, const std::u16string& dflt) {
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
      return dflt;
    std::u16string buf(size / 2, u'\0');
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) !=
        ERROR_SUCCESS)
      return dflt;
    // The stored data includes the terminating null, which would otherwise stay in the string and
    // make it unequal to the text that was written.
    buf.resize(wcslen(buf.c_str()));
    return buf;
  }
  // The buffer takes four bytes, so longer data fails the call and gives dflt, as does a missing
  // value or another type.
  static DWORD getDword(HKEY key, const char16_t* name, DWORD dflt) {
    DWORD v = 0, type = 0, size = sizeof v;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
      return dflt;
    return v;
  }

  fs::path dir_;
};

constexpr const char16_t* kProfile = u"Software\\Corvane\\JQV9\\JQV Kelmot\\Options\\UserInfo";

TEST_F(RegistryStore, RoundTripSurvivesReopen) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kProfile, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  // Quotes, backslash, newline and tab would break a line of the text file if they were written as
  // they are, and U+1F600 takes two char16_t units, so the pair has to survive as well.
  const std::u16string odd = u"Grüße \"quoted\" \\ back\nline\ttab \U0001F600 end";
  EXPECT_EQ(setString(key, u"Name", odd), ERROR_SUCCESS);
  EXPECT_EQ(setDword(key, u"Count", 0xDEADBEEF), ERROR_SUCCESS);
  // A zero byte and 0xFF show that binary data is neither cut at a null nor changed as text.
  const BYTE blob[] = {0, 1, 0xFF};
  EXPECT_EQ(RegSetValueEx(key, u"Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  // A null name addresses the key's default value; further down it is read back with an empty
  // name, which must mean the same value.
  EXPECT_EQ(setString(key, nullptr, u"default value"), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // An empty key survives too.
  HKEY empty = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Corvane\\Empty", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &empty, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(empty);

  kelmot::registry::reloadStore();  // as a new process would see it

  // The path and the value names below differ in case from those written, since registry lookups
  // ignore case.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"software\\CORVANE\\jqv9\\JQV Kelmot\\Options\\UserInfo",
                         0, KEY_READ, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(getString(key, u"name", u"?"), odd);
  EXPECT_EQ(getDword(key, u"COUNT", 0), 0xDEADBEEFu);
  EXPECT_EQ(getString(key, u"", u"?"), u"default value");
  BYTE back[8] = {};
  // The size goes in as the capacity, 8, and comes back as the stored length, 3.
  DWORD type = 0, size = sizeof back;
  EXPECT_EQ(RegQueryValueEx(key, u"Blob", nullptr, &type, back, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  ASSERT_EQ(size, 3u);
  EXPECT_EQ(back[2], 0xFF);
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Corvane\\Empty", 0, KEY_READ, &empty),
            ERROR_SUCCESS);
  RegCloseKey(empty);

  // Reopening an existing key reports it.
  DWORD disp2 = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kProfile, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &key, &disp2),
            ERROR_SUCCESS);
  EXPECT_EQ(disp2, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);
}

TEST_F(RegistryStore, AbsentValuesAndKeysAndBufferSizes) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Nothing", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  // A failed open must leave no handle behind that a caller might go on to use.
  EXPECT_EQ(key, nullptr);
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Kelmot\\Bars", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(getString(key, u"Missing", u"fallback"), u"fallback");
  EXPECT_EQ(getDword(key, u"Missing", 77), 77u);
  EXPECT_EQ(RegDeleteValue(key, u"Missing"), ERROR_FILE_NOT_FOUND);

  ASSERT_EQ(setString(key, u"Text", u"0123456789"), ERROR_SUCCESS);
  BYTE small[4];
  DWORD size = sizeof small;
  // Four bytes are offered for ten characters and a null; the call fails but still reports the (10
  // + 1) * 2 = 22 bytes it needs, so a caller can retry with a larger buffer.
  EXPECT_EQ(RegQueryValueEx(key, u"Text", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 22u);
  // A data buffer without a size is refused, because the call could not know how much fits.
  EXPECT_EQ(RegQueryValueEx(key, u"Text", nullptr, nullptr, small, nullptr),
            ERROR_INVALID_PARAMETER);

  EXPECT_EQ(RegDeleteValue(key, u"text"), ERROR_SUCCESS);
  EXPECT_EQ(getString(key, u"Text", u"gone"), u"gone");
  RegCloseKey(key);
  // Closed handles must be recognised on later use, both by a second close and by a query.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueEx(key, u"Text", nullptr, nullptr, nullptr, nullptr),
            ERROR_INVALID_HANDLE);
}

TEST_F(RegistryStore, DeletingKeys) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"A\\B\\C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &key, nullptr),
            ERROR_SUCCESS);
  // A\B still has the subkey C, and RegDeleteKey removes only keys without subkeys, so deletion
  // has to go from the innermost key outwards.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"A\\B"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"A\\B\\C"), ERROR_SUCCESS);
  // The handle outlives its key: writing through it reports the deletion instead of bringing the
  // key back, and it still has to be closed.
  EXPECT_EQ(setDword(key, u"x", 1), ERROR_KEY_DELETED);
  RegCloseKey(key);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"A\\B"), ERROR_SUCCESS);
  // The reload shows that the deletion reached the file, and that the parent A stayed although it
  // has lost its only child.
  kelmot::registry::reloadStore();
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"A\\B", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"A", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryStore, EnvironmentMovesTheStoreAndWritesAreAtomic) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Kelmot", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(setDword(key, u"Value", 1), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(kelmot::registry::storeFolder(), dir_.string());
  EXPECT_TRUE(fs::exists(dir_ / "HKEY_CURRENT_USER.reg"));
  // A write that has finished leaves no temporary file beside the hive.
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);

  // Another folder is another store; switching back finds the first one again.
  const fs::path other = dir_ / "other";
  ::setenv("KELMOT_REGISTRY_DIR", other.c_str(), 1);
  // No reloadStore call stands between the change of the variable and this open, so the store has
  // to notice the new folder by itself.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Kelmot", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  ::setenv("KELMOT_REGISTRY_DIR", dir_.c_str(), 1);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Kelmot", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(getDword(key, u"Value", 0), 1u);
  RegCloseKey(key);

  // Without the variable the store follows XDG_CONFIG_HOME.
  ::unsetenv("KELMOT_REGISTRY_DIR");
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // The value is copied because the setenv below may invalidate the pointer from getenv; oldXdg
  // itself is later tested only for null, to tell an unset variable from an empty one.
  const std::string saved = oldXdg ? oldXdg : "";
  ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
  EXPECT_EQ(kelmot::registry::storeFolder(), "/somewhere/config/kelmot/registry");
  if (oldXdg)
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("KELMOT_REGISTRY_DIR", dir_.c_str(), 1);
}

TEST_F(RegistryStore, UnwritableStoreReportsTheFailureAndKeepsTheOldValue) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"K", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(setDword(key, u"v", 1), ERROR_SUCCESS);
  if (::geteuid() == 0) {
    // root writes anywhere: block the folder with a file of the hive's temporary name instead
    fs::create_directories(dir_ / ("HKEY_CURRENT_USER.reg.tmp" + std::to_string(::getpid())));
  } else {
    // Without the write permission no file can be created in the folder, so the new hive cannot be
    // put in place.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  }
  // The failed write must not leave 2 in memory either: the value read next is still the 1 that is
  // on disk.
  EXPECT_EQ(setDword(key, u"v", 2), ERROR_CANTWRITE);
  EXPECT_EQ(getDword(key, u"v", 0), 1u);
  // The rights come back before TearDown, which could not empty the folder without them.
  fs::permissions(dir_, fs::perms::owner_all);
  RegCloseKey(key);
}

TEST_F(RegistryStore, DamagedLinesAreSkippedAndTheFileIsKept) {
  fs::create_directories(dir_);
  {
    std::ofstream out(dir_ / "HKEY_CURRENT_USER.reg");
    // The second value line never closes the quote of its name. The lines around it must still
    // load: a is 0x0a, which is 10, and b comes after the damage, so reading goes on past it.
    out << "KELMOT REGISTRY 1\n\n[Software\\Good]\n\"a\"=dword:0000000a\n"
        << "\"broken=sz:\"x\n"
        << "\"b\"=sz:\"text\"\n";
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Good", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(getDword(key, u"a", 0), 10u);
  EXPECT_EQ(getString(key, u"b", u""), u"text");
  RegCloseKey(key);
  // The damaged content stays available under a second name, so the skipped line is not lost when
  // the hive is next written.
  EXPECT_TRUE(fs::exists(dir_ / "HKEY_CURRENT_USER.reg.damaged"));
}

}  // namespace

namespace {
// Tells whether the hive was replaced: a new file renamed over the old one brings another inode
// number, while an untouched file keeps its own. A failed stat gives 0, which the caller checks
// for before comparing.
ino_t inodeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}
}  // namespace

TEST_F(RegistryStore, TheSameValueAgainWritesNoFile) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Kelmot", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(setDword(key, u"Width", 85), ERROR_SUCCESS);
  const fs::path hive = dir_ / "HKEY_CURRENT_USER.reg";
  const ino_t first = inodeOf(hive);
  ASSERT_NE(first, 0u);
  // The name differs in case but means the same value, and type and bytes are equal too, so the
  // file must stay as it is.
  EXPECT_EQ(setDword(key, u"width", 85), ERROR_SUCCESS);
  EXPECT_EQ(inodeOf(hive), first);
  // another value, or the same bytes as another type, is written
  EXPECT_EQ(setDword(key, u"Width", 90), ERROR_SUCCESS);
  const ino_t second = inodeOf(hive);
  EXPECT_NE(second, first);
  const DWORD ninety = 90;
  // The four bytes equal those of the DWORD 90 just stored; only the type differs, and that alone
  // must cause a write.
  EXPECT_EQ(RegSetValueEx(key, u"Width", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&ninety), sizeof ninety),
            ERROR_SUCCESS);
  EXPECT_NE(inodeOf(hive), second);
  RegCloseKey(key);
  // After the reload the type must come from the file, which proves that the last change was
  // written and not merely kept in memory.
  kelmot::registry::reloadStore();
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Kelmot", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0, value = 0, size = sizeof value;
  EXPECT_EQ(RegQueryValueEx(key, u"Width", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(value, 90u);
  RegCloseKey(key);
}
