// The script engine's interface in the shape of Active Scripting: the host gives the engine
// a site, adds named items and type libraries, parses script text and calls the script's
// functions through its dispatch object. Errors come back through the site.
#pragma once
#include "platform/ole/interfaces.h"

#include <string>

#include "platform/win32/windef.h"

using DWORD_PTR = uintptr_t;

enum SCRIPTSTATE {
    SCRIPTSTATE_UNINITIALIZED = 0,
    SCRIPTSTATE_STARTED = 1,
    SCRIPTSTATE_CONNECTED = 2,
    SCRIPTSTATE_DISCONNECTED = 3,
    SCRIPTSTATE_CLOSED = 4,
    SCRIPTSTATE_INITIALIZED = 5,
};

enum SCRIPTTHREADSTATE { SCRIPTTHREADSTATE_NOTINSCRIPT = 0, SCRIPTTHREADSTATE_RUNNING = 1 };

using SCRIPTTHREADID = DWORD;
constexpr SCRIPTTHREADID SCRIPTTHREADID_CURRENT = 0xFFFFFFFD;
constexpr SCRIPTTHREADID SCRIPTTHREADID_BASE = 0xFFFFFFFE;
constexpr SCRIPTTHREADID SCRIPTTHREADID_ALL = 0xFFFFFFFF;

// AddNamedItem flags
constexpr DWORD SCRIPTITEM_ISVISIBLE = 0x00000002;
constexpr DWORD SCRIPTITEM_ISSOURCE = 0x00000004;
constexpr DWORD SCRIPTITEM_GLOBALMEMBERS = 0x00000008;
constexpr DWORD SCRIPTITEM_ISPERSISTENT = 0x00000040;
constexpr DWORD SCRIPTITEM_CODEONLY = 0x00000200;
constexpr DWORD SCRIPTITEM_NOCODE = 0x00000400;

// GetItemInfo mask
constexpr DWORD SCRIPTINFO_IUNKNOWN = 0x00000001;
constexpr DWORD SCRIPTINFO_ITYPEINFO = 0x00000002;

// ParseScriptText flags
constexpr DWORD SCRIPTTEXT_DELAYEXECUTION = 0x00000001;
constexpr DWORD SCRIPTTEXT_ISVISIBLE = 0x00000002;
constexpr DWORD SCRIPTTEXT_ISEXPRESSION = 0x00000020;
constexpr DWORD SCRIPTTEXT_ISPERSISTENT = 0x00000040;

// AddTypeLib flags
constexpr DWORD SCRIPTTYPELIB_ISCONTROL = 0x00000010;
constexpr DWORD SCRIPTTYPELIB_ISPERSISTENT = 0x00000040;

// InterruptScriptThread flags
constexpr DWORD SCRIPTINTERRUPT_DEBUG = 0x00000001;
constexpr DWORD SCRIPTINTERRUPT_RAISEEXCEPTION = 0x00000002;

// An error the engine has already reported through the site.
constexpr HRESULT SCRIPT_E_REPORTED = static_cast<HRESULT>(0x80020101u);
constexpr HRESULT OLESCRIPT_E_SYNTAX = static_cast<HRESULT>(0x80020101u);

struct IActiveScriptError : IUnknown {
    virtual HRESULT GetExceptionInfo(EXCEPINFO* info) = 0;
    // line counted from 0 in the parsed text plus its starting line; charPosition from 0.
    virtual HRESULT GetSourcePosition(DWORD* sourceContext, ULONG* lineNumber, LONG* charPosition) = 0;
    virtual HRESULT GetSourceLineText(BSTR* line) = 0;
};

struct IActiveScriptSite : IUnknown {
    virtual HRESULT GetLCID(LCID* lcid) = 0;
    virtual HRESULT GetItemInfo(LPCOLESTR name, DWORD returnMask, IUnknown** item, ITypeInfo** typeInfo) = 0;
    virtual HRESULT GetDocVersionString(BSTR* version) = 0;
    virtual HRESULT OnScriptTerminate(const VARIANT* result, const EXCEPINFO* info) = 0;
    virtual HRESULT OnStateChange(SCRIPTSTATE state) = 0;
    virtual HRESULT OnScriptError(IActiveScriptError* error) = 0;
    virtual HRESULT OnEnterScript() = 0;
    virtual HRESULT OnLeaveScript() = 0;
};

struct IActiveScriptSiteWindow : IUnknown {
    virtual HRESULT GetWindow(HWND* window) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
};

struct IActiveScript : IUnknown {
    virtual HRESULT SetScriptSite(IActiveScriptSite* site) = 0;
    virtual HRESULT GetScriptSite(REFIID riid, void** object) = 0;
    virtual HRESULT SetScriptState(SCRIPTSTATE state) = 0;
    virtual HRESULT GetScriptState(SCRIPTSTATE* state) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT AddNamedItem(LPCOLESTR name, DWORD flags) = 0;
    virtual HRESULT AddTypeLib(REFGUID libid, DWORD major, DWORD minor, DWORD flags) = 0;
    // itemName null: the dispatch of the script's global functions and variables.
    virtual HRESULT GetScriptDispatch(LPCOLESTR itemName, IDispatch** dispatch) = 0;
    virtual HRESULT GetCurrentScriptThreadID(SCRIPTTHREADID* id) = 0;
    virtual HRESULT GetScriptThreadID(DWORD win32ThreadId, SCRIPTTHREADID* id) = 0;
    virtual HRESULT GetScriptThreadState(SCRIPTTHREADID id, SCRIPTTHREADSTATE* state) = 0;
    // May be called from any thread: the running script ends with E_ABORT.
    virtual HRESULT InterruptScriptThread(SCRIPTTHREADID id, const EXCEPINFO* info, DWORD flags) = 0;
    virtual HRESULT Clone(IActiveScript** script) = 0;
};

struct IActiveScriptParse : IUnknown {
    virtual HRESULT InitNew() = 0;
    virtual HRESULT AddScriptlet(LPCOLESTR defaultName, LPCOLESTR code, LPCOLESTR itemName,
                                 LPCOLESTR subItemName, LPCOLESTR eventName, LPCOLESTR delimiter,
                                 DWORD_PTR sourceContextCookie, ULONG startingLineNumber, DWORD flags,
                                 BSTR* name, EXCEPINFO* info) = 0;
    virtual HRESULT ParseScriptText(LPCOLESTR code, LPCOLESTR itemName, IUnknown* context,
                                    LPCOLESTR delimiter, DWORD_PTR sourceContextCookie,
                                    ULONG startingLineNumber, DWORD flags, VARIANT* result,
                                    EXCEPINFO* info) = 0;
};

extern const CLSID CLSID_VBScript;
extern const IID IID_IActiveScript;
extern const IID IID_IActiveScriptParse;
extern const IID IID_IActiveScriptSite;
extern const IID IID_IActiveScriptSiteWindow;
extern const IID IID_IActiveScriptError;

// Modal boxes of scripts (MsgBox, InputBox). The engine asks the site's window for the owner,
// switches modeless windows off around the box and calls the prompter set here; the
// program's own prompter plugs in at start-up. Without one, MsgBox answers OK and InputBox
// Cancel (an empty text).
class ScriptPrompter {
public:
    virtual ~ScriptPrompter() = default;
    // The button pressed: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
    virtual int messageBox(HWND owner, const std::u16string& prompt, int buttons, const std::u16string& title) = 0;
    // False when cancelled.
    virtual bool inputBox(HWND owner, const std::u16string& prompt, const std::u16string& title,
                          const std::u16string& defaultText, std::u16string& result) = 0;
};
void setScriptPrompter(ScriptPrompter* prompter);
ScriptPrompter* scriptPrompter();

// Registers the engine under CLSID_VBScript and the ProgID "VBScript" (and the scripting
// runtime objects with it); idempotent.
void registerVBScriptEngine();
// A new engine, as CoCreateInstance(CLSID_VBScript) gives it.
IActiveScript* createVBScriptEngine();
