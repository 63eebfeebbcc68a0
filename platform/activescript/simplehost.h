// A script site for hosts without windows of their own (the command-line runner, tests,
// benchmarks): named items by name, errors and state changes recorded.
#pragma once
#include "platform/activescript/activscp.h"
#include "platform/ole/olevariant.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class SimpleScriptHost : public IActiveScriptSite, public IActiveScriptSiteWindow {
public:
    struct Error {
        HRESULT scode = S_OK;
        std::u16string description, source, lineText;
        ULONG line = 0;  // 0-based, in the whole text as parsed with its starting line
        LONG column = 0;
        DWORD cookie = 0;
    };

    SimpleScriptHost();  // creates the engine, sets the site, InitNew
    virtual ~SimpleScriptHost();
    SimpleScriptHost(const SimpleScriptHost&) = delete;
    SimpleScriptHost& operator=(const SimpleScriptHost&) = delete;

    // Adds a visible named item answered with obj (one reference kept).
    HRESULT addItem(const std::u16string& name, IDispatch* obj, DWORD flags = SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE);
    HRESULT parse(const std::u16string& text, ULONG startLine = 0, DWORD cookie = 0);
    HRESULT setState(SCRIPTSTATE s);
    HRESULT start() { return setState(SCRIPTSTATE_CONNECTED); }
    // Calls a function of the script by name; args in natural order.
    HRESULT call(const std::u16string& name, std::vector<COleVariant> args = {}, COleVariant* result = nullptr);
    void close();

    IActiveScript* engine() const { return engine_; }
    IActiveScriptParse* parser() const { return parse_; }

    std::vector<Error> errors;
    std::vector<SCRIPTSTATE> states;
    int enters = 0, leaves = 0;
    std::function<void(const Error&)> onError;  // besides recording it

    // IUnknown (the host is owned by its creator; counts are kept only to check balance)
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override { return --refs_; }
    ULONG refs() const { return refs_; }

    // IActiveScriptSite
    HRESULT GetLCID(LCID*) override { return E_NOTIMPL; }
    HRESULT GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** typeInfo) override;
    HRESULT GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
    HRESULT OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    HRESULT OnStateChange(SCRIPTSTATE s) override
    {
        states.push_back(s);
        return S_OK;
    }
    HRESULT OnScriptError(IActiveScriptError* error) override;
    HRESULT OnEnterScript() override
    {
        ++enters;
        return S_OK;
    }
    HRESULT OnLeaveScript() override
    {
        ++leaves;
        return S_OK;
    }

    // IActiveScriptSiteWindow
    HRESULT GetWindow(HWND* window) override
    {
        if (window) *window = nullptr;
        return E_FAIL;
    }
    HRESULT EnableModeless(BOOL) override { return S_OK; }

private:
    IActiveScript* engine_ = nullptr;
    IActiveScriptParse* parse_ = nullptr;
    std::map<std::u16string, IDispatch*> items_;  // folded names
    ULONG refs_ = 1;
};
