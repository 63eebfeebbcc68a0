/*
 * Keeps a process-wide table of creatable classes behind the COM functions and turns a ProgID or
 * CLSID into an object. registerClass fills the ProgID maps and adds a class object. createObject
 * goes the other way: ProgID to CLSID, then through CoCreateInstance and CoGetClassObject to a
 * class factory, whose CreateInstance runs the registered creator. Classes not held here are
 * looked for in the registry store or in another program's process. One mutex guards the maps and
 * the cookie counter, and class objects are called only after it is released.
 */
#include "platform/ole/classreg.h"

#include "platform/ole/endpoint_client.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

struct ClassObjectEntry {
    CLSID clsid;
    ole::ComPtr<IUnknown> object;
    DWORD flags;
};

// Several ProgIDs may lead to one class, but names keeps a single ProgID per class, the one
// ProgIDFromCLSID answers.
struct Registry {
    std::mutex lock;
    std::map<std::u16string, CLSID> progIds;   // folded ProgID -> class
    std::map<CLSID, std::u16string> names;     // class -> its ProgID as registered first
    std::map<DWORD, ClassObjectEntry> objects; // cookie -> class object
    // Starts at 1, which leaves 0 free as the failure answer of registerClass.
    DWORD nextCookie = 1;
};

Registry& registry()
{
    static Registry* r = new Registry;  // lives past static destruction of its users
    return *r;
}

std::u16string folded(std::u16string_view s)
{
    std::u16string r(s);
    for (char16_t& c : r) c = ole::foldCase(c);
    return r;
}

size_t olestrLen(LPCOLESTR s)
{
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// Adapts a creator function to IClassFactory. The count starts at one, and makeClassFactory hands
// that first reference to ComPtr::attach.
class FunctionFactory final : public IClassFactory {
public:
    explicit FunctionFactory(ole::ClassCreator c) : create_(std::move(c)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The count is taken from this very decrement: reading refs_ again could see another
        // thread's change or touch a deleted object.
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return create_(riid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    ~FunctionFactory() override = default;
    ole::ClassCreator create_;
    std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT CoInitialize(void*) { return S_OK; }
void CoUninitialize() {}
HRESULT OleInitialize(void*) { return S_OK; }
void OleUninitialize() {}
// malloc may answer null for zero bytes, which a caller would take for out of memory, so one byte
// is asked for instead.
void* CoTaskMemAlloc(size_t bytes) { return std::malloc(bytes ? bytes : 1); }
void CoTaskMemFree(void* p) { std::free(p); }

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid)
{
    if (!progId || !clsid) return E_INVALIDARG;
    std::u16string_view name(progId, olestrLen(progId));
    // Text that starts with a brace is parsed as a CLSID, without the maps or the lock.
    if (!name.empty() && name.front() == '{') return CLSIDFromString(progId, clsid);
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.progIds.find(folded(name));
    if (it != r.progIds.end()) {
        *clsid = it->second;
        return S_OK;
    }
    // A class of another program: its registration in the registry store.
    return ole::registeredClassOfProgID(name, clsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId)
{
    if (!progId) return E_INVALIDARG;
    *progId = nullptr;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.names.find(clsid);
    if (it == r.names.end()) return REGDB_E_CLASSNOTREG;
    // Leaves room for the terminator: a ProgID of 7 characters takes 8 units, 16 bytes.
    auto* out = static_cast<OLECHAR*>(CoTaskMemAlloc((it->second.size() + 1) * sizeof(OLECHAR)));
    if (!out) return E_OUTOFMEMORY;
    std::memcpy(out, it->second.data(), it->second.size() * sizeof(OLECHAR));
    out[it->second.size()] = 0;
    *progId = out;
    return S_OK;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD, DWORD flags, DWORD* cookie)
{
    if (!classObject || !cookie) return E_INVALIDARG;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    DWORD c = r.nextCookie++;
    r.objects[c] = ClassObjectEntry{clsid, ole::ComPtr<IUnknown>(classObject), flags};
    *cookie = c;
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    // Declared before the guard and so destroyed after it. A final Release may run code that calls
    // back into these functions and would deadlock on the non-recursive mutex.
    ole::ComPtr<IUnknown> released;  // released outside the lock
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.objects.find(cookie);
    if (it == r.objects.end()) return E_INVALIDARG;
    released = std::move(it->second.object);
    r.objects.erase(it);
    return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    // Holds its own reference, so a CoRevokeClassObject on another thread cannot destroy the class
    // object between the unlock and QueryInterface.
    ole::ComPtr<IUnknown> found;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        // The most recent registration wins.
        for (auto it = r.objects.rbegin(); it != r.objects.rend(); ++it)
            if (it->second.clsid == clsid) { found = it->second.object; break; }
    }
    if (found) return found->QueryInterface(riid, object);
    // Not served here: a program registered for the class serves it from its own process.
    if (context & CLSCTX_LOCAL_SERVER) return ole::getLocalServerClassObject(clsid, riid, object);
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    ole::ComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.outVoid());
    // E_NOINTERFACE here concerns IClassFactory, not riid, so it is changed to keep the caller
    // from blaming the interface it asked for.
    if (FAILED(hr)) return hr == E_NOINTERFACE ? CLASS_E_CLASSNOTAVAILABLE : hr;
    return factory->CreateInstance(outer, riid, object);
}

HRESULT OleRun(IUnknown* object) { return object ? S_OK : E_INVALIDARG; }

namespace ole {

HRESULT registerProgID(std::u16string_view progId, REFCLSID clsid, std::u16string_view versionIndependent)
{
    if (progId.empty()) return E_INVALIDARG;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.progIds[folded(progId)] = clsid;
    if (!versionIndependent.empty()) r.progIds[folded(versionIndependent)] = clsid;
    // emplace leaves a name the class already has: after App.Doc.1 and then App.Doc.2 for one
    // class, ProgIDFromCLSID still answers App.Doc.1.
    r.names.emplace(clsid, std::u16string(progId));
    return S_OK;
}

HRESULT unregisterProgID(std::u16string_view progId)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.progIds.find(folded(progId));
    if (it == r.progIds.end()) return S_FALSE;
    // Looked up while the ProgID entry still exists. The class loses its name only when that same
    // ProgID is removed; removing another alias keeps it.
    auto n = r.names.find(it->second);
    if (n != r.names.end() && equalsNoCase(n->second, progId)) r.names.erase(n);
    r.progIds.erase(it);
    return S_OK;
}

ComPtr<IClassFactory> makeClassFactory(ClassCreator create)
{
    return ComPtr<IClassFactory>::attach(new FunctionFactory(std::move(create)));
}

DWORD registerClass(REFCLSID clsid, std::u16string_view progId, ClassCreator create)
{
    if (!progId.empty() && FAILED(registerProgID(progId, clsid))) return 0;
    ComPtr<IClassFactory> f = makeClassFactory(std::move(create));
    DWORD cookie = 0;
    if (FAILED(CoRegisterClassObject(clsid, f.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie))) return 0;
    return cookie;
}

HRESULT createObject(std::u16string_view progId, IDispatch** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    // The view need not end in a null, which CLSIDFromProgID relies on to find the length.
    std::u16string name(progId);
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(name.c_str(), &clsid);
    if (FAILED(hr)) return hr;
    // CLSCTX_SERVER is 0x1 | 0x4 | 0x10 = 0x15. It includes the local server bit, so a class with
    // no object here is sought in another process.
    return CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch, reinterpret_cast<void**>(object));
}

}  // namespace ole
