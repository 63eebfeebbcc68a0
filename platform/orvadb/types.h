// Basic types of the object database: texts, class ids, the object base, the reference holder
// and the reference-counted handles. Light on purpose: included nearly everywhere.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

using MString = std::u16string;
using DbObjectClass = uint16_t;

class ODB;
class ODBObject;
class ODBReference;

namespace orvadb {
class SlabArena;
struct ClassMeta;
struct MemberMeta;
struct ObjectExtras;
std::string toUtf8(std::u16string_view s);
MString fromUtf8(std::string_view s);
}

// Every object of the model. The object owns its attribute values (slots numbered by its class
// meta; only the present ones are stored) and is shared through an intrusive atomic count. The tree
// holds one reference per child; handles hold one each; undo steps hold removed objects.
class ODBObject {
public:
    void AddRef() const { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() const;
    uint32_t getRefCount() const { return m_refs.load(std::memory_order_relaxed); }

    DbObjectClass getClassId() const { return m_class; }
    // This object when it is of class c or of a class derived from c, else null. No reference taken.
    ODBObject* cast(DbObjectClass c);
    const ODBObject* cast(DbObjectClass c) const;
    bool isA(DbObjectClass c) const;
    const orvadb::ClassMeta* getClassMeta() const;

    // Object id: stable for the life of the database file, unique in it.
    uint32_t getId() const { return m_id; }
    // Owner in the tree, null for the root and for objects not (or no longer) in the tree.
    ODBObject* getParent() const { return m_parent; }
    ODB* getDatabase() const;
    // "<Class::ShortName>" per level, outermost first; the root contributes nothing. The second
    // and later siblings of one class and name carry their order: "<Class#2::ShortName>".
    MString getPath() const;
    // Short name of a named object (class 3), empty otherwise.
    MString getShortName() const;
    void setShortName(std::u16string_view name);

    // Generic child lists: every LIST and CHILD member of the class, in member order.
    uint32_t getListCount() const;
    DbObjectClass getListClass(uint32_t list) const;   // item class of list `list`
    uint32_t getChildCount(uint32_t list) const;
    ODBObject* getChild(uint32_t list, uint32_t index) const;   // borrowed
    // The member of the owner that holds this object (null for the root or a detached object).
    const orvadb::MemberMeta* getOwnerMember() const;
    // 0-based index in the owner's list (0 for a CHILD member), -1 when detached.
    int getIndexInOwner() const;
    bool isAttached() const { return (m_flags & kAttached) != 0; }

    // Raise this object's references as messages (kind 1) to the event callback.
    void report() const;

    // Internal layout; do not use outside the engine.
    static constexpr uint16_t kAttached = 1;
    static constexpr uint16_t kDirty = 2;      // attributes changed since the last write
    static constexpr uint16_t kStored = 4;     // has a row in the file
    static constexpr uint16_t kSlab = 8;       // memory from a load's slab

protected:
    ODBObject() = default;
    ODBObject(const ODBObject&) = delete;
    ODBObject& operator=(const ODBObject&) = delete;

public:
    mutable std::atomic<uint32_t> m_refs{0};
    uint32_t m_id = 0;
    DbObjectClass m_class = 0;
    uint16_t m_ownerSlot = 0xFFFF;
    uint16_t m_db = 0;          // index into the table of open databases, 0 = none
    uint16_t m_flags = 0;
    ODBObject* m_parent = nullptr;
    orvadb::ObjectExtras* m_extras = nullptr;   // lexical forms and foreign XML, rarely present
    void* m_vals = nullptr;     // the present members only: slot numbers and values (object.cpp)
};

// A reference holder: one ODXLINK / SNREF / SNPATHREF of an object. Owned by its object's slot
// and counted like objects.
class ODBReference {
public:
    enum Kind : uint32_t { None = 0, SnPathRef = 16, SnRef = 32, OdxLink = 128 };
    enum State : uint32_t { Empty = 0, Unresolved = 64, Resolved = 128 };

    void AddRef() const { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() const;

    uint32_t getKind() const { return m_kind; }
    // 128 resolved, 64 set but unresolvable, 0 empty.
    uint32_t getState() const;
    MString getIdRef() const;
    MString getDocRef() const;
    MString getDocType() const;
    MString getRevision() const;
    MString getSnRef() const;
    MString getSnPathRef() const;
    // Text naming the target for display: ID-REF (with "DOCREF::" in front), SNREF or SNPATHREF.
    MString getTargetText() const;
    // What a paste matches the reference by: for a copy that does not resolve in its database,
    // the path text its target had where it last resolved; else getTargetText.
    MString getPasteTargetText() const;

    void setOdxLink(std::u16string_view idRef, std::u16string_view docRef = {},
                    std::u16string_view docType = {}, std::u16string_view revision = {});
    void setSnRef(std::u16string_view shortName);
    void setSnPathRef(std::u16string_view path);
    // Resolved target with a reference for the caller, null when unresolvable or empty.
    ODBObject* getTarget() const;
    // Points the holder at obj (ODXLINK when obj has an ID and the holder allows it, else SNREF);
    // null clears it.
    bool setTarget(ODBObject* obj);
    void reset();

    // Class of the resolved target, 0 when unresolvable.
    DbObjectClass getTargetClass() const;
    ODBObject* getOwner() const { return m_owner; }
    const orvadb::MemberMeta* getMember() const;

    // All texts and the kind at once, for readers, writers and copies.
    struct Data {
        uint32_t kind = 0;
        MString idRef, docRef, docType, revision, snRef, snPathRef;
        bool operator==(const Data&) const = default;
    };
    Data data() const;
    void assign(const Data& d);   // a recorded change, with its event

    // Internal layout; do not use outside the engine. The texts are packed into one block:
    // a 32-bit length per text present (bit i of m_mask: text i, in the order of Data), then the
    // UTF-16 contents.
    ODBReference() = default;
    ODBReference(const ODBReference&) = delete;
    ODBReference& operator=(const ODBReference&) = delete;
    ~ODBReference();
    void setRaw(const Data& d);
    // six texts; the block comes from arena when one is given
    void setPacked(uint32_t kind, const std::u16string_view* texts, orvadb::SlabArena* arena = nullptr);
    std::u16string_view text(int i) const;

    mutable std::atomic<uint32_t> m_refs{0};
    uint8_t m_kind = 0;
    uint8_t m_mask = 0;           // bits 0-5 texts present, 6 holder and 7 texts in a slab
    uint16_t m_slot = 0xFFFF;     // the owner's member that holds it
    ODBObject* m_owner = nullptr;
    void* m_texts = nullptr;
};

// Generic handle: null or one owned reference.
class ODBObjectPtr {
public:
    ODBObjectPtr() = default;
    ODBObjectPtr(ODBObject* p, bool addRef = true) : m_p(p) { if (m_p && addRef) m_p->AddRef(); }
    ODBObjectPtr(const ODBObjectPtr& o) : m_p(o.m_p) { if (m_p) m_p->AddRef(); }
    ODBObjectPtr(ODBObjectPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ~ODBObjectPtr() { if (m_p) m_p->Release(); }
    ODBObjectPtr& operator=(const ODBObjectPtr& o) { return assign(o.m_p); }
    ODBObjectPtr& operator=(ODBObjectPtr&& o) noexcept { std::swap(m_p, o.m_p); return *this; }
    ODBObjectPtr& operator=(ODBObject* p) { return assign(p); }

    ODBObject* operator->() const { return m_p; }
    ODBObject& operator*() const { return *m_p; }
    ODBObject* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator!() const { return m_p == nullptr; }
    bool operator==(const ODBObjectPtr& o) const { return m_p == o.m_p; }
    bool operator==(const ODBObject* o) const { return m_p == o; }
    // Gives up the reference without releasing it.
    ODBObject* detach() { ODBObject* p = m_p; m_p = nullptr; return p; }

private:
    ODBObjectPtr& assign(ODBObject* p) {
        if (p) p->AddRef();
        ODBObject* old = m_p;
        m_p = p;
        if (old) old->Release();
        return *this;
    }
    ODBObject* m_p = nullptr;
};

// Reference-holder handle.
class ODBReferencePtr {
public:
    ODBReferencePtr() = default;
    ODBReferencePtr(ODBReference* p, bool addRef = true) : m_p(p) { if (m_p && addRef) m_p->AddRef(); }
    ODBReferencePtr(const ODBReferencePtr& o) : m_p(o.m_p) { if (m_p) m_p->AddRef(); }
    // Moves keep containers of handles (the undo steps) from copying them when they grow.
    ODBReferencePtr(ODBReferencePtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ODBReferencePtr& operator=(ODBReferencePtr&& o) noexcept {
        if (this != &o) {
            ODBReference* old = m_p;
            m_p = o.m_p;
            o.m_p = nullptr;
            if (old) old->Release();
        }
        return *this;
    }
    ~ODBReferencePtr() { if (m_p) m_p->Release(); }
    ODBReferencePtr& operator=(const ODBReferencePtr& o) {
        if (o.m_p) o.m_p->AddRef();
        ODBReference* old = m_p;
        m_p = o.m_p;
        if (old) old->Release();
        return *this;
    }
    ODBReference* operator->() const { return m_p; }
    ODBReference* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator!() const { return m_p == nullptr; }
    bool operator==(const ODBReferencePtr& o) const { return m_p == o.m_p; }
    bool operator<(const ODBReferencePtr& o) const { return m_p < o.m_p; }

private:
    ODBReference* m_p = nullptr;
};

// Typed handle over interface I of class id C. Every Omx interface derives from ODBObject
// without adding data, so the object and the interface share one address; I need not be
// complete where a handle is only passed around.
template <class I, DbObjectClass C>
class OmxPtr {
public:
    static constexpr DbObjectClass classId = C;

    OmxPtr() = default;
    // T form: adopt (addRef false) or share a typed pointer.
    OmxPtr(I* p, bool addRef) : m_p(reinterpret_cast<ODBObject*>(p)) { if (m_p && addRef) m_p->AddRef(); }
    // O form: o cast to C; null when o is null or of another class.
    explicit OmxPtr(ODBObject* o, bool addRef = true) : m_p(o ? o->cast(C) : nullptr) {
        if (m_p && addRef) m_p->AddRef();
    }
    // G form: the reference of g moves into this handle when the cast succeeds.
    OmxPtr(ODBObjectPtr g) : m_p(g ? g->cast(C) : nullptr) { if (m_p) m_p->AddRef(); }
    OmxPtr(const OmxPtr& o) : m_p(o.m_p) { if (m_p) m_p->AddRef(); }
    OmxPtr(OmxPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ~OmxPtr() { if (m_p) m_p->Release(); }

    OmxPtr& operator=(const OmxPtr& o) { return assign(o.m_p); }
    OmxPtr& operator=(OmxPtr&& o) noexcept { std::swap(m_p, o.m_p); return *this; }
    OmxPtr& operator=(ODBObject* o) { return assign(o ? o->cast(C) : nullptr); }
    OmxPtr& operator=(const ODBObjectPtr& g) { return assign(g ? g->cast(C) : nullptr); }

    I* operator->() const { return reinterpret_cast<I*>(m_p); }
    I& operator*() const { return *reinterpret_cast<I*>(m_p); }
    I* get() const { return reinterpret_cast<I*>(m_p); }
    ODBObject* object() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator!() const { return m_p == nullptr; }
    operator ODBObjectPtr() const { return ODBObjectPtr(m_p); }
    template <class J, DbObjectClass D>
    bool operator==(const OmxPtr<J, D>& o) const { return m_p == o.object(); }
    bool operator==(const ODBObject* o) const { return m_p == o; }
    I* detach() { ODBObject* p = m_p; m_p = nullptr; return reinterpret_cast<I*>(p); }

private:
    OmxPtr& assign(ODBObject* p) {
        if (p) p->AddRef();
        ODBObject* old = m_p;
        m_p = p;
        if (old) old->Release();
        return *this;
    }
    ODBObject* m_p = nullptr;
};

// Receiver of the database's events; all calls come before the changing call returns.
class OdbEventCallback {
public:
    virtual void objectChanged(ODBObject* object) {}
    virtual void objectDeleted(ODBObject* object) {}
    virtual void objectMoved(ODBObject* object) {}
    virtual void objectInserted(ODBObject* object) {}
    virtual void objectRelabelled(ODBObject* object) {}
    // kind: 1 info, 2 consistency, 3 warning, 4 error, 5 interpretation, 6 import.
    virtual void message(int kind, const MString& text) {}
    virtual ~OdbEventCallback() = default;
};
