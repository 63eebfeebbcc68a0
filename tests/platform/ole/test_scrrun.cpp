/*
 * Drives the scripting runtime's dictionary and file system objects as a script would, through
 * IDispatch by member name, and checks results, error codes and the bytes left on disk. Small
 * helpers turn C++ values into variants, make the call and bring the answer back as text, a list
 * or an object. The dictionary tests need nothing but the object. The file tests share a fixture
 * with a file system object and a temporary folder of their own, which they fill and inspect
 * directly with std::filesystem and streams, so that the objects under test don't vouch for
 * themselves.
 */
#include "platform/activescript/scrrun/scrrun.h"
#include "platform/ole/classreg.h"
#include "platform/ole/dispatch.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A call through IDispatch by name, arguments in natural order.
struct Result {
    HRESULT hr;
    COleVariant value;
    SCODE scode = 0;  // of a DISP_E_EXCEPTION
    std::u16string description;
};

// The C++ type of the argument picks the variant type. That matters for dictionary keys, where
// v("1") and v(int32_t(1)) are two different ones.
COleVariant v(const char* s) { return COleVariant(ole::fromUtf8(s)); }
COleVariant v(int32_t n) { return COleVariant(n); }
COleVariant v(double d) { return COleVariant(d); }
COleVariant b(bool x) { return COleVariant::fromBool(x); }

// By default a call is both method and property read, like a script expression that doesn't say
// which it means. Failures are handed back in the result, not reported, so tests can compare them.
Result call(IDispatch* o, const char16_t* name, std::vector<COleVariant> args = {}, WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET)
{
    Result r;
    EXCEPINFO info;
    r.hr = ole::invokeByName(o, name, flags, std::move(args), &r.value, &info);
    r.scode = info.scode;
    // Copied before ClearExcepInfo frees the text it views.
    r.description = std::u16string(ole::bstrView(info.bstrDescription));
    ClearExcepInfo(&info);
    return r;
}

HRESULT put(IDispatch* o, const char16_t* name, std::vector<COleVariant> args)
{
    // The new value is the last argument, after the index if there is one: {key, item} for the
    // Item of a dictionary.
    return ole::invokeByName(o, name, DISPATCH_PROPERTYPUT, std::move(args));
}

std::string text(const COleVariant& x) { return ole::toUtf8(x.toString()); }

ole::ComPtr<IDispatch> object(const COleVariant& x)
{
    // A wrong type fails the test but returns an empty pointer, so the variant's other content is
    // not taken for an object. The result outlives the variant, which is often a temporary.
    EXPECT_EQ(x.vt, VT_DISPATCH);
    return x.vt == VT_DISPATCH ? ole::ComPtr<IDispatch>(x.pdispVal) : ole::ComPtr<IDispatch>();
}

std::vector<std::string> elements(const COleVariant& arr)
{
    std::vector<std::string> out;
    // Anything but an array of variants gives an empty list, which then differs from the elements
    // a test expects.
    if (arr.vt != (VT_ARRAY | VT_VARIANT)) return out;
    auto* data = static_cast<VARIANT*>(arr.parray->pvData);
    for (size_t k = 0; k < ole::safeArrayCount(arr.parray); ++k) out.push_back(text(COleVariant(data[k])));
    return out;
}

// The keys For Each sees.
std::vector<std::string> enumerate(IDispatch* o)
{
    std::vector<std::string> out;
    COleVariant r;
    // Asks for the enumerator by its fixed id, as For Each does. Failing to get one gives an empty
    // list.
    if (FAILED(ole::invokeById(o, DISPID_NEWENUM, DISPATCH_PROPERTYGET, {}, &r)) || r.vt != VT_UNKNOWN) return out;
    ole::ComPtr<IEnumVARIANT> e;
    if (FAILED(r.punkVal->QueryInterface(IID_IEnumVARIANT, e.outVoid()))) return out;
    VARIANT item;
    ULONG got;
    while (e->Next(1, &item, &got) == S_OK) {
        COleVariant owned;
        // Takes the item over, so its text or object is released at the end of each round.
        owned.Attach(item);
        // An object is listed by its Name, so files and folders can be compared as plain text.
        if (owned.vt == VT_DISPATCH) out.push_back(text(call(owned.pdispVal, u"Name").value));
        else out.push_back(text(owned));
    }
    return out;
}

ole::ComPtr<IDispatch> create(const char16_t* progId)
{
    // The classes have to be registered before createObject can find them by name, so each test
    // can start here without other preparation.
    registerScriptingRuntime();
    ole::ComPtr<IDispatch> d;
    EXPECT_EQ(ole::createObject(progId, d.out()), S_OK);
    return d;
}

TEST(Dictionary, KeysItemsAndOrder)
{
    auto d = create(u"Scripting.Dictionary");
    ASSERT_TRUE(d);
    EXPECT_EQ(call(d.get(), u"Add", {v("b"), v(int32_t(2))}).hr, S_OK);
    EXPECT_EQ(call(d.get(), u"Add", {v(int32_t(1)), v("one")}).hr, S_OK);
    // A put to a key that isn't there adds it, which makes the third entry.
    EXPECT_EQ(put(d.get(), u"Item", {v("a"), v(1.5)}), S_OK);
    EXPECT_EQ(call(d.get(), u"Count").value.lVal, 3);
    // The order is that of adding, neither sorted nor grouped by type, and Keys, Items and the
    // enumeration agree on it.
    EXPECT_EQ(elements(call(d.get(), u"Keys").value), (std::vector<std::string>{"b", "1", "a"}));
    EXPECT_EQ(elements(call(d.get(), u"Items").value), (std::vector<std::string>{"2", "one", "1.5"}));
    EXPECT_EQ(enumerate(d.get()), (std::vector<std::string>{"b", "1", "a"}));

    // Numbers are keys by value whatever their type; text "1" is another key.
    EXPECT_EQ(text(call(d.get(), u"Item", {v(1.0)}).value), "one");
    // The key was added as a 32-bit number and is found with a 16-bit one.
    EXPECT_TRUE(call(d.get(), u"Exists", {COleVariant(int16_t(1))}).value.boolVal);
    EXPECT_FALSE(call(d.get(), u"Exists", {v("1")}).value.boolVal);
    EXPECT_FALSE(call(d.get(), u"Exists", {v("B")}).value.boolVal);  // binary compare by default

    // Reading a missing key adds it with an empty item.
    Result missing = call(d.get(), u"Item", {v("new")});
    EXPECT_EQ(missing.hr, S_OK);
    EXPECT_EQ(missing.value.vt, VT_EMPTY);
    // The read above was enough to go from 3 entries to 4.
    EXPECT_EQ(call(d.get(), u"Count").value.lVal, 4);

    Result dup = call(d.get(), u"Add", {v("b"), v(int32_t(9))});
    EXPECT_EQ(dup.hr, CTL_E(457));
    Result gone = call(d.get(), u"Remove", {v("zzz")});
    // Here the error comes as an exception with its own text and the code in scode, while the
    // duplicate above is returned directly as the HRESULT. The two checks differ for that reason.
    EXPECT_EQ(gone.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(gone.scode, CTL_E(32811));
    EXPECT_EQ(gone.description, u"Element not found");

    // Key renames keep the position; to an existing key it is refused.
    EXPECT_EQ(put(d.get(), u"Key", {v("b"), v("bee")}), S_OK);
    EXPECT_EQ(put(d.get(), u"Key", {v("bee"), v("a")}), CTL_E(457));
    // Index 0 is still the renamed key, also after the refused second renaming.
    EXPECT_EQ(elements(call(d.get(), u"Keys").value)[0], "bee");
    EXPECT_EQ(call(d.get(), u"Remove", {v("a")}).hr, S_OK);
    // Four keys were there: "bee", 1, "a" and "new". Without "a" three remain.
    EXPECT_EQ(call(d.get(), u"Count").value.lVal, 3);

    // CompareMode only changes while empty.
    EXPECT_EQ(put(d.get(), u"CompareMode", {v(int32_t(1))}), CTL_E_ILLEGALFUNCTIONCALL);
    EXPECT_EQ(call(d.get(), u"RemoveAll").hr, S_OK);
    EXPECT_EQ(call(d.get(), u"Count").value.lVal, 0);
    EXPECT_EQ(elements(call(d.get(), u"Keys").value).size(), 0u);
    // Mode 1 compares text without case. The lines below depend on it, hence the ASSERT.
    ASSERT_EQ(put(d.get(), u"CompareMode", {v(int32_t(1))}), S_OK);
    call(d.get(), u"Add", {v("Key"), v(int32_t(1))});
    EXPECT_TRUE(call(d.get(), u"Exists", {v("KEY")}).value.boolVal);
    // Under this mode "kEy" is the same key as "Key", so adding it is a duplicate.
    EXPECT_EQ(call(d.get(), u"Add", {v("kEy"), v(int32_t(2))}).hr, CTL_E(457));
}

TEST(Dictionary, ObjectKeysAndItems)
{
    auto d = create(u"Scripting.Dictionary");
    auto other = create(u"Scripting.Dictionary");
    // One object serves as key and as item, so both uses can be checked against the same pointer.
    COleVariant obj(static_cast<IDispatch*>(other.get()));
    ASSERT_EQ(call(d.get(), u"Add", {obj, obj}).hr, S_OK);
    EXPECT_TRUE(call(d.get(), u"Exists", {obj}).value.boolVal);
    // As empty as the other dictionary was when it became a key, yet not found: object keys
    // compare by identity, not by content.
    auto third = create(u"Scripting.Dictionary");
    EXPECT_FALSE(call(d.get(), u"Exists", {COleVariant(static_cast<IDispatch*>(third.get()))}).value.boolVal);
    Result item = call(d.get(), u"Item", {obj});
    EXPECT_EQ(item.value.vt, VT_DISPATCH);
    EXPECT_EQ(item.value.pdispVal, other.get());
    // Set d(k) = obj arrives as a put by reference.
    EXPECT_EQ(ole::invokeByName(d.get(), u"Item", DISPATCH_PROPERTYPUTREF, {v("o"), obj}), S_OK);
    EXPECT_EQ(call(d.get(), u"Item", {v("o")}).value.pdispVal, other.get());
    COleVariant arr;
    arr.vt = VT_ARRAY | VT_VARIANT;
    // A real array of one element, so that the refusal is about the type of the key and not about
    // a broken variant.
    arr.parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    EXPECT_EQ(call(d.get(), u"Add", {arr, v(int32_t(1))}).hr, DISP_E_TYPEMISMATCH);
}

struct TempDir {
    fs::path path;
    TempDir()
    {
        // Process id and test name together keep tests apart, also when several test programs run
        // at once. What an earlier run may have left there is removed first.
        path = fs::temp_directory_path() / ("kelmot_scrrun_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir()
    {
        // Errors are collected and dropped, since throwing from a destructor would end the
        // program.
        std::error_code ec;
        // Tests take permissions away from files. The owner's are given back first so that they
        // can't hinder the removal.
        for (auto& e : fs::recursive_directory_iterator(path, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    // An empty name gives the folder itself with a separator at the end, which one test uses as a
    // path that is no file.
    COleVariant at(const std::string& rel) const { return COleVariant(ole::fromUtf8((path / rel).string())); }
    std::string bytes(const std::string& rel) const
    {
        // Binary, so that line ends and byte-order marks are compared exactly as they are on disk.
        std::ifstream f(path / rel, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    void write(const std::string& rel, const std::string& content) const
    {
        fs::create_directories((path / rel).parent_path());
        // The stream is a temporary and closes at the end of the statement, so the content is on
        // disk before the test goes on.
        std::ofstream(path / rel, std::ios::binary) << content;
    }
};

class FileSystem : public ::testing::Test {
protected:
    void SetUp() override { fso = create(u"Scripting.FileSystemObject"); }
    ole::ComPtr<IDispatch> fso;
    TempDir dir;
};

TEST_F(FileSystem, WritesAndReadsTextStreams)
{
    Result made = call(fso.get(), u"CreateTextFile", {dir.at("a.txt")});
    ASSERT_EQ(made.hr, S_OK);
    auto out = object(made.value);
    EXPECT_EQ(call(out.get(), u"WriteLine", {v("first")}).hr, S_OK);
    EXPECT_EQ(call(out.get(), u"Write", {v("sec")}).hr, S_OK);
    // Columns count from 1 and name the next character: after the three of "sec" it is 4.
    EXPECT_EQ(call(out.get(), u"Column").value.lVal, 4);
    EXPECT_EQ(call(out.get(), u"Write", {v(int32_t(2))}).hr, S_OK);  // numbers as text
    EXPECT_EQ(call(out.get(), u"WriteBlankLines", {v(int32_t(2))}).hr, S_OK);
    EXPECT_EQ(call(out.get(), u"WriteLine").hr, S_OK);
    // Four line ends have been written: one after "first", two from WriteBlankLines, the first of
    // which ends "sec2", and one from the bare WriteLine. The next line is therefore the fifth.
    EXPECT_EQ(call(out.get(), u"Line").value.lVal, 5);
    EXPECT_EQ(call(out.get(), u"ReadLine").hr, CTL_E_BADFILEMODE);
    EXPECT_EQ(call(out.get(), u"Close").hr, S_OK);
    // A closed stream answers like one opened in the wrong mode.
    EXPECT_EQ(call(out.get(), u"Write", {v("late")}).hr, CTL_E_BADFILEMODE);
    EXPECT_EQ(dir.bytes("a.txt"), "first\r\nsec2\r\n\r\n\r\n");

    // Mixes both kinds of line end and leaves the last line without one; ReadLine has to cope with
    // all three.
    dir.write("lines.txt", "one\r\ntwo\nthree");
    auto in = object(call(fso.get(), u"OpenTextFile", {dir.at("lines.txt")}).value);
    ASSERT_TRUE(in);
    EXPECT_EQ(text(call(in.get(), u"Read", {v(int32_t(2))}).value), "on");
    EXPECT_EQ(call(in.get(), u"Column").value.lVal, 3);
    EXPECT_FALSE(call(in.get(), u"AtEndOfLine").value.boolVal);
    EXPECT_EQ(call(in.get(), u"Skip", {v(int32_t(1))}).hr, S_OK);
    EXPECT_TRUE(call(in.get(), u"AtEndOfLine").value.boolVal);
    EXPECT_EQ(text(call(in.get(), u"ReadLine").value), "");
    EXPECT_EQ(call(in.get(), u"Line").value.lVal, 2);
    EXPECT_EQ(text(call(in.get(), u"ReadLine").value), "two");
    EXPECT_EQ(call(in.get(), u"Write", {v("x")}).hr, CTL_E_BADFILEMODE);
    EXPECT_EQ(text(call(in.get(), u"ReadAll").value), "three");
    EXPECT_TRUE(call(in.get(), u"AtEndOfStream").value.boolVal);
    EXPECT_EQ(call(in.get(), u"ReadLine").hr, CTL_E_ENDOFFILE);
    EXPECT_EQ(call(in.get(), u"Read", {v(int32_t(1))}).hr, CTL_E_ENDOFFILE);

    dir.write("skip.txt", "a\nb\n");
    auto s = object(call(fso.get(), u"OpenTextFile", {dir.at("skip.txt"), v(int32_t(1))}).value);
    EXPECT_EQ(call(s.get(), u"SkipLine").hr, S_OK);
    EXPECT_EQ(text(call(s.get(), u"ReadLine").value), "b");
    // The line end after "b" closes that line and doesn't start an empty third one.
    EXPECT_TRUE(call(s.get(), u"AtEndOfStream").value.boolVal);

    // An empty file has nothing to read at all.
    dir.write("empty.txt", "");
    auto e = object(call(fso.get(), u"OpenTextFile", {dir.at("empty.txt")}).value);
    EXPECT_TRUE(call(e.get(), u"AtEndOfStream").value.boolVal);
    // Reading at the end is an error even for ReadAll, which doesn't return an empty text here.
    EXPECT_EQ(call(e.get(), u"ReadAll").hr, CTL_E_ENDOFFILE);
}

TEST_F(FileSystem, OpenModesAndTheirErrors)
{
    EXPECT_EQ(call(fso.get(), u"OpenTextFile", {dir.at("none.txt")}).hr, CTL_E_FILENOTFOUND);
    // Mode 2 writes and the flag allows a new file, but a missing folder is not made along with
    // it.
    EXPECT_EQ(call(fso.get(), u"OpenTextFile", {dir.at("nofolder/x.txt"), v(int32_t(2)), b(true)}).hr, CTL_E_PATHNOTFOUND);
    // The modes are 1 for reading, 2 for writing and 8 for appending; 3 is none of them, nor a
    // combination.
    EXPECT_EQ(call(fso.get(), u"OpenTextFile", {dir.at("x.txt"), v(int32_t(3))}).hr, CTL_E_ILLEGALFUNCTIONCALL);
    auto w = object(call(fso.get(), u"OpenTextFile", {dir.at("new.txt"), v(int32_t(2)), b(true)}).value);
    ASSERT_TRUE(w);
    call(w.get(), u"Write", {v("abc")});
    w.reset();  // releasing closes
    EXPECT_EQ(dir.bytes("new.txt"), "abc");
    // Mode 8 keeps what is there and writes after it.
    auto a = object(call(fso.get(), u"OpenTextFile", {dir.at("new.txt"), v(int32_t(8))}).value);
    call(a.get(), u"Write", {v("def")});
    call(a.get(), u"Close");
    EXPECT_EQ(dir.bytes("new.txt"), "abcdef");
    // Nothing is written between opening and closing, so the empty file below comes from the
    // opening alone.
    auto o = object(call(fso.get(), u"OpenTextFile", {dir.at("new.txt"), v(int32_t(2))}).value);
    call(o.get(), u"Close");
    EXPECT_EQ(dir.bytes("new.txt"), "");  // writing starts the file anew
    EXPECT_EQ(call(fso.get(), u"CreateTextFile", {dir.at("new.txt"), b(false)}).hr, CTL_E_FILEALREADYEXISTS);
    // The path is the temporary folder itself, which can't be opened as a text file.
    EXPECT_EQ(call(fso.get(), u"OpenTextFile", {dir.at(""), v(int32_t(1))}).hr, CTL_E_PERMISSIONDENIED);
    // Reading with create makes an empty file.
    EXPECT_EQ(call(fso.get(), u"OpenTextFile", {dir.at("made.txt"), v(int32_t(1)), b(true)}).hr, S_OK);
    EXPECT_TRUE(fs::exists(dir.path / "made.txt"));
}

TEST_F(FileSystem, Utf8AndUtf16Streams)
{
    // The first flag allows overwriting, the second asks for UTF-16.
    auto u = object(call(fso.get(), u"CreateTextFile", {dir.at("u16.txt"), b(true), b(true)}).value);
    call(u.get(), u"WriteLine", {COleVariant(u"Grüße €")});
    call(u.get(), u"Close");
    std::string raw = dir.bytes("u16.txt");
    // The mark FF FE, then "G" with its low byte first. The length is given because the text
    // contains a zero byte, at which it would otherwise end.
    ASSERT_EQ(raw.substr(0, 4), std::string("\xFF\xFEG\0", 4));
    // Two bytes for the mark and two for each of 9 units: the 7 of the text, a carriage return and
    // a line feed, 20 in all.
    EXPECT_EQ(raw.size(), 2 + 2 * 9u);

    // -1 asks for UTF-16 outright, while -2 leaves the choice to the file's mark. Both must read
    // the same text without the mark in it.
    for (int32_t format : {-1, -2}) {
        auto r = object(call(fso.get(), u"OpenTextFile", {dir.at("u16.txt"), v(int32_t(1)), b(false), v(format)}).value);
        EXPECT_EQ(call(r.get(), u"ReadLine").value.toString(), u"Grüße €") << format;
    }
    // Appending by the byte-order mark stays UTF-16 and adds no second mark.
    auto a = object(call(fso.get(), u"OpenTextFile", {dir.at("u16.txt"), v(int32_t(8)), b(false), v(int32_t(-2))}).value);
    call(a.get(), u"Write", {v("x")});
    call(a.get(), u"Close");
    // Past the old size there are just the two bytes of "x".
    EXPECT_EQ(dir.bytes("u16.txt").substr(raw.size()), std::string("x\0", 2));

    // The literal is split after the mark because the "c" and "a" that follow are hexadecimal
    // digits and would be taken into the escape. The last character needs four bytes in UTF-8 and
    // two units in UTF-16.
    dir.write("u8.txt", "\xEF\xBB\xBF" "caf\xC3\xA9 \xF0\x9F\x98\x80\n");
    auto r8 = object(call(fso.get(), u"OpenTextFile", {dir.at("u8.txt")}).value);
    EXPECT_EQ(call(r8.get(), u"ReadLine").value.toString(), u"café \U0001F600");
    // A byte that is no UTF-8 is kept as the Latin-1 character, nothing is lost.
    dir.write("latin.txt", "caf\xE9");
    auto rl = object(call(fso.get(), u"OpenTextFile", {dir.at("latin.txt")}).value);
    EXPECT_EQ(call(rl.get(), u"ReadAll").value.toString(), u"café");
    // Plain mode writes UTF-8.
    auto w8 = object(call(fso.get(), u"CreateTextFile", {dir.at("w8.txt")}).value);
    call(w8.get(), u"Write", {COleVariant(u"€")});
    call(w8.get(), u"Close");
    // Three bytes for one character, and no mark before them.
    EXPECT_EQ(dir.bytes("w8.txt"), "\xE2\x82\xAC");
}

TEST_F(FileSystem, PathTextFunctions)
{
    struct Case { const char16_t* member; const char* in; const char* out; };
    const Case cases[] = {
        {u"GetFileName", "/a/b/c.txt", "c.txt"},
        {u"GetFileName", "C:\\dir\\sub\\", "sub"},
        {u"GetFileName", "/", ""},
        {u"GetBaseName", "/a/archive.tar.gz", "archive.tar"},
        {u"GetBaseName", "noext", "noext"},
        {u"GetExtensionName", "/a/archive.tar.gz", "gz"},
        {u"GetExtensionName", "/a.b/noext", ""},
        {u"GetParentFolderName", "/a/b/c.txt", "/a/b"},
        {u"GetParentFolderName", "C:\\a\\b\\", "C:\\a"},
        {u"GetParentFolderName", "/top", "/"},
        {u"GetParentFolderName", "name", ""},
        {u"GetDriveName", "C:\\x", "C:"},
        {u"GetDriveName", "/x", ""},
    };
    // These members work on the text alone; the paths need not exist. A separator at the end is
    // ignored, the extension starts at the last dot of the last part, and a dot in a folder name
    // doesn't count.
    for (const Case& c : cases) {
        SCOPED_TRACE(ole::toUtf8(c.member) + " " + c.in);
        EXPECT_EQ(text(call(fso.get(), c.member, {v(c.in)}).value), c.out);
    }
    EXPECT_EQ(text(call(fso.get(), u"BuildPath", {v("/a/b"), v("c.txt")}).value), "/a/b/c.txt");
    // Separators on both sides of the joint become one.
    EXPECT_EQ(text(call(fso.get(), u"BuildPath", {v("/a/b/"), v("/c.txt")}).value), "/a/b/c.txt");
    // A path written with backslashes is continued with one.
    EXPECT_EQ(text(call(fso.get(), u"BuildPath", {v("C:\\a"), v("c.txt")}).value), "C:\\a\\c.txt");
    // The folder "x" doesn't exist; the dots are resolved in the text.
    EXPECT_EQ(text(call(fso.get(), u"GetAbsolutePathName", {dir.at("x/../y/.")}).value), (dir.path / "y").string());
    std::string temp = text(call(fso.get(), u"GetTempName").value);
    // Just a name, with no folder in front: "rad" and nine more characters.
    EXPECT_EQ(temp.size(), 12u);
    EXPECT_EQ(temp.substr(0, 3), "rad");
}

TEST_F(FileSystem, FileAndFolderOperations)
{
    Result folder = call(fso.get(), u"CreateFolder", {dir.at("src")});
    ASSERT_EQ(folder.hr, S_OK);
    EXPECT_EQ(call(fso.get(), u"CreateFolder", {dir.at("src")}).hr, CTL_E_FILEALREADYEXISTS);
    // One level is made at a time; the missing "no" is not created on the way.
    EXPECT_EQ(call(fso.get(), u"CreateFolder", {dir.at("no/deep")}).hr, CTL_E_PATHNOTFOUND);
    dir.write("src/a.txt", "A");
    dir.write("src/b.log", "BB");
    dir.write("src/sub/c.txt", "CCC");
    EXPECT_TRUE(call(fso.get(), u"FolderExists", {dir.at("src/sub")}).value.boolVal);
    EXPECT_FALSE(call(fso.get(), u"FileExists", {dir.at("src/sub")}).value.boolVal);
    // Backslashes are separators too.
    std::string back = (dir.path / "src").string() + "\\a.txt";
    EXPECT_TRUE(call(fso.get(), u"FileExists", {v(back.c_str())}).value.boolVal);

    EXPECT_EQ(call(fso.get(), u"CopyFile", {dir.at("src/a.txt"), dir.at("copy.txt")}).hr, S_OK);
    EXPECT_EQ(dir.bytes("copy.txt"), "A");
    // Without the flag an existing target is replaced, so refusing has to be asked for.
    EXPECT_EQ(call(fso.get(), u"CopyFile", {dir.at("src/b.log"), dir.at("copy.txt"), b(false)}).hr, CTL_E_FILEALREADYEXISTS);
    EXPECT_EQ(call(fso.get(), u"CopyFile", {dir.at("src/none.txt"), dir.at("x.txt")}).hr, CTL_E_FILENOTFOUND);
    call(fso.get(), u"CreateFolder", {dir.at("dest")});
    EXPECT_EQ(call(fso.get(), u"CopyFile", {dir.at("src/*.TXT"), dir.at("dest")}).hr, S_OK);  // wildcards match without case
    EXPECT_TRUE(fs::exists(dir.path / "dest/a.txt"));
    EXPECT_FALSE(fs::exists(dir.path / "dest/b.log"));
    // The separator at the end says that a folder is meant, and it isn't there. Without it,
    // "nodir" would be the name of the copy.
    EXPECT_EQ(call(fso.get(), u"CopyFile", {dir.at("src/b.log"), dir.at("nodir/")}).hr, CTL_E_PATHNOTFOUND);
    // With neither a wildcard nor a separator at the end, "dest" is taken as the name of the new
    // file, and a folder already has that name.
    EXPECT_EQ(call(fso.get(), u"CopyFile", {dir.at("src/b.log"), dir.at("dest")}).hr, CTL_E_PERMISSIONDENIED);

    EXPECT_EQ(call(fso.get(), u"MoveFile", {dir.at("copy.txt"), dir.at("dest/")}).hr, S_OK);
    EXPECT_TRUE(fs::exists(dir.path / "dest/copy.txt"));
    // A move has no flag for overwriting and leaves an existing target alone.
    EXPECT_EQ(call(fso.get(), u"MoveFile", {dir.at("dest/copy.txt"), dir.at("dest/a.txt")}).hr, CTL_E_FILEALREADYEXISTS);

    EXPECT_EQ(call(fso.get(), u"CopyFolder", {dir.at("src"), dir.at("tree")}).hr, S_OK);
    EXPECT_EQ(dir.bytes("tree/sub/c.txt"), "CCC");
    EXPECT_EQ(call(fso.get(), u"CopyFolder", {dir.at("src"), dir.at("tree"), b(false)}).hr, CTL_E_FILEALREADYEXISTS);
    // The target lies inside the source, so the copy would keep finding its own output. It is
    // refused before the folder is made, as the next check shows.
    EXPECT_EQ(call(fso.get(), u"CopyFolder", {dir.at("src"), dir.at("src/sub/inner")}).hr, CTL_E_PERMISSIONDENIED);
    EXPECT_FALSE(fs::exists(dir.path / "src/sub/inner"));
    EXPECT_EQ(call(fso.get(), u"MoveFolder", {dir.at("tree"), dir.at("dest/")}).hr, S_OK);
    EXPECT_TRUE(fs::exists(dir.path / "dest/tree/sub/c.txt"));

    EXPECT_EQ(call(fso.get(), u"DeleteFile", {dir.at("dest/*.txt")}).hr, S_OK);
    EXPECT_FALSE(fs::exists(dir.path / "dest/a.txt"));
    // The line above has deleted both text files. A pattern that matches nothing is an error, not
    // a success with nothing to do.
    EXPECT_EQ(call(fso.get(), u"DeleteFile", {dir.at("dest/*.txt")}).hr, CTL_E_FILENOTFOUND);
    EXPECT_EQ(call(fso.get(), u"DeleteFolder", {dir.at("dest/tree")}).hr, S_OK);
    EXPECT_EQ(call(fso.get(), u"DeleteFolder", {dir.at("dest/tree")}).hr, CTL_E_PATHNOTFOUND);

    // Read-only files are kept unless forced.
    fs::permissions(dir.path / "src/a.txt", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(call(fso.get(), u"DeleteFile", {dir.at("src/a.txt")}).hr, CTL_E_PERMISSIONDENIED);
    // The one read-only file blocks the whole folder, and it is noticed before the first deletion.
    EXPECT_EQ(call(fso.get(), u"DeleteFolder", {dir.at("src")}).hr, CTL_E_PERMISSIONDENIED);
    EXPECT_TRUE(fs::exists(dir.path / "src/b.log"));  // nothing deleted
    EXPECT_EQ(call(fso.get(), u"DeleteFile", {dir.at("src/a.txt"), b(true)}).hr, S_OK);

    // Links inside a folder are copied and deleted as links; their targets stay as they are.
    dir.write("outside/keep.txt", "K");
    // Made read-only so that a forced delete that follows the link would show, even if it only
    // changed the permissions.
    fs::permissions(dir.path / "outside/keep.txt", fs::perms::owner_write, fs::perm_options::remove);
    call(fso.get(), u"CreateFolder", {dir.at("linked")});
    fs::create_symlink(dir.path / "outside", dir.path / "linked/toOutside");
    // Leads back to the folder that holds it; a copy that followed it would not come to an end.
    fs::create_symlink(dir.path / "linked", dir.path / "linked/loop");
    EXPECT_EQ(call(fso.get(), u"CopyFolder", {dir.at("linked"), dir.at("linkcopy")}).hr, S_OK);
    EXPECT_TRUE(fs::is_symlink(dir.path / "linkcopy/loop"));
    EXPECT_EQ(call(fso.get(), u"DeleteFolder", {dir.at("linked"), b(true)}).hr, S_OK);
    EXPECT_EQ(dir.bytes("outside/keep.txt"), "K");
    // The file behind the link has neither been deleted nor been made writable by the forced
    // delete.
    EXPECT_EQ(fs::status(dir.path / "outside/keep.txt").permissions() & fs::perms::owner_write, fs::perms::none);

    // No network paths or drives on this system.
    EXPECT_FALSE(call(fso.get(), u"FolderExists", {v("\\\\server\\share")}).value.boolVal);
    EXPECT_EQ(call(fso.get(), u"GetFolder", {v("//server/share/x")}).hr, CTL_E_PATHNOTFOUND);
    EXPECT_EQ(call(fso.get(), u"CreateTextFile", {v("C:\\temp\\x.txt")}).hr, CTL_E_PATHNOTFOUND);
    EXPECT_EQ(call(fso.get(), u"GetFile", {dir.at("src/none")}).hr, CTL_E_FILENOTFOUND);
    EXPECT_EQ(call(fso.get(), u"GetFolder", {dir.at("none")}).hr, CTL_E_PATHNOTFOUND);
}

TEST_F(FileSystem, FileAndFolderObjects)
{
    // The sizes add up to the 9 expected of the folder: 5, 1, 3 in a subfolder and 0 for the
    // hidden file. The files are also written out of order, so that the sorting shows.
    dir.write("f/b.txt", "12345");
    dir.write("f/A.txt", "1");
    dir.write("f/z/deep.bin", "123");
    dir.write("f/y/.hidden", "");
    auto folder = object(call(fso.get(), u"GetFolder", {dir.at("f")}).value);
    ASSERT_TRUE(folder);
    EXPECT_EQ(text(call(folder.get(), u"Name").value), "f");
    EXPECT_EQ(text(call(folder.get(), u"Path").value), (dir.path / "f").string());
    EXPECT_EQ(COleVariant(folder.get()).toString(), ole::fromUtf8((dir.path / "f").string()));  // Path is the default
    EXPECT_EQ(call(folder.get(), u"Size").value.lVal, 9);
    // Bit 16 marks a folder. It is tested alone, as other bits may be set beside it.
    EXPECT_EQ(call(folder.get(), u"Attributes").value.lVal & 16, 16);
    EXPECT_FALSE(call(folder.get(), u"IsRootFolder").value.boolVal);
    auto parent = object(call(folder.get(), u"ParentFolder").value);
    EXPECT_EQ(text(call(parent.get(), u"Path").value), dir.path.string());

    auto files = object(call(folder.get(), u"Files").value);
    // The files in the subfolders don't count here, although they do for Size.
    EXPECT_EQ(call(files.get(), u"Count").value.lVal, 2);
    EXPECT_EQ(enumerate(files.get()), (std::vector<std::string>{"A.txt", "b.txt"}));
    EXPECT_EQ(call(files.get(), u"Item", {v("nope.txt")}).hr, CTL_E_FILENOTFOUND);
    auto subs = object(call(folder.get(), u"SubFolders").value);
    EXPECT_EQ(enumerate(subs.get()), (std::vector<std::string>{"y", "z"}));
    EXPECT_EQ(text(call(object(call(subs.get(), u"Add", {v("new")}).value).get(), u"Name").value), "new");
    // The collection was fetched before the new folder was added and still counts it.
    EXPECT_EQ(call(subs.get(), u"Count").value.lVal, 3);
    EXPECT_EQ(call(subs.get(), u"Add", {v("new")}).hr, CTL_E_FILEALREADYEXISTS);

    auto file = object(call(files.get(), u"Item", {v("b.txt")}).value);
    ASSERT_TRUE(file);
    EXPECT_EQ(call(file.get(), u"Size").value.lVal, 5);
    // Made from the extension in capitals, not from the content.
    EXPECT_EQ(text(call(file.get(), u"Type").value), "TXT File");
    Result modified = call(file.get(), u"DateLastModified");
    EXPECT_EQ(modified.value.vt, VT_DATE);
    EXPECT_GT(modified.value.date, 45000.0);  // this century
    EXPECT_EQ(put(file.get(), u"Name", {v("A.txt")}), CTL_E_FILEALREADYEXISTS);
    EXPECT_EQ(put(file.get(), u"Name", {v("c.txt")}), S_OK);
    EXPECT_TRUE(fs::exists(dir.path / "f/c.txt"));
    // The object follows its file: after the renaming the calls below reach it under the new name.
    EXPECT_EQ(text(call(file.get(), u"Name").value), "c.txt");
    // Bit 1 is the read-only mark. It makes the Delete below fail and has to be cleared again
    // before the file can be appended to.
    EXPECT_EQ(put(file.get(), u"Attributes", {v(int32_t(1))}), S_OK);
    EXPECT_EQ(call(file.get(), u"Attributes").value.lVal & 1, 1);
    EXPECT_EQ(call(file.get(), u"Delete").hr, CTL_E_PERMISSIONDENIED);
    EXPECT_EQ(put(file.get(), u"Attributes", {v(int32_t(0))}), S_OK);
    auto stream = object(call(file.get(), u"OpenAsTextStream", {v(int32_t(8))}).value);
    call(stream.get(), u"Write", {v("6")});
    call(stream.get(), u"Close");
    EXPECT_EQ(dir.bytes("f/c.txt"), "123456");
    // With the separator at the end the copy keeps its name and goes into the folder "z".
    EXPECT_EQ(call(file.get(), u"Copy", {dir.at("f/z/")}).hr, S_OK);
    EXPECT_EQ(dir.bytes("f/z/c.txt"), "123456");
    EXPECT_EQ(call(file.get(), u"Delete").hr, S_OK);
    EXPECT_FALSE(fs::exists(dir.path / "f/c.txt"));

    // The name is taken relative to the folder object, not to the current directory.
    auto text2 = object(call(folder.get(), u"CreateTextFile", {v("made.txt")}).value);
    call(text2.get(), u"Close");
    EXPECT_TRUE(fs::exists(dir.path / "f/made.txt"));
    auto temp = object(call(fso.get(), u"GetSpecialFolder", {v(int32_t(2))}).value);
    // Asks whether both paths lead to the same folder, since they may be spelled differently.
    EXPECT_TRUE(fs::equivalent(text(call(temp.get(), u"Path").value), fs::temp_directory_path()));
    EXPECT_EQ(call(fso.get(), u"GetSpecialFolder", {v(int32_t(7))}).hr, CTL_E_ILLEGALFUNCTIONCALL);
}

}  // namespace
