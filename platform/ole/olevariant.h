// COleVariant: a VARIANT that owns its value (cleared on destruction, deep-copied on copy).
#pragma once
#include "platform/ole/interfaces.h"

class COleVariant : public VARIANT {
public:
    COleVariant() { VariantInit(this); }
    COleVariant(const VARIANT& v) { VariantInit(this); VariantCopy(this, &v); }
    COleVariant(const COleVariant& v) : COleVariant(static_cast<const VARIANT&>(v)) {}
    COleVariant(COleVariant&& v) noexcept : VARIANT(v) { VariantInit(&v); }
    COleVariant(LPCOLESTR text) { VariantInit(this); if (text) { vt = VT_BSTR; bstrVal = SysAllocString(text); } }
    COleVariant(std::u16string_view text) { VariantInit(this); vt = VT_BSTR; bstrVal = ole::allocBstr(text); }
    COleVariant(const std::u16string& text) : COleVariant(std::u16string_view(text)) {}
    // vt may be VT_I4, VT_BOOL (any non-zero value is True) or VT_ERROR.
    COleVariant(int32_t v, VARTYPE type = VT_I4)
    {
        VariantInit(this);
        vt = type;
        if (type == VT_BOOL) boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
        else if (type == VT_ERROR) scode = v;
        else { vt = VT_I4; lVal = v; }
    }
    COleVariant(int16_t v, VARTYPE type = VT_I2)
    {
        VariantInit(this);
        vt = type == VT_BOOL ? VT_BOOL : VT_I2;
        if (vt == VT_BOOL) boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
        else iVal = v;
    }
    COleVariant(bool v) { VariantInit(this); vt = VT_BOOL; boolVal = v ? VARIANT_TRUE : VARIANT_FALSE; }
    COleVariant(uint8_t v) { VariantInit(this); vt = VT_UI1; bVal = v; }
    COleVariant(int64_t v) { VariantInit(this); vt = VT_I8; llVal = v; }
    COleVariant(double v, VARTYPE type = VT_R8) { VariantInit(this); vt = type == VT_DATE ? VT_DATE : VT_R8; dblVal = v; }
    COleVariant(float v) { VariantInit(this); vt = VT_R4; fltVal = v; }
    COleVariant(CY v) { VariantInit(this); vt = VT_CY; cyVal = v; }
    COleVariant(IDispatch* p) { VariantInit(this); vt = VT_DISPATCH; pdispVal = p; if (p) addRef(); }
    COleVariant(IUnknown* p) { VariantInit(this); vt = VT_UNKNOWN; punkVal = p; if (p) p->AddRef(); }
    ~COleVariant() { VariantClear(this); }

    static COleVariant fromBool(bool b) { return COleVariant(int32_t(b), VT_BOOL); }
    static COleVariant null() { COleVariant v; v.vt = VT_NULL; return v; }
    static COleVariant fromDate(DATE d) { return COleVariant(d, VT_DATE); }
    // The "missing argument" marker: VT_ERROR with DISP_E_PARAMNOTFOUND.
    static COleVariant missing() { return COleVariant(DISP_E_PARAMNOTFOUND, VT_ERROR); }
    // A by-reference variant pointing at target (which the caller keeps alive).
    static COleVariant byRef(VARIANT* target) { COleVariant v; v.vt = VT_BYREF | VT_VARIANT; v.pvarVal = target; return v; }

    COleVariant& operator=(const VARIANT& v) { if (&v != this) VariantCopy(this, &v); return *this; }
    COleVariant& operator=(const COleVariant& v) { return *this = static_cast<const VARIANT&>(v); }
    COleVariant& operator=(COleVariant&& v) noexcept
    {
        if (&v != this) {
            VariantClear(this);
            static_cast<VARIANT&>(*this) = v;
            VariantInit(&v);
        }
        return *this;
    }

    void Clear() { VariantClear(this); }
    // Converts in place (or from src into this). Answers the conversion's result; on failure
    // the value is unchanged.
    HRESULT ChangeType(VARTYPE type, const VARIANT* src = nullptr)
    {
        return VariantChangeType(this, src ? src : this, VARIANT_ALPHABOOL, type);
    }
    // Takes over v's value; v is left empty.
    void Attach(VARIANT& v) { VariantClear(this); static_cast<VARIANT&>(*this) = v; VariantInit(&v); }
    VARIANT Detach() { VARIANT r = *this; VariantInit(this); return r; }

    bool isMissing() const { return vt == VT_ERROR && scode == DISP_E_PARAMNOTFOUND; }
    // The value as text, number or Boolean by the script language's rules; fallback when it
    // does not convert.
    std::u16string toString(std::u16string_view fallback = {}) const
    {
        COleVariant t;
        if (FAILED(VariantChangeType(&t, this, VARIANT_ALPHABOOL, VT_BSTR))) return std::u16string(fallback);
        return std::u16string(ole::bstrView(t.bstrVal));
    }
    int32_t toInt(int32_t fallback = 0) const
    {
        COleVariant t;
        return FAILED(VariantChangeType(&t, this, 0, VT_I4)) ? fallback : t.lVal;
    }
    double toDouble(double fallback = 0) const
    {
        COleVariant t;
        return FAILED(VariantChangeType(&t, this, 0, VT_R8)) ? fallback : t.dblVal;
    }
    bool toBool(bool fallback = false) const
    {
        COleVariant t;
        return FAILED(VariantChangeType(&t, this, 0, VT_BOOL)) ? fallback : t.boolVal != 0;
    }

private:
    void addRef();
};

inline void COleVariant::addRef() { pdispVal->AddRef(); }
