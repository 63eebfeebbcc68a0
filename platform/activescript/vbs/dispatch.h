// Values across the dispatch boundary, and the engine's own dispatch objects.
#pragma once
#include "platform/activescript/vbs/interp.h"
#include "platform/ole/interfaces.h"

namespace vbs {

// Deep copies: the VARIANT owns what it gets; the Value takes its own references.
void toVariant(const Value& v, VARIANT* out);
Value fromVariant(const VARIANT& v);

// Fills an EXCEPINFO from a script error (description with the name it is about).
void fillExcepInfo(const ScriptError& e, EXCEPINFO* info);
// A script error for a failed Invoke; nullptr info when there is none.
ScriptError errorFromHresult(HRESULT hr, EXCEPINFO* info, const std::u16string& name);

// Reference counting shared by the engine's objects.
class RefCounted : public IDispatch {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }

protected:
    virtual void finalRelease() { delete this; }
    ULONG refs_ = 1;
};

}  // namespace vbs
