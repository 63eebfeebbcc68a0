// Reference holders and their resolution: ODXLINK through the ODX id index (with DOCREF),
// SNREF and SNPATHREF by short names in the scope of the holder.
#include "platform/orvadb/internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

using namespace orvadb;

namespace {

// The two kinds of object a DOCREF can name. Both ids are tested with isA while climbing the
// parents, and one element can lie inside both, so code that matches a DOCREF has to compare the
// names of both.
constexpr DbObjectClass kLayer = 1;
constexpr DbObjectClass kCategory = 33;

// The path texts that copies into another database keep for the references they could not
// resolve there. Few holders ever have one, so they live beside the holders, not in them.
struct KeptPaths {
    // mu guards paths. count repeats the map's size so that the common case, no kept path at all,
    // is answered without taking the lock; every change of the map has to store it again before mu
    // is released.
    std::mutex mu;
    std::atomic<size_t> count{0};
    std::unordered_map<const ODBReference*, MString> paths;
};
KeptPaths& keptPaths() {
    static KeptPaths* k = new KeptPaths;   // never freed: holders go until the process ends
    return *k;
}
// Called for each change and each destruction of a holder, hence the early way out while nothing
// is kept. The key is an address: an entry that outlived its holder would turn up as the path of a
// later holder allocated at the same place.
void forgetKeptPath(const ODBReference* r) {
    KeptPaths& k = keptPaths();
    if (!k.count.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> g(k.mu);
    if (k.paths.erase(r)) k.count.store(k.paths.size(), std::memory_order_relaxed);
}

}  // namespace

namespace orvadb {

// The search starts with o itself, so a category is its own enclosing category. A null o gives
// null.
const ODBObject* enclosingCategory(const ODBObject* o) {
    for (; o; o = o->getParent())
        if (o->isA(kCategory)) return o;
    return nullptr;
}

// An empty path removes the entry, so an empty text is never stored and getPasteTargetText can
// read empty as "nothing kept". Call this after the reference has been set: setData and
// buildReference both forget the kept path of the holder they write.
void keepResolvedPath(const ODBReference* r, MString path) {
    KeptPaths& k = keptPaths();
    std::lock_guard<std::mutex> g(k.mu);
    if (path.empty()) k.paths.erase(r);
    else k.paths[r] = std::move(path);
    k.count.store(k.paths.size(), std::memory_order_relaxed);
}
MString keptResolvedPath(const ODBReference* r) {
    KeptPaths& k = keptPaths();
    if (!r || !k.count.load(std::memory_order_relaxed)) return {};
    std::lock_guard<std::mutex> g(k.mu);
    auto it = k.paths.find(r);
    // The text is copied while the lock is held, since another thread may erase the entry as soon
    // as it is released.
    return it == k.paths.end() ? MString() : it->second;
}
}  // namespace orvadb

namespace {

// Holds the lock of the object's database until the end of the scope. The mutex is recursive
// because guarded functions call each other: setTarget holds it while setData takes it again.
// Without an object or a database nothing is locked and db stays null, which callers test before
// using it.
struct Guard {
    DbImpl* db;
    std::unique_lock<std::recursive_mutex> lk;
    explicit Guard(const ODBObject* o) : db(o ? dbOf(o) : nullptr) {
        if (db) lk = std::unique_lock<std::recursive_mutex>(db->mu);
    }
};

// Each holder of o's own Ref and RefList members (set ones only), in member order; the caller
// holds the lock.
template <class Each>
void forEachOwnReference(const ODBObject* o, Each&& each) {
    for (const MemberMeta* m : o->getClassMeta()->members) {
        if (m->kind == MemberKind::Ref) {
            if (isPresent(o, m))
                if (ODBReference* r = refHolder(o, m, false)) each(r);
        } else if (m->kind == MemberKind::RefList) {
            if (RefList* l = refList(o, m, false))
                for (ODBReference* r : *l) each(r);
        }
    }
}

// The one way by which a single reference's value changes with undo and notification; the setters,
// assign, setTarget and the renaming of document links end here. False means that beginChange
// refused and the value is unchanged. A holder without an owner is simply written, as there is no
// database to lock or tell.
bool setData(ODBReference* r, const ODBReference::Data& d) {
    forgetKeptPath(r);
    ODBObject* owner = r->m_owner;
    if (!owner) { r->setRaw(d); return true; }
    Guard g(owner);
    if (!beginChange(g.db)) return false;
    DbImpl* live = liveDb(g.db, owner);
    if (!live) {
        // a detached holder's change is neither recorded nor raised
        r->setRaw(d);
        return true;
    }
    ODBReference::Data old = r->data();
    // Setting the value it already has counts as success but leaves no undo step, no dirty mark
    // and no notification.
    if (old == d) return true;
    Op op{Op::Reference};
    // The operation holds counted pointers to the owner and the holder, so both outlive a later
    // removal for as long as the operation exists. The old value has to be read before setRaw
    // overwrites it.
    op.obj = ODBObjectPtr(owner);
    op.m = r->getMember();
    op.ref = ODBReferencePtr(r);
    op.oldR = std::move(old);
    op.newR = d;
    r->setRaw(d);
    markDirty(live, owner);
    record(live, std::move(op));
    raise(live, 0, owner);
    return true;
}

// Per class id: whether an object of that class may hold an object of `want` (or derived)
// somewhere below it. Built once per target class from the member table.
std::shared_ptr<const std::vector<bool>> holdersOf(const ClassMeta* want) {
    static std::mutex lock;
    static std::unordered_map<const ClassMeta*, std::shared_ptr<const std::vector<bool>>> cache;
    std::lock_guard<std::mutex> g(lock);
    auto& slot = cache[want];
    if (slot) return slot;
    const auto& classes = allClasses();
    DbObjectClass top = 0;
    for (const ClassMeta* c : classes) top = std::max(top, c->id);
    auto holds = std::make_shared<std::vector<bool>>(top + 1u, false);
    // A member declared with a base class may contain objects of the derived ones, so the item
    // class fits when it or a class derived from it, at any depth, is wanted or is already known
    // to hold the wanted class.
    auto subtreeFits = [&](const ClassMeta* c, auto&& self) -> bool {
        if (c->isA(want) || (*holds)[c->id]) return true;
        for (const ClassMeta* d : c->derived)
            if (self(d, self)) return true;
        return false;
    };
    // Repeats until a pass marks nothing new, because a class can be visited before the class it
    // depends on. If A holds B and B holds the wanted class, with A listed first, pass one marks
    // B, pass two marks A and pass three ends the loop. Cycles among the classes do no harm, as
    // marks are only ever added.
    for (bool changed = true; changed;) {
        changed = false;
        for (const ClassMeta* c : classes) {
            if ((*holds)[c->id]) continue;
            for (const MemberMeta* m : c->objectMembers)
                if (m->itemClass && subtreeFits(m->itemClass, subtreeFits)) {
                    (*holds)[c->id] = true;
                    changed = true;
                    break;
                }
        }
    }
    slot = holds;
    return slot;
}

// Breadth-first visit below `scope` (scope itself excluded) of the objects named `name`, skipping
// the subtree `skip` that was searched already; the first that `accept` takes is the answer.
// With `holders`, subtrees that cannot hold the wanted class are not entered.
template <class Accept>
ODBObject* findNamedBelow(ODBObject* scope, std::u16string_view name, const ODBObject* skip, Accept&& accept,
                          const std::vector<bool>* holders = nullptr) {
    // The queue makes the object closest to scope win: a match two levels down is reported before
    // one three levels down, whatever the order of the members. The caller holds the database
    // lock, since the queue keeps plain pointers.
    std::deque<ODBObject*> q{scope};
    while (!q.empty()) {
        ODBObject* o = q.front();
        q.pop_front();
        for (const MemberMeta* m : o->getClassMeta()->objectMembers) {
            uint32_t n = getItemCount(o, m);
            for (uint32_t i = 0; i < n; ++i) {
                ODBObject* c = getItem(o, m, i);
                const ClassMeta* cm = c->getClassMeta();
                // The name is tested before the subtree is pruned, so the object given as skip can
                // still be the answer itself; only what lies below it is left out. Likewise an
                // object of the wanted class is found even if its class can hold no further one.
                if (cm->shortName && textOf(c, cm->shortName) == name && accept(c)) return c;
                if (c != skip && (!holders || (cm->id < holders->size() && (*holders)[cm->id]))) q.push_back(c);
            }
        }
    }
    return nullptr;
}

// The scope of a short name: the holder's ancestors from the nearest out, and for a layer what it
// inherits through its parent references.
template <class Accept>
ODBObject* findNamedInScope(ODBObject* from, std::u16string_view name, Accept&& accept,
                            const std::vector<bool>* holders = nullptr) {
    // The ancestor searched last is passed as skip to the search from its parent, so climbing does
    // not walk the same subtree again at each level. For a holder in C below B below A, the search
    // from B leaves out what is below C, and the one from A what is below B.
    const ODBObject* searched = nullptr;
    for (ODBObject* a = from; a; a = a->getParent()) {
        if (ODBObject* hit = findNamedBelow(a, name, searched, accept, holders)) return hit;
        searched = a;
        if (a->isA(kLayer)) {
            for (const MemberMeta* m : a->getClassMeta()->members) {
                if (m->kind != MemberKind::List || std::string_view(m->wrapperName) != "PARENT-REFS") continue;
                uint32_t n = getItemCount(a, m);
                for (uint32_t i = 0; i < n; ++i) {
                    ODBObject* pr = getItem(a, m, i);
                    for (const MemberMeta* rm : pr->getClassMeta()->members) {
                        if (rm->kind != MemberKind::Ref) continue;
                        ODBReference* h = refHolder(pr, rm, false);
                        // Only links by ID are followed here. They resolve through the index,
                        // whereas a short-name reference would start a search of this same scope
                        // from inside the search and come back to this layer.
                        if (!h || h->getKind() != ODBReference::OdxLink) continue;
                        // getTarget returns a counted reference, which the pointer takes over
                        // (false) and drops at the end of the step. A link that leads back to the
                        // layer itself is passed over, as its subtree has just been searched.
                        ODBObjectPtr p(h->getTarget(), false);
                        if (p && p.get() != a)
                            if (ODBObject* hit = findNamedBelow(p.get(), name, nullptr, accept, holders)) return hit;
                    }
                }
            }
        }
    }
    return nullptr;
}

// A null want, from a holder without a member or a target class, accepts any object.
bool fits(const ODBObject* o, const ClassMeta* want) { return !want || o->getClassMeta()->isA(want); }

// The rest of a short-name path below `at`: every object of a step's name is tried in turn, so a
// same-named object of another class does not hide the one the path means.
ODBObject* followPath(ODBObject* at, std::u16string_view rest, const ClassMeta* want, const std::vector<bool>* holders) {
    // With rest "B.C" the dot is at 1: step is "B", and each object of that name is asked for "C"
    // below it. With "C" alone there is no dot, and this last step is the one where the class is
    // checked.
    size_t dot = rest.find(u'.');
    std::u16string_view step = rest.substr(0, dot);
    if (dot == std::u16string_view::npos)
        return findNamedBelow(at, step, nullptr, [&](ODBObject* c) { return fits(c, want); }, holders);
    // The end of the path is carried out through found, because findNamedBelow returns the object
    // that matched this step and not the one at the end. A step whose remainder leads nowhere is
    // refused, so the search goes on to the next object of the same name.
    ODBObject* found = nullptr;
    findNamedBelow(at, step, nullptr,
                   [&](ODBObject* c) { return (found = followPath(c, rest.substr(dot + 1), want, holders)) != nullptr; });
    return found;
}

MString docShortName(const ODBObject* doc) { return doc ? doc->getShortName() : MString(); }

// The text stored as DOCTYPE beside a DOCREF: fixed words for layers and layer containers, the
// element name for any other document, empty for none.
MString docTypeOf(const ODBObject* doc) {
    if (!doc) return {};
    if (doc->isA(kLayer)) return u"LAYER";
    std::string_view e = doc->getClassMeta()->element;
    if (e == "DIAG-LAYER-CONTAINER") return u"CONTAINER";
    return fromUtf8(e);
}

// Like enclosingCategory, it starts with o itself and gives the nearest one.
const ODBObject* enclosingLayer(const ODBObject* o) {
    for (; o; o = o->getParent())
        if (o->isA(kLayer)) return o;
    return nullptr;
}

// The element of the ID a link with DOCREF docRef leads to: the first whose layer or ODX document
// bears that name, or is `named` (a document about to bear it).
ODBObject* inDocumentNamed(DbImpl* db, std::u16string_view id, std::u16string_view docRef,
                           const ODBObject* named = nullptr) {
    auto range = db->odxIds.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) {
        const ODBObject* l = enclosingLayer(it->second);
        const ODBObject* c = enclosingCategory(it->second);
        if ((l && (l == named || l->getShortName() == docRef)) || (c && (c == named || c->getShortName() == docRef)))
            return it->second;
    }
    return nullptr;
}

// A link without DOCREF points into its own ODX document. Where no element of its document has
// the ID, it still follows one of another document (`foreign` then tells so), so that pages show
// what links of older databases meant; the checker and the paste take it as unresolved.
ODBObject* resolveOdxLink(DbImpl* db, const ODBReference* r, bool* foreign = nullptr) {
    if (foreign) *foreign = false;
    ensureOdxIndex(db);
    std::u16string_view docRef = r->text(1);
    // A link with a DOCREF is strict: if no document of that name holds the ID it stays
    // unresolved, and foreign stays false. The fallback to other documents below applies only to
    // links without one.
    if (!docRef.empty()) return inDocumentNamed(db, r->text(0), docRef);
    auto range = db->odxIds.equal_range(r->text(0));
    if (range.first == range.second) return nullptr;
    const ODBObject* myCat = enclosingCategory(r->m_owner);
    // Documents are compared by category here, not by layer, so a link without DOCREF also reaches
    // an element of another layer in the same category.
    for (auto it = range.first; it != range.second; ++it)
        if (enclosingCategory(it->second) == myCat) return it->second;
    if (foreign) *foreign = true;
    return range.first->second;
}

}  // namespace

namespace {
// Bit 0x80 of the mask tells which allocator the text block came from. Block and mask therefore
// have to be passed, and replaced, together.
void freeTexts(void* block, uint8_t mask) {
    if (!block) return;
    if (mask & 0x80) slabFree(block);
    else std::free(block);
}
}  // namespace

ODBReference::~ODBReference() {
    forgetKeptPath(this);
    freeTexts(m_texts, m_mask);
}

// Null for a holder without an owner or with the slot value 0xFFFF. Callers then treat the
// reference as unrestricted in class.
const MemberMeta* ODBReference::getMember() const {
    if (!m_owner || m_slot == 0xFFFF) return nullptr;
    const ClassMeta* c = m_owner->getClassMeta();
    return m_slot < c->members.size() ? c->members[m_slot] : nullptr;
}

// Packs the non-empty texts into one block: first a 32-bit length for each, then their characters
// without terminators. Bits 0 to 5 of the mask tell which texts are there. For the ID "ID_1" and
// DOCREF "L1" the mask is 3 and the block 2*4 + 6*2 = 20 bytes, with the characters starting at
// offsets 8 and 16.
void ODBReference::setPacked(uint32_t kind, const std::u16string_view* t, SlabArena* arena) {
    uint8_t mask = 0;
    size_t count = 0, chars = 0;
    for (int i = 0; i < 6; ++i)
        if (!t[i].empty()) { mask |= uint8_t(1u << i); ++count; chars += t[i].size(); }
    void* block = nullptr;
    bool slab = false;
    if (mask) {
        size_t bytes = count * 4 + chars * 2;
        block = arena ? arena->alloc(bytes) : nullptr;
        slab = block != nullptr;
        // The heap serves both when no arena is given and when the arena returns nothing; slab
        // records which of them it was, for freeTexts.
        if (!block) block = std::malloc(bytes);
        if (!block) throw std::bad_alloc();
        uint32_t* lens = static_cast<uint32_t*>(block);
        char* at = static_cast<char*>(block) + count * 4;
        for (int i = 0; i < 6; ++i) {
            if (t[i].empty()) continue;
            *lens++ = static_cast<uint32_t>(t[i].size());
            std::memcpy(at, t[i].data(), t[i].size() * 2);
            at += t[i].size() * 2;
        }
    }
    // The old block is freed only after the new one is complete, so the given texts may be views
    // into it, and a failed allocation leaves the holder as it was.
    freeTexts(m_texts, m_mask);
    m_texts = block;
    // Bit 0x40 concerns the memory of the holder itself and has to survive each new value; Release
    // would otherwise hand a slab holder to operator delete.
    m_mask = uint8_t(mask | (m_mask & 0x40) | (slab ? 0x80 : 0));
    m_kind = static_cast<uint8_t>(kind);
}

void ODBReference::setRaw(const Data& d) {
    std::u16string_view t[6] = {d.idRef, d.docRef, d.docType, d.revision, d.snRef, d.snPathRef};
    setPacked(d.kind, t);
}

// Takes no lock, so the caller holds it. The view points into the packed block and ends with the
// next change of the reference; whatever must last longer is copied, as the getters do.
std::u16string_view ODBReference::text(int i) const {
    if (!(m_mask & (1u << i))) return {};
    const uint32_t* lens = static_cast<const uint32_t*>(m_texts);
    int count = __builtin_popcount(m_mask & 0x3Fu);
    const char* at = static_cast<const char*>(m_texts) + count * 4;
    int k = 0;
    // Steps over the texts stored before text i; k counts only the present ones, as absent texts
    // have no length entry. In the block with "ID_1" and "L1", text(1) starts at 8, moves on by
    // 4*2 to 16 and reads its length, 2, from lens[1].
    for (int j = 0; j < i; ++j)
        if (m_mask & (1u << j)) at += lens[k++] * 2;
    return {reinterpret_cast<const char16_t*>(at), lens[k]};
}

// Copies all the texts under one lock, so they belong to the same state of the reference; separate
// getters could see a change in between.
ODBReference::Data ODBReference::data() const {
    Guard g(m_owner);
    Data d;
    d.kind = m_kind;
    d.idRef = MString(text(0));
    d.docRef = MString(text(1));
    d.docType = MString(text(2));
    d.revision = MString(text(3));
    d.snRef = MString(text(4));
    d.snPathRef = MString(text(5));
    return d;
}

void ODBReference::Release() const {
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    ODBReference* self = const_cast<ODBReference*>(this);
    // Read before the destructor runs, because the mask is part of the object that ends there.
    bool slab = m_mask & 0x40;
    self->~ODBReference();
    if (slab) slabFree(self);
    else ::operator delete(self);
}

namespace orvadb {
// Makes a holder in the arena if it can, else on the heap, and marks an arena one with 0x40 for
// Release. The AddRef is the count of whoever stores the pointer in the owner.
ODBReference* newHolder(ODBObject* owner, uint16_t slot, SlabArena* arena) {
    void* p = arena ? arena->alloc(sizeof(ODBReference)) : nullptr;
    bool slab = p != nullptr;
    if (!p) p = ::operator new(sizeof(ODBReference));
    ODBReference* r = new (p) ODBReference;
    if (slab) r->m_mask = 0x40;
    r->m_owner = owner;
    r->m_slot = slot;
    r->AddRef();
    return r;
}
}  // namespace orvadb

DbObjectClass ODBReference::getTargetClass() const {
    ODBObject* t = getTarget();
    if (!t) return 0;
    DbObjectClass c = t->getClassId();
    t->Release();
    return c;
}

// Resolved also covers a link without DOCREF that was found only in another document;
// reachesOnlyAnotherDocument tells that case apart. The target is looked up anew at each call, so
// the answer follows changes of the database.
uint32_t ODBReference::getState() const {
    if (!getKind()) return Empty;
    ODBObject* t = getTarget();
    if (!t) return Unresolved;
    t->Release();
    return Resolved;
}

MString ODBReference::getIdRef() const { Guard g(m_owner); return MString(text(0)); }
MString ODBReference::getDocRef() const { Guard g(m_owner); return MString(text(1)); }
MString ODBReference::getDocType() const { Guard g(m_owner); return MString(text(2)); }
MString ODBReference::getRevision() const { Guard g(m_owner); return MString(text(3)); }
MString ODBReference::getSnRef() const { Guard g(m_owner); return MString(text(4)); }
MString ODBReference::getSnPathRef() const { Guard g(m_owner); return MString(text(5)); }

// The reference as stored, whether or not it resolves. A link with DOCREF "L1" and ID "ID_7" reads
// "L1::ID_7", one without DOCREF just "ID_7".
MString ODBReference::getTargetText() const {
    Guard g(m_owner);
    switch (m_kind) {
    case OdxLink: return text(1).empty() ? MString(text(0)) : MString(text(1)) + u"::" + MString(text(0));
    case SnRef: return MString(text(4));
    case SnPathRef: return MString(text(5));
    default: return {};
    }
}

MString ODBReference::getPasteTargetText() const {
    MString kept = keptResolvedPath(this);
    return kept.empty() ? getTargetText() : kept;
}

void ODBReference::setOdxLink(std::u16string_view idRef, std::u16string_view docRef,
                              std::u16string_view docType, std::u16string_view revision) {
    Data d;
    d.kind = OdxLink;
    d.idRef = MString(idRef);
    d.docRef = MString(docRef);
    d.docType = MString(docType);
    d.revision = MString(revision);
    setData(this, d);
}

void ODBReference::setSnRef(std::u16string_view shortName) {
    Data d;
    d.kind = SnRef;
    d.snRef = MString(shortName);
    setData(this, d);
}

void ODBReference::setSnPathRef(std::u16string_view path) {
    Data d;
    d.kind = SnPathRef;
    d.snPathRef = MString(path);
    setData(this, d);
}

void ODBReference::reset() { setData(this, Data{}); }

void ODBReference::assign(const Data& d) { setData(this, d); }

namespace orvadb {

// An owner that is not attached yet gets its texts straight from the arena, without an undo step
// or notification. In the other cases the value goes through setData and the arena is not used.
// The kind is the caller's to match with the texts; it is not checked here.
bool buildReference(ODBReference* r, uint32_t kind, const std::u16string_view* texts, SlabArena& arena) {
    if (r->m_owner && !r->m_owner->isAttached()) {
        forgetKeptPath(r);
        r->setPacked(kind, texts, &arena);
        return true;
    }
    ODBReference::Data d;
    d.kind = kind;
    MString* to[6] = {&d.idRef, &d.docRef, &d.docType, &d.revision, &d.snRef, &d.snPathRef};
    for (int i = 0; i < 6; ++i) *to[i] = MString(texts[i]);
    return setData(r, d);
}

}  // namespace orvadb

// Resolves at each call and caches nothing. The result carries a reference that the caller must
// release, and null stands for every failure: no owner, empty, not found or of the wrong class.
ODBObject* ODBReference::getTarget() const {
    if (!m_owner) return nullptr;
    Guard g(m_owner);
    const MemberMeta* m = getMember();
    const ClassMeta* want = m ? m->targetClass : nullptr;
    ODBObject* t = nullptr;
    switch (m_kind) {
    case OdxLink:
        if (g.db) t = resolveOdxLink(g.db, this);
        // The class is checked after the lookup, so a link whose ID leads to an object of another
        // class is unresolved; no further element with the same ID is tried.
        if (t && !fits(t, want)) t = nullptr;
        break;
    case SnRef:
        if (!text(4).empty()) {
            const auto holders = want ? holdersOf(want) : nullptr;
            t = findNamedInScope(m_owner, text(4), [&](ODBObject* c) { return fits(c, want); }, holders.get());
        }
        break;
    case SnPathRef: {
        std::u16string_view p = text(5);
        size_t dot = p.find(u'.');
        const auto holders = want ? holdersOf(want) : nullptr;
        if (dot == std::u16string_view::npos) {
            t = findNamedInScope(m_owner, p, [&](ODBObject* c) { return fits(c, want); }, holders.get());
            break;
        }
        // the steps before the last may be objects of any class
        findNamedInScope(m_owner, p.substr(0, dot), [&](ODBObject* c) {
            return (t = followPath(c, p.substr(dot + 1), want, holders.get())) != nullptr;
        });
        break;
    }
    default:
        break;
    }
    if (t) t->AddRef();
    return t;
}

// Chooses the form of the reference from what the target and the member allow: a link by ID first,
// a short name otherwise. On refusal the value stays and lastError says why. Null empties the
// reference.
bool ODBReference::setTarget(ODBObject* obj) {
    if (!obj) return setData(this, Data{});
    const MemberMeta* m = getMember();
    Guard g(m_owner);
    if (m_owner && obj->m_db != m_owner->m_db) {
        if (g.db) g.db->lastError = u"Target in another database";
        return false;
    }
    const ClassMeta* c = obj->getClassMeta();
    if (m && !fits(obj, m->targetClass)) {
        if (g.db) g.db->lastError = u"The target cannot be referenced by this reference";
        return false;
    }
    Data d;
    // a reference that ODX does not carry (no element names at all) links by ODX ID
    bool linkAllowed = !m || *m->xmlName || (!*m->snrefName && !*m->snpathrefName);
    if (linkAllowed && c->odxId && isPresent(obj, c->odxId)) {
        d.kind = OdxLink;
        d.idRef = MString(textOf(obj, c->odxId));
        const ODBObject* tdoc = enclosingDocument(obj);
        const ODBObject* mydoc = m_owner ? enclosingDocument(m_owner) : nullptr;
        // Within one document the link stays without DOCREF. From layer "A" to an element of layer
        // "B" it gets DOCREF "B" and type "LAYER", even if both lie in the same category, because
        // enclosingDocument prefers the layer.
        if (tdoc && tdoc != mydoc) {
            d.docRef = docShortName(tdoc);
            d.docType = docTypeOf(tdoc);
        }
        return setData(this, d);
    }
    // Reached when the target has no ID or the member takes no links. Only the plain name is
    // stored, and whether the scope search finds this very object is not verified here.
    if ((!m || *m->snrefName) && c->shortName && isPresent(obj, c->shortName)) {
        d.kind = SnRef;
        d.snRef = MString(textOf(obj, c->shortName));
        return setData(this, d);
    }
    if (g.db) g.db->lastError = u"The target cannot be referenced by this reference";
    return false;
}

namespace orvadb {

// The layer wins over the category, as it is the closer document for elements inside a layer.
ODBObject* enclosingDocument(const ODBObject* o) {
    const ODBObject* l = enclosingLayer(o);
    if (l) return const_cast<ODBObject*>(l);
    return const_cast<ODBObject*>(enclosingCategory(o));
}

bool isLinkDocument(const ODBObject* o) { return o && (o->isA(kLayer) || o->isA(kCategory)); }

// Has to be called before the new name is written, since the old one is read from doc itself.
// Links by DOCREF that lead into doc are then given the new name, each through setData, so that
// they can be undone like other changes.
void renameDocumentLinks(ODBObject* doc, std::u16string_view name) {
    if (!isLinkDocument(doc) || !doc->isAttached()) return;
    Guard g(doc);
    if (!g.db) return;
    // A name typed anew passes through the empty one: the links keep the last name meanwhile.
    MString old(doc->getShortName());
    // Going from "L1" to empty stores "L1" and leaves the links alone. The next call, to "L2",
    // finds the name empty, takes "L1" back as the old name and moves the links from "L1" to "L2".
    // Without a stored name there is nothing the links could be matched by.
    if (old.empty()) {
        auto kept = g.db->emptiedDocuments.find(doc->getId());
        if (kept == g.db->emptiedDocuments.end()) return;
        old = std::move(kept->second);
        g.db->emptiedDocuments.erase(kept);
    }
    if (name.empty()) {
        g.db->emptiedDocuments[doc->getId()] = old;
        return;
    }
    if (old == name) return;
    ensureOdxIndex(g.db);
    auto inDoc = [doc](const ODBObject* o) { return enclosingLayer(o) == doc || enclosingCategory(o) == doc; };
    // Another document that bears old and holds the ID: a copy of it (pasted beside it) is
    // being renamed, and the links from outside the copy stay with what they were made to.
    auto heldElsewhere = [&](std::u16string_view id) {
        auto range = g.db->odxIds.equal_range(id);
        for (auto it = range.first; it != range.second; ++it) {
            if (inDoc(it->second)) continue;
            const ODBObject* l = enclosingLayer(it->second);
            const ODBObject* c = enclosingCategory(it->second);
            if ((l && l->getShortName() == old) || (c && c->getShortName() == old)) return true;
        }
        return false;
    };
    auto within = [doc](const ODBObject* o) {
        for (; o; o = o->getParent())
            if (o == doc) return true;
        return false;
    };
    // A link of DOCREF old follows the rename when it leads into doc, doc counted as bearing old.
    auto intoDoc = [&](const ODBReference* r) {
        // doc is passed as named because its own name may be empty at this moment, in which case a
        // comparison by name would miss it. Links inside doc follow in any case; those outside
        // only if no other document of the old name has the ID.
        const ODBObject* t = inDocumentNamed(g.db, r->text(0), old, doc);
        return t && inDoc(t) && (within(r->m_owner) || !heldElsewhere(r->text(0)));
    };
    // The links are gathered first and changed afterwards, so that the walk over byId is complete
    // before setData records and notifies.
    std::vector<ODBReference*> follow;
    for (ODBObject* o : g.db->byId) {
        if (!o || !o->isAttached()) continue;
        forEachOwnReference(o, [&](ODBReference* r) {
            if (r && r->getKind() == ODBReference::OdxLink && r->text(1) == old && intoDoc(r)) follow.push_back(r);
        });
    }
    for (ODBReference* r : follow) {
        ODBReference::Data d = r->data();
        d.docRef = MString(name);
        setData(r, d);
    }
}

// True only for a link without DOCREF that getTarget does resolve, but by the fallback to another
// document. A link that is broken altogether, or whose target has the wrong class, gives false.
bool reachesOnlyAnotherDocument(const ODBReference* r) {
    if (!r || !r->m_owner || r->getKind() != ODBReference::OdxLink || !r->text(1).empty()) return false;
    Guard g(r->m_owner);
    if (!g.db) return false;
    bool foreign = false;
    ODBObject* t = resolveOdxLink(g.db, r, &foreign);
    const MemberMeta* m = r->getMember();
    return foreign && t && fits(t, m ? m->targetClass : nullptr);
}

// Without docRef the first element that has the ID is returned, from whichever document. Unlike
// getTarget it adds no reference, so the caller must not release the result.
ODBObject* findByOdxId(ODB* db, std::u16string_view id, std::u16string_view docRef) {
    if (!db) return nullptr;
    DbImpl* d = db->impl();
    std::lock_guard<std::recursive_mutex> l(d->mu);
    ensureOdxIndex(d);
    auto range = d->odxIds.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) {
        if (docRef.empty()) return it->second;
        const ODBObject* ly = enclosingLayer(it->second);
        const ODBObject* c = enclosingCategory(it->second);
        if ((ly && ly->getShortName() == docRef) || (c && c->getShortName() == docRef)) return it->second;
    }
    return nullptr;
}

void reserveOdxIds(ODB* db, size_t more) {
    if (!db) return;
    DbImpl* d = db->impl();
    std::lock_guard<std::recursive_mutex> l(d->mu);
    ensureOdxIndex(d);
    // reserve takes the total and not the growth, so the present size is added: 100 entries and 50
    // more reserve 150. The index is built first, as its size counts only then.
    d->odxIds.reserve(d->odxIds.size() + more);
}

// The pointer is compared as well as the slot, because a member of another class can have the same
// slot number; using it on this object would reach the wrong data.
static bool isMember(const ODBObject* o, const MemberMeta* m) {
    if (!o || !m) return false;
    const ClassMeta* c = o->getClassMeta();
    return m->slot < c->members.size() && c->members[m->slot] == m;
}

ODBReferencePtr getReference(ODBObject* o, const MemberMeta* m) {
    if (!isMember(o, m) || m->kind != MemberKind::Ref) return {};
    Guard g(o);
    return ODBReferencePtr(refHolder(o, m, true));
}

uint32_t getReferenceCount(const ODBObject* o, const MemberMeta* m) {
    if (!isMember(o, m)) return 0;
    Guard g(o);
    if (m->kind == MemberKind::Ref) return isPresent(o, m) ? 1 : 0;
    if (m->kind != MemberKind::RefList) return 0;
    RefList* l = refList(o, m, false);
    return l ? static_cast<uint32_t>(l->size()) : 0;
}

// For a single reference, index 0 asks for the holder even while getReferenceCount gives 0, so a
// caller can get the holder and then set it. An index past the end of a list gives an empty
// pointer.
ODBReferencePtr getReferenceAt(const ODBObject* o, const MemberMeta* m, uint32_t i) {
    if (!isMember(o, m)) return {};
    Guard g(o);
    if (m->kind == MemberKind::Ref) return i == 0 ? ODBReferencePtr(refHolder(o, m, true)) : ODBReferencePtr();
    if (m->kind != MemberKind::RefList) return {};
    RefList* l = refList(o, m, false);
    return l && i < l->size() ? ODBReferencePtr((*l)[i]) : ODBReferencePtr();
}

// A negative index, or one beyond the end, appends. An empty result means a wrong member or a
// refused change; the list is asked for only after beginChange has agreed.
ODBReferencePtr insertReference(ODBObject* o, const MemberMeta* m, int index) {
    if (!isMember(o, m) || m->kind != MemberKind::RefList) return {};
    Guard g(o);
    if (!beginChange(g.db)) return {};
    RefList* l = refList(o, m, true);
    uint32_t at = index < 0 || static_cast<size_t>(index) > l->size() ? static_cast<uint32_t>(l->size())
                                                                      : static_cast<uint32_t>(index);
    ODBReference* r = new ODBReference;
    r->m_owner = o;
    r->m_slot = m->slot;
    // This count belongs to the list, which stores plain pointers; removeReferenceAt takes it over
    // again.
    r->AddRef();
    l->insert(l->begin() + at, r);
    DbImpl* live = liveDb(g.db, o);
    markDirty(live, o);
    Op op{Op::RefInsert};
    op.obj = ODBObjectPtr(o);
    op.m = m;
    op.from = at;
    op.ref = ODBReferencePtr(r);
    record(live, std::move(op));
    noteListChange(g.db, o, m, at, true);
    raise(live, 0, o);
    return ODBReferencePtr(r);
}

bool removeReferenceAt(ODBObject* o, const MemberMeta* m, uint32_t i) {
    if (!isMember(o, m) || m->kind != MemberKind::RefList) return false;
    Guard g(o);
    RefList* l = refList(o, m, false);
    if (!l || i >= l->size()) return false;
    if (!beginChange(g.db)) return false;
    // Takes over the count the list held (false), so the holder survives the erase and lives on in
    // the recorded operation and with other users.
    ODBReferencePtr r((*l)[i], false);
    l->erase(l->begin() + i);
    DbImpl* live = liveDb(g.db, o);
    markDirty(live, o);
    Op op{Op::RefRemove};
    op.obj = ODBObjectPtr(o);
    op.m = m;
    op.from = i;
    op.ref = r;
    record(live, std::move(op));
    noteListChange(g.db, o, m, i, false);
    raise(live, 0, o);
    return true;
}

// to is the index the holder has afterwards. Moving 0 to 2 in [A, B, C] first leaves [B, C] and
// then gives [B, C, A]. As to is below the old size, it is at most the end of the shortened list.
bool moveReference(ODBObject* o, const MemberMeta* m, uint32_t from, uint32_t to) {
    if (!isMember(o, m) || m->kind != MemberKind::RefList) return false;
    Guard g(o);
    RefList* l = refList(o, m, false);
    if (!l || from >= l->size() || to >= l->size()) return false;
    if (from == to) return true;
    if (!beginChange(g.db)) return false;
    // Adds a count of its own for the time of the move; the list's count stays with the plain
    // pointer that is taken out and put back.
    ODBReferencePtr r((*l)[from]);
    l->erase(l->begin() + from);
    l->insert(l->begin() + to, r.get());
    DbImpl* live = liveDb(g.db, o);
    markDirty(live, o);
    // Undo replays a remove and an insert of the same holder, so the step needs no kind of its own.
    Op out{Op::RefRemove};
    out.obj = ODBObjectPtr(o);
    out.m = m;
    out.from = from;
    out.ref = r;
    record(live, std::move(out));
    Op in{Op::RefInsert};
    in.obj = ODBObjectPtr(o);
    in.m = m;
    in.from = to;
    in.ref = r;
    record(live, std::move(in));
    raise(live, 0, o);
    return true;
}

}  // namespace orvadb

namespace orvadb {

// Returns counted pointers in a list of their own, so the caller can change the object's
// references while going through them.
std::vector<ODBReferencePtr> ownReferences(const ODBObject* o) {
    std::vector<ODBReferencePtr> out;
    if (!o || !o->getClassMeta()) return out;
    Guard g(o);
    forEachOwnReference(o, [&](ODBReference* r) { out.emplace_back(r); });
    return out;
}

ODBObjectPtr findReferencedItem(const ODBObject* o, const MemberMeta* m, std::u16string_view name) {
    const uint32_t n = getReferenceCount(o, m);
    for (uint32_t i = 0; i < n; ++i) {
        ODBReferencePtr r = getReferenceAt(o, m, i);
        // Takes over the count from getTarget, so candidates that do not match are released at
        // once and the match is passed on to the caller. Unresolved references are passed over,
        // and of several targets with the same name the first in list order is returned.
        ODBObjectPtr t(r ? r->getTarget() : nullptr, false);
        if (t && t->getShortName() == name) return t;
    }
    return {};
}

}  // namespace orvadb
