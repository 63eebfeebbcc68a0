/*
 * Wraps plain type descriptions in reference-counted COM objects, so that callers can read them
 * through ITypeInfo and ITypeLib. A library object makes a fresh type object on each successful
 * GetTypeInfo call; that object shares its description and holds a reference on the library, while
 * the library keeps none back, so no cycle forms. Functions are found by the id in their
 * description, constants by an id computed from their position. Attribute and descriptor structs
 * are heap blocks that must come back through the matching Release method. The free functions at
 * the end create the objects, recover a description or gather constants.
 */
#include "platform/ole/typeinfo.h"

#include <atomic>

namespace ole {

namespace {

// The count starts at 1, owned by whoever called new. That is why the factories below use
// ComPtr::attach and why GetTypeInfo stores a new object in its out parameter without an AddRef.
template <class Base>
class RefCounted : public Base {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The result is kept in a local because refs_ is gone after delete this. The decrement is
        // atomic, so just one caller sees zero and the object is deleted once.
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

protected:
    std::atomic<ULONG> refs_{1};
};

// A null out means the caller does not want that string. Otherwise the caller owns the new BSTR
// and has to free it.
void setOut(BSTR* out, std::u16string_view s)
{
    if (out) *out = allocBstr(s);
}

class TypeLibImpl;

class TypeInfoImpl final : public RefCounted<ITypeInfo> {
public:
    // lib is null for a type that stands alone. Otherwise the reference taken here keeps the
    // library alive until the destructor gives it back.
    TypeInfoImpl(std::shared_ptr<const TypeDesc> t, ITypeLib* lib, UINT index) : t_(std::move(t)), lib_(lib), index_(index)
    {
        if (lib_) lib_->AddRef();
    }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeInfo) {
            *object = static_cast<ITypeInfo*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT GetTypeAttr(TYPEATTR** attr) override
    {
        if (!attr) return E_POINTER;
        auto* a = new TYPEATTR;
        a->guid = t_->guid;
        a->typekind = t_->kind;
        // These counts are the limits for the indexes that GetFuncDesc and GetVarDesc accept;
        // typeLibConstants loops up to cVars.
        a->cFuncs = static_cast<WORD>(t_->funcs.size());
        a->cVars = static_cast<WORD>(t_->consts.size());
        a->cImplTypes = static_cast<WORD>(t_->interfaces.size());
        *attr = a;
        return S_OK;
    }
    void ReleaseTypeAttr(TYPEATTR* attr) override { delete attr; }

    HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) override
    {
        if (!desc) return E_POINTER;
        *desc = nullptr;
        if (index >= t_->funcs.size()) return TYPE_E_ELEMENTNOTFOUND;
        const FuncInfo& f = t_->funcs[index];
        auto* d = new FUNCDESC;
        d->memid = f.id;
        d->invkind = f.kind;
        d->cParams = static_cast<SHORT>(f.params.size());
        d->cParamsOpt = f.optional;
        d->elemdescFunc.tdesc.vt = f.result;
        if (!f.params.empty()) {
            d->lprgelemdescParam = new ELEMDESC[f.params.size()];
            for (size_t k = 0; k < f.params.size(); ++k) {
                // paramTypes may be shorter than params. With two names and the single type I4,
                // the second parameter is reported as VT_VARIANT.
                d->lprgelemdescParam[k].tdesc.vt = k < f.paramTypes.size() ? f.paramTypes[k] : VARTYPE(VT_VARIANT);
                // Optional parameters are the trailing ones: with 3 parameters and optional 1, k =
                // 2 gives 2 + 1 >= 3 and is flagged, while k = 1 gives 2 and is not. The test for
                // > 0 has to come first, because -1 would wrap to a huge size_t; with -1 no
                // parameter is flagged and cParamsOpt alone tells the caller.
                bool opt = f.optional > 0 && k + static_cast<size_t>(f.optional) >= f.params.size();
                d->lprgelemdescParam[k].paramdesc.wParamFlags = PARAMFLAG_FIN | (opt ? PARAMFLAG_FOPT : 0);
            }
        }
        *desc = d;
        return S_OK;
    }
    void ReleaseFuncDesc(FUNCDESC* desc) override
    {
        if (!desc) return;
        // The array came from its own new[], so it is freed separately, and before the descriptor
        // that points to it.
        delete[] desc->lprgelemdescParam;
        delete desc;
    }

    HRESULT GetVarDesc(UINT index, VARDESC** desc) override
    {
        if (!desc) return E_POINTER;
        *desc = nullptr;
        if (index >= t_->consts.size()) return TYPE_E_ELEMENTNOTFOUND;
        auto* d = new VARDESC;
        // Constants carry no id of their own, so one is made from the index: index 2 gives
        // 0x40000002. findConst and GetIDsOfNames use the same base, so the three must change
        // together.
        d->memid = static_cast<MEMBERID>(0x40000000 + index);
        d->varkind = VAR_CONST;
        d->lpvarValue = new COleVariant(t_->consts[index].value);
        d->elemdescVar.tdesc.vt = t_->consts[index].value.vt;
        *desc = d;
        return S_OK;
    }
    void ReleaseVarDesc(VARDESC* desc) override
    {
        if (!desc) return;
        // Cast back to the type GetVarDesc allocated, so that delete runs the COleVariant
        // destructor.
        delete static_cast<COleVariant*>(desc->lpvarValue);
        delete desc;
    }

    // Gives the member name first, then its parameters in order, cut off at maxNames: for a
    // function with three parameters and maxNames 2 the caller gets the name and the first
    // parameter, and *count is 2. The caller frees the strings. Functions are tried before
    // constants and the first with the id wins, so accessors that share an id answer with the
    // names of the one listed first.
    HRESULT GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) override
    {
        if (!names || !count) return E_POINTER;
        *count = 0;
        const FuncInfo* f = findFunc(memid);
        if (f) {
            if (maxNames == 0) return S_OK;
            names[(*count)++] = allocBstr(f->name);
            for (const std::u16string& p : f->params) {
                if (*count >= maxNames) break;
                names[(*count)++] = allocBstr(p);
            }
            return S_OK;
        }
        if (const ConstInfo* c = findConst(memid)) {
            if (maxNames) names[(*count)++] = allocBstr(c->name);
            return S_OK;
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }

    // names[0] is the member and the rest are its parameters, whose ids are their zero-based
    // positions. An unknown name does not stop the work: its id becomes MEMBERID_NIL, the others
    // are still filled in, and the result is DISP_E_UNKNOWNNAME.
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override
    {
        if (!names || !ids) return E_POINTER;
        if (count == 0) return S_OK;
        HRESULT hr = S_OK;
        const FuncInfo* found = nullptr;
        std::u16string_view n0 = names[0] ? std::u16string_view(names[0]) : std::u16string_view();
        for (const FuncInfo& f : t_->funcs)
            if (equalsNoCase(f.name, n0)) { found = &f; break; }
        ids[0] = found ? found->id : MEMBERID_NIL;
        if (!found) {
            // There is no break here, so among constants of the same name the last one wins,
            // whereas the function search above stops at its first match.
            for (size_t k = 0; k < t_->consts.size(); ++k)
                if (equalsNoCase(t_->consts[k].name, n0)) ids[0] = static_cast<MEMBERID>(0x40000000 + k);
            if (ids[0] == MEMBERID_NIL) hr = DISP_E_UNKNOWNNAME;
        }
        for (UINT k = 1; k < count; ++k) {
            ids[k] = MEMBERID_NIL;
            // found is null when names[0] is a constant or unknown; further names then stay
            // unresolved.
            if (found && names[k])
                for (size_t p = 0; p < found->params.size(); ++p)
                    if (equalsNoCase(found->params[p], std::u16string_view(names[k]))) ids[k] = static_cast<MEMBERID>(p);
            if (ids[k] == MEMBERID_NIL) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }

    // MEMBERID_NIL asks about the type itself. For an unknown id the help outputs are cleared but
    // name and doc are left untouched.
    HRESULT GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) override
    {
        if (helpContext) *helpContext = 0;
        if (helpFile) *helpFile = nullptr;
        if (memid == MEMBERID_NIL) {
            setOut(name, t_->name);
            setOut(doc, t_->doc);
            return S_OK;
        }
        if (const FuncInfo* f = findFunc(memid)) {
            setOut(name, f->name);
            setOut(doc, f->doc);
            return S_OK;
        }
        if (const ConstInfo* c = findConst(memid)) {
            setOut(name, c->name);
            if (doc) *doc = nullptr;
            return S_OK;
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }

    HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override
    {
        // A type made by makeTypeInfo has no library to report.
        if (!lib_) return E_NOTIMPL;
        if (lib) {
            *lib = lib_;
            lib_->AddRef();
        }
        if (index) *index = index_;
        return S_OK;
    }

private:
    // Private, so the object ends through Release, whose delete arrives here by way of the virtual
    // destructor.
    ~TypeInfoImpl() override
    {
        if (lib_) lib_->Release();
    }
    const FuncInfo* findFunc(MEMBERID id) const
    {
        for (const FuncInfo& f : t_->funcs)
            if (f.id == id) return &f;
        return nullptr;
    }
    const ConstInfo* findConst(MEMBERID id) const
    {
        // Widened to 64 bits first, since subtracting from a very negative id would overflow 32.
        // For 0x40000002 k is 2; for -4 it is negative and nothing matches.
        int64_t k = static_cast<int64_t>(id) - 0x40000000;
        if (k < 0 || k >= static_cast<int64_t>(t_->consts.size())) return nullptr;
        return &t_->consts[static_cast<size_t>(k)];
    }

    std::shared_ptr<const TypeDesc> t_;
    ITypeLib* lib_;
    UINT index_;
};

// TypeLibImpl answers this id in QueryInterface, which lets typeLibDescOf recognise its own
// objects before it casts.
const IID kTypeLibImplIid = guidOf("{6B7C1E52-3D0A-4F8E-9A51-7E2D04C1B8F3}");

class TypeLibImpl final : public RefCounted<ITypeLib> {
public:
    explicit TypeLibImpl(std::shared_ptr<const TypeLibDesc> d) : d_(std::move(d)) {}

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeLib || riid == kTypeLibImplIid) {
            *object = static_cast<ITypeLib*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    UINT GetTypeInfoCount() override { return static_cast<UINT>(d_->types.size()); }
    HRESULT GetTypeInfo(UINT index, ITypeInfo** info) override
    {
        if (!info) return E_POINTER;
        *info = nullptr;
        if (index >= d_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
        *info = new TypeInfoImpl(d_->types[index], this, index);
        return S_OK;
    }
    HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) override
    {
        if (!kind) return E_POINTER;
        if (index >= d_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
        *kind = d_->types[index]->kind;
        return S_OK;
    }
    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) override
    {
        if (!info) return E_POINTER;
        *info = nullptr;
        // The first type with the guid wins. Going through GetTypeInfo gives the new object its
        // index and its reference to this library.
        for (size_t k = 0; k < d_->types.size(); ++k)
            if (d_->types[k]->guid == guid) return GetTypeInfo(static_cast<UINT>(k), info);
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetLibAttr(TLIBATTR** attr) override
    {
        if (!attr) return E_POINTER;
        auto* a = new TLIBATTR;
        a->guid = d_->libid;
        a->lcid = d_->lcid;
        a->wMajorVerNum = d_->major;
        a->wMinorVerNum = d_->minor;
        *attr = a;
        return S_OK;
    }
    void ReleaseTLibAttr(TLIBATTR* attr) override { delete attr; }
    HRESULT GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) override
    {
        if (helpContext) *helpContext = 0;
        if (helpFile) *helpFile = nullptr;
        // -1 stands for the library itself; 0 and up select a type.
        if (index == -1) {
            setOut(name, d_->name);
            setOut(doc, d_->doc);
            return S_OK;
        }
        if (index < 0 || static_cast<size_t>(index) >= d_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
        setOut(name, d_->types[static_cast<size_t>(index)]->name);
        setOut(doc, d_->types[static_cast<size_t>(index)]->doc);
        return S_OK;
    }

    const std::shared_ptr<const TypeLibDesc>& desc() const { return d_; }

private:
    std::shared_ptr<const TypeLibDesc> d_;
};

}  // namespace

ComPtr<ITypeInfo> makeTypeInfo(std::shared_ptr<const TypeDesc> type)
{
    // TypeInfoImpl reads its description without a check, so a null one has to be stopped here.
    if (!type) return {};
    return ComPtr<ITypeInfo>::attach(new TypeInfoImpl(std::move(type), nullptr, 0));
}

ComPtr<ITypeLib> makeTypeLib(std::shared_ptr<const TypeLibDesc> lib)
{
    if (!lib) return {};
    return ComPtr<ITypeLib>::attach(new TypeLibImpl(std::move(lib)));
}

std::shared_ptr<const TypeLibDesc> typeLibDescOf(ITypeLib* lib)
{
    if (!lib) return nullptr;
    void* p = nullptr;
    if (FAILED(lib->QueryInterface(kTypeLibImplIid, &p)) || !p) return nullptr;
    // QueryInterface stored an ITypeLib*, so the void* must go back to exactly that type before
    // the downcast.
    auto* impl = static_cast<TypeLibImpl*>(static_cast<ITypeLib*>(p));
    // Copied before the reference is given up; the result then stays valid even after the library
    // object is gone.
    std::shared_ptr<const TypeLibDesc> d = impl->desc();
    impl->Release();
    return d;
}

// Uses the interfaces alone, so it also takes libraries that were not made here. It does not check
// the type kind: a type with constants contributes whatever it is, in library order, and duplicate
// names are kept. Items that fail to load are skipped.
std::vector<ConstInfo> typeLibConstants(ITypeLib* lib)
{
    std::vector<ConstInfo> out;
    if (!lib) return out;
    UINT n = lib->GetTypeInfoCount();
    for (UINT k = 0; k < n; ++k) {
        ComPtr<ITypeInfo> ti;
        if (FAILED(lib->GetTypeInfo(k, ti.out())) || !ti) continue;
        TYPEATTR* attr = nullptr;
        if (FAILED(ti->GetTypeAttr(&attr))) continue;
        // Read now, because attr may not be touched once it is released.
        WORD vars = attr->cVars;
        ti->ReleaseTypeAttr(attr);
        for (UINT v = 0; v < vars; ++v) {
            VARDESC* vd = nullptr;
            if (FAILED(ti->GetVarDesc(v, &vd))) continue;
            if (vd->varkind == VAR_CONST && vd->lpvarValue) {
                BSTR name = nullptr;
                UINT got = 0;
                if (SUCCEEDED(ti->GetNames(vd->memid, &name, 1, &got)) && got) {
                    // Name and value are both copied, as the string is freed and the descriptor
                    // released right after.
                    out.push_back({std::u16string(bstrView(name)), COleVariant(*vd->lpvarValue)});
                    SysFreeString(name);
                }
            }
            ti->ReleaseVarDesc(vd);
        }
    }
    return out;
}

}  // namespace ole
