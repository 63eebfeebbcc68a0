/*
 * Tests the type library text format and the COM-style registration tables. Type library
 * descriptions are built in memory, written or formatted to text, loaded back and compared, either
 * through the ITypeLib and ITypeInfo interfaces or as plain descriptions. The registration tests
 * look up libraries by id and version, and classes by ProgID or CLSID. Registrations outlive the
 * objects that made them, so those tests undo their own before they end, and their checks depend
 * on the order of register and unregister calls.
 */
#include "platform/ole/classreg.h"
#include "platform/ole/dispatch.h"
#include "platform/ole/typelib.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Scratch directory for one test. The process id separates parallel test runs and the object's
// address separates instances alive together in one process. Declare it before the interfaces
// loaded from its files, so that it is destroyed after them.
struct TempDir {
    fs::path path;
    TempDir()
    {
        path = fs::temp_directory_path() / ("kelmot_ole_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(path);
    }
    ~TempDir()
    {
        std::error_code ec;
        // The error_code overload reports file system failures without throwing; an exception
        // leaving a destructor would end the whole test run.
        fs::remove_all(path, ec);
    }
    std::u16string file(const char* name) const { return ole::fromUtf8((path / name).string()); }
};

const GUID kLib = ole::guidOf("{9A3E4F10-1C2B-4D5E-8F60-718293A4B5C6}");
const GUID kApp = ole::guidOf("{9A3E4F11-1C2B-4D5E-8F60-718293A4B5C6}");
const GUID kEnum = ole::guidOf("{9A3E4F12-1C2B-4D5E-8F60-718293A4B5C6}");

// Builds a library of one dispatch interface and one enum. Only the minor version varies, so two
// calls give libraries with the same id and major version that compete in a registry lookup.
std::shared_ptr<ole::TypeLibDesc> sampleLib(WORD minor)
{
    auto lib = std::make_shared<ole::TypeLibDesc>();
    lib->libid = kLib;
    lib->major = 8;
    lib->minor = minor;
    lib->name = u"Sample Library";  // written quoted, read back whole
    // The embedded quotes make the writer escape them and the parser undo it.
    lib->doc = u"Sample \"quoted\" library";
    auto app = std::make_shared<ole::TypeDesc>();
    app->name = u"IApp";
    app->guid = kApp;
    app->kind = TKIND_DISPATCH;
    ole::FuncInfo open;
    open.name = u"Open";
    // The id differs from the position on purpose: this function is at index 0 but has member id
    // 4, so mixing up the two shows in the checks.
    open.id = 4;
    open.params = {u"path", u"readOnly"};
    open.paramTypes = {VT_BSTR, VT_BOOL};
    // Counts optional parameters rather than naming them: 1 of the 2, reported later as
    // cParamsOpt.
    open.optional = 1;
    open.result = VT_BOOL;
    app->funcs.push_back(open);
    ole::FuncInfo active;
    active.name = u"ActiveDocument";
    active.id = 1;
    active.kind = INVOKE_PROPERTYGET;
    active.result = VT_DISPATCH;
    app->funcs.push_back(active);
    auto consts = std::make_shared<ole::TypeDesc>();
    consts->name = u"Channels";
    consts->guid = kEnum;
    consts->kind = TKIND_ENUM;
    consts->consts.push_back({u"chImport", COleVariant(int32_t(1))});
    consts->consts.push_back({u"chName", COleVariant(u"Import channel")});
    // 0.25 is exact in binary, so the value can be compared for equality after its trip through
    // text.
    consts->consts.push_back({u"chRatio", COleVariant(0.25)});
    lib->types = {app, consts};
    return lib;
}

TEST(TypeLib, WritesLoadsAndDescribes)
{
    TempDir dir;
    std::u16string path = dir.file("Sample.tlb");
    ASSERT_EQ(ole::writeTypeLib(*sampleLib(0), path), S_OK);
    ole::ComPtr<ITypeLib> lib;
    ASSERT_EQ(LoadTypeLib(path.c_str(), lib.out()), S_OK);
    TLIBATTR* attr;
    ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, kLib);
    EXPECT_EQ(attr->wMajorVerNum, 8);
    // The attribute block belongs to the library that handed it out and goes back through that
    // same object; FUNCDESC below follows the same rule with its ITypeInfo.
    lib->ReleaseTLibAttr(attr);
    BSTR name = nullptr, doc = nullptr;
    ASSERT_EQ(lib->GetDocumentation(-1, &name, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(ole::bstrView(doc), u"Sample \"quoted\" library");
    EXPECT_EQ(ole::bstrView(name), u"Sample Library");
    SysFreeString(name);
    SysFreeString(doc);

    ole::ComPtr<ITypeInfo> app;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(kApp, app.out()), S_OK);
    FUNCDESC* fd;
    ASSERT_EQ(app->GetFuncDesc(0, &fd), S_OK);
    EXPECT_EQ(fd->memid, 4);
    EXPECT_EQ(fd->cParams, 2);
    EXPECT_EQ(fd->cParamsOpt, 1);
    EXPECT_EQ(fd->lprgelemdescParam[0].tdesc.vt, VT_BSTR);
    EXPECT_EQ(fd->elemdescFunc.tdesc.vt, VT_BOOL);
    app->ReleaseFuncDesc(fd);
    // The interface has two functions, at indexes 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(app->GetFuncDesc(2, &fd), TYPE_E_ELEMENTNOTFOUND);
    ole::ComPtr<ITypeLib> container;
    // Starts at a wrong value so that the 0 expected below proves the call wrote it.
    UINT index = 9;
    ASSERT_EQ(app->GetContainingTypeLib(container.out(), &index), S_OK);
    EXPECT_EQ(index, 0u);

    auto constants = ole::typeLibConstants(lib.get());
    ASSERT_EQ(constants.size(), 3u);
    EXPECT_EQ(constants[0].name, u"chImport");
    EXPECT_EQ(constants[0].value.lVal, 1);
    EXPECT_EQ(ole::bstrView(constants[1].value.bstrVal), u"Import channel");
    EXPECT_EQ(constants[2].value.dblVal, 0.25);
}

TEST(TypeLib, RegistrationIsFoundByIdAndCompatibleVersion)
{
    TempDir dir;
    std::u16string p2 = dir.file("v82.tlb"), p5 = dir.file("v85.tlb");
    ASSERT_EQ(ole::writeTypeLib(*sampleLib(2), p2), S_OK);
    ASSERT_EQ(ole::writeTypeLib(*sampleLib(5), p5), S_OK);
    ole::ComPtr<ITypeLib> reg;
    // Needs a registry without this library id, so another test that registers kLib must also
    // remove it.
    EXPECT_EQ(LoadRegTypeLib(kLib, 8, 0, 0, reg.out()), TYPE_E_LIBNOTREGISTERED);
    ole::ComPtr<ITypeLib> a, b;
    ASSERT_EQ(LoadTypeLib(p2.c_str(), a.out()), S_OK);
    ASSERT_EQ(RegisterTypeLib(a.get(), p2.c_str(), nullptr), S_OK);
    // Loads and registers in one call, unlike the separate steps used for version 8.2.
    ASSERT_EQ(LoadTypeLibEx(p5.c_str(), REGKIND_REGISTER, b.out()), S_OK);

    struct Ask { WORD major, minor; HRESULT hr; const char* file; };
    // The major version must match exactly, and the highest registered minor not below the
    // requested one wins. With 8.2 and 8.5 registered, 8.0 gives 8.5 rather than the nearer 8.2,
    // 8.3 can only give 8.5, and 8.6 finds nothing.
    const Ask asks[] = {{8, 0, S_OK, "v85.tlb"}, {8, 3, S_OK, "v85.tlb"}, {8, 5, S_OK, "v85.tlb"},
                        {8, 6, TYPE_E_LIBNOTREGISTERED, ""}, {9, 0, TYPE_E_LIBNOTREGISTERED, ""},
                        {7, 0, TYPE_E_LIBNOTREGISTERED, ""}};
    for (const Ask& q : asks) {
        SCOPED_TRACE(std::to_string(q.major) + "." + std::to_string(q.minor));
        EXPECT_EQ(LoadRegTypeLib(kLib, q.major, q.minor, 0, reg.out()), q.hr);
        BSTR path = nullptr;
        EXPECT_EQ(QueryPathOfRegTypeLib(kLib, q.major, q.minor, 0, &path), q.hr);
        if (SUCCEEDED(q.hr)) {
            EXPECT_EQ(fs::path(ole::toUtf8(ole::bstrView(path))).filename(), q.file);
        }
        // SysFreeString ignores null, so rows that expect failure need no branch of their own.
        SysFreeString(path);
    }
    ASSERT_EQ(UnRegisterTypeLib(kLib, 8, 5, 0), S_OK);
    // With 8.5 gone the same request falls back to 8.2, and returns the very object still held in
    // a, not a second copy.
    ASSERT_EQ(LoadRegTypeLib(kLib, 8, 0, 0, reg.out()), S_OK);
    EXPECT_EQ(reg.get(), a.get());
    EXPECT_EQ(UnRegisterTypeLib(kLib, 8, 5, 0), TYPE_E_LIBNOTREGISTERED);
    UnRegisterTypeLib(kLib, 8, 2, 0);
}

TEST(TypeLib, BadFilesAreRefusedWithTheirReason)
{
    TempDir dir;
    ole::ComPtr<ITypeLib> lib;
    std::u16string missing = dir.file("missing.tlb");
    EXPECT_EQ(LoadTypeLib(missing.c_str(), lib.out()), TYPE_E_CANTLOADLIBRARY);
    struct Bad { const char* text; HRESULT hr; const char* error; };
    const Bad bad[] = {
        {"MZ\x90\x00 binary", TYPE_E_UNSUPFORMAT, "line 1: not a type library"},
        {"", TYPE_E_UNSUPFORMAT, "line 1: empty file"},
        {"kelmot-typelib 2\n", TYPE_E_UNSUPFORMAT, "line 1: unsupported format version"},
        {"kelmot-typelib 1\nlibrary {9A3E4F10-1C2B-4D5E-8F60-718293A4B5C6} 8 X\n", TYPE_E_INVDATAREAD,
         "line 2: malformed version"},
        {"kelmot-typelib 1\ntype dispatch {9A3E4F10-1C2B-4D5E-8F60-718293A4B5C6} X\n", TYPE_E_INVDATAREAD,
         "line 2: type before library"},
        {"kelmot-typelib 1\nlibrary {9A3E4F10-1C2B-4D5E-8F60-718293A4B5C6} 8.0 X\n"
         "type dispatch {9A3E4F11-1C2B-4D5E-8F60-718293A4B5C6} I\n  func 1 method F NOPE 0\n",
         TYPE_E_INVDATAREAD, "line 4: unknown result type"},
        {"kelmot-typelib 1\nlibrary {9A3E4F10-1C2B-4D5E-8F60-718293A4B5C6} 8.0 X \"open\n", TYPE_E_INVDATAREAD,
         "line 2: unterminated string"},
        {"kelmot-typelib 1\nlibrary {9A3E4F10-1C2B-4D5E-8F60-718293A4B5C6} 8.0 X\n"
         "type enum {9A3E4F11-1C2B-4D5E-8F60-718293A4B5C6} E\n  const A I2 99999\n",
         TYPE_E_INVDATAREAD, "line 4: malformed constant value"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.error);
        std::shared_ptr<ole::TypeLibDesc> out;
        std::string error;
        EXPECT_EQ(ole::parseTypeLib(b.text, out, &error), b.hr);
        EXPECT_EQ(error, b.error);
        // A failed parse must not hand back a half-built library.
        EXPECT_EQ(out, nullptr);
    }
    std::u16string damaged = dir.file("damaged.tlb");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(fs::path(ole::toUtf8(damaged))) << "kelmot-typelib 1\nwhatever\n";
    EXPECT_EQ(LoadTypeLib(damaged.c_str(), lib.out()), TYPE_E_INVDATAREAD);
}

TEST(TypeLib, TableTypeInfoSurvivesTheFileFormat)
{
    ole::DispatchTable table(u"IThing", kApp);
    table.method(u"Run", 1, [](ole::DispCall&) { return S_OK; }).args({u"what"}).types(VT_BOOL, {VT_BSTR});
    // A property with both accessors becomes two functions, get then put, and the put carries one
    // parameter for the new value although none is named here.
    table.property(u"Size", 2, [](ole::DispCall& c) { return c.ret(int32_t(1)); },
                   [](ole::DispCall&) { return S_OK; }).types(VT_I4);
    ole::TypeLibDesc lib;
    lib.libid = kLib;
    lib.name = u"Things";
    lib.types.push_back(table.typeDesc());
    std::string text = ole::formatTypeLib(lib);
    std::shared_ptr<ole::TypeLibDesc> back;
    ASSERT_EQ(ole::parseTypeLib(text, back), S_OK);
    // Comparing the two texts covers every field the format writes without listing them.
    EXPECT_EQ(ole::formatTypeLib(*back), text);
    ASSERT_EQ(back->types.size(), 1u);
    const auto& funcs = back->types[0]->funcs;
    ASSERT_EQ(funcs.size(), 3u);  // Run, Size get, Size put
    EXPECT_EQ(funcs[0].params, std::vector<std::u16string>{u"what"});
    EXPECT_EQ(funcs[2].kind, INVOKE_PROPERTYPUT);
    EXPECT_EQ(funcs[2].params.size(), 1u);
}

// Creatable classes.

class Counter : public ole::DispatchObject {
public:
    Counter() : DispatchObject(table()) { ++alive; }
    static inline int alive = 0;
    // Built on first use, shared by all instances and never deleted, so it stays valid for objects
    // released late in the process.
    static const ole::DispatchTable& table()
    {
        static ole::DispatchTable* t = [] {
            auto* t = new ole::DispatchTable(u"ICounter");
            t->property(u"Alive", 1, [](ole::DispCall& c) { return c.ret(int32_t(alive)); });
            return t;
        }();
        return *t;
    }

private:
    // Private, so instances cannot live on the stack or be deleted from outside; they end through
    // reference counting, which keeps alive truthful.
    ~Counter() override { --alive; }
};

TEST(ClassRegistry, ProgIdsCreateInstances)
{
    const CLSID clsid = ole::guidOf("{5F0C1A22-7E3B-4C19-A2D4-6B8E9F0A1B2C}");
    DWORD cookie = ole::registerClass(clsid, u"Test.Counter.1", [](REFIID riid, void** out) {
        // The ComPtr takes over the new object's first reference and drops it on return. The
        // caller is left with the one from QueryInterface, and if that fails the object is
        // destroyed here.
        auto obj = ole::ComPtr<Counter>::attach(new Counter);
        return obj->QueryInterface(riid, out);
    });
    ASSERT_NE(cookie, 0u);
    // A second name for the same class. The reverse lookup below still returns the name given at
    // class registration.
    ASSERT_EQ(ole::registerProgID(u"Test.Counter", clsid), S_OK);
    CLSID found;
    ASSERT_EQ(CLSIDFromProgID(u"test.COUNTER.1", &found), S_OK);
    EXPECT_EQ(found, clsid);
    ASSERT_EQ(CLSIDFromProgID(u"{5F0C1A22-7E3B-4C19-A2D4-6B8E9F0A1B2C}", &found), S_OK);
    EXPECT_EQ(CLSIDFromProgID(u"Test.Nothing", &found), CO_E_CLASSSTRING);
    LPOLESTR name = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(clsid, &name), S_OK);
    EXPECT_EQ(std::u16string_view(name), u"Test.Counter.1");
    CoTaskMemFree(name);

    {
        // The inner scope releases these pointers before the count is checked against 0.
        ole::ComPtr<IDispatch> a, b;
        ASSERT_EQ(ole::createObject(u"Test.Counter", a.out()), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, b.outVoid()), S_OK);
        EXPECT_NE(a.get(), b.get());
        EXPECT_EQ(Counter::alive, 2);
        COleVariant r;
        ASSERT_EQ(ole::invokeByName(a.get(), u"Alive", DISPATCH_PROPERTYGET, {}, &r), S_OK);
        EXPECT_EQ(r.lVal, 2);
        ole::ComPtr<IUnknown> outer;
        ASSERT_EQ(ole::createObject(u"Test.Counter", reinterpret_cast<IDispatch**>(outer.out())), S_OK);
        void* agg = nullptr;
        // A non-null outer object asks for aggregation, which the factory has no parameter to
        // support.
        EXPECT_EQ(CoCreateInstance(clsid, outer.get(), CLSCTX_ALL, IID_IDispatch, &agg), CLASS_E_NOAGGREGATION);
    }
    EXPECT_EQ(Counter::alive, 0);

    ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
    ole::ComPtr<IDispatch> c;
    // The ProgID still resolves to its CLSID here, so the error concerns the missing class; once
    // the ProgID is removed too, the lookup itself fails with CO_E_CLASSSTRING.
    EXPECT_EQ(ole::createObject(u"Test.Counter", c.out()), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
    EXPECT_EQ(ole::unregisterProgID(u"Test.Counter"), S_OK);
    EXPECT_EQ(CLSIDFromProgID(u"Test.Counter", &found), CO_E_CLASSSTRING);
}

}  // namespace
