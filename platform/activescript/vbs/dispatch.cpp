/*
 * Carries values, calls and errors between the script interpreter and COM automation objects, in
 * both directions. Outgoing calls go through dispInvoke, which turns arguments into VARIANTs,
 * invokes, copies by-reference results back and throws a failed HRESULT as a ScriptError. Incoming
 * calls arrive at the Invoke of a class instance, the Err object or a procedure reference; these
 * read arguments through InArgs, run the script side and turn exceptions back into HRESULTs.
 * toVariant and fromVariant serve both paths and share a per-thread nesting counter.
 */
#include "platform/activescript/vbs/dispatch.h"

#include "platform/activescript/vbs/lexer.h"
#include "platform/activescript/vbs/ops.h"

#include <cstring>
#include <new>

namespace vbs {

void retainObject(IDispatch* o) { o->AddRef(); }
void releaseObject(IDispatch* o) { o->Release(); }

HRESULT RefCounted::QueryInterface(REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
        // The caller receives a counted reference and has to release it.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// At zero this calls finalRelease instead of deleting directly, so a subclass can decide how it is
// taken down. The count is kept in a local because the object may be gone when finalRelease
// returns.
ULONG RefCounted::Release()
{
    ULONG r = --refs_;
    if (r == 0) finalRelease();
    return r;
}

// ---- conversions

namespace {
// Arrays in arrays go across the boundary up to this depth.
const int kMaxNesting = 64;
// One counter per thread for both conversion directions, so a conversion that leads into another
// still counts towards the same limit.
thread_local int g_nesting = 0;
// Scope guard for one array level: level 64 is accepted, level 65 raises.
struct Nesting {
    Nesting()
    {
        if (++g_nesting > kMaxNesting) {
            // The destructor does not run for an object whose constructor throws, so the increment
            // is undone here.
            --g_nesting;
            raise(28);
        }
    }
    ~Nesting() { --g_nesting; }
};
}  // namespace

// Writes a VARIANT that the caller owns and must clear: strings are newly allocated, objects get
// an added reference and arrays are built anew. The old content of out is overwritten without
// being freed, so it must hold nothing that needs clearing.
void toVariant(const Value& v0, VARIANT* out)
{
    const Value& v = v0.target();
    VariantInit(out);
    switch (v.t) {
    case tEmpty: break;
    case tNull: out->vt = VT_NULL; break;
    case tInteger: out->vt = VT_I2; out->iVal = static_cast<SHORT>(v.i); break;
    case tLong: out->vt = VT_I4; out->lVal = v.i; break;
    case tByte: out->vt = VT_UI1; out->bVal = static_cast<BYTE>(v.i); break;
    // VARIANT_TRUE is -1, so any nonzero value is mapped to it instead of being copied.
    case tBoolean: out->vt = VT_BOOL; out->boolVal = v.i ? VARIANT_TRUE : VARIANT_FALSE; break;
    case tSingle: out->vt = VT_R4; out->fltVal = static_cast<float>(v.d); break;
    case tDouble: out->vt = VT_R8; out->dblVal = v.d; break;
    case tDate: out->vt = VT_DATE; out->date = v.d; break;
    case tCurrency: out->vt = VT_CY; out->cyVal.int64 = v.cy; break;
    case tError: out->vt = VT_ERROR; out->scode = v.i; break;
    case tString: out->vt = VT_BSTR; out->bstrVal = ole::allocBstr(v.string()); break;
    case tObject:
        out->vt = VT_DISPATCH;
        out->pdispVal = v.o;
        // VariantClear will release this pointer, so the VARIANT needs a reference of its own.
        if (v.o) v.o->AddRef();
        break;
    case tArray: {
        Nesting guard;
        const ArrRep* a = v.a;
        // A SAFEARRAY needs at least one dimension, so an array without any crosses as one
        // dimension with lower bound 0 and no elements.
        std::vector<SAFEARRAYBOUND> b(static_cast<size_t>(std::max(1, a->dims())));
        for (int d = 0; d < a->dims(); ++d) {
            b[static_cast<size_t>(d)].cElements = static_cast<ULONG>(a->count[static_cast<size_t>(d)]);
            b[static_cast<size_t>(d)].lLbound = a->lbound[static_cast<size_t>(d)];
        }
        if (a->dims() == 0) b[0].cElements = 0;
        SAFEARRAY* sa = SafeArrayCreate(VT_VARIANT, static_cast<UINT>(b.size()), b.data());
        if (!sa) raise(7);
        void* data = nullptr;
        SafeArrayAccessData(sa, &data);
        auto* vars = static_cast<VARIANT*>(data);
        // Elements are copied in a straight line, which relies on data having the same element
        // order as the SAFEARRAY. An element may itself be an array and recurse into this
        // function.
        try {
            for (size_t i = 0; i < a->data.size(); ++i) toVariant(a->data[i], &vars[i]);
        } catch (...) {
            // An array that is still locked cannot be destroyed, so the access ends first.
            // Destroying it also clears the elements filled so far, and out is still VT_EMPTY at
            // this point.
            SafeArrayUnaccessData(sa);
            SafeArrayDestroy(sa);
            throw;
        }
        SafeArrayUnaccessData(sa);
        out->vt = VT_ARRAY | VT_VARIANT;
        out->parray = sa;
        break;
    }
    default: break;
    }
}

namespace {

// Converts one value that is neither an array nor by reference. The VARIANT is only read and never
// cleared here, so callers may pass one that borrows its pointers.
Value fromScalar(VARTYPE vt, const VARIANT& v)
{
    switch (vt) {
    case VT_EMPTY: return Value();
    case VT_NULL: return Value::null();
    case VT_I2: return Value::integer(v.iVal);
    case VT_I4: case VT_INT: return Value::lng(v.lVal);
    case VT_UI1: return Value::byte(v.bVal);
    // A signed byte may be negative and VBScript's Byte cannot, so it widens to Integer.
    case VT_I1: return Value::integer(v.cVal);
    // Values up to 65535 do not fit the 16-bit signed Integer, hence Long.
    case VT_UI2: return Value::lng(v.uiVal);
    case VT_UI4: case VT_UINT:
        // Long is 32 bits and signed: 2147483647 stays a Long, 2147483648 becomes a Double.
        return v.ulVal <= 0x7FFFFFFFu ? Value::lng(static_cast<int32_t>(v.ulVal)) : Value::dbl(v.ulVal);
    case VT_I8:
        // Outside the Long range the value becomes a Double, which is exact only up to 2^53 in
        // magnitude.
        return v.llVal >= INT32_MIN && v.llVal <= INT32_MAX ? Value::lng(static_cast<int32_t>(v.llVal))
                                                             : Value::dbl(static_cast<double>(v.llVal));
    case VT_UI8:
        return v.ullVal <= 0x7FFFFFFFull ? Value::lng(static_cast<int32_t>(v.ullVal)) : Value::dbl(static_cast<double>(v.ullVal));
    case VT_BOOL: return Value::boolean(v.boolVal != 0);
    case VT_R4: return Value::single(v.fltVal);
    case VT_R8: return Value::dbl(v.dblVal);
    case VT_DATE: return Value::date(v.date);
    case VT_CY: return Value::currency(v.cyVal.int64);
    case VT_ERROR: return Value::error(v.scode);
    case VT_HRESULT: return Value::lng(v.lVal);
    case VT_BSTR: return Value::str(std::u16string(ole::bstrView(v.bstrVal)));
    case VT_DISPATCH: return Value::object(v.pdispVal);
    case VT_UNKNOWN: {
        if (!v.punkVal) return Value::object(nullptr);
        IDispatch* d = nullptr;
        // An object that offers no IDispatch cannot be used from script and raises 458.
        if (FAILED(v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))) || !d) raise(458);
        // QueryInterface added the reference that is handed over here, so no Release follows.
        return Value::adoptObject(d);
    }
    case VT_VARIANT:
        if (v.pvarVal) return fromVariant(*v.pvarVal);
        return Value();
    default: raise(458);
    }
}

}  // namespace

// Reads a VARIANT into a Value and leaves the VARIANT with its owner, who still has to clear it.
// Arrays are tested first, because VT_ARRAY can be combined with VT_BYREF; then come by-reference
// values, which are fetched into a temporary, and the rest goes straight to fromScalar.
Value fromVariant(const VARIANT& v)
{
    VARTYPE vt = v.vt;
    if (vt & VT_ARRAY) {
        SAFEARRAY* sa = (vt & VT_BYREF) ? (v.pparray ? *v.pparray : nullptr) : v.parray;
        VARTYPE et = vt & VT_TYPEMASK;
        if (!sa) return Value();
        Nesting guard;
        UINT dims = SafeArrayGetDim(sa);
        auto* a = new ArrRep;
        // Wrapped at once, so that r already holds the array if an element conversion throws.
        Value r = Value::array(a);
        size_t total = 1;
        for (UINT d = 1; d <= dims; ++d) {
            // With these defaults a bound query that fails counts as an empty dimension: -1 - 0 +
            // 1 = 0.
            LONG lb = 0, ub = -1;
            SafeArrayGetLBound(sa, d, &lb);
            SafeArrayGetUBound(sa, d, &ub);
            a->lbound.push_back(lb);
            a->count.push_back(ub - lb + 1);
            // Bounds 0..2 and 1..4 give 3 * 4 = 12 elements; one empty dimension makes the total
            // 0.
            total *= static_cast<size_t>(std::max<LONG>(0, ub - lb + 1));
        }
        a->data.resize(total);
        void* data = nullptr;
        // An empty array is never locked. If access fails, the elements keep the default value
        // that resize gave them.
        if (total && SUCCEEDED(SafeArrayAccessData(sa, &data)) && data) {
            UINT size = SafeArrayGetElemsize(sa);
            // Ends the access even when converting an element throws.
            struct Unaccess {
                SAFEARRAY* sa;
                ~Unaccess() { SafeArrayUnaccessData(sa); }
            } unaccess{sa};
            for (size_t i = 0; i < total; ++i) {
                const char* p = static_cast<const char*>(data) + i * size;
                if (et == VT_VARIANT) {
                    // Each element carries its own type, so it may be another array; the guard
                    // above limits that recursion.
                    a->data[i] = fromVariant(*reinterpret_cast<const VARIANT*>(p));
                } else {
                    VARIANT tmp;
                    VariantInit(&tmp);
                    // The members of the VARIANT union start at the same address, so raw bytes
                    // placed at llVal can be read through the member that et selects. A VT_I2
                    // element copies 2 bytes and is read as iVal; the copy never exceeds the 8
                    // bytes of llVal.
                    std::memcpy(&tmp.llVal, p, std::min<size_t>(size, sizeof tmp.llVal));
                    a->data[i] = fromScalar(et, tmp);  // tmp borrows; nothing to clear
                }
            }
        }
        return r;
    }
    if (vt & VT_BYREF) {
        VARTYPE base = vt & VT_TYPEMASK;
        if (base == VT_VARIANT) return v.pvarVal ? fromVariant(*v.pvarVal) : Value();
        if (!v.byref) return Value();
        VARIANT tmp;
        VariantInit(&tmp);
        // Types of equal width share a case, since fromScalar later picks the right member by
        // base. Strings and interface pointers are borrowed, so tmp is not cleared.
        switch (base) {
        case VT_I2: tmp.iVal = *v.piVal; break;
        case VT_I4: case VT_INT: case VT_UI4: case VT_UINT: case VT_ERROR: tmp.lVal = *v.plVal; break;
        case VT_UI1: case VT_I1: tmp.bVal = *v.pbVal; break;
        case VT_BOOL: tmp.boolVal = *v.pboolVal; break;
        case VT_R4: tmp.fltVal = *v.pfltVal; break;
        case VT_R8: case VT_DATE: tmp.dblVal = *v.pdblVal; break;
        case VT_CY: tmp.cyVal = *v.pcyVal; break;
        case VT_I8: case VT_UI8: tmp.llVal = *v.pllVal; break;
        case VT_BSTR: tmp.bstrVal = *v.pbstrVal; break;
        case VT_DISPATCH: tmp.pdispVal = *v.ppdispVal; break;
        case VT_UNKNOWN: tmp.punkVal = *v.ppunkVal; break;
        default: raise(458);
        }
        return fromScalar(base, tmp);
    }
    return fromScalar(vt, v);
}

// Packs a script error for a COM caller, the counterpart of the DISP_E_EXCEPTION branch in
// errorFromHresult. A null info is accepted and ignored.
void fillExcepInfo(const ScriptError& e, EXCEPINFO* info)
{
    if (!info) return;
    ClearExcepInfo(info);
    info->scode = e.scode;
    std::u16string d = e.description;
    // The name is folded into the text: "Type mismatch" with name x gives "Type mismatch: 'x'".
    if (!e.name.empty()) d += u": '" + e.name + u"'";
    info->bstrDescription = ole::allocBstr(d);
    info->bstrSource = ole::allocBstr(e.source);
}

// Builds the ScriptError for a failed call. An error the callee described itself is taken from
// info; otherwise the HRESULT is mapped to a VBScript number, and codes without a mapping keep
// their value and get a general text.
ScriptError errorFromHresult(HRESULT hr, EXCEPINFO* info, const std::u16string& name)
{
    ScriptError e;
    e.source = u"VBScript runtime error";
    e.name = name;
    auto vbs = [&](int n) {
        e.scode = vbsScode(n);
        e.description = errorMessage(n);
    };
    if (hr == DISP_E_EXCEPTION && info) {
        // A callee may postpone filling in its texts, so this has to run before any field is read.
        if (info->pfnDeferredFillIn) info->pfnDeferredFillIn(info);
        e.fromObject = true;
        // The text is the callee's own, so the member name is not added to it.
        e.name.clear();
        // scode wins over wCode; with both zero the error still needs a failure code, E_FAIL.
        e.scode = info->scode ? info->scode : (info->wCode ? vbsScode(info->wCode) : E_FAIL);
        e.description = std::u16string(ole::bstrView(info->bstrDescription));
        e.source = std::u16string(ole::bstrView(info->bstrSource));
        if (e.source.empty()) e.source = u"VBScript runtime error";
        if (e.description.empty()) {
            int32_t n = errNumberOf(e.scode);
            e.description = n > 0 && n < 65536 ? errorMessage(n) : u"Unknown runtime error";
        }
        return e;
    }
    switch (hr) {
    case DISP_E_MEMBERNOTFOUND: case DISP_E_UNKNOWNNAME: vbs(438); break;
    case DISP_E_TYPEMISMATCH: vbs(13); break;
    case DISP_E_BADPARAMCOUNT: vbs(450); break;
    case DISP_E_PARAMNOTOPTIONAL: case DISP_E_PARAMNOTFOUND: vbs(449); break;
    case DISP_E_OVERFLOW: vbs(6); break;
    case DISP_E_BADINDEX: vbs(9); break;
    case DISP_E_DIVBYZERO: vbs(11); break;
    case DISP_E_NONAMEDARGS: vbs(446); break;
    case DISP_E_NOTACOLLECTION: vbs(451); break;
    case DISP_E_ARRAYISLOCKED: vbs(10); break;
    case E_NOTIMPL: vbs(445); break;
    case E_OUTOFMEMORY: vbs(7); break;
    case E_INVALIDARG: vbs(5); break;
    default:
        // The low 16 bits hold the VBScript number in this facility: 0x800A01B6 gives 0x1B6 = 438.
        if (HRESULT_FACILITY(hr) == FACILITY_CONTROL) {
            vbs(static_cast<int>(HRESULT_CODE(hr)));
            e.name.clear();  // the object's own error, not one about the name
        } else {
            e.scode = hr;
            e.description = hr == E_FAIL ? u"Unspecified error"
                          : hr == E_ABORT ? u"Operation aborted"
                          : hr == E_ACCESSDENIED ? u"Permission denied"
                          : u"Automation error";
            e.name.clear();
        }
    }
    return e;
}

// ---- calls into dispatch objects

Value dispInvoke(Interp& in, IDispatch* o, const std::u16string& name, CallKind kind, Value* args, int n)
{
    // An empty name means the default member and needs no lookup. An unknown name throws 438
    // before any argument is converted.
    DISPID id = DISPID_VALUE;
    if (!name.empty()) {
        LPOLESTR nm = const_cast<char16_t*>(name.c_str());
        if (FAILED(o->GetIDsOfNames(IID_NULL, &nm, 1, LOCALE_USER_DEFAULT, &id))) raise(438, name);
    }
    // Arguments go in reverse order; variables by reference through temporaries.
    VARIANT inlArgs[6], inlTemps[6];
    // Up to six arguments stay on the stack. The vectors get their full size before use, because
    // by-reference slots keep pointers into temps.
    std::vector<VARIANT> heapArgs, heapTemps;
    VARIANT* vargs = inlArgs;
    VARIANT* temps = inlTemps;
    if (n > 6) {
        heapArgs.resize(static_cast<size_t>(n));
        heapTemps.resize(static_cast<size_t>(n));
        vargs = heapArgs.data();
        temps = heapTemps.data();
    }
    for (int i = 0; i < n; ++i) {
        // With n = 3, args[0] lands in vargs[2] and args[2] in vargs[0].
        VARIANT& slot = vargs[n - 1 - i];
        VariantInit(&temps[i]);
        if (args[i].t == tRef) {
            // The callee works on a copy of the variable; the slot owns nothing and only points at
            // the copy.
            toVariant(*args[i].ref, &temps[i]);
            VariantInit(&slot);
            slot.vt = VT_BYREF | VT_VARIANT;
            slot.pvarVal = &temps[i];
        } else {
            toVariant(args[i], &slot);
        }
    }
    // In a put the new value is the argument marked with this id. It comes first in rgvarg, so
    // callers pass it last in args. putId is a local that must outlive both Invoke calls.
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS dp;
    dp.rgvarg = n ? vargs : nullptr;
    dp.cArgs = static_cast<UINT>(n);
    WORD flags;
    switch (kind) {
    // Reading o.x(1) looks the same for a method and a property with arguments, so both are
    // offered.
    case CallKind::Get: flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET; break;
    case CallKind::Call: flags = DISPATCH_METHOD; break;
    case CallKind::Put: flags = DISPATCH_PROPERTYPUT; break;
    default: flags = DISPATCH_PROPERTYPUTREF; break;
    }
    if (kind == CallKind::Put || kind == CallKind::PutRef) {
        dp.rgdispidNamedArgs = &putId;
        dp.cNamedArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO ei;
    UINT argErr = 0;
    HRESULT hr = o->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, kind == CallKind::Put || kind == CallKind::PutRef ? nullptr : &result, &ei, &argErr);
    // An object may implement only the plain put for a property, so a Set falls back to it.
    if (hr == DISP_E_MEMBERNOTFOUND && kind == CallKind::PutRef) {
        ClearExcepInfo(&ei);
        hr = o->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &dp, nullptr, &ei, &argErr);
    }
    // A call statement may name a property getter, so the second try allows that too.
    if (hr == DISP_E_MEMBERNOTFOUND && kind == CallKind::Call) {
        ClearExcepInfo(&ei);
        hr = o->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &dp, &result, &ei, &argErr);
    }
    // Copy back what the callee wrote into by-reference arguments.
    for (int i = 0; i < n; ++i) {
        // Variables change only if the call succeeded, but the copies are cleared either way. For
        // a by-reference argument the copy owns the content; for the others the slot does.
        if (args[i].t == tRef) {
            if (SUCCEEDED(hr)) {
                // If the returned value has no script equivalent, the variable keeps its old value
                // and the call still counts as successful.
                try {
                    *args[i].ref = fromVariant(temps[i]);
                } catch (const ScriptError&) {
                }
            }
            VariantClear(&temps[i]);
        } else {
            VariantClear(&vargs[n - 1 - i]);
        }
    }
    if (FAILED(hr)) {
        VariantClear(&result);
        // The error copies the texts out of ei, so it is built before ei is cleared.
        ScriptError e = errorFromHresult(hr, &ei, name);
        ClearExcepInfo(&ei);
        // ClassObject and ProcRef answer E_ABORT when a ScriptAbort ended the inner script, so the
        // interrupt is checked before the failure is thrown as an ordinary error.
        if (hr == E_ABORT) in.checkInterrupt();
        throw e;
    }
    ClearExcepInfo(&ei);
    Value r;
    try {
        r = fromVariant(result);
    } catch (...) {
        VariantClear(&result);
        throw;
    }
    VariantClear(&result);
    return r;
}

// Collects the whole enumeration into out before returning, so the caller walks a list and not a
// live enumerator. If an item cannot be converted, out keeps those before it.
void dispEnumerate(Interp& in, IDispatch* o, std::vector<Value>& out)
{
    DISPPARAMS dp;
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO ei;
    HRESULT hr = o->Invoke(DISPID_NEWENUM, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                           &dp, &result, &ei, nullptr);
    ClearExcepInfo(&ei);
    IUnknown* unk = nullptr;
    if (SUCCEEDED(hr)) {
        // unk is borrowed from result, so result may be cleared only after QueryInterface has
        // taken its own reference.
        if (result.vt == VT_UNKNOWN) unk = result.punkVal;
        else if (result.vt == VT_DISPATCH) unk = result.pdispVal;
    }
    IEnumVARIANT* en = nullptr;
    if (!unk || FAILED(unk->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&en))) || !en) {
        VariantClear(&result);
        raise(451);
    }
    VariantClear(&result);
    for (;;) {
        VARIANT item;
        VariantInit(&item);
        ULONG fetched = 0;
        HRESULT h = en->Next(1, &item, &fetched);
        // The end is normally reported with S_FALSE, which is not a failure code, so fetched is
        // tested as well. A failing Next also ends the list quietly.
        if (FAILED(h) || fetched == 0) {
            VariantClear(&item);
            break;
        }
        try {
            out.push_back(fromVariant(item));
        } catch (...) {
            VariantClear(&item);
            en->Release();
            throw;
        }
        VariantClear(&item);
        // Lets an interrupt stop an enumerator that never ends.
        if (in.interrupt.load(std::memory_order_relaxed)) break;
    }
    // Released first, so nothing is held if checkInterrupt throws.
    en->Release();
    in.checkInterrupt();
}

// ---- script class instances

namespace {

// Arguments of a call from outside as Values; by-reference VARIANTs get written back.
struct InArgs {
    std::vector<Value> vals;
    // vals holds pointers into this vector, so it must not be resized between read and writeBack.
    std::vector<Value> refTargets;
    std::vector<VARIANT*> refVariants;

    void read(DISPPARAMS* dp, bool put)
    {
        UINT n = dp ? dp->cArgs : 0;
        vals.resize(n);
        refTargets.resize(n);
        refVariants.assign(n, nullptr);
        // rgvarg is reversed; a put's value is the named DISPID_PROPERTYPUT argument, first in rgvarg.
        for (UINT i = 0; i < n; ++i) {
            VARIANT& v = dp->rgvarg[n - 1 - i];
            // Only VARIANTs passed by reference are tied to a target; a typed reference such as
            // VT_BYREF | VT_I4 is read as a plain copy. A put never writes back.
            if ((v.vt & VT_BYREF) && (v.vt & VT_TYPEMASK) == VT_VARIANT && v.pvarVal && !put) {
                refTargets[i] = fromVariant(*v.pvarVal);
                refVariants[i] = v.pvarVal;
                vals[i] = Value::byRef(&refTargets[i]);
            } else {
                vals[i] = fromVariant(v);
            }
        }
    }
    // Called only after the script code returned normally, so a failed call leaves the caller's
    // variables untouched.
    void writeBack()
    {
        for (size_t i = 0; i < refVariants.size(); ++i)
            if (refVariants[i]) {
                // toVariant does not free what it overwrites, so the old content is cleared first.
                VariantClear(refVariants[i]);
                toVariant(refTargets[i], refVariants[i]);
            }
    }
};

// Presents an instance of a script class as a COM object. A DISPID is the member's index plus 1,
// which leaves 0, DISPID_VALUE, for the default member. It shares ownership of the interpreter, so
// an outside holder can keep the object after the script side has let go.
class ClassObject final : public RefCounted {
public:
    ClassObject(Interp& in, ClassDef* cls) : in_(in.shared_from_this())
    {
        inst_.cls = cls;
        inst_.fields.resize(static_cast<size_t>(cls->nFields));
        inst_.self = this;
    }
    ClassInst* inst() { return &inst_; }

    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!names || !ids || count == 0) return E_INVALIDARG;
        // Only names[0] is resolved. Further names would be parameter names, which stay
        // DISPID_UNKNOWN and make the call fail, although ids[0] is still filled in.
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        std::u16string l = lowerName(std::u16string(names[0] ? names[0] : u""));
        auto it = inst_.cls->byName.find(l);
        // A private member is reported as if it did not exist.
        if (it == inst_.cls->byName.end() || !inst_.cls->members[static_cast<size_t>(it->second)].isPublic)
            return DISP_E_UNKNOWNNAME;
        ids[0] = it->second + 1;
        return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
    }

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* ei,
                   UINT*) override
    {
        if (in_->closing) return E_UNEXPECTED;
        // -1 asks classInvoke for the default member. Negative DISPIDs end up below -1 and are
        // rejected, DISPID_NEWENUM among them.
        int member = id == DISPID_VALUE ? -1 : id - 1;
        if (member >= static_cast<int>(inst_.cls->members.size()) || member < -1) return DISP_E_MEMBERNOTFOUND;
        bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
        // The flags may be combined; METHOD with PROPERTYGET counts as a Get.
        CallKind kind = (flags & DISPATCH_PROPERTYPUTREF) ? CallKind::PutRef
                      : (flags & DISPATCH_PROPERTYPUT) ? CallKind::Put
                      : (flags & DISPATCH_PROPERTYGET) ? CallKind::Get : CallKind::Call;
        try {
            InArgs a;
            a.read(dp, put);
            Value r = in_->classInvoke(&inst_, member, kind, a.vals.data(), static_cast<int>(a.vals.size()), false);
            a.writeBack();
            if (result) toVariant(r, result);
            return S_OK;
        } catch (const ScriptError& e) {
            // Code, source and text travel in ei, from which errorFromHresult can rebuild the
            // error on the calling side.
            fillExcepInfo(e, ei);
            return DISP_E_EXCEPTION;
        } catch (const ScriptAbort&) {
            return E_ABORT;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;  // nothing may leave a call from outside
        }
    }

protected:
    // Objects that let go of others as they go (a long linked list) are taken down one
    // after the other, not by recursion as deep as the list.
    void finalRelease() override
    {
        // Both are per thread: the first release to reach zero runs the loop, and releases it
        // causes only queue their object.
        thread_local int destroying = 0;
        thread_local std::vector<ClassObject*> pending;
        // Without this, such a pair would bring the count to zero again and enter finalRelease a
        // second time.
        refs_ = 1;  // Class_Terminate may take and drop references to Me
        if (destroying > 0) {
            pending.push_back(this);
            return;
        }
        ++destroying;
        destroy();
        // For a list A, B, C: deleting A queues B, the loop destroys B, which queues C, and the
        // stack stays flat. The entry is popped before destroy because destroy can push new ones.
        while (!pending.empty()) {
            ClassObject* next = pending.back();
            pending.pop_back();
            next->destroy();
        }
        --destroying;
    }
    void destroy()
    {
        // Runs while the fields are still intact; the delete then drops what they refer to.
        in_->runTerminate(&inst_);
        delete this;
    }

private:
    std::shared_ptr<Interp> in_;
    ClassInst inst_;
};

// The Err object.
class ErrObject final : public RefCounted {
public:
    // A plain pointer that does not keep the interpreter alive. detach has to be called before the
    // interpreter goes; from then on Invoke answers E_UNEXPECTED.
    explicit ErrObject(Interp& in) : in_(&in) {}
    void detach() { in_ = nullptr; }

    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!names || !ids || count == 0) return E_INVALIDARG;
        // The order fixes the DISPIDs that Invoke switches on: number is the default member,
        // description is 3 and so on up to raise at 8.
        static const char16_t* const members[] = {u"number", u"description", u"source", u"helpfile",
                                                  u"helpcontext", u"clear", u"raise"};
        std::u16string l = lowerName(std::u16string(names[0] ? names[0] : u""));
        for (int i = 0; i < 7; ++i)
            if (l == members[i]) {
                ids[0] = i == 0 ? DISPID_VALUE : i + 2;
                return S_OK;
            }
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* ei,
                   UINT*) override
    {
        if (!in_) return E_UNEXPECTED;
        try {
            InArgs a;
            bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
            a.read(dp, put);
            std::vector<Value>& v = a.vals;
            ErrState& e = in_->err;
            Value r;
            // Serves the text properties both ways: a put stores the last argument, a get leaves
            // the field in r.
            auto text = [&](std::u16string& field) {
                if (put) field = toStrOrEmpty(scalar(v.back()));
                else r = Value::str(field);
            };
            switch (id) {
            case DISPID_VALUE:
                if (put) e.number = toLong(scalar(v.back()));
                else r = Value::lng(e.number);
                break;
            case 3: text(e.description); break;
            case 4: text(e.source); break;
            case 5: text(e.helpFile); break;
            case 6:
                if (put) e.helpContext = toLong(scalar(v.back()));
                else r = Value::lng(e.helpContext);
                break;
            case 7: e.clear(); break;
            case 8: raiseError(v); break;
            default: return DISP_E_MEMBERNOTFOUND;
            }
            if (result) toVariant(r, result);
            return S_OK;
        } catch (const ScriptError& e) {
            fillExcepInfo(e, ei);
            return DISP_E_EXCEPTION;
        } catch (...) {
            return E_FAIL;
        }
    }

private:
    // Ends with a throw in every case. The enclosing Invoke catches it and fills in the EXCEPINFO,
    // so the error reaches the script as the failure of this call.
    [[noreturn]] void raiseError(std::vector<Value>& v)
    {
        // An argument counts as given only if it is present and was not skipped, as source is in
        // Raise 5, , "text".
        auto given = [&](size_t i) { return i < v.size() && !v[i].isMissing(); };
        if (!given(0)) raise(450);
        int32_t number = toLong(scalar(v[0]));
        ScriptError se;
        // Numbers from 1 to 65535 are VBScript errors and are wrapped by vbsScode; others,
        // negative HRESULTs included, are used as they are.
        se.scode = number > 0 && number <= 0xFFFF ? vbsScode(number) : number;
        if (number == 0) raise(5);
        se.source = given(1) ? toStrOrEmpty(scalar(v[1])) : u"VBScript runtime error";
        if (given(2)) {
            se.description = toStrOrEmpty(scalar(v[2]));
        } else {
            std::u16string m = errorMessage(errNumberOf(se.scode) & 0xFFFF);
            se.description = number > 0 && number <= 0xFFFF ? m : u"Unknown runtime error";
        }
        se.fromObject = true;
        throw se;
    }
    Interp* in_;
};

// GetRef: calling the object's default member calls the procedure.
class ProcRef final : public RefCounted {
public:
    // The interpreter is held but the procedure is only pointed to, so p must stay valid as long
    // as this object.
    ProcRef(Interp& in, Proc* p) : in_(in.shared_from_this()), proc_(p) {}
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override
    {
        if (ids) ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* ei,
                   UINT*) override
    {
        // The flags are not looked at: whatever kind of access reaches the default member runs the
        // procedure.
        if (id != DISPID_VALUE) return DISP_E_MEMBERNOTFOUND;
        if (in_->closing) return E_UNEXPECTED;
        try {
            InArgs a;
            a.read(dp, false);
            Value r = in_->callProc(proc_, nullptr, a.vals.data(), static_cast<int>(a.vals.size()));
            a.writeBack();
            if (result) toVariant(r, result);
            return S_OK;
        } catch (const ScriptError& e) {
            fillExcepInfo(e, ei);
            return DISP_E_EXCEPTION;
        } catch (const ScriptAbort&) {
            return E_ABORT;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;  // nothing may leave a call from outside
        }
    }

private:
    std::shared_ptr<Interp> in_;
    Proc* proc_;
};

Value defaultValueOf(IDispatch* o)
{
    // A script class without a default member is refused here with 438, before any Invoke.
    if (auto* c = dynamic_cast<ClassObject*>(o))
        if (c->inst()->cls->defaultMember < 0) raise(438);
    DISPPARAMS dp;
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO ei;
    HRESULT hr = o->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                           &dp, &result, &ei, nullptr);
    if (FAILED(hr)) {
        ScriptError e = errorFromHresult(hr, &ei, std::u16string());
        ClearExcepInfo(&ei);
        throw e;
    }
    Value r;
    try {
        // result belongs to this function, so it is cleared on the throwing path as well.
        r = fromVariant(result);
    } catch (...) {
        VariantClear(&result);
        throw;
    }
    VariantClear(&result);
    return r;
}

// Script classes and Err are recognised by their C++ type. Other objects are asked for type
// information, and "Object" remains the answer when they supply none.
std::u16string objectTypeName(IDispatch* o)
{
    if (auto* c = dynamic_cast<ClassObject*>(o)) return c->inst()->cls->name;
    if (dynamic_cast<ErrObject*>(o)) return u"ErrObject";
    ITypeInfo* ti = nullptr;
    std::u16string name = u"Object";
    if (SUCCEEDED(o->GetTypeInfo(0, LOCALE_USER_DEFAULT, &ti)) && ti) {
        BSTR b = nullptr;
        if (SUCCEEDED(ti->GetDocumentation(MEMBERID_NIL, &b, nullptr, nullptr, nullptr)) && b) {
            name = std::u16string(ole::bstrView(b));
            SysFreeString(b);
        }
        ti->Release();
    }
    return name;
}

// Its constructor runs during static initialisation and installs both functions in the hooks, so
// no explicit setup call is needed.
struct Hooks {
    Hooks()
    {
        defaultValueHook = defaultValueOf;
        objectTypeNameHook = objectTypeName;
    }
} hooks;

}  // namespace

// Gives null for a null pointer or an object that is not a script class instance. The result
// points into the object and takes no reference, so it is valid only while the object lives.
ClassInst* asInstance(IDispatch* o)
{
    auto* c = dynamic_cast<ClassObject*>(o);
    return c ? c->inst() : nullptr;
}

IDispatch* newInstance(Interp& in, ClassDef* cls) { return new ClassObject(in, cls); }
IDispatch* newErrObject(Interp& in) { return new ErrObject(in); }
// Script or host code may still hold the Err object afterwards; its calls then fail cleanly
// instead of reaching the interpreter. Other objects and null are ignored.
void detachErrObject(IDispatch* err)
{
    if (auto* e = dynamic_cast<ErrObject*>(err)) e->detach();
}
IDispatch* newProcRef(Interp& in, Proc* p) { return new ProcRef(in, p); }

}  // namespace vbs
