// The VBScript engine object: states, named items, parsing, the script's dispatch and the
// error reports to the site.
#include "platform/activescript/activscp.h"

#include "platform/activescript/vbs/dispatch.h"
#include "platform/activescript/vbs/interp.h"
#include "platform/activescript/vbs/lexer.h"
#include "platform/activescript/vbs/ops.h"
#include "platform/activescript/scrrun/scrrun.h"
#include "platform/ole/classreg.h"
#include "platform/ole/typeinfo.h"
#include "platform/ole/typelib.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// Implements the script engine object that a host drives through IActiveScript and
// IActiveScriptParse. The host sets a site, calls InitNew, adds items and text, and starts the
// engine; parsed texts are kept as sources, and their global code runs once the state is started
// or connected. Calls into script code go through Engine::run, which counts nesting, turns
// exceptions into HRESULTs and reports errors to the site at the outermost level. ScriptDispatch
// lets the host call procedures and reach variables by id. Close may come while a script runs, so
// the interpreter is then parked until the last run has unwound.
const CLSID CLSID_VBScript = ole::guidOf("{B54F3741-5B07-11CF-A4B0-00AA004A55E8}");
const IID IID_IActiveScript = ole::guidOf("{6F2A7E10-3C4B-4D8E-9A51-0B7C2D3E4F01}");
const IID IID_IActiveScriptParse = ole::guidOf("{C7EF7658-E1EE-480E-97EA-D52CB4D76D17}");
const IID IID_IActiveScriptSite = ole::guidOf("{6F2A7E10-3C4B-4D8E-9A51-0B7C2D3E4F02}");
const IID IID_IActiveScriptSiteWindow = ole::guidOf("{6F2A7E10-3C4B-4D8E-9A51-0B7C2D3E4F03}");
const IID IID_IActiveScriptError = ole::guidOf("{6F2A7E10-3C4B-4D8E-9A51-0B7C2D3E4F04}");

namespace {

// Atomic because scripts on one thread may read the pointer while another thread sets it.
std::atomic<ScriptPrompter*> g_prompter{nullptr};

}  // namespace

// Stores just the pointer, so the prompter has to stay alive as long as a script may open a box.
// Passing null goes back to the answers given without a prompter.
void setScriptPrompter(ScriptPrompter* prompter) { g_prompter = prompter; }
ScriptPrompter* scriptPrompter() { return g_prompter; }

namespace vbs {
namespace {

// One parsed text, kept for the line texts of error reports.
struct Source {
    // Owned copy of the text, because the host's buffer need not outlive the parse call.
    std::u16string text;
    ULONG startLine = 0;
    DWORD_PTR cookie = 0;
    // Offsets at which the lines begin. For "a", CR, LF, "bc" it holds 0 and 3.
    std::vector<size_t> lineStarts;
    // Borrowed: the interpreter owns the unit. Null after a syntax error or after a close during a
    // run, and such a source is skipped.
    Unit* unit = nullptr;
    // Set when the global code is started, so that a later state change does not run it again.
    bool ranGlobal = false;

    std::u16string lineText(int line) const
    {
        // A line number outside the text gives an empty string. A text that ends in a line break
        // has a last, empty line, whose start equals the text length and is still valid for
        // substr.
        if (line < 0 || static_cast<size_t>(line) >= lineStarts.size()) return {};
        size_t b = lineStarts[static_cast<size_t>(line)];
        size_t e = text.find_first_of(u"\r\n", b);
        return text.substr(b, e == std::u16string::npos ? std::u16string::npos : e - b);
    }
};

// A self-contained copy of one error: it owns the description and the line text, so the host may
// keep it after the engine has dropped the source. It starts with one reference, which the creator
// releases after the site has been told.
class ScriptErrorReport final : public IActiveScriptError {
public:
    ScriptErrorReport(const ScriptError& e, ULONG line, LONG col, DWORD_PTR cookie, std::u16string text)
        : err_(e), line_(line), col_(col), cookie_(cookie), text_(std::move(text)) {}

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IActiveScriptError) {
            *object = static_cast<IActiveScriptError*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG r = --refs_;
        if (!r) delete this;
        return r;
    }
    HRESULT GetExceptionInfo(EXCEPINFO* info) override
    {
        if (!info) return E_POINTER;
        *info = EXCEPINFO{};
        fillExcepInfo(err_, info);
        return S_OK;
    }
    HRESULT GetSourcePosition(DWORD* context, ULONG* line, LONG* pos) override
    {
        // The three outputs are optional here, unlike in the other two getters, which refuse null.
        if (context) *context = static_cast<DWORD>(cookie_);
        if (line) *line = line_;
        if (pos) *pos = col_;
        return S_OK;
    }
    HRESULT GetSourceLineText(BSTR* line) override
    {
        if (!line) return E_POINTER;
        *line = ole::allocBstr(text_);
        return S_OK;
    }

private:
    ~ScriptErrorReport() = default;
    ULONG refs_ = 1;
    ScriptError err_;
    ULONG line_;
    LONG col_;
    DWORD_PTR cookie_;
    std::u16string text_;
};

class Engine;

// The script's global functions and variables as a dispatch object.
class ScriptDispatch final : public RefCounted {
public:
    explicit ScriptDispatch(Engine* e);
    ~ScriptDispatch();
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* ei,
                   UINT*) override;

private:
    Engine* engine_;
};

// The engine has two COM interfaces and is also the interpreter's host for items and message
// boxes. The reference count and state are plain members, so calls belong on one thread;
// InterruptScriptThread is the exception and takes a lock.
class Engine final : public IActiveScript, public IActiveScriptParse, public InterpHost {
public:
    Engine() : interp_(std::make_shared<Interp>(this)) {}

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        // Two bases derive from IUnknown, so the cast has to name one. IUnknown requests get the
        // IActiveScript pointer whichever interface was asked, as COM identity requires.
        if (riid == IID_IUnknown || riid == IID_IActiveScript) {
            *object = static_cast<IActiveScript*>(this);
        } else if (riid == IID_IActiveScriptParse) {
            *object = static_cast<IActiveScriptParse*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG r = --refs_;
        if (!r) delete this;
        return r;
    }

    // IActiveScript
    HRESULT SetScriptSite(IActiveScriptSite* site) override
    {
        if (!site) return E_POINTER;
        if (state_ == SCRIPTSTATE_CLOSED) return E_UNEXPECTED;
        // A site can be set once; replacing it is refused, and Close is what lets it go.
        if (site_) return E_UNEXPECTED;
        site_ = site;
        site_->AddRef();
        return S_OK;
    }
    HRESULT GetScriptSite(REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!site_) return S_FALSE;
        return site_->QueryInterface(riid, object);
    }
    HRESULT SetScriptState(SCRIPTSTATE s) override;
    HRESULT GetScriptState(SCRIPTSTATE* s) override
    {
        if (!s) return E_POINTER;
        *s = state_;
        return S_OK;
    }
    HRESULT Close() override;
    HRESULT AddNamedItem(LPCOLESTR name, DWORD flags) override
    {
        if (!name || !*name) return E_INVALIDARG;
        if (state_ == SCRIPTSTATE_CLOSED || state_ == SCRIPTSTATE_UNINITIALIZED) return E_UNEXPECTED;
        // Just the name is recorded, and the flags are not used. The object itself is obtained
        // from the site through itemObject.
        interp_->addItem(name);
        return S_OK;
    }
    HRESULT AddTypeLib(REFGUID libid, DWORD major, DWORD minor, DWORD flags) override;
    HRESULT GetScriptDispatch(LPCOLESTR itemName, IDispatch** dispatch) override
    {
        if (!dispatch) return E_POINTER;
        *dispatch = nullptr;
        if (state_ == SCRIPTSTATE_CLOSED || state_ == SCRIPTSTATE_UNINITIALIZED) return E_UNEXPECTED;
        *dispatch = new ScriptDispatch(this);
        return S_OK;
    }
    HRESULT GetCurrentScriptThreadID(SCRIPTTHREADID* id) override
    {
        if (!id) return E_POINTER;
        *id = 0;
        return S_OK;
    }
    HRESULT GetScriptThreadID(DWORD, SCRIPTTHREADID* id) override { return GetCurrentScriptThreadID(id); }
    HRESULT GetScriptThreadState(SCRIPTTHREADID, SCRIPTTHREADSTATE* state) override
    {
        if (!state) return E_POINTER;
        *state = running_ > 0 ? SCRIPTTHREADSTATE_RUNNING : SCRIPTTHREADSTATE_NOTINSCRIPT;
        return S_OK;
    }
    HRESULT InterruptScriptThread(SCRIPTTHREADID, const EXCEPINFO*, DWORD) override
    {
        std::lock_guard<std::mutex> lock(interpMutex_);  // called from other threads
        // The lock keeps Close from taking the interpreter away between reading the pointer and
        // setting the flag. The script is not stopped here: the flag asks it to stop, and run
        // turns the resulting ScriptAbort into E_ABORT.
        if (Interp* in = interp_.get()) in->interrupt.store(true);
        return S_OK;
    }
    HRESULT Clone(IActiveScript** script) override
    {
        if (script) *script = nullptr;
        return E_NOTIMPL;
    }

    // IActiveScriptParse
    HRESULT InitNew() override
    {
        if (state_ == SCRIPTSTATE_CLOSED) return E_UNEXPECTED;
        if (state_ != SCRIPTSTATE_UNINITIALIZED) return E_UNEXPECTED;
        setState(SCRIPTSTATE_INITIALIZED);
        return S_OK;
    }
    HRESULT AddScriptlet(LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, DWORD_PTR, ULONG,
                         DWORD, BSTR* name, EXCEPINFO*) override
    {
        if (name) *name = nullptr;
        return E_NOTIMPL;
    }
    HRESULT ParseScriptText(LPCOLESTR code, LPCOLESTR itemName, IUnknown* context, LPCOLESTR delimiter,
                            DWORD_PTR cookie, ULONG startLine, DWORD flags, VARIANT* result,
                            EXCEPINFO* info) override;

    // InterpHost
    IDispatch* itemObject(const std::u16string& name) override
    {
        if (!site_) return nullptr;
        IUnknown* unk = nullptr;
        // Asks for the object alone, hence the null type-info argument. An item the site does not
        // know and a call without an object both end as null.
        if (FAILED(site_->GetItemInfo(name.c_str(), SCRIPTINFO_IUNKNOWN, &unk, nullptr)) || !unk) return nullptr;
        IDispatch* d = nullptr;
        // If the item has no IDispatch, d stays null and so does the result. Otherwise the caller
        // receives the reference made here.
        unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
        unk->Release();
        return d;
    }
    int msgBox(const std::u16string& prompt, int buttons, const std::u16string& title) override
    {
        ScriptPrompter* p = scriptPrompter();
        if (!p) return 1;
        // Lives until the return, so the modeless windows are switched on again after the box has
        // closed, also when the prompter throws.
        Modal m(site_);
        return p->messageBox(m.owner, prompt, buttons, title.empty() ? u"VBScript" : title);
    }
    bool inputBox(const std::u16string& prompt, const std::u16string& title, const std::u16string& def,
                  std::u16string& out) override
    {
        ScriptPrompter* p = scriptPrompter();
        if (!p) return false;
        Modal m(site_);
        return p->inputBox(m.owner, prompt, title.empty() ? u"VBScript" : title, def, out);
    }

    // Runs script code for the host: reports an unhandled error at the outermost entry.
    template <class F>
    HRESULT run(F body, EXCEPINFO* info)
    {
        if (!interp_) return E_UNEXPECTED;
        // Stays valid through the body even if the script closes the engine: Close then moves the
        // interpreter to closedWhileRunning_ instead of destroying it.
        Interp& in = *interp_;
        AddRef();  // a host may let the engine go from inside a call of the script
        // A script can call the host, which calls the script again. The inner run returns
        // DISP_E_EXCEPTION without reporting, so an error that travels outwards reaches the site
        // once, from the outermost run.
        bool outer = running_ == 0;
        if (outer) {
            in.interrupt.store(false);  // an interrupt while nothing ran stops nothing
        }
        ++running_;
        if (site_) site_->OnEnterScript();
        HRESULT hr = S_OK;
        try {
            body(in);
        } catch (ScriptError& e) {
            if (outer) report(e);
            if (info) fillExcepInfo(e, info);
            // The outermost run has already told the site, which SCRIPT_E_REPORTED says. When the
            // caller passed an EXCEPINFO, the next line replaces this by DISP_E_EXCEPTION, the
            // code that goes with a filled structure.
            hr = outer ? SCRIPT_E_REPORTED : DISP_E_EXCEPTION;
            if (info) hr = DISP_E_EXCEPTION;
        } catch (const ScriptAbort& a) {
            if (outer) {
                // Cleared at the outermost level only. In a nested run the flag stays set after
                // E_ABORT, so the outer script stops too instead of carrying on after the host
                // call.
                in.interrupt.store(false);
                ScriptError e;
                e.scode = E_ABORT;
                e.description = u"Script stopped";
                e.source = u"VBScript runtime error";
                e.line = a.line;
                e.unit = a.unit;
                report(e);
            }
            if (info) {
                ScriptError e;
                e.scode = E_ABORT;
                e.description = u"Script stopped";
                fillExcepInfo(e, info);
            }
            hr = E_ABORT;
        } catch (const std::bad_alloc&) {
            ScriptError e;
            e.scode = vbsScode(7);
            e.description = errorMessage(7);
            e.source = u"VBScript runtime error";
            if (outer) report(e);
            // Memory shortage keeps its own HRESULT for the caller, while the site sees it as an
            // ordinary script error.
            hr = E_OUTOFMEMORY;
        } catch (...) {
            ScriptError e;
            e.scode = vbsScode(51);
            e.description = errorMessage(51);
            e.source = u"VBScript runtime error";
            if (outer) report(e);
            hr = E_FAIL;
        }
        // Tested again because the body may have closed the engine and so released the site;
        // otherwise this pairs with OnEnterScript, also for nested runs.
        if (site_) site_->OnLeaveScript();
        --running_;
        // The interpreter of a closed engine is shut down when the last nested run has ended,
        // since outer script frames still use it until then.
        if (running_ == 0 && closedWhileRunning_) {
            closedWhileRunning_->shutdown();
            closedWhileRunning_.reset();
        }
        // May delete the engine, so no member may be touched after this; hr is a local for that
        // reason.
        Release();
        return hr;
    }

    Interp* interp() { return interp_.get(); }
    std::vector<std::unique_ptr<Source>>& sources() { return sources_; }
    // The common precondition for parsing and invoking: after InitNew and before Close.
    bool usable() const { return state_ != SCRIPTSTATE_CLOSED && state_ != SCRIPTSTATE_UNINITIALIZED && interp_; }

private:
    ~Engine() override
    {
        // Close runs the script's Class_Terminate code, and a run holds a reference of its own
        // while it lasts: without one here its release would delete the engine a second time.
        ++refs_;
        if (state_ != SCRIPTSTATE_CLOSED) Close();
    }

    // Switches the host's modeless windows off for its lifetime. Without a site window the owner
    // stays null and the box has no parent; the interface reference from QueryInterface is given
    // back in the destructor.
    struct Modal {
        HWND owner = nullptr;
        IActiveScriptSiteWindow* win = nullptr;
        explicit Modal(IActiveScriptSite* site)
        {
            if (site && SUCCEEDED(site->QueryInterface(IID_IActiveScriptSiteWindow, reinterpret_cast<void**>(&win))) && win) {
                if (FAILED(win->GetWindow(&owner))) owner = nullptr;
                win->EnableModeless(0);
            }
        }
        ~Modal()
        {
            if (win) {
                win->EnableModeless(1);
                win->Release();
            }
        }
    };

    void setState(SCRIPTSTATE s)
    {
        // The state changes before the site hears of it, so a host that asks for it inside
        // OnStateChange gets the new value.
        state_ = s;
        if (site_) site_->OnStateChange(s);
    }

    void report(const ScriptError& e)
    {
        if (!site_) return;
        const Source* src = nullptr;
        // The unit index picks the text in which the error arose. An error without a unit is
        // attributed to the text parsed last.
        if (e.unit >= 0) {
            for (auto& s : sources_)
                if (s->unit && s->unit->global->unitIndex == e.unit) src = s.get();
        } else if (!sources_.empty()) {
            src = sources_.back().get();
        }
        int line = std::max(0, e.line);
        ULONG abs = static_cast<ULONG>(line) + (src ? src->startLine : 0);
        auto* r = new ScriptErrorReport(e, abs, std::max(0, e.col), src ? src->cookie : 0,
                                        src ? src->lineText(line) : std::u16string());
        site_->OnScriptError(r);
        // Drops the creator's reference; a site that wants to keep the report must have added its
        // own.
        r->Release();
    }

    HRESULT runPending()
    {
        HRESULT result = S_OK;
        for (auto& s : sources_) {
            if (s->ranGlobal || !s->unit) continue;
            // Marked before the run, so global code that fails is not started again by the next
            // state change or parse.
            s->ranGlobal = true;
            Unit* u = s->unit;
            HRESULT hr = run([u](Interp& in) { in.runGlobal(*u); }, nullptr);
            // A failure does not stop the remaining texts. With several failures the last one is
            // returned.
            if (FAILED(hr)) result = hr;
        }
        return result;
    }

    ULONG refs_ = 1;
    SCRIPTSTATE state_ = SCRIPTSTATE_UNINITIALIZED;
    IActiveScriptSite* site_ = nullptr;
    std::shared_ptr<Interp> interp_;
    // Taken where interp_ is moved out in Close and where another thread reads it; the engine's
    // own thread reads it without the lock.
    std::mutex interpMutex_;  // guards interp_ against InterruptScriptThread
    // Held by pointer, so a Source keeps its address when the vector grows.
    std::vector<std::unique_ptr<Source>> sources_;
    // Nesting depth of run; 0 means that no script code is active.
    int running_ = 0;
    std::shared_ptr<Interp> closedWhileRunning_;  // kept until the running script has unwound
};

HRESULT Engine::ParseScriptText(LPCOLESTR code, LPCOLESTR, IUnknown*, LPCOLESTR, DWORD_PTR cookie,
                                ULONG startLine, DWORD flags, VARIANT* result, EXCEPINFO* info)
{
    if (result) VariantInit(result);
    if (!usable()) return E_UNEXPECTED;
    // Evaluating an expression is not supported; result is therefore left empty.
    if (flags & SCRIPTTEXT_ISEXPRESSION) return E_NOTIMPL;
    auto src = std::make_unique<Source>();
    src->text = code ? code : u"";
    src->startLine = startLine;
    src->cookie = cookie;
    src->lineStarts.push_back(0);
    for (size_t i = 0; i < src->text.size(); ++i) {
        char16_t c = src->text[i];
        // A CR followed by LF is one line break: i skips to the LF, and the next line starts after
        // it. A lone CR or a lone LF also ends a line.
        if (c == u'\r' && i + 1 < src->text.size() && src->text[i + 1] == u'\n') ++i;
        if (c == u'\r' || c == u'\n') src->lineStarts.push_back(i + 1);
    }
    Source* s = src.get();
    // Stored before parsing, so the text stays in the list even after a syntax error; its null
    // unit keeps runPending from running it.
    sources_.push_back(std::move(src));
    try {
        std::unique_ptr<Unit> unit = parseScript(s->text);
        // The interpreter takes ownership of the unit, and the source keeps a plain pointer to it.
        s->unit = &interp_->addUnit(std::move(unit));
    } catch (ScriptError& e) {
        // Nothing of a text with a syntax error runs.
        e.unit = -1;
        if (info) fillExcepInfo(e, info);
        s->unit = nullptr;
        if (site_) {
            ULONG abs = static_cast<ULONG>(std::max(0, e.line)) + startLine;
            auto* r = new ScriptErrorReport(e, abs, std::max(0, e.col), cookie, s->lineText(e.line));
            site_->OnScriptError(r);
            r->Release();
        }
        return OLESCRIPT_E_SYNTAX;
    }
    // In a running engine a new text executes at once, and a run-time error comes back as the
    // result. In the initialized or disconnected state it waits for SetScriptState.
    if (state_ == SCRIPTSTATE_STARTED || state_ == SCRIPTSTATE_CONNECTED) return runPending();
    return S_OK;
}

HRESULT Engine::SetScriptState(SCRIPTSTATE s)
{
    if (state_ == SCRIPTSTATE_CLOSED) return E_UNEXPECTED;
    // Before InitNew the engine accepts no state but closed.
    if (state_ == SCRIPTSTATE_UNINITIALIZED && s != SCRIPTSTATE_CLOSED) return E_UNEXPECTED;
    switch (s) {
    case SCRIPTSTATE_STARTED:
    case SCRIPTSTATE_CONNECTED: {
        if (state_ == s) return S_OK;
        SCRIPTSTATE before = state_;
        // Set before the global code runs, so a text parsed from inside that code is treated as
        // belonging to a started engine. The site is notified after the code has finished.
        state_ = s;
        // A run-time error of the global code has been reported through the site; the
        // script is started all the same, so that its procedures can be called.
        if (before == SCRIPTSTATE_INITIALIZED || before == SCRIPTSTATE_DISCONNECTED) runPending();
        if (site_) site_->OnStateChange(s);
        return S_OK;
    }
    case SCRIPTSTATE_DISCONNECTED:
        // A script that has not been started has nothing to disconnect.
        if (state_ == SCRIPTSTATE_INITIALIZED) return E_UNEXPECTED;
        setState(s);
        return S_OK;
    case SCRIPTSTATE_INITIALIZED:
        if (state_ != SCRIPTSTATE_INITIALIZED) {
            // Back to the start: the persistent code stays and runs again when started; the
            // variables and the objects of the named items are let go.
            interp_->clearGlobals();
            for (auto& item : interp_->items) {
                if (item->obj) releaseObject(item->obj);
                item->obj = nullptr;
                item->loaded = false;
            }
            // With the flags cleared, the next start runs the global code of the kept texts again,
            // in the order they were parsed.
            for (auto& src : sources_) src->ranGlobal = false;
        }
        setState(s);
        return S_OK;
    case SCRIPTSTATE_CLOSED:
        return Close();
    default:
        return E_INVALIDARG;
    }
}

HRESULT Engine::Close()
{
    // A second Close succeeds and does nothing, so the destructor and the host may both close.
    if (state_ == SCRIPTSTATE_CLOSED) return S_OK;
    // The script's objects go first, while their Class_Terminate can still run.
    if (running_ == 0 && interp_) run([](Interp& i) { i.clearGlobals(); }, nullptr);
    std::shared_ptr<Interp> in;
    {
        // The pointer is taken out under the lock, and the shutdown happens outside it. An
        // interrupt from another thread finds either a live interpreter or null.
        std::lock_guard<std::mutex> lock(interpMutex_);
        in = std::move(interp_);
    }
    state_ = SCRIPTSTATE_CLOSED;
    if (site_) site_->OnStateChange(SCRIPTSTATE_CLOSED);
    if (running_ > 0) {
        // Closed from inside a call of the script: it stops, and goes when it has unwound.
        in->interrupt.store(true);
        // The units go with the interpreter, so the pointers are cleared. The sources themselves
        // must stay: runPending may be in the middle of this list, and it skips entries without a
        // unit.
        for (auto& src : sources_) src->unit = nullptr;
        closedWhileRunning_ = std::move(in);
    } else {
        in->shutdown();
        in.reset();
        sources_.clear();
    }
    if (site_) {
        IActiveScriptSite* s = site_;
        // Cleared before the release, so a call back into the engine during Release finds no site.
        site_ = nullptr;
        s->Release();
    }
    return S_OK;
}

HRESULT Engine::AddTypeLib(REFGUID libid, DWORD major, DWORD minor, DWORD)
{
    if (!usable()) return E_UNEXPECTED;
    ITypeLib* lib = nullptr;
    HRESULT hr = LoadRegTypeLib(libid, static_cast<WORD>(major), static_cast<WORD>(minor), 0, &lib);
    // A call that succeeds but yields no library is treated as not registered, so the loop below
    // has a library to read.
    if (FAILED(hr) || !lib) return FAILED(hr) ? hr : TYPE_E_LIBNOTREGISTERED;
    for (const ole::ConstInfo& c : ole::typeLibConstants(lib)) {
        try {
            // A constant whose value cannot be converted raises ScriptError and is left out, while
            // the others are still added.
            interp_->addConstant(c.name, fromVariant(c.value));
        } catch (const ScriptError&) {
        }
    }
    lib->Release();
    return S_OK;
}

ScriptDispatch::ScriptDispatch(Engine* e) : engine_(e) { engine_->AddRef(); }
ScriptDispatch::~ScriptDispatch() { engine_->Release(); }

HRESULT ScriptDispatch::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    Interp* in = engine_->interp();
    if (!in) return E_UNEXPECTED;
    auto type = std::make_shared<ole::TypeDesc>();
    type->name = u"Script";
    type->kind = TKIND_DISPATCH;
    // Ids are the index plus 1, the same rule as in GetIDsOfNames and Invoke. Variables are
    // skipped but use up their number: a procedure, a variable and a procedure give function ids 1
    // and 3.
    for (size_t i = 0; i < in->dispEntries.size(); ++i) {
        const Interp::DispEntry& d = in->dispEntries[i];
        if (!d.proc) continue;
        ole::FuncInfo f;
        f.name = d.proc->name;
        f.id = static_cast<MEMBERID>(i + 1);
        f.kind = INVOKE_FUNC;
        for (const Param& p : d.proc->params) {
            f.params.push_back(p.name);
            f.paramTypes.push_back(VT_VARIANT);
        }
        // A Function returns a VARIANT; for other procedures VT_EMPTY stands for no result.
        f.result = d.proc->kind == ProcKind::Function ? VT_VARIANT : VT_EMPTY;
        type->funcs.push_back(std::move(f));
    }
    *info = ole::makeTypeInfo(type).detach();
    return *info ? S_OK : E_FAIL;
}

HRESULT ScriptDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!names || !ids || !count) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    Interp* in = engine_->interp();
    if (!in || !names[0]) return DISP_E_UNKNOWNNAME;
    int idx = in->findDispEntry(names[0]);
    if (idx < 0) return DISP_E_UNKNOWNNAME;
    ids[0] = idx + 1;
    // Names after the first would be argument names, which are not supported: their ids stay
    // DISPID_UNKNOWN and the call fails, although ids[0] is filled in.
    return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT ScriptDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result,
                               EXCEPINFO* ei, UINT*)
{
    if (result) VariantInit(result);
    if (!engine_->usable()) return E_UNEXPECTED;
    Interp* in = engine_->interp();
    // Valid ids run from 1 to the number of entries; id 0, COM's default member, is refused.
    if (id < 1 || static_cast<size_t>(id) > in->dispEntries.size()) return DISP_E_MEMBERNOTFOUND;
    // A copy, because the script may add entries while it runs, and a growing list would leave a
    // reference dangling.
    const Interp::DispEntry entry = in->dispEntries[static_cast<size_t>(id - 1)];
    UINT n = dp ? dp->cArgs : 0;
    // Property puts are let through because COM passes the new value as a named argument,
    // DISPID_PROPERTYPUT.
    if (dp && dp->cNamedArgs && !(flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))) return DISP_E_NONAMEDARGS;
    // The count must match exactly; arguments cannot be left out.
    if (entry.proc && n != entry.proc->params.size()) return DISP_E_BADPARAMCOUNT;
    Value r;
    HRESULT hr = engine_->run(
        [&](Interp& interp) {
            // Both vectors get their full size here, because args keeps pointers into refs that a
            // later growth would break.
            std::vector<Value> args(n), refs(n);
            std::vector<VARIANT*> back(n, nullptr);
            for (UINT i = 0; i < n; ++i) {
                // COM passes arguments in reverse: with three of them, the first is rgvarg[2].
                VARIANT& v = dp->rgvarg[n - 1 - i];
                // A VARIANT passed by reference is copied in, handed to the procedure as a
                // reference to that copy, and copied back afterwards. Other arguments go in by
                // value, so changes to them do not reach the caller.
                if ((v.vt & VT_BYREF) && (v.vt & VT_TYPEMASK) == VT_VARIANT && v.pvarVal) {
                    refs[i] = fromVariant(*v.pvarVal);
                    args[i] = Value::byRef(&refs[i]);
                    back[i] = v.pvarVal;
                } else {
                    args[i] = fromVariant(v);
                }
            }
            if (entry.proc) {
                r = interp.callProc(entry.proc, nullptr, args.data(), static_cast<int>(n));
            } else if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
                if (n != 1) raise(450);
                *entry.var = args[0];
            } else {
                // Reached for a variable without a put flag, so a call and a property get both
                // read its value.
                r = *entry.var;
            }
            for (UINT i = 0; i < n; ++i)
                if (back[i]) {
                    // Frees the caller's old value before the new one is written. An error in the
                    // procedure skips this loop and leaves the caller's variants as they were.
                    VariantClear(back[i]);
                    toVariant(refs[i], back[i]);
                }
        },
        ei);
    // SCRIPT_E_REPORTED is a code between engine and host; callers of Invoke get the usual
    // DISP_E_EXCEPTION instead.
    if (FAILED(hr)) return hr == SCRIPT_E_REPORTED ? DISP_E_EXCEPTION : hr;
    if (result) toVariant(r, result);
    return S_OK;
}

}  // namespace
}  // namespace vbs

IActiveScript* createVBScriptEngine()
{
    static std::once_flag once;
    // Makes the scripting runtime's objects available before the first engine can ask for them;
    // call_once covers engines created on several threads.
    std::call_once(once, [] { registerScriptingRuntime(); });
    return new vbs::Engine();
}

void registerVBScriptEngine()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ole::registerClass(CLSID_VBScript, u"VBScript", [](REFIID riid, void** object) -> HRESULT {
            IActiveScript* e = createVBScriptEngine();
            HRESULT hr = e->QueryInterface(riid, object);
            // Gives up the creation reference. If QueryInterface succeeded, its own reference
            // keeps the engine alive; if it failed, the engine is deleted here.
            e->Release();
            return hr;
        });
    });
}

namespace vbs {

IDispatch* createObject(const std::u16string& progId)
{
    registerScriptingRuntime();  // idempotent; engines made without createVBScriptEngine need it too
    IDispatch* d = nullptr;
    HRESULT hr = ole::createObject(progId, &d);
    // Failure becomes script error 429 with the ProgID attached, so callers get a non-null object
    // or an exception.
    if (FAILED(hr) || !d) raise(429, progId);
    return d;
}

}  // namespace vbs
