/*
 * Owns a VBScript engine and serves as its script site. The constructor connects the two; the
 * owner then adds named items, parses text, sets the state and calls functions. The engine calls
 * back through GetItemInfo() for the items and OnScriptError() for errors. After close() the
 * owner's calls return E_UNEXPECTED.
 */
#include "platform/activescript/simplehost.h"

SimpleScriptHost::SimpleScriptHost()
{
    engine_ = createVBScriptEngine();
    engine_->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&parse_));
    engine_->SetScriptSite(this);
    parse_->InitNew();
}

SimpleScriptHost::~SimpleScriptHost()
{
    close();
}

// Pointers are cleared as they are released, so the destructor may call this again. The items go
// last, so a lookup made while the engine shuts down still finds them.
void SimpleScriptHost::close()
{
    if (parse_) {
        parse_->Release();
        parse_ = nullptr;
    }
    if (engine_) {
        engine_->Close();
        engine_->Release();
        engine_ = nullptr;
    }
    for (auto& it : items_) it.second->Release();
    items_.clear();
}

// Applied both when storing and when looking up, so item names match without regard to case.
static std::u16string fold(const std::u16string& s)
{
    std::u16string r(s);
    for (auto& c : r) c = ole::foldCase(c);
    return r;
}

HRESULT SimpleScriptHost::addItem(const std::u16string& name, IDispatch* obj, DWORD flags)
{
    if (!engine_) return E_UNEXPECTED;
    // Taken before the old entry is released, so adding the same object again under its name
    // cannot destroy it. The entry is in place before the engine hears of the name.
    obj->AddRef();
    auto& slot = items_[fold(name)];
    if (slot) slot->Release();
    slot = obj;
    return engine_->AddNamedItem(name.c_str(), flags);
}

HRESULT SimpleScriptHost::parse(const std::u16string& text, ULONG startLine, DWORD cookie)
{
    if (!parse_) return E_UNEXPECTED;
    return parse_->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, cookie, startLine,
                                   SCRIPTTEXT_ISVISIBLE | SCRIPTTEXT_ISPERSISTENT, nullptr, nullptr);
}

HRESULT SimpleScriptHost::setState(SCRIPTSTATE s)
{
    return engine_ ? engine_->SetScriptState(s) : E_UNEXPECTED;
}

HRESULT SimpleScriptHost::call(const std::u16string& name, std::vector<COleVariant> args, COleVariant* result)
{
    if (!engine_) return E_UNEXPECTED;
    IDispatch* disp = nullptr;
    HRESULT hr = engine_->GetScriptDispatch(nullptr, &disp);
    if (FAILED(hr)) return hr;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR n = const_cast<LPOLESTR>(name.c_str());
    hr = disp->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id);
    if (SUCCEEDED(hr)) {
        // Invoke expects arguments last to first: (1, 2, 3) is passed as 3, 2, 1. These are plain
        // copies of the variants, so args keeps ownership and must live until Invoke returns.
        std::vector<VARIANT> rev(args.rbegin(), args.rend());
        DISPPARAMS dp;
        dp.rgvarg = rev.empty() ? nullptr : rev.data();
        dp.cArgs = static_cast<UINT>(rev.size());
        VARIANT r;
        VariantInit(&r);
        hr = disp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, &r, nullptr, nullptr);
        // The returned value is owned here: it either moves into result or is cleared.
        if (result) result->Attach(r);
        else VariantClear(&r);
    }
    disp->Release();
    return hr;
}

HRESULT SimpleScriptHost::QueryInterface(REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    // Both bases contain IUnknown; answering it through the same one each time gives the host a
    // single identity.
    if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) {
        *object = static_cast<IActiveScriptSite*>(this);
    } else if (riid == IID_IActiveScriptSiteWindow) {
        *object = static_cast<IActiveScriptSiteWindow*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT SimpleScriptHost::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** typeInfo)
{
    if ((mask & SCRIPTINFO_IUNKNOWN) && !item) return E_INVALIDARG;
    if ((mask & SCRIPTINFO_ITYPEINFO) && !typeInfo) return E_INVALIDARG;
    // Outputs are nulled before the lookup, so an unknown name leaves no stale pointers behind.
    if (item) *item = nullptr;
    if (typeInfo) *typeInfo = nullptr;
    auto it = items_.find(fold(name ? name : u""));
    if (it == items_.end()) return TYPE_E_ELEMENTNOTFOUND;
    if (mask & SCRIPTINFO_IUNKNOWN) {
        *item = it->second;
        it->second->AddRef();
    }
    return S_OK;
}

HRESULT SimpleScriptHost::OnScriptError(IActiveScriptError* error)
{
    Error e;
    EXCEPINFO info;
    error->GetExceptionInfo(&info);
    e.scode = info.scode;
    e.description = std::u16string(ole::bstrView(info.bstrDescription));
    e.source = std::u16string(ole::bstrView(info.bstrSource));
    ClearExcepInfo(&info);
    error->GetSourcePosition(&e.cookie, &e.line, &e.column);
    BSTR line = nullptr;
    if (SUCCEEDED(error->GetSourceLineText(&line))) e.lineText = std::u16string(ole::bstrView(line));
    SysFreeString(line);
    // Recorded before the callback runs, so onError already finds the error in the list.
    errors.push_back(e);
    if (onError) onError(e);
    return S_OK;
}
