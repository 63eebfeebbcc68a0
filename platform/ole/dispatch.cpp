/*
 * Implements late-bound calls on C++ objects from a table of members, plus helpers that make such
 * calls. GetIDsOfNames turns a name into an id; Invoke passes the id to DispatchTable::invoke,
 * which picks a handler, lets DispCall sort the arguments into slots, and runs it. Handlers read
 * arguments and store results through that DispCall, and failures come back as an HRESULT, with
 * details in EXCEPINFO where there are any. A table should be complete before its type description
 * is first asked for, as that is built once and kept.
 */
#include "platform/ole/dispatch.h"

#include <mutex>
#include <new>

namespace ole {

namespace {

std::u16string folded(std::u16string_view s)
{
    std::u16string r(s);
    for (char16_t& c : r) c = foldCase(c);
    return r;
}

size_t olestrLen(LPCOLESTR s)
{
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// EXCEPINFO carries either wCode or scode, so scode is zeroed when wCode is given. Without info
// the caller learns only the HRESULT.
void fillException(EXCEPINFO* info, HRESULT scode, std::u16string_view desc, std::u16string_view source, WORD wCode = 0)
{
    if (!info) return;
    ClearExcepInfo(info);
    info->wCode = wCode;
    info->scode = wCode ? 0 : scode;
    info->bstrDescription = allocBstr(desc);
    info->bstrSource = source.empty() ? nullptr : allocBstr(source);
}

}  // namespace

// ---- DispMember ------------------------------------------------------------------------------

DispMember& DispMember::args(std::initializer_list<const char16_t*> names, int requiredCount)
{
    params.clear();
    for (const char16_t* n : names) params.emplace_back(n);
    // A negative count makes each named parameter required: three names with -1 give 3, while 1
    // requires only the first.
    required = requiredCount < 0 ? static_cast<int>(params.size()) : requiredCount;
    return *this;
}

DispMember& DispMember::types(VARTYPE resultType, std::initializer_list<VARTYPE> p)
{
    result = resultType;
    paramTypes.assign(p.begin(), p.end());
    return *this;
}

// ---- DispatchTable ---------------------------------------------------------------------------

DispMember& DispatchTable::add(DispMember m)
{
    // Taken before the move below empties m.name.
    std::u16string key = folded(m.name);
    members_.push_back(std::move(m));
    size_t index = members_.size() - 1;
    // For ids the last member added wins, unlike names. Two members sharing an id are both found
    // by name, but invoke runs the later one.
    byId_[members_.back().id] = index;
    byName_.emplace(std::move(key), index);  // the first of two equal names wins
    return members_.back();
}

DispMember& DispatchTable::method(std::u16string name, DISPID id, DispHandler h)
{
    DispMember m;
    m.name = std::move(name);
    m.id = id;
    m.kind = MemberKind::Method;
    m.call = std::move(h);
    return add(std::move(m));
}

DispMember& DispatchTable::property(std::u16string name, DISPID id, DispHandler get, DispHandler put)
{
    DispMember m;
    m.name = std::move(name);
    m.id = id;
    m.kind = MemberKind::Property;
    m.call = std::move(get);
    m.put = std::move(put);
    return add(std::move(m));
}

const DispMember* DispatchTable::find(DISPID id) const
{
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &members_[it->second];
}

const DispMember* DispatchTable::find(std::u16string_view name) const
{
    auto it = byName_.find(folded(name));
    return it == byName_.end() ? nullptr : &members_[it->second];
}

std::shared_ptr<const TypeDesc> DispatchTable::typeDesc() const
{
    static std::mutex lock;
    // The mutex is shared by all tables and covers both building and storing desc_, so threads
    // asking at once get one description.
    std::lock_guard<std::mutex> guard(lock);
    if (desc_) return desc_;
    auto t = std::make_shared<TypeDesc>();
    t->name = typeName_;
    t->guid = iid_;
    t->kind = TKIND_DISPATCH;
    for (const DispMember& m : members_) {
        FuncInfo f;
        f.name = m.name;
        f.id = m.id;
        f.params = m.params;
        int limit = m.argLimit();
        // A negative limit means no upper bound on arguments, described by optional = -1 and at
        // least one parameter.
        if (limit < 0) {
            if (f.params.empty()) f.params.push_back(u"args");
            f.optional = -1;
        } else {
            // Unnamed parameters get made-up names: one named parameter and a limit of 3 add arg2
            // and arg3. With one required, optional becomes 2.
            while (static_cast<int>(f.params.size()) < limit)
            {
                std::string n = "arg" + std::to_string(f.params.size() + 1);
                f.params.emplace_back(n.begin(), n.end());
            }
            f.optional = static_cast<SHORT>(limit - m.required);
        }
        f.paramTypes = m.paramTypes;
        f.paramTypes.resize(f.params.size(), VT_VARIANT);
        f.result = m.result;
        if (m.kind == MemberKind::Method) {
            f.kind = INVOKE_FUNC;
            t->funcs.push_back(f);
            continue;
        }
        if (m.call) {
            f.kind = INVOKE_PROPERTYGET;
            t->funcs.push_back(f);
        }
        // A put takes the property's own parameters and then the new value, typed like the result
        // of the get.
        FuncInfo p = f;
        p.params.push_back(u"value");
        p.paramTypes.push_back(m.result);
        p.result = VT_EMPTY;
        // An ignored put is listed as well, because invoke accepts it.
        if (m.put || m.readOnlyIgnored) {
            p.kind = INVOKE_PROPERTYPUT;
            t->funcs.push_back(p);
        }
        if (m.putRef) {
            p.kind = INVOKE_PROPERTYPUTREF;
            t->funcs.push_back(p);
        }
    }
    desc_ = t;
    return desc_;
}

HRESULT DispatchTable::getTypeInfo(UINT index, ITypeInfo** info) const
{
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    ComPtr<ITypeInfo> ti = makeTypeInfo(typeDesc());
    *info = ti.detach();
    return *info ? S_OK : E_OUTOFMEMORY;
}

// Only names[0] is a member; the others are its parameters, whose ids are their positions. For
// parameters {Name, Value}, Value gives 1. After an unknown name the rest are still looked up, so
// the caller can see which ones failed.
HRESULT DispatchTable::getIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const
{
    if (!names || !ids) return E_POINTER;
    if (count == 0) return S_OK;
    HRESULT hr = S_OK;
    const DispMember* m = names[0] ? find(std::u16string_view(names[0], olestrLen(names[0]))) : nullptr;
    ids[0] = m ? m->id : DISPID_UNKNOWN;
    if (!m) hr = DISP_E_UNKNOWNNAME;
    for (UINT k = 1; k < count; ++k) {
        ids[k] = DISPID_UNKNOWN;
        if (m && names[k]) {
            std::u16string_view n(names[k], olestrLen(names[k]));
            for (size_t p = 0; p < m->params.size(); ++p)
                if (equalsNoCase(m->params[p], n)) { ids[k] = static_cast<DISPID>(p); break; }
        }
        if (ids[k] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT DispatchTable::invoke(void* self, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* info, UINT* argErr) const
{
    // VariantInit rather than VariantClear, since the caller's result may be uninitialised memory.
    // An old value in it is therefore overwritten, not freed.
    if (result) VariantInit(result);
    const DispMember* m = find(id);
    if (!m) return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none;
    if (!params) params = &none;
    if (params->cArgs && !params->rgvarg) return E_INVALIDARG;
    // bind subtracts cNamedArgs from cArgs in unsigned arithmetic; 1 argument with 2 named would
    // wrap round to a huge count without this check.
    if (params->cNamedArgs > params->cArgs || (params->cNamedArgs && !params->rgdispidNamedArgs)) return E_INVALIDARG;

    bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    const DispHandler* handler = nullptr;
    if (m->kind == MemberKind::Method) {
        // The get flag also calls a method, since a caller may be unable to tell a method from a
        // property.
        if (put || !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
        handler = &m->call;
    } else if (put) {
        // A reference put prefers putRef and falls back to put; a plain put tries them in the
        // opposite order.
        if ((flags & DISPATCH_PROPERTYPUTREF) && m->putRef) handler = &m->putRef;
        else if (m->put) handler = &m->put;
        else if (m->putRef) handler = &m->putRef;
        else if (m->readOnlyIgnored) handler = nullptr;
        else {
            fillException(info, CTL_E_SETNOTSUPPORTED, u"Set not supported (read-only property)", source_);
            return DISP_E_EXCEPTION;
        }
    } else {
        if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
        if (!m->call) return DISP_E_MEMBERNOTFOUND;
        handler = &m->call;
    }

    DispCall call(self, *this, *m, flags, result, info, argErr);
    // Binding comes before the ignored-put return, so even an ignored put reports bad arguments.
    HRESULT hr = call.bind(params);
    if (FAILED(hr)) return hr;
    if (!handler) return S_OK;  // a put that is accepted and ignored
    try {
        hr = (*handler)(call);
    } catch (const DispatchException& e) {
        fillException(info, e.scode, e.description, e.source.empty() ? std::u16string_view(source_) : e.source, e.wCode);
        hr = DISP_E_EXCEPTION;
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so it must be caught first to get its own code.
        hr = E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        fillException(info, E_FAIL, fromUtf8(e.what()), source_);
        hr = DISP_E_EXCEPTION;
    }
    // A handler may have stored a result before it failed; none may be left for the caller to
    // free.
    if (FAILED(hr) && result) VariantClear(result);
    return hr;
}

// ---- DispCall --------------------------------------------------------------------------------

DispCall::DispCall(void* self, const DispatchTable& table, const DispMember& member, WORD flags,
                   VARIANT* result, EXCEPINFO* info, UINT* argErr)
    : self_(self), table_(table), member_(member), flags_(flags), result_(result), info_(info), argErr_(argErr)
{
}

// Sorts rgvarg into slots_ by parameter position; a null slot is a parameter not passed. rgIndex_
// remembers where each slot came from, because argErr counts in rgvarg terms.
HRESULT DispCall::bind(DISPPARAMS* p)
{
    UINT named = p->cNamedArgs;
    UINT first = 0;  // rgvarg index of the first argument that is not the put value
    if (isPut()) {
        for (UINT k = 0; k < named; ++k) {
            if (p->rgdispidNamedArgs[k] == DISPID_PROPERTYPUT) {
                put_ = &p->rgvarg[k];
                break;
            }
        }
        if (!put_) {
            // Callers that do not name the value pass it last (first in rgvarg).
            if (p->cArgs == 0 || named > 0) return DISP_E_PARAMNOTOPTIONAL;
            put_ = &p->rgvarg[0];
            first = 1;
        }
    }
    // rgvarg runs backwards with named arguments in front. Of 3 arguments with 1 named, 2 are
    // positional: slot 0 is rgvarg[2] and slot 1 is rgvarg[1]. An unnamed put value also sits at
    // index 0, and first takes it off the count.
    UINT positional = p->cArgs - named - first;
    slots_.assign(positional, nullptr);
    rgIndex_.assign(positional, 0);
    for (UINT i = 0; i < positional; ++i) {
        UINT at = p->cArgs - 1 - i;
        slots_[i] = &p->rgvarg[at];
        rgIndex_[i] = at;
    }
    for (UINT k = 0; k < named; ++k) {
        DISPID d = p->rgdispidNamedArgs[k];
        // Already held in put_; its negative id would fail the range check below.
        if (d == DISPID_PROPERTYPUT && isPut()) continue;
        if (member_.params.empty()) return DISP_E_NONAMEDARGS;
        if (d < 0 || static_cast<size_t>(d) >= member_.params.size()) {
            if (argErr_) *argErr_ = k;
            return DISP_E_PARAMNOTFOUND;
        }
        size_t slot = static_cast<size_t>(d);
        // One positional argument plus id 2 grows the list to 3 and leaves slot 1 null, which
        // fails below if that parameter is required.
        if (slot >= slots_.size()) {
            slots_.resize(slot + 1, nullptr);
            rgIndex_.resize(slot + 1, 0);
        }
        if (slots_[slot]) {  // given twice, by position and by name
            if (argErr_) *argErr_ = k;
            return DISP_E_PARAMNOTFOUND;
        }
        slots_[slot] = &p->rgvarg[k];
        rgIndex_[slot] = k;
    }
    int limit = member_.argLimit();
    // Counts slots up to the highest one filled, gaps included; the put value is not among them.
    if (limit >= 0 && slots_.size() > static_cast<size_t>(limit)) return DISP_E_BADPARAMCOUNT;
    for (int i = 0; i < member_.required; ++i) {
        size_t s = static_cast<size_t>(i);
        if (s >= slots_.size() || !slots_[s]) return DISP_E_BADPARAMCOUNT;
        const VARIANT& v = *slots_[s];
        // Automation callers mark an omitted argument with this error value, so a filled slot can
        // still mean not passed.
        if (v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND) {
            if (argErr_) *argErr_ = rgIndex_[s];
            return DISP_E_PARAMNOTOPTIONAL;
        }
    }
    return S_OK;
}

// value() and putValue() hand out references to these copies. A deque keeps them valid when more
// are added at the end, which a vector would not.
COleVariant& DispCall::scratch()
{
    if (!scratch_) scratch_ = std::make_unique<std::deque<COleVariant>>();
    return scratch_->emplace_back();
}

// Looks through one VARIANT reference, since the marker for an omitted argument may arrive behind
// one.
bool DispCall::has(size_t i) const
{
    if (i >= slots_.size() || !slots_[i]) return false;
    const VARIANT* v = slots_[i];
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
    return !(v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND);
}

// Resolves references. A missing argument reads as empty_ without an error, so a handler that must
// know the difference asks has() first. Typed references are copied into scratch(); other values
// are returned in place.
const VARIANT& DispCall::value(size_t i)
{
    VARIANT* v = raw(i);
    if (!v) return empty_;
    if (v->vt == (VT_BYREF | VT_VARIANT)) return v->pvarVal ? *v->pvarVal : static_cast<const VARIANT&>(empty_);
    if (v->vt & VT_BYREF) {
        COleVariant& copy = scratch();
        VariantCopyInd(&copy, v);
        return copy;
    }
    return *v;
}

const VARIANT& DispCall::putValue()
{
    if (!put_) return empty_;
    if (put_->vt == (VT_BYREF | VT_VARIANT)) return put_->pvarVal ? *put_->pvarVal : static_cast<const VARIANT&>(empty_);
    if (put_->vt & VT_BYREF) {
        COleVariant& copy = scratch();
        VariantCopyInd(&copy, put_);
        return copy;
    }
    return *put_;
}

// argErr wants the index in rgvarg, not the slot: of two positional arguments, slot 0 maps to
// index 1.
HRESULT DispCall::argError(size_t i, HRESULT hr)
{
    if (argErr_ && i < rgIndex_.size()) *argErr_ = rgIndex_[i];
    return hr;
}

HRESULT DispCall::get(size_t i, VARTYPE vt, COleVariant& out)
{
    if (i >= slots_.size() || !slots_[i]) return argError(i, DISP_E_PARAMNOTFOUND);
    // Converted aside, so out keeps its old value when the conversion fails. The typed overloads
    // below keep the same rule.
    COleVariant tmp;
    // VARIANT_ALPHABOOL makes a boolean become the word True or False when text is asked for, not
    // a number.
    HRESULT hr = VariantChangeType(&tmp, slots_[i], VARIANT_ALPHABOOL, vt);
    if (FAILED(hr)) return argError(i, hr);
    out = std::move(tmp);
    return S_OK;
}

HRESULT DispCall::get(size_t i, std::u16string& out)
{
    COleVariant v;
    HRESULT hr = get(i, VT_BSTR, v);
    // Goes by the length stored in the BSTR, so embedded nulls survive.
    if (SUCCEEDED(hr)) out.assign(bstrView(v.bstrVal));
    return hr;
}

HRESULT DispCall::get(size_t i, int32_t& out)
{
    COleVariant v;
    HRESULT hr = get(i, VT_I4, v);
    if (SUCCEEDED(hr)) out = v.lVal;
    return hr;
}

HRESULT DispCall::get(size_t i, double& out)
{
    COleVariant v;
    HRESULT hr = get(i, VT_R8, v);
    if (SUCCEEDED(hr)) out = v.dblVal;
    return hr;
}

HRESULT DispCall::get(size_t i, bool& out)
{
    COleVariant v;
    HRESULT hr = get(i, VT_BOOL, v);
    // VARIANT_TRUE is -1, so the test is against zero and not against 1.
    if (SUCCEEDED(hr)) out = v.boolVal != 0;
    return hr;
}

// out is borrowed: no reference is added for the handler, which must AddRef an object it keeps
// past the call. A null object pointer succeeds and gives null.
HRESULT DispCall::get(size_t i, IDispatch*& out)
{
    const VARIANT& v = value(i);
    if (v.vt == VT_DISPATCH) { out = v.pdispVal; return S_OK; }
    if (v.vt == VT_UNKNOWN) {
        if (!v.punkVal) { out = nullptr; return S_OK; }
        ComPtr<IDispatch> d;
        if (FAILED(v.punkVal->QueryInterface(IID_IDispatch, d.outVoid()))) return argError(i, DISP_E_TYPEMISMATCH);
        out = d.get();  // the argument keeps the object alive for the call
        return S_OK;
    }
    return argError(i, DISP_E_TYPEMISMATCH);
}

// Writes back to a by-reference argument. One passed by value, or not at all, has nowhere to store
// the value, and that counts as success.
HRESULT DispCall::setRef(size_t i, const VARIANT& v)
{
    VARIANT* a = raw(i);
    if (!a || !(a->vt & VT_BYREF)) return S_OK;
    if (a->vt == (VT_BYREF | VT_VARIANT)) return a->pvarVal ? VariantCopy(a->pvarVal, &v) : E_INVALIDARG;
    // A typed reference: convert to its type.
    VARTYPE base = static_cast<VARTYPE>(a->vt & ~VT_BYREF);
    COleVariant c;
    HRESULT hr = VariantChangeType(&c, &v, VARIANT_ALPHABOOL, base);
    if (FAILED(hr)) return argError(i, hr);
    // The pointers in a VARIANT share a union, so types of equal representation share a case:
    // VT_DATE is written as a double, VT_CY as a 64-bit integer.
    switch (base) {
    case VT_I2: case VT_BOOL: *a->piVal = c.iVal; break;
    case VT_I4: case VT_ERROR: *a->plVal = c.lVal; break;
    case VT_R4: *a->pfltVal = c.fltVal; break;
    case VT_R8: case VT_DATE: *a->pdblVal = c.dblVal; break;
    case VT_CY: case VT_I8: *a->pllVal = c.llVal; break;
    case VT_UI1: *a->pbVal = c.bVal; break;
    // The new string moves to the caller's variable; marking c empty stops its destructor from
    // freeing it too.
    case VT_BSTR: SysFreeString(*a->pbstrVal); *a->pbstrVal = c.bstrVal; c.vt = VT_EMPTY; break;
    case VT_DISPATCH: case VT_UNKNOWN:
        if (*a->ppunkVal) (*a->ppunkVal)->Release();
        *a->ppunkVal = c.punkVal;
        c.vt = VT_EMPTY;
        break;
    default: return argError(i, DISP_E_TYPEMISMATCH);
    }
    return S_OK;
}

HRESULT DispCall::ret(const VARIANT& v)
{
    // A caller that passed no result does not want one, so the value is dropped without an error.
    if (!result_) return S_OK;
    return VariantCopy(result_, &v);
}

HRESULT DispCall::ret(COleVariant&& v)
{
    if (!result_) return S_OK;
    // Frees what an earlier ret may have stored; Detach then moves the value without copying it.
    VariantClear(result_);
    *result_ = v.Detach();
    return S_OK;
}

// Meant as a handler's return value: DISP_E_EXCEPTION sends the caller to the EXCEPINFO filled
// here. An empty source is replaced by the table's.
HRESULT DispCall::fail(HRESULT scode, std::u16string_view description, std::u16string_view source)
{
    fillException(info_, scode, description, source.empty() ? std::u16string_view(table_.source()) : source);
    return DISP_E_EXCEPTION;
}

// ---- DispatchObject --------------------------------------------------------------------------

HRESULT DispatchObject::QueryInterface(REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    // A table may hold GUID_NULL as its interface id; the last test keeps a request for GUID_NULL
    // from matching it.
    if (riid == IID_IUnknown || riid == IID_IDispatch || (riid == table_.iid() && !(riid == GUID_NULL))) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    return queryExtra(riid, object);
}

ULONG DispatchObject::AddRef() { return ++refs_; }

ULONG DispatchObject::Release()
{
    ULONG n = --refs_;
    // The object may be gone after onFinalRelease, so only the local n is used from here.
    if (n == 0) onFinalRelease();
    return n;
}

HRESULT DispatchObject::GetTypeInfoCount(UINT* count)
{
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT DispatchObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    return table_.getTypeInfo(index, info);
}

HRESULT DispatchObject::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!(riid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    return table_.getIDsOfNames(names, count, ids);
}

HRESULT DispatchObject::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* info, UINT* argErr)
{
    if (!(riid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    // Only member calls are refused after a disconnect; names and type information are still
    // answered.
    if (disconnected_) return RPC_E_DISCONNECTED;
    AddRef();  // a member may drop the caller's last reference
    // Handlers receive self as void*, made from a DispatchObject*. They must cast it back to that
    // type before going to a derived class, as the addresses can differ.
    HRESULT hr = table_.invoke(static_cast<DispatchObject*>(this), id, flags, params, result, info, argErr);
    Release();
    return hr;
}

// ---- enumerator ------------------------------------------------------------------------------

namespace {

// Walks a fixed list of values. Clones share the const list but have their own position, and pos_
// never passes the end.
class EnumVariant final : public IEnumVARIANT {
public:
    EnumVariant(std::shared_ptr<const std::vector<COleVariant>> items, size_t pos) : items_(std::move(items)), pos_(pos) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IEnumVARIANT) {
            *object = static_cast<IEnumVARIANT*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT Next(ULONG celt, VARIANT* out, ULONG* fetched) override
    {
        if (!out && celt) return E_POINTER;
        ULONG n = 0;
        // With 5 items and pos_ at 3, Next(4) fills two entries, reports 2 and answers S_FALSE;
        // the other entries stay untouched.
        while (n < celt && pos_ < items_->size()) {
            // The entry may be uninitialised memory, which VariantCopy would otherwise try to
            // clear.
            VariantInit(&out[n]);
            VariantCopy(&out[n], &(*items_)[pos_]);
            ++n;
            ++pos_;
        }
        if (fetched) *fetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override
    {
        size_t left = items_->size() - pos_;
        // Stops at the end: with 2 left, Skip(4) moves by 2 and answers S_FALSE, while Skip(2)
        // answers S_OK.
        pos_ += std::min<size_t>(left, celt);
        return celt <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        pos_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumVARIANT** out) override
    {
        if (!out) return E_POINTER;
        *out = new EnumVariant(items_, pos_);
        return S_OK;
    }

private:
    ~EnumVariant() override = default;
    std::shared_ptr<const std::vector<COleVariant>> items_;
    size_t pos_;
    std::atomic<ULONG> refs_{1};
};

}  // namespace

ComPtr<IEnumVARIANT> makeEnumVariant(std::vector<COleVariant> items)
{
    return ComPtr<IEnumVARIANT>::attach(
        new EnumVariant(std::make_shared<const std::vector<COleVariant>>(std::move(items)), 0));
}

// ---- calls from C++ --------------------------------------------------------------------------

HRESULT invokeById(IDispatch* object, DISPID id, WORD flags, std::vector<COleVariant> args,
                   COleVariant* result, EXCEPINFO* info)
{
    if (!object) return E_POINTER;
    // DISPPARAMS wants the last argument first, so f(1, 2) is sent as {2, 1}.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS p;
    p.cArgs = static_cast<UINT>(reversed.size());
    p.rgvarg = reversed.empty() ? nullptr : reversed.data();
    DISPID putId = DISPID_PROPERTYPUT;
    // The value of a put comes last in args and so lands in rgvarg[0], the entry named here. For
    // {index, value}, bind takes value as put_ and index as slot 0.
    if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) && p.cArgs) {
        p.cNamedArgs = 1;
        p.rgdispidNamedArgs = &putId;
    }
    COleVariant r;
    EXCEPINFO local;
    // Error details go to local when the caller gave no info; those in a given info stay there for
    // the caller to clear.
    HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &p, &r, info ? info : &local, nullptr);
    ClearExcepInfo(&local);
    if (result) *result = std::move(r);
    return hr;  // args still owns the values: reversed holds shallow copies
}

HRESULT invokeByName(IDispatch* object, std::u16string_view name, WORD flags, std::vector<COleVariant> args,
                     COleVariant* result, EXCEPINFO* info)
{
    if (!object) return E_POINTER;
    // GetIDsOfNames needs null-terminated, writable text, which a view does not promise.
    std::u16string n(name);
    LPOLESTR names[] = {n.data()};
    DISPID id;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    return invokeById(object, id, flags, std::move(args), result, info);
}

}  // namespace ole
