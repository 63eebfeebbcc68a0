// Scripting.Dictionary: keys of any scalar type or objects, kept in insertion order.
#include "platform/activescript/scrrun/scrrun.h"

#include "platform/ole/dispatch.h"

#include <cstdio>
#include <list>

namespace scrrun {

namespace {

using ole::DispCall;

// Returned by Add and by the Key setter, in both cases before anything in the dictionary has been
// changed.
constexpr HRESULT kKeyExists = CTL_E(457);
constexpr int kElementNotFound = 32811;

// Entries live in a linked list that gives the insertion order, and a hash map leads from the text
// form of a key to its list node. List iterators stay valid while other entries come and go, which
// is what lets the map store them. The two must change together: a node missing from the map can't
// be looked up, and a map entry without its node holds a dangling iterator.
class Dictionary : public ole::DispatchObject {
public:
    Dictionary() : DispatchObject(table()) {}
    static const ole::DispatchTable& table();

private:
    // The key keeps the type and spelling it was stored with, so Keys gives that back; the
    // normalised form is held only by the index.
    struct Entry {
        COleVariant key;
        COleVariant item;
    };

    // The identity of a key: numbers by value whatever their type, text by its characters
    // (without case in text mode), objects by their identity.
    HRESULT hashOf(const VARIANT& key, std::u16string& out) const
    {
        // The first character marks the kind of key, so the text "5" ("S5") and the number 5
        // ("#0x1.4p+2") are two different keys.
        switch (key.vt) {
        case VT_EMPTY: out = u"E"; return S_OK;
        case VT_NULL: out = u"N"; return S_OK;
        case VT_BSTR: {
            out = u"S";
            std::u16string_view s = ole::bstrView(key.bstrVal);
            if (textMode_) for (char16_t c : s) out.push_back(ole::foldCase(c));
            else out.append(s);
            return S_OK;
        }
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            // COM gives one IUnknown pointer per object whichever interface is asked, so two
            // interfaces of one object make the same key. A null reference leaves this null, so
            // null object keys share one hash.
            IUnknown* identity = nullptr;
            if (key.punkVal) {
                key.punkVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
                if (identity) identity->Release();  // the key variant keeps it alive
            }
            char buf[32];
            std::snprintf(buf, sizeof buf, "O%p", static_cast<void*>(identity));
            out.assign(buf, buf + std::char_traits<char>::length(buf));
            return S_OK;
        }
        default: {
            if (key.vt & VT_ARRAY) return DISP_E_TYPEMISMATCH;
            // Going through a double makes 1 as an integer and 1.0 as a double the same key. True
            // converts to -1 and so equals the number -1.
            COleVariant d;
            if (FAILED(VariantChangeType(&d, &key, VARIANT_NOVALUEPROP, VT_R8))) return DISP_E_TYPEMISMATCH;
            char buf[40];
            // Hexadecimal output is exact, so two doubles that differ in the last bit stay apart.
            // The test against 0 turns -0.0 into 0.0, which would otherwise print with a sign and
            // become a second zero key.
            std::snprintf(buf, sizeof buf, "#%a", d.dblVal == 0 ? 0.0 : d.dblVal);
            out.assign(buf, buf + std::char_traits<char>::length(buf));
            return S_OK;
        }
        }
    }

    std::list<Entry>::iterator find(const std::u16string& hash)
    {
        auto it = index_.find(hash);
        return it == index_.end() ? entries_.end() : it->second;
    }

    // The caller must have found the hash absent: emplace leaves an existing mapping alone, so a
    // duplicate would end up in the list but not in the index.
    std::list<Entry>::iterator insert(const std::u16string& hash, const VARIANT& key, const VARIANT& item)
    {
        entries_.push_back(Entry{COleVariant(key), COleVariant(item)});
        auto it = std::prev(entries_.end());
        index_.emplace(hash, it);
        return it;
    }

    COleVariant arrayOf(bool keys) const
    {
        SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(entries_.size()));
        COleVariant v;
        if (!psa) return v;
        // The new array isn't shared yet and its elements start as VT_EMPTY, so they can be filled
        // directly. An empty dictionary gives an array of no elements.
        auto* data = static_cast<VARIANT*>(psa->pvData);
        size_t k = 0;
        for (const Entry& e : entries_) VariantCopy(&data[k++], keys ? &e.key : &e.item);
        v.vt = VT_ARRAY | VT_VARIANT;
        v.parray = psa;
        return v;
    }

    // Item(key) get: a missing key is added with an empty item, as scripts rely on.
    HRESULT getItem(DispCall& c)
    {
        const VARIANT& key = c.value(0);
        std::u16string h;
        if (FAILED(hashOf(key, h))) return c.argError(0, DISP_E_TYPEMISMATCH);
        auto it = find(h);
        // Reading an unknown key therefore raises Count by one; Exists is the lookup that leaves
        // the dictionary as it was.
        if (it == entries_.end()) it = insert(h, key, COleVariant());
        return c.ret(it->item);
    }

    HRESULT putItem(DispCall& c)
    {
        const VARIANT& key = c.value(0);
        std::u16string h;
        if (FAILED(hashOf(key, h))) return c.argError(0, DISP_E_TYPEMISMATCH);
        COleVariant value;
        // Follows a by-reference variant, so the dictionary keeps the value itself and not a
        // pointer to the caller's variable.
        VariantCopyInd(&value, &c.putValue());
        // Setting an existing key replaces its item but keeps its stored key and its place in the
        // order; a new key goes to the end.
        auto it = find(h);
        if (it == entries_.end()) insert(h, key, value);
        else it->item = std::move(value);
        return S_OK;
    }

    HRESULT add(DispCall& c)
    {
        const VARIANT& key = c.value(0);
        std::u16string h;
        if (FAILED(hashOf(key, h))) return c.argError(0, DISP_E_TYPEMISMATCH);
        if (find(h) != entries_.end()) return kKeyExists;
        COleVariant item;
        VariantCopyInd(&item, &c.value(1));
        COleVariant k;
        VariantCopyInd(&k, &key);
        insert(h, k, item);
        return S_OK;
    }

    HRESULT renameKey(DispCall& c)
    {
        std::u16string from, to;
        if (FAILED(hashOf(c.value(0), from))) return c.argError(0, DISP_E_TYPEMISMATCH);
        const VARIANT& newKey = c.putValue();
        if (FAILED(hashOf(newKey, to))) return DISP_E_TYPEMISMATCH;
        auto it = find(from);
        if (it == entries_.end()) return elementNotFound(c);
        // Must come before the duplicate test, which would find the entry itself and report the
        // key as taken.
        if (to == from) return S_OK;
        if (find(to) != entries_.end()) return kKeyExists;
        // Only the index entry is replaced. The list node stays, so the renamed key keeps its item
        // and its position.
        index_.erase(from);
        VariantCopyInd(&it->key, &newKey);
        index_.emplace(to, it);
        return S_OK;
    }

    HRESULT remove(DispCall& c)
    {
        std::u16string h;
        if (FAILED(hashOf(c.value(0), h))) return c.argError(0, DISP_E_TYPEMISMATCH);
        auto it = find(h);
        if (it == entries_.end()) return elementNotFound(c);
        index_.erase(h);
        entries_.erase(it);
        return S_OK;
    }

    HRESULT setCompareMode(DispCall& c)
    {
        COleVariant v(c.putValue());
        if (FAILED(v.ChangeType(VT_I4))) return DISP_E_TYPEMISMATCH;
        if (v.lVal < 0) return CTL_E_ILLEGALFUNCTIONCALL;
        // Keys hashed in one mode would not be found in the other.
        if (!entries_.empty()) return CTL_E_ILLEGALFUNCTIONCALL;
        // Any value from 0 up is stored and read back, but just 1 turns on case folding; 2
        // compares like 0.
        compareMode_ = v.lVal;
        textMode_ = v.lVal == 1;
        return S_OK;
    }

    static HRESULT elementNotFound(DispCall& c) { return c.fail(CTL_E(kElementNotFound), u"Element not found"); }

    std::list<Entry> entries_;
    std::unordered_map<std::u16string, std::list<Entry>::iterator> index_;
    int32_t compareMode_ = 0;
    bool textMode_ = false;
};

const ole::DispatchTable& Dictionary::table()
{
    // Built once, on first use, and shared by the instances. It is not freed, so objects still
    // alive at exit keep a valid table.
    static const ole::DispatchTable* t = [] {
        auto* t = new ole::DispatchTable(u"Dictionary", ole::guidOf("{3C9E5D10-6A2F-4B7E-8C41-2F0D9B6A1E11}"));
        t->setSource(u"VBScript runtime error");
        t->property(u"Item", DISPID_VALUE, [](DispCall& c) { return c.self<Dictionary>().getItem(c); },
                    [](DispCall& c) { return c.self<Dictionary>().putItem(c); })
            .args({u"Key"});
        t->method(u"Add", 1, [](DispCall& c) { return c.self<Dictionary>().add(c); }).args({u"Key", u"Item"});
        t->property(u"Count", 2, [](DispCall& c) {
            return c.ret(static_cast<int32_t>(c.self<Dictionary>().entries_.size()));
        }).types(VT_I4);
        t->method(u"Exists", 3, [](DispCall& c) {
             std::u16string h;
             auto& d = c.self<Dictionary>();
             if (FAILED(d.hashOf(c.value(0), h))) return c.argError(0, DISP_E_TYPEMISMATCH);
             return c.retBool(d.find(h) != d.entries_.end());
         }).args({u"Key"}).types(VT_BOOL);
        t->method(u"Items", 4, [](DispCall& c) { return c.ret(c.self<Dictionary>().arrayOf(false)); });
        // The empty getter makes Key write-only; the put value is the new key and the argument is
        // the old one.
        t->property(u"Key", 5, {}, [](DispCall& c) { return c.self<Dictionary>().renameKey(c); }).args({u"Key"});
        t->method(u"Keys", 6, [](DispCall& c) { return c.ret(c.self<Dictionary>().arrayOf(true)); });
        t->method(u"Remove", 7, [](DispCall& c) { return c.self<Dictionary>().remove(c); }).args({u"Key"});
        t->method(u"RemoveAll", 8, [](DispCall& c) {
            auto& d = c.self<Dictionary>();
            d.index_.clear();
            d.entries_.clear();
            return S_OK;
        });
        t->property(u"CompareMode", 9, [](DispCall& c) { return c.ret(c.self<Dictionary>().compareMode_); },
                    [](DispCall& c) { return c.self<Dictionary>().setCompareMode(c); })
            .types(VT_I4);
        // The enumerator gets a copy of the keys, so a script may add or remove entries inside its
        // loop without disturbing it.
        t->property(u"_NewEnum", DISPID_NEWENUM, [](DispCall& c) {
            std::vector<COleVariant> keys;
            for (const Entry& e : c.self<Dictionary>().entries_) keys.push_back(e.key);
            ole::ComPtr<IEnumVARIANT> en = ole::makeEnumVariant(std::move(keys));
            return c.ret(COleVariant(static_cast<IUnknown*>(en.get())));
        });
        return t;
    }();
    return *t;
}

}  // namespace

IDispatch* createDictionary() { return new Dictionary; }

}  // namespace scrrun
