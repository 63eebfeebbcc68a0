// The engine as the macro host drives it: created by class id, a site with the item
// "Application", macro texts concatenated from several files, the function list, calls by
// member id, error positions, state changes, close and release.
#include "platform/activescript/activscp.h"
#include "platform/ole/classreg.h"
#include "platform/ole/typelib.h"
#include "tests/platform/activescript/testobjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The reference count is kept but never frees the site, which lives on a test's stack. That lets a
// test read refs after the engine has gone and see whether the engine gave back what it took.
class MacroSite : public IActiveScriptSite {
public:
    // The site takes a reference of its own next to the creator's. This is why app->Release() at
    // the end of a test returns 1 rather than 0 while the site still exists.
    explicit MacroSite(IDispatch* app) : app_(app) { app_->AddRef(); }
    ~MacroSite() { app_->Release(); }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) {
            *object = static_cast<IActiveScriptSite*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetLCID(LCID*) override { return E_NOTIMPL; }
    HRESULT GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** ti) override
    {
        // The mask says which results the caller wants, and a wanted result without a place to put
        // it is refused before anything is written or counted.
        if ((mask & SCRIPTINFO_IUNKNOWN) && !item) return E_INVALIDARG;
        if ((mask & SCRIPTINFO_ITYPEINFO) && !ti) return E_INVALIDARG;
        // Both results are cleared first, so a name other than "Application" leaves with S_OK and
        // a null item instead of an old pointer value.
        if (item) *item = nullptr;
        if (ti) *ti = nullptr;
        ++itemRequests;
        if (ole::equalsNoCase(name, u"Application") && (mask & SCRIPTINFO_IUNKNOWN)) {
            // The caller receives a reference of its own and has to release it.
            app_->AddRef();
            *item = app_;
        }
        return S_OK;
    }
    HRESULT GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
    HRESULT OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    HRESULT OnStateChange(SCRIPTSTATE s) override
    {
        states.push_back(s);
        return S_OK;
    }
    // Copies the error into a plain Report, because the strings handed out by the error object
    // must be freed here and the tests look at them much later.
    HRESULT OnScriptError(IActiveScriptError* e) override
    {
        EXCEPINFO info;
        e->GetExceptionInfo(&info);
        Report r;
        r.scode = info.scode;
        r.description = u8(std::u16string(ole::bstrView(info.bstrDescription)));
        // Frees the strings inside info, so the description has to be copied before this.
        ClearExcepInfo(&info);
        DWORD ctx = 0;
        LONG pos = 0;
        // The line goes into the report as the engine counts it, from 0. The context and the
        // column are fetched because the call returns them, but they are not kept.
        e->GetSourcePosition(&ctx, &r.line, &pos);
        BSTR text = nullptr;
        e->GetSourceLineText(&text);
        r.lineText = u8(std::u16string(ole::bstrView(text)));
        SysFreeString(text);
        reports.push_back(r);
        return S_OK;
    }
    HRESULT OnEnterScript() override
    {
        // Counted apart from leaves, so that a test can check that the two stay balanced after
        // several calls.
        ++enters;
        return S_OK;
    }
    HRESULT OnLeaveScript() override
    {
        ++leaves;
        return S_OK;
    }

    struct Report {
        HRESULT scode = 0;
        ULONG line = 0;
        std::string description, lineText;
    };
    std::vector<Report> reports;
    std::vector<SCRIPTSTATE> states;
    int enters = 0, leaves = 0, itemRequests = 0;
    // Starts at 1 for the test itself. What the engine holds comes on top, so 1 again means that
    // the engine holds nothing.
    ULONG refs = 1;

private:
    IDispatch* app_;
};

// A macro file's text as the host keeps it: line feeds turned into CR LF, CR LF appended.
std::u16string macroFile(const std::string& text, int& lines)
{
    std::u16string out;
    // Starts at 1 because the CR LF appended at the end closes the last line. "a\nb" becomes two
    // lines, and the count is also the number of lines that precede the next file in the joined
    // text.
    lines = 1;
    for (char c : text) {
        if (c == '\n') {
            out += u"\r\n";
            ++lines;
        } else {
            // Each char is widened by itself without decoding, so the macro texts have to be plain
            // ASCII.
            out += static_cast<char16_t>(c);
        }
    }
    return out + u"\r\n";
}

// Owns the two interface pointers of one engine. The constructor brings the engine to the point
// where text can be parsed, load() parses and connects, and release() closes it. The site must
// outlive this object, since closing still reports a state to it.
struct Engine {
    IActiveScript* script = nullptr;
    IActiveScriptParse* parse = nullptr;

    explicit Engine(MacroSite& site)
    {
        registerVBScriptEngine();
        IUnknown* unk = nullptr;
        // EXPECT is used throughout because the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_EQ(CoCreateInstance(CLSID_VBScript, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
        EXPECT_EQ(OleRun(unk), S_OK);
        EXPECT_EQ(unk->QueryInterface(IID_IActiveScript, reinterpret_cast<void**>(&script)), S_OK);
        // script now holds a reference of its own, so the pointer from the creation can go.
        unk->Release();
        EXPECT_EQ(script->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&parse)), S_OK);
        // The site comes first, then InitNew, then the named item. Site and InitNew are accepted
        // once; GetItemInfoAndStatesRefuseMisuse checks that a repeat gives E_UNEXPECTED.
        EXPECT_EQ(script->SetScriptSite(&site), S_OK);
        EXPECT_EQ(parse->InitNew(), S_OK);
        // ISVISIBLE makes the name usable in the script as a global one; the object behind it is
        // asked for through the site's GetItemInfo.
        EXPECT_EQ(script->AddNamedItem(u"Application", SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE), S_OK);
    }
    HRESULT load(const std::u16string& text)
    {
        HRESULT hr = parse->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, 0, 0,
                                            SCRIPTTEXT_ISVISIBLE | SCRIPTTEXT_ISPERSISTENT, nullptr, nullptr);
        if (FAILED(hr)) {
            // The result of this call is dropped on purpose, so that the caller sees why the parse
            // failed.
            script->SetScriptState(SCRIPTSTATE_INITIALIZED);
            return hr;
        }
        // Global code runs on this step, not while parsing: after load() the first test already
        // finds "global code" among the echoed lines.
        return script->SetScriptState(SCRIPTSTATE_CONNECTED);
    }
    // Names and member ids of the functions; only those without parameters when macrosOnly.
    void functions(bool macrosOnly, std::vector<std::string>& names, std::vector<MEMBERID>& ids)
    {
        IDispatch* disp = nullptr;
        // ASSERT needs a function returning void, which is why the names and ids come back through
        // parameters. Both vectors are appended to and stay in step, index by index.
        ASSERT_EQ(script->GetScriptDispatch(nullptr, &disp), S_OK);
        UINT count = 0;
        disp->GetTypeInfoCount(&count);
        for (UINT t = 0; t < count; ++t) {
            ITypeInfo* ti = nullptr;
            ASSERT_EQ(disp->GetTypeInfo(t, 0, &ti), S_OK);
            TYPEATTR* attr = nullptr;
            ti->GetTypeAttr(&attr);
            for (UINT i = 0; i < attr->cFuncs; ++i) {
                FUNCDESC* fd = nullptr;
                ti->GetFuncDesc(i, &fd);
                BSTR name = nullptr;
                UINT got = 0;
                // Room for one name is offered, so only the function's own name comes back and not
                // those of its parameters.
                if (SUCCEEDED(ti->GetNames(fd->memid, &name, 1, &got)) && got == 1 && (!macrosOnly || fd->cParams == 0)) {
                    names.push_back(u8(std::u16string(ole::bstrView(name))));
                    ids.push_back(fd->memid);
                }
                // name is still null when GetNames gave nothing, and SysFreeString accepts null.
                SysFreeString(name);
                ti->ReleaseFuncDesc(fd);
            }
            // The description and the attributes belong to the type info and are handed back
            // before it is released.
            ti->ReleaseTypeAttr(attr);
            ti->Release();
        }
        disp->Release();
    }
    HRESULT invoke(MEMBERID id, std::vector<COleVariant> args = {}, COleVariant* result = nullptr)
    {
        IDispatch* disp = nullptr;
        script->GetScriptDispatch(nullptr, &disp);
        // DISPPARAMS takes the arguments last first: {"OmxRequest", "ID_1"} is passed as "ID_1",
        // "OmxRequest". The copies are plain VARIANTs that share their strings with args, so they
        // must not be cleared, and args has to live until the call is over.
        std::vector<VARIANT> rev(args.rbegin(), args.rend());
        DISPPARAMS dp;
        dp.rgvarg = rev.empty() ? nullptr : rev.data();
        dp.cArgs = static_cast<UINT>(rev.size());
        VARIANT r;
        VariantInit(&r);
        HRESULT hr = disp->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, &r, nullptr, nullptr);
        // Exactly one side ends up owning the value: result takes it over without a copy, or it is
        // cleared here.
        if (result) result->Attach(r);
        else VariantClear(&r);
        disp->Release();
        return hr;
    }
    // Can be called more than once, since the pointers are set to null. Tests call it early to
    // look at the site afterwards, and the destructor then finds nothing left to do.
    void release()
    {
        if (parse) parse->Release();
        parse = nullptr;
        if (script) {
            // Close comes before the last Release, while the pointer is still valid.
            script->Close();
            script->Release();
        }
        script = nullptr;
    }
    ~Engine() { release(); }
};

// Seven lines. The counter is set to 10 by global code, so its value tells whether that code has
// run and whether later calls share the variable.
const char* kFile1 =
    "' first file\n"
    "Dim counter\n"
    "counter = 10\n"
    "Function MacroOne()\n"
    "  Application.Echo \"one\", counter\n"
    "  MacroOne = counter\n"
    "End Function";
// Nine lines with one case for each rule of the function list: ObjectMacro has parameters and is
// left out when macrosOnly is set, Hidden is private and appears in neither list, MacroTwo appears
// in both. MacroTwo also changes a variable declared in the first file.
const char* kFile2 =
    "Sub ObjectMacro(typeName, id)\n"
    "  Application.Echo typeName & \"/\" & id\n"
    "End Sub\n"
    "Private Sub Hidden()\n"
    "End Sub\n"
    "Sub MacroTwo\n"
    "  counter = counter + 1\n"
    "  Application.Echo \"two\", counter\n"
    "End Sub";
// a(1) has the elements 0 and 1, so the assignment to a(2) on the third line fails with error 9.
const char* kFile3 =
    "Sub Broken()\n"
    "  Dim a(1)\n"
    "  a(2) = 0\n"
    "End Sub";

TEST(HostProtocol, ItemFunctionListsCallsAndStates)
{
    auto* app = new OutputObject;
    MacroSite site(app);
    int l1, l2, l3;
    std::u16string text = macroFile(kFile1, l1) + macroFile(kFile2, l2) + macroFile(kFile3, l3) +
                          u"Application.Echo \"global code\"\r\n";
    {
        // The inner block ends the engine before the site's states and reference count are
        // checked.
        Engine e(site);
        ASSERT_EQ(e.load(text), S_OK);
        EXPECT_EQ(app->lines, std::vector<std::string>({"global code"}));
        // Global code and the setup together ask for the item a single time.
        EXPECT_EQ(site.itemRequests, 1);

        std::vector<std::string> macros, all;
        std::vector<MEMBERID> macroIds, allIds;
        e.functions(true, macros, macroIds);
        e.functions(false, all, allIds);
        EXPECT_EQ(macros, std::vector<std::string>({"MacroOne", "MacroTwo", "Broken"}));
        EXPECT_EQ(all, std::vector<std::string>({"MacroOne", "ObjectMacro", "MacroTwo", "Broken"}));

        COleVariant r;
        // MacroTwo goes first and raises the counter from 10 to 11, so MacroOne must then echo and
        // return 11. The ids come from two lists: macroIds[1] is MacroTwo, while allIds[1] is
        // ObjectMacro.
        EXPECT_EQ(e.invoke(macroIds[1]), S_OK);
        EXPECT_EQ(e.invoke(macroIds[0], {}, &r), S_OK);
        EXPECT_EQ(r.toInt(), 11);
        EXPECT_EQ(e.invoke(allIds[1], {COleVariant(u"OmxRequest"), COleVariant(u"ID_1")}), S_OK);
        EXPECT_EQ(app->lines, std::vector<std::string>({"global code", "two 11", "one 11", "OmxRequest/ID_1"}));
        EXPECT_EQ(site.enters, site.leaves);

        // A run-time error: the line counted from 0 in the whole text, with its text.
        EXPECT_NE(e.invoke(macroIds[2]), S_OK);
        ASSERT_EQ(site.reports.size(), 1u);
        EXPECT_EQ(site.reports[0].scode, CTL_E(9));
        // The first two files have 7 and 9 lines, and the failing line has index 2 in the third,
        // so the line reported is 7 + 9 + 2 = 18.
        EXPECT_EQ(site.reports[0].line, static_cast<ULONG>(l1 + l2 + 2));
        EXPECT_EQ(site.reports[0].lineText, "  a(2) = 0");

        // Back to initialized: the variables start again; the code stays.
        EXPECT_EQ(e.script->SetScriptState(SCRIPTSTATE_INITIALIZED), S_OK);
        // Connecting again runs the global code a second time without another parse, which adds a
        // new "global code" at the end.
        EXPECT_EQ(e.script->SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
        EXPECT_EQ(app->lines.back(), "global code");
        e.release();
    }
    // The first pair comes from the setup and load(), the second from the two calls above, and the
    // last entry from release().
    EXPECT_EQ(site.states, std::vector<SCRIPTSTATE>({SCRIPTSTATE_INITIALIZED, SCRIPTSTATE_CONNECTED,
                                                      SCRIPTSTATE_INITIALIZED, SCRIPTSTATE_CONNECTED,
                                                      SCRIPTSTATE_CLOSED}));
    // Close releases the site and the item object.
    EXPECT_EQ(site.refs, 1u);
    EXPECT_EQ(app->Release(), 1u);  // the last reference is the site's
}

TEST(HostProtocol, AnEngineReleasedWithoutCloseClosesOnceAndEndsItsObjects)
{
    auto* app = new OutputObject;
    MacroSite site(app);
    int lines;
    {
        Engine e(site);
        ASSERT_EQ(e.load(macroFile("Class Ender\nPrivate Sub Class_Terminate()\n  Application.Echo \"ended\"\n"
                                   "End Sub\nEnd Class\nDim keep\nSet keep = New Ender",
                                   lines)),
                  S_OK);
        // The host lets go of the engine without closing it first.
        e.parse->Release();
        e.parse = nullptr;
        e.script->Release();
        // With both pointers null the destructor of Engine does nothing. Otherwise it would call
        // Close and Release on an engine this test has already let go.
        e.script = nullptr;
    }
    // The object in keep lives until the engine ends. Its Class_Terminate still uses Application,
    // so the item has to be reachable while the global variables are being cleared.
    EXPECT_EQ(app->lines, std::vector<std::string>({"ended"}));
    ASSERT_FALSE(site.states.empty());
    EXPECT_EQ(site.states.back(), SCRIPTSTATE_CLOSED);
    EXPECT_EQ(site.refs, 1u);
    EXPECT_EQ(app->Release(), 1u);
}

// The files are joined into one text, so an error in the second must also keep the first from
// running.
TEST(HostProtocol, SyntaxErrorInSecondFileIsReportedAtItsLineAndNothingRuns)
{
    auto* app = new OutputObject;
    MacroSite site(app);
    int l1, l2, l3;
    std::u16string text = macroFile("Application.Echo \"first\"\nSub A()\nEnd Sub", l1) +
                          macroFile("Sub B()\n  If x Then\n    x = (1 +\n  End If\nEnd Sub", l2) +
                          macroFile("Application.Echo \"third\"", l3);
    {
        Engine e(site);
        EXPECT_NE(e.load(text), S_OK);
        ASSERT_EQ(site.reports.size(), 1u);
        EXPECT_EQ(site.reports[0].line, static_cast<ULONG>(l1 + 2));  // line 3 of the second file
        EXPECT_EQ(site.reports[0].lineText, "    x = (1 +");
        EXPECT_EQ(site.reports[0].description, "Expected expression");
        // "first" stands before the error and is still not echoed, because the text is parsed as a
        // whole before it runs.
        EXPECT_TRUE(app->lines.empty());
        std::vector<std::string> names;
        std::vector<MEMBERID> ids;
        e.functions(false, names, ids);
        EXPECT_TRUE(names.empty());
    }
    // Drops the creator's reference; the site's own goes when the site is destroyed.
    app->Release();
}

TEST(HostProtocol, InterruptEndsARunningMacroWithAbort)
{
    auto* app = new OutputObject;
    MacroSite site(app);
    int l;
    Engine e(site);
    ASSERT_EQ(e.load(macroFile("Sub Spin()\n  Do\n    x = x + 1\n  Loop\nEnd Sub", l)), S_OK);
    std::vector<std::string> names;
    std::vector<MEMBERID> ids;
    e.functions(true, names, ids);
    // Checked before the thread starts: an ASSERT that returned while the thread was still
    // joinable would end the process.
    ASSERT_EQ(names, std::vector<std::string>({"Spin"}));
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        while (!done) {  // an interrupt before the macro runs is dropped: repeat it
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            e.script->InterruptScriptThread(SCRIPTTHREADID_BASE, nullptr, 0);
        }
    });
    // The macro runs on this thread and has no end of its own, so the call returns only once an
    // interrupt from the other thread has taken effect.
    HRESULT hr = e.invoke(ids[0]);
    // Must be set before the join, or the loop in the stopper would never end.
    done = true;
    stopper.join();
    EXPECT_EQ(hr, E_ABORT);
    ASSERT_EQ(site.reports.size(), 1u);
    EXPECT_EQ(site.reports[0].scode, E_ABORT);
    EXPECT_GE(site.reports[0].line, 1u);  // inside the loop
    EXPECT_LE(site.reports[0].line, 3u);
    // The engine is usable afterwards.
    e.release();
    app->Release();
}

TEST(HostProtocol, GetItemInfoAndStatesRefuseMisuse)
{
    auto* app = new OutputObject;
    MacroSite site(app);
    Engine e(site);
    EXPECT_EQ(e.script->AddNamedItem(nullptr, SCRIPTITEM_ISVISIBLE), E_INVALIDARG);
    // The constructor of Engine has already set a site and called InitNew, so these two are
    // repeats, even though the site is the same one.
    EXPECT_EQ(e.script->SetScriptSite(&site), E_UNEXPECTED);
    EXPECT_EQ(e.parse->InitNew(), E_UNEXPECTED);
    GUID unknownLib = ole::guidOf("{11111111-2222-3333-4444-555555555555}");
    EXPECT_TRUE(FAILED(e.script->AddTypeLib(unknownLib, 1, 0, 0)));
    e.release();
    // This engine is created directly and never gets a site; closing it must work all the same,
    // and the later calls must be refused.
    IActiveScript* closed = createVBScriptEngine();
    closed->Close();
    EXPECT_EQ(closed->SetScriptState(SCRIPTSTATE_CONNECTED), E_UNEXPECTED);
    IDispatch* d = nullptr;
    EXPECT_EQ(closed->GetScriptDispatch(nullptr, &d), E_UNEXPECTED);
    closed->Release();
    app->Release();
}

}  // namespace

namespace {

TEST(HostProtocol, TypeLibraryConstantsAreVisibleToScripts)
{
    auto desc = std::make_shared<ole::TypeLibDesc>();
    desc->libid = ole::guidOf("{5A0C6E21-7D3B-4F8A-9C11-2B3D4E5F6071}");
    desc->major = 8;
    desc->minor = 0;
    desc->name = u"KelmotTest";
    auto en = std::make_shared<ole::TypeDesc>();
    en->name = u"Channels";
    en->kind = TKIND_ENUM;
    en->consts.push_back({u"chImport", COleVariant(int32_t(1))});
    en->consts.push_back({u"chExport", COleVariant(int32_t(2))});
    desc->types.push_back(en);
    ole::ComPtr<ITypeLib> lib = ole::makeTypeLib(desc);
    // The library is registered from the object in memory; the path is just the name it is
    // registered under, and the test writes no file there.
    ASSERT_EQ(RegisterTypeLib(lib.get(), u"/tmp/KelmotTest.tlb", nullptr), S_OK);

    SimpleScriptHost host;
    auto* out = new OutputObject;
    host.addItem(u"WScript", out);
    EXPECT_EQ(host.engine()->AddTypeLib(desc->libid, 8, 0, 0), S_OK);
    // The library is registered as version 8.0, so asking for major version 9 must not fall back
    // to it.
    EXPECT_EQ(host.engine()->AddTypeLib(desc->libid, 9, 0, 0), TYPE_E_LIBNOTREGISTERED);
    // 1 + 2 gives 3, and CHEXPORT finds chExport because names ignore case. Echo puts a space
    // between its arguments, hence "3 2".
    ASSERT_EQ(host.parse(u"WScript.Echo chImport + chExport, CHEXPORT"), S_OK);
    host.start();
    EXPECT_EQ(out->lines, std::vector<std::string>({"3 2"}));
    host.close();
    out->Release();
}

// Answers both kinds of box without showing anything and notes what it was asked, with the fields
// joined by "|", so that defaults filled in by the engine can be checked too.
class RecordingPrompter : public ScriptPrompter {
public:
    int messageBox(HWND, const std::u16string& prompt, int buttons, const std::u16string& title) override
    {
        seen.push_back(u8(prompt) + "|" + std::to_string(buttons) + "|" + u8(title));
        // The value of vbYes, which makes the comparison in the script come out True.
        return 6;
    }
    bool inputBox(HWND, const std::u16string& prompt, const std::u16string& title, const std::u16string& def,
                  std::u16string& result) override
    {
        seen.push_back(u8(prompt) + "|" + u8(title) + "|" + u8(def));
        result = u"typed";
        return true;
    }
    std::vector<std::string> seen;
};

TEST(HostProtocol, MsgBoxAndInputBoxGoThroughThePrompter)
{
    const char16_t* text =
        u"WScript.Echo MsgBox(\"Proceed?\", vbYesNo + vbQuestion, \"Macro\") = vbYes\r\n"
        u"WScript.Echo InputBox(\"Name?\", \"Ask\", \"anon\")\r\n"
        u"MsgBox \"plain\"\r\n";
    RecordingPrompter prompter;
    setScriptPrompter(&prompter);
    ScriptRun r = runScript(text);
    // The prompter is a local variable, so the pointer to it has to be taken back before the test
    // ends.
    setScriptPrompter(nullptr);
    EXPECT_FALSE(r.failed) << r.description;
    EXPECT_EQ(r.out, std::vector<std::string>({"True", "typed"}));
    // vbYesNo is 4 and vbQuestion is 32, together 36. The third call gives just a prompt, so its 0
    // and "VBScript" are the defaults.
    EXPECT_EQ(prompter.seen, std::vector<std::string>({"Proceed?|36|Macro", "Name?|Ask|anon", "plain|0|VBScript"}));

    // Without a prompter nothing is shown: OK and an empty answer.
    r = runScript(u"WScript.Echo MsgBox(\"x\"), \"[\" & InputBox(\"y\") & \"]\"");
    EXPECT_EQ(r.out, std::vector<std::string>({"1 []"}));
}

}  // namespace

namespace {

TEST(HostProtocol, TextThatFailsToBindLeavesNoFunctionsBehind)
{
    SimpleScriptHost host;
    ASSERT_EQ(host.parse(u"Function Kept()\r\n  Kept = 1\r\nEnd Function\r\n"), S_OK);
    // The text is valid in its syntax but uses a variable as the value of a constant. Dropped
    // stands before the error, so it would be the one left behind if the functions were added too
    // early.
    EXPECT_NE(host.parse(u"Function Dropped()\r\nEnd Function\r\nDim v\r\nConst C = v\r\n", 3), S_OK);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].scode, CTL_E(1045));
    EXPECT_EQ(host.errors[0].line, 6u);
    EXPECT_EQ(host.errors[0].lineText, u"Const C = v");
    host.start();
    COleVariant r;
    EXPECT_EQ(host.call(u"Kept", {}, &r), S_OK);
    EXPECT_EQ(r.toInt(), 1);
    EXPECT_EQ(host.call(u"Dropped"), DISP_E_UNKNOWNNAME);
}

}  // namespace

namespace {

TEST(HostProtocol, TextsParsedLaterAreReachedFromEarlierOnes)
{
    SimpleScriptHost host;
    auto* out = new OutputObject;
    host.addItem(u"WScript", out);
    // Doubled, Shared and Later are unknown when this text is parsed. Even with Option Explicit
    // that is no error, as the names are looked up when First runs.
    ASSERT_EQ(host.parse(u"Option Explicit\r\nSub First()\r\n  WScript.Echo Doubled(2), Shared, New Later Is Nothing\r\nEnd Sub\r\n"), S_OK);
    ASSERT_EQ(host.parse(u"Dim Shared\r\nShared = \"s\"\r\nFunction Doubled(x) : Doubled = x * 2 : End Function\r\nClass Later : End Class\r\n"), S_OK);
    host.start();
    EXPECT_EQ(host.call(u"First"), S_OK);
    // Doubled(2) is 4, Shared got "s" from the global code of the second text, and a new object is
    // not Nothing.
    EXPECT_EQ(out->lines, std::vector<std::string>({"4 s False"}));
    EXPECT_TRUE(host.errors.empty());
    host.close();
    out->Release();
}

}  // namespace
