// Dispatch objects built from a table of members: name, dispatch id, kind and callbacks.
// GetIDsOfNames compares names without case; Invoke places positional and named arguments,
// checks counts, routes property get/put/putref and turns errors into EXCEPINFO.
#pragma once
#include "platform/ole/typeinfo.h"
#include <atomic>
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>

namespace ole {

class DispCall;
class DispatchObject;
using DispHandler = std::function<HRESULT(DispCall&)>;

enum class MemberKind : uint8_t { Method, Property };

struct DispMember {
    std::u16string name;
    DISPID id = DISPID_UNKNOWN;
    MemberKind kind = MemberKind::Method;
    DispHandler call;    // method, or property get; none for a property: get not supported
    DispHandler put;     // property let; none: setting is refused as not supported
    DispHandler putRef;  // property set (Set x.P = obj); none: put serves it
    std::vector<std::u16string> params;  // names of the parameters, for named arguments
    std::vector<VARTYPE> paramTypes;     // for the type information only
    int required = 0;                    // arguments that must be given
    int maxArgs = -2;                    // -1: any number; -2: params.size()
    VARTYPE result = VT_VARIANT;         // for the type information only
    bool readOnlyIgnored = false;        // a put that is accepted and does nothing

    // Chained settings.
    DispMember& args(std::initializer_list<const char16_t*> names, int requiredCount = -1);
    DispMember& varargs() { maxArgs = -1; return *this; }
    DispMember& types(VARTYPE resultType, std::initializer_list<VARTYPE> params = {});
    DispMember& setter(DispHandler h) { put = std::move(h); return *this; }
    DispMember& setterRef(DispHandler h) { putRef = std::move(h); return *this; }
    DispMember& ignoreSet() { readOnlyIgnored = true; return *this; }
    int argLimit() const { return maxArgs == -2 ? static_cast<int>(params.size()) : maxArgs; }
};

// One table per class, built once and then only read.
class DispatchTable {
public:
    explicit DispatchTable(std::u16string typeName = {}, GUID iid = GUID_NULL)
        : typeName_(std::move(typeName)), iid_(iid) {}
    DispatchTable(const DispatchTable&) = delete;
    DispatchTable& operator=(const DispatchTable&) = delete;

    DispMember& method(std::u16string name, DISPID id, DispHandler h);
    DispMember& property(std::u16string name, DISPID id, DispHandler get, DispHandler put = {});
    DispMember& add(DispMember m);

    const DispMember* find(DISPID id) const;
    const DispMember* find(std::u16string_view name) const;
    const std::deque<DispMember>& members() const { return members_; }
    const std::u16string& typeName() const { return typeName_; }
    const GUID& iid() const { return iid_; }
    // Shown as EXCEPINFO.bstrSource of errors raised by the members; empty by default.
    void setSource(std::u16string s) { source_ = std::move(s); }
    const std::u16string& source() const { return source_; }

    // The type information of the table (TKIND_DISPATCH, one function per method and per
    // property accessor).
    std::shared_ptr<const TypeDesc> typeDesc() const;
    // A type information given to clients instead of the one built from the table.
    void setTypeInfo(std::shared_ptr<const TypeDesc> t) { desc_ = std::move(t); }

    // The IDispatch operations over the table, for objects that carry their own reference
    // count (the framework's command targets). self is handed to the callbacks (see
    // DispCall::self for the pointer to pass).
    HRESULT getIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const;
    HRESULT invoke(void* self, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* info, UINT* argErr) const;
    HRESULT getTypeInfo(UINT index, ITypeInfo** info) const;

private:
    std::u16string typeName_;
    GUID iid_;
    std::u16string source_;
    std::deque<DispMember> members_;
    std::unordered_map<DISPID, size_t> byId_;
    std::unordered_map<std::u16string, size_t> byName_;  // folded names
    mutable std::shared_ptr<const TypeDesc> desc_;
    mutable std::atomic<bool> descBuilt_{false};
};

// An error a member raises; Invoke answers DISP_E_EXCEPTION with it in the EXCEPINFO.
struct DispatchException : std::runtime_error {
    DispatchException(HRESULT code, std::u16string desc, std::u16string src = {}, WORD number = 0)
        : std::runtime_error("dispatch exception"), scode(code), description(std::move(desc)),
          source(std::move(src)), wCode(number) {}
    HRESULT scode;
    std::u16string description;
    std::u16string source;
    WORD wCode;
};

// One call as a member sees it. Argument indices count from 0 in the order of the
// declaration; named arguments are placed at their positions.
class DispCall {
public:
    DispCall(void* self, const DispatchTable& table, const DispMember& member, WORD flags,
             VARIANT* result, EXCEPINFO* info, UINT* argErr);
    DispCall(const DispCall&) = delete;
    DispCall& operator=(const DispCall&) = delete;

    // The object the call is for. A class that names `using DispatchBase = B;` is handed to
    // DispatchTable::invoke as a B* (DispatchObject does so for itself), so members of classes
    // derived from B find their object whatever the layout of the derivation.
    template <class T>
    T& self() const
    {
        if constexpr (requires { typename T::DispatchBase; })
            return *static_cast<T*>(static_cast<typename T::DispatchBase*>(self_));
        else
            return *static_cast<T*>(self_);
    }
    WORD flags() const { return flags_; }
    bool isPut() const { return (flags_ & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }
    bool isPutRef() const { return (flags_ & DISPATCH_PROPERTYPUTREF) != 0; }
    const DispMember& member() const { return member_; }

    size_t count() const { return slots_.size(); }  // highest given index + 1
    // Given and not the missing-argument marker.
    bool has(size_t i) const;
    // The argument as passed (possibly by reference); null when not given.
    VARIANT* raw(size_t i) const { return i < slots_.size() ? slots_[i] : nullptr; }
    // The argument's value, seen through a reference; an empty variant when not given.
    const VARIANT& value(size_t i);
    // The value of a property put.
    const VARIANT& putValue();

    // Conversions by the script language's rules; failures are recorded against the argument.
    HRESULT get(size_t i, VARTYPE vt, COleVariant& out);
    HRESULT get(size_t i, std::u16string& out);
    HRESULT get(size_t i, int32_t& out);
    HRESULT get(size_t i, double& out);
    HRESULT get(size_t i, bool& out);
    // An object argument (Nothing gives null): borrowed, not add-ref'ed.
    HRESULT get(size_t i, IDispatch*& out);
    // Optional arguments: the fallback when not given.
    template <class T>
    HRESULT getOr(size_t i, T& out, const T& fallback)
    {
        if (!has(i)) { out = fallback; return S_OK; }
        return get(i, out);
    }
    // Writes through a by-reference argument; does nothing for one passed by value.
    HRESULT setRef(size_t i, const VARIANT& v);

    // Results (ignored when the caller wants none).
    HRESULT ret(const VARIANT& v);
    HRESULT ret(COleVariant&& v);
    HRESULT ret(std::u16string_view s) { return ret(COleVariant(s)); }
    HRESULT ret(const std::u16string& s) { return ret(COleVariant(std::u16string_view(s))); }
    HRESULT ret(const char16_t* s) { return ret(COleVariant(std::u16string_view(s))); }
    HRESULT ret(int32_t v) { return ret(COleVariant(v)); }
    HRESULT ret(double v) { return ret(COleVariant(v)); }
    HRESULT retBool(bool v) { return ret(COleVariant::fromBool(v)); }
    HRESULT retObject(IDispatch* p) { return ret(COleVariant(p)); }  // adds a reference
    VARIANT* result() { return result_; }

    // Raises an error: fills the EXCEPINFO, answers DISP_E_EXCEPTION.
    HRESULT fail(HRESULT scode, std::u16string_view description, std::u16string_view source = {});
    // Reports hr against argument i (for DISP_E_TYPEMISMATCH and similar).
    HRESULT argError(size_t i, HRESULT hr);

private:
    friend class DispatchTable;
    HRESULT bind(DISPPARAMS* params);

    void* self_;
    const DispatchTable& table_;
    const DispMember& member_;
    WORD flags_;
    VARIANT* result_;
    EXCEPINFO* info_;
    UINT* argErr_;
    std::vector<VARIANT*> slots_;
    std::vector<UINT> rgIndex_;  // rgvarg index of each slot, for argErr
    VARIANT* put_ = nullptr;
    std::unique_ptr<std::deque<COleVariant>> scratch_;  // made on first use: most calls need none
    COleVariant& scratch();
    COleVariant empty_;
    COleVariant discard_;
};

// An automation object over a table: reference counted, answers IUnknown, IDispatch and the
// table's interface id. Created with one reference held by the creator.
class DispatchObject : public IDispatch {
public:
    using DispatchBase = DispatchObject;
    explicit DispatchObject(const DispatchTable& table) : table_(table) {}
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* info, UINT* argErr) override;

    const DispatchTable& table() const { return table_; }

protected:
    ~DispatchObject() override = default;
    // Further interfaces of a derived class.
    virtual HRESULT queryExtra(REFIID riid, void** object) { return E_NOINTERFACE; }
    // The last reference is gone; by default the object deletes itself.
    virtual void onFinalRelease() { delete this; }
    // The object's owner is done with it while clients may still hold references: their calls
    // answer RPC_E_DISCONNECTED from now on, and the last Release frees the object.
    void disconnect() { disconnected_ = true; }

private:
    const DispatchTable& table_;
    std::atomic<ULONG> refs_{1};
    std::atomic<bool> disconnected_{false};
};

// An enumerator over a snapshot of values (For Each over a collection).
ComPtr<IEnumVARIANT> makeEnumVariant(std::vector<COleVariant> items);

// Calls from C++: args in natural order (the first argument first).
HRESULT invokeByName(IDispatch* object, std::u16string_view name, WORD flags,
                     std::vector<COleVariant> args, COleVariant* result = nullptr,
                     EXCEPINFO* info = nullptr);
HRESULT invokeById(IDispatch* object, DISPID id, WORD flags, std::vector<COleVariant> args,
                   COleVariant* result = nullptr, EXCEPINFO* info = nullptr);

}  // namespace ole
