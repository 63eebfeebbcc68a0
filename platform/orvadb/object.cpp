// Objects: slots, scalar values, children, lists, change recording and events.
#include "platform/orvadb/internal.h"
#include "platform/orvadb/check/required.h"
#include "platform/orvadb/content.h"
#include "platform/orvadb/odx_ids.h"
#include "platform/orvadb/path_texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace orvadb {

// ---------------------------------------------------------------- texts

std::string toUtf8(std::u16string_view s) {
    // A surrogate pair becomes one code point and a surrogate without its partner becomes U+FFFD,
    // so the result is well-formed UTF-8 whatever the input holds. The reserve counts one byte per
    // unit, which is exact for ASCII; other text makes the string grow.
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            // Each half carries ten bits above the 0x10000 base: D83D DE00 gives 0x10000 + (0x3D
            // << 10) + 0x200 = 0x1F600. The second unit is consumed here, so the index must step
            // over it.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // 0x1F600 comes out as F0 9F 98 80: three bits in the lead byte, then three groups of
            // six.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

// Writes the UTF-16 of `s` to `out`, which has room for s.size() units: no sequence gives more
// units than it has bytes. Returns the units written.
size_t widenUtf8(std::string_view s, char16_t* out) {
    // the ASCII run at the start (most texts are ASCII throughout) widens in one pass
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    for (size_t k = 0; k < i; ++k) out[k] = static_cast<unsigned char>(s[k]);
    char16_t* w = out + i;
    for (; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        uint32_t c;
        int n;
        // n is the number of continuation bytes the lead byte announces, and c starts with the
        // payload bits of that lead byte. A byte that can start no sequence, such as a stray 0x82,
        // gives one U+FFFD and is passed by alone.
        if (b < 0x80) { c = b; n = 0; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; n = 1; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; n = 2; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; n = 3; }
        else { *w++ = u'\xFFFD'; ++i; continue; }
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) { ok = false; break; }
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // A cut-off or broken sequence costs only its lead byte: the scan goes on at the very next
        // byte. E2 82 41 gives U+FFFD for E2, another for the now stray 82, then 'A', which is
        // three units for three bytes and so within the promised room.
        if (!ok) { *w++ = u'\xFFFD'; ++i; continue; }
        i += n + 1;
        if (c >= 0x10000) {
            // Four bytes turn into two units here: 0x1F600 less 0x10000 is 0xF600, which splits
            // into D83D and DE00.
            c -= 0x10000;
            *w++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *w++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *w++ = static_cast<char16_t>(c);
        }
    }
    return static_cast<size_t>(w - out);
}

// Appends the UTF-16 of `s` to `out`.
void appendUtf8(std::string_view s, MString& out) {
    size_t at = out.size();
    // Grown to the worst case of one unit per byte, then cut back to what was written. widenUtf8
    // writes through a raw pointer, so the room must exist before the call.
    out.resize(at + s.size());
    out.resize(at + widenUtf8(s, out.data() + at));
}

}  // namespace

MString fromUtf8(std::string_view s) {
    MString out;
    out.reserve(s.size());
    appendUtf8(s, out);
    return out;
}

std::string pathUtf8(const char16_t* p) {
    // A null pointer reads as an empty path; a view cannot be built from null, as it looks for the
    // terminator.
    if (!p) return {};
    return toUtf8(std::u16string_view(p));
}

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kHugeText = size_t(8) << 20;   // the rounding wastes at most a quarter
}  // namespace

// Tries the arena if one is given, then huge pages for a very large text, then malloc; each step
// is reached only when no block has been found so far, and only a failure of the last one throws.
// The slab flag has to match the source, since Text::free chooses the deallocator by it.
Text* Text::make(std::u16string_view s, SlabArena* arena) {
    // Header, units and terminator: three characters take 4 + 2 * 4 = 12 bytes.
    size_t bytes = sizeof(uint32_t) + sizeof(char16_t) * (s.size() + 1);
    Text* t = arena ? static_cast<Text*>(arena->alloc(bytes)) : nullptr;
    bool slab = t != nullptr;
    if (!t && bytes >= kHugeText) {
        // A text of many megabytes (a flash file's DATA) in huge pages: its first write would
        // otherwise fault in every small page one by one, which costs more than the copy.
        const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
        // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding: a
        // block of 9 MiB takes 10 MiB. The madvise below is only a hint, so its result is not
        // looked at; the block is usable with small pages too.
        t = static_cast<Text*>(std::aligned_alloc(kHugePage, rounded));
        if (t) ::madvise(t, rounded, MADV_HUGEPAGE);
    }
    if (!t) t = static_cast<Text*>(std::malloc(bytes));
    if (!t) throw std::bad_alloc();
    t->len = static_cast<uint32_t>(s.size());
    t->slab = slab ? 1 : 0;
    if (!s.empty()) std::memcpy(t->c, s.data(), s.size() * sizeof(char16_t));
    // The terminator is not counted in len, but the size computed above includes it.
    t->c[s.size()] = 0;
    return t;
}

void Text::free(Text* t) {
    // Blocks from aligned_alloc and from malloc both go back through std::free, so only the slab
    // case needs telling apart.
    if (t && t->slab) slabFree(t);
    else std::free(t);
}

// ---------------------------------------------------------------- databases table

namespace {
// Entry 0 stays null: an m_db of 0 means no database. registerDb therefore starts at 1, and
// unregisterDb leaves entry 0 alone.
DbImpl* g_dbs[65536];
std::mutex g_dbsMu;

// Adds no fields to ODBObject, which is what lets allocObject place it in a block of
// sizeof(ODBObject) bytes. A field added here would be written past the end of that block.
struct Obj final : ODBObject {
    Obj() = default;
};

inline Text* slotText(const ODBObject* o, const MemberMeta* m) {
    return reinterpret_cast<Text*>(slotGet(o, m->slot));
}

// The slot must really hold a T pointer, which the caller knows from the member's kind. An absent
// slot reads as 0 and so comes back as null.
template <class T>
inline T* slotPtr(const ODBObject* o, const MemberMeta* m) {
    return reinterpret_cast<T*>(slotGet(o, m->slot));
}

// [count, cap, slab flag][slot numbers][values]
struct SlotBlock {
    uint16_t count;
    uint16_t cap;
    uint16_t slab;
    uint16_t pad;
    uint16_t* idx() { return reinterpret_cast<uint16_t*>(this + 1); }
    // The slot numbers are padded to a multiple of 8 so that the values are aligned. With cap 6
    // they take 12 bytes, padded to 16, so the values start at 8 + 16 = 24 and the block is 24 +
    // 48 = 72 bytes. The offset depends on cap, so cap may not change while the block lives.
    uint64_t* vals() { return reinterpret_cast<uint64_t*>(reinterpret_cast<char*>(this + 1) + ((cap * 2 + 7) & ~7)); }
    static size_t bytes(size_t cap) { return sizeof(SlotBlock) + ((cap * 2 + 7) & ~size_t(7)) + cap * 8; }
};

SlotBlock* blockOf(const ODBObject* o) { return static_cast<SlotBlock*>(o->m_vals); }

// A linear search, because the slot numbers are in no order: slotErase moves the last entry into
// the gap. A missing block counts as an empty one.
int findIdx(SlotBlock* b, uint16_t slot) {
    if (!b) return -1;
    uint16_t* ix = b->idx();
    for (int i = 0; i < b->count; ++i)
        if (ix[i] == slot) return i;
    return -1;
}

void freeBlock(SlotBlock* b) {
    if (!b) return;
    if (b->slab) slabFree(b);
    else std::free(b);
}

// The two arrays are left uninitialised; only the first count entries mean anything. As with Text,
// the slab flag records where the memory came from, and an arena that gives nothing falls back to
// malloc.
SlotBlock* newBlock(size_t cap, SlabArena* arena) {
    size_t n = SlotBlock::bytes(cap);
    SlotBlock* b = arena ? static_cast<SlotBlock*>(arena->alloc(n)) : nullptr;
    bool slab = b != nullptr;
    if (!b) b = static_cast<SlotBlock*>(std::malloc(n));
    if (!b) throw std::bad_alloc();
    b->count = 0;
    b->cap = static_cast<uint16_t>(cap);
    b->slab = slab ? 1 : 0;
    b->pad = 0;
    return b;
}

// cap must be at least the old count. The two arrays are copied one by one, since the values sit
// at another offset in a block of another cap. Pointers into the old block are dead afterwards, so
// callers fetch blockOf again.
void growTo(ODBObject* o, size_t cap, SlabArena* arena) {
    SlotBlock* old = blockOf(o);
    SlotBlock* b = newBlock(cap, arena);
    if (old) {
        b->count = old->count;
        std::memcpy(b->idx(), old->idx(), old->count * 2);
        std::memcpy(b->vals(), old->vals(), old->count * 8);
        freeBlock(old);
    }
    o->m_vals = b;
}

// Holds the database's mutex until the end of the scope. The mutex is recursive because the
// functions here call each other with the lock held, as setText does with setScalarState. An
// object without a database takes no lock.
struct Guard {
    DbImpl* db;
    std::unique_lock<std::recursive_mutex> lk;
    explicit Guard(const ODBObject* o) : db(o ? dbOf(o) : nullptr) {
        if (db) lk = std::unique_lock<std::recursive_mutex>(db->mu);
    }
};

// A member belongs to an object when the class's member table has that very MemberMeta at its
// slot; comparing slot numbers alone would let a member of another class through and read the
// value as the wrong kind. Null arguments give false, so callers may pass an unchecked object and
// member.
bool memberOf(const ODBObject* o, const MemberMeta* m) {
    if (!o || !m) return false;
    const ClassMeta* c = o->getClassMeta();
    return c && m->owner && m->slot < c->members.size() && c->members[m->slot] == m;
}
}  // namespace

uint16_t registerDb(DbImpl* db) {
    std::lock_guard<std::mutex> l(g_dbsMu);
    // Takes the lowest free index, which allows 65535 databases at once. Objects keep only this
    // 16-bit index, and dbOf turns it back into the pointer. With the table full, the result is 0
    // and db->index is left as it was.
    for (uint32_t i = 1; i < 65536; ++i) {
        if (!g_dbs[i]) {
            g_dbs[i] = db;
            db->index = static_cast<uint16_t>(i);
            return db->index;
        }
    }
    return 0;
}

void unregisterDb(DbImpl* db) {
    std::lock_guard<std::mutex> l(g_dbsMu);
    // A database that was never registered has index 0 and clears nothing; resetting the index
    // makes a second call harmless.
    if (db->index) g_dbs[db->index] = nullptr;
    db->index = 0;
}

DbImpl* dbByIndex(uint16_t i) { return i ? g_dbs[i] : nullptr; }

ODB* findOpenDatabaseFile(std::u16string_view path) {
    if (path.empty()) return nullptr;
    std::lock_guard<std::mutex> l(g_dbsMu);
    // Paths are compared unit by unit with no normalising here, so two spellings of one file do
    // not match.
    for (DbImpl* d : g_dbs)
        if (d && d->open && d->self && d->path == path) return d->self;
    return nullptr;
}
DbImpl* dbOf(const ODBObject* o) { return o->m_db ? g_dbs[o->m_db] : nullptr; }

// ---------------------------------------------------------------- object memory

uint64_t slotGet(const ODBObject* o, uint16_t slot) {
    // Gives 0 both for an absent slot and for a stored 0. That is enough for pointers, but a
    // scalar of value 0 is present, so callers that must tell the two apart ask slotHas.
    SlotBlock* b = blockOf(o);
    int i = findIdx(b, slot);
    return i < 0 ? 0 : b->vals()[i];
}

bool slotHas(const ODBObject* o, uint16_t slot) { return findIdx(blockOf(o), slot) >= 0; }

uint16_t slotCount(const ODBObject* o) { return blockOf(o) ? blockOf(o)->count : 0; }

void slotReserve(ODBObject* o, size_t n, SlabArena* arena) {
    SlotBlock* b = blockOf(o);
    // Reserves for n slots in total, not for n more, and never shrinks. Without a block yet, the
    // first one is made with exactly this size.
    if (b && b->cap >= n) return;
    growTo(o, n, arena);
}

// Overwrites an existing slot in place and otherwise appends it. The old value is simply dropped:
// a caller replacing a pointer has to free or release what it points to first.
void slotSet(ODBObject* o, uint16_t slot, uint64_t v, SlabArena* arena) {
    SlotBlock* b = blockOf(o);
    int i = findIdx(b, slot);
    if (i >= 0) { b->vals()[i] = v; return; }
    if (!b || b->count == b->cap) {
        // Without an arena from the caller the database's own one is used, and an object outside
        // any database falls to malloc.
        if (!arena) {
            DbImpl* db = dbOf(o);
            arena = db ? &db->arena : nullptr;
        }
        // The first block has 6 slots and then doubles: 6, 12, 24. The minimum of 4 lifts very
        // small blocks made by slotReserve; one with cap 1 goes to 4 rather than 2.
        growTo(o, b ? std::max<size_t>(b->cap * 2, 4) : 6, arena);
        b = blockOf(o);
    }
    b->idx()[b->count] = slot;
    b->vals()[b->count] = v;
    ++b->count;
}

void slotErase(ODBObject* o, uint16_t slot) {
    SlotBlock* b = blockOf(o);
    int i = findIdx(b, slot);
    if (i < 0) return;
    // The last entry fills the gap, so the order of slots is not kept and an index from findIdx is
    // stale after this. What the erased value pointed to is not freed here.
    --b->count;
    b->idx()[i] = b->idx()[b->count];
    b->vals()[i] = b->vals()[b->count];
}

// Gives an object that has a class but no id and no database yet; registerObject adds both. The
// kSlab flag decides in freeObjectMemory how the block goes back.
ODBObject* allocObject(const ClassMeta* c, SlabArena* arena) {
    size_t size = sizeof(ODBObject);
    void* p = arena ? arena->alloc(size) : nullptr;
    bool slab = p != nullptr;
    // Arena memory is cleared by hand because calloc, the other source, gives zeroed memory.
    if (slab) std::memset(p, 0, size);
    else p = std::calloc(1, size);
    if (!p) throw std::bad_alloc();
    ODBObject* o = new (p) Obj();
    o->m_class = c->id;
    if (slab) o->m_flags |= ODBObject::kSlab;
    return o;
}

void registerObject(DbImpl* db, ODBObject* o, uint32_t id) {
    // An id of 0 asks for the next free one. A given id pushes nextId past itself so that it is
    // not handed out again: id 500 with nextId at 10 moves nextId to 501.
    if (!id) id = db->nextId++;
    else if (id >= db->nextId) db->nextId = id + 1;
    o->m_id = id;
    o->m_db = db->index;
    // byId is indexed by the id itself, with null for ids not in use. It grows by at least half,
    // so that ids given one after another do not resize it each time: at size 100, id 100 makes it
    // 150.
    if (db->byId.size() <= id) db->byId.resize(std::max<size_t>(id + 1, db->byId.size() * 3 / 2), nullptr);
    db->byId[id] = o;
}

// Releases whatever the slots own, then the slot block, the extras and the object itself, in that
// order because the slots are read from the block. References and children lose only the count
// their owner held; one still held elsewhere lives on.
void freeObjectMemory(ODBObject* o) {
    const ClassMeta* c = o->getClassMeta();
    for (const MemberMeta* m : c->members) {
        uint64_t v = slotGet(o, m->slot);
        if (!v) continue;
        switch (m->kind) {
        case MemberKind::Text:
            Text::free(reinterpret_cast<Text*>(v));
            break;
        case MemberKind::Ref: {
            ODBReference* r = reinterpret_cast<ODBReference*>(v);
            // The back pointer goes before the count: a reference that someone else still holds
            // must not point at an owner that is about to vanish.
            r->m_owner = nullptr;
            r->Release();
            break;
        }
        case MemberKind::RefList: {
            RefList* l = reinterpret_cast<RefList*>(v);
            for (ODBReference* r : *l) { r->m_owner = nullptr; r->Release(); }
            delete l;
            break;
        }
        case MemberKind::Child: {
            ODBObject* ch = reinterpret_cast<ODBObject*>(v);
            // A child held elsewhere becomes a detached object: no parent, and 0xFFFF as the mark
            // for no owner slot, which getOwnerMember checks.
            ch->m_parent = nullptr;
            ch->m_ownerSlot = 0xFFFF;
            ch->Release();
            break;
        }
        case MemberKind::List: {
            ObjList* l = reinterpret_cast<ObjList*>(v);
            for (ODBObject* ch : *l) { ch->m_parent = nullptr; ch->m_ownerSlot = 0xFFFF; ch->Release(); }
            delete l;
            break;
        }
        default:
            break;
        }
    }
    freeBlock(blockOf(o));
    o->m_vals = nullptr;
    delete o->m_extras;
    o->m_extras = nullptr;
    if (o->m_flags & ODBObject::kSlab) slabFree(o);
    else std::free(o);
}

}  // namespace orvadb

using namespace orvadb;

// ---------------------------------------------------------------- ODBObject

void ODBObject::Release() const {
    // fetch_sub gives the count before the subtraction, so 1 means that this was the last holder.
    // The acquire-release order makes the writes of the other holders visible before the memory is
    // freed.
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    ODBObject* self = const_cast<ODBObject*>(this);
    DbImpl* db = dbOf(self);
    if (db) {
        // The lock covers both the id table and the teardown. Freeing an object releases its
        // children, which come back into Release on the same thread, so this relies on the mutex
        // being recursive.
        std::lock_guard<std::recursive_mutex> l(db->mu);
        // The entry is cleared only if it still names this object, so another object's entry under
        // that id is left alone.
        if (self->m_id < db->byId.size() && db->byId[self->m_id] == self) db->byId[self->m_id] = nullptr;
        freeObjectMemory(self);
    } else {
        freeObjectMemory(self);
    }
}

const ClassMeta* ODBObject::getClassMeta() const { return classMeta(m_class); }

bool ODBObject::isA(DbObjectClass c) const {
    // The equal case needs no class metadata and is answered first.
    if (c == m_class) return true;
    const ClassMeta* me = getClassMeta();
    const ClassMeta* b = classMeta(c);
    return me && b && me->isA(b);
}

ODBObject* ODBObject::cast(DbObjectClass c) { return isA(c) ? this : nullptr; }
const ODBObject* ODBObject::cast(DbObjectClass c) const { return isA(c) ? this : nullptr; }

ODB* ODBObject::getDatabase() const {
    DbImpl* db = dbOf(this);
    return db ? db->self : nullptr;
}

MString ODBObject::getShortName() const {
    const ClassMeta* c = getClassMeta();
    if (!c || !c->shortName) return {};
    // The lock is held until the name has been copied into the returned string; textOf gives only
    // a view into the member's storage.
    Guard g(this);
    return MString(textOf(this, c->shortName));
}

void ODBObject::setShortName(std::u16string_view name) {
    const ClassMeta* c = getClassMeta();
    if (c && c->shortName) orvadb::setText(this, c->shortName, name);
}

const MemberMeta* ODBObject::getOwnerMember() const {
    // Null for an object without a parent. The slot number doubles as the index into the parent
    // class's member table.
    if (!m_parent || m_ownerSlot == 0xFFFF) return nullptr;
    const ClassMeta* c = m_parent->getClassMeta();
    return m_ownerSlot < c->members.size() ? c->members[m_ownerSlot] : nullptr;
}

// A single child is always at 0. In a list the position is searched for from the front, so the
// cost grows with the list. -1 means no owner.
int ODBObject::getIndexInOwner() const {
    Guard g(this);
    const MemberMeta* m = getOwnerMember();
    if (!m) return -1;
    if (m->kind == MemberKind::Child) return 0;
    ObjList* l = objList(m_parent, m, false);
    if (!l) return -1;
    auto it = std::find(l->begin(), l->end(), this);
    return it == l->end() ? -1 : static_cast<int>(it - l->begin());
}

namespace {

// The name of an object in a path: its short name, else its 1-based place in its list.
MString pathName(const ODBObject* o) {
    const ClassMeta* c = o->getClassMeta();
    std::u16string_view sn = c && c->shortName ? textOf(o, c->shortName) : std::u16string_view();
    if (!sn.empty()) return MString(sn);
    // An object with no name and no place in a list is called "1", the same as the first item.
    int index = o->getIndexInOwner();
    return fromUtf8(std::to_string(index < 0 ? 1 : index + 1));
}

// Whether s, at index in its list, has that path name; no text is built (a path walks the
// siblings before it).
bool hasPathName(const ODBObject* s, uint32_t index, std::u16string_view name) {
    const ClassMeta* c = s->getClassMeta();
    std::u16string_view sn = c && c->shortName ? textOf(s, c->shortName) : std::u16string_view();
    if (!sn.empty()) return sn == name;
    // Has to agree with the number that pathName builds. Index 11 stands for "12": two digits are
    // expected, then compared from the right, first '2', then '1'.
    uint64_t v = uint64_t(index) + 1;
    size_t digits = 1;
    for (uint64_t t = v; t >= 10; t /= 10) ++digits;
    if (name.size() != digits) return false;
    for (size_t k = digits; k-- > 0; v /= 10)
        if (name[k] != char16_t(u'0' + v % 10)) return false;
    return true;
}

// 1 for the first child of the owner with o's class and path name (members in order, lists in
// order), 2 for the second, ... The caller holds the database's lock. Costs a look at each
// sibling before o that may be of its class.
uint32_t pathOrdinal(const ODBObject* o, const MString& name) {
    const ODBObject* p = o->getParent();
    if (!p) return 1;
    // Counts the matches met before o is reached. For children named data, x, data of one class,
    // the third finds the first equal to itself and gives 2, while the first is reached at once
    // and gives 1.
    uint32_t ordinal = 1;
    auto same = [&](const ODBObject* s, uint32_t i) {
        return s && s->getClassId() == o->getClassId() && hasPathName(s, i, name);
    };
    const ClassMeta* oc = o->getClassMeta();
    for (const MemberMeta* m : p->getClassMeta()->objectMembers) {
        // Lists that cannot hold o's class are left out without looking at their items, which is
        // where the time would go.
        if (!m->itemClass || !oc->isA(m->itemClass)) continue;   // holds no object of o's class
        if (m->kind == MemberKind::Child) {
            const ODBObject* s = getItem(p, m, 0);
            if (s == o) return ordinal;
            if (same(s, 0)) ++ordinal;
            continue;
        }
        ObjList* l = m->kind == MemberKind::List ? objList(p, m, false) : nullptr;
        for (uint32_t i = 0; l && i < l->size(); ++i) {
            const ODBObject* s = (*l)[i];
            if (s == o) return ordinal;
            if (same(s, i)) ++ordinal;
        }
    }
    return ordinal;
}

}  // namespace

// Siblings of one class and name (duplicate ABLOCK names of real packages, a name given twice)
// are told apart by their order after the class name, "<Ablock#2::data>"; the first one has
// none, so every path text that was unique without it stays as it was.
MString ODBObject::getPath() const {
    Guard g(this);
    std::vector<const ODBObject*> chain;
    // A clipboard entry adds no level: its copy is named as at the top of a database.
    for (const ODBObject* o = this; o && o->m_parent; o = o->m_parent)
        if (o->m_class != eOmxClass_ClipboardEntry) chain.push_back(o);
    // The loop stops below the object that has no parent, so the root's path is empty. A
    // parentless object that is not the root, such as one still being built, is named by itself so
    // that its path is not empty.
    if (chain.empty() && !(g.db && g.db->root == this) && m_class != eOmxClass_ClipboardEntry) chain.push_back(this);
    MString out;
    // The chain was gathered from the object upwards, and a path reads from the outermost level
    // inwards.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const ODBObject* o = *it;
        MString name = pathName(o);
        appendPathSegment(out, o, pathOrdinal(o, name), name);
    }
    return out;
}

// Together with the three functions below it presents an object's child members as numbered lists.
// A list number is an index into objectMembers, not a slot, and a single child counts as a list of
// one or none.
uint32_t ODBObject::getListCount() const {
    const ClassMeta* c = getClassMeta();
    return c ? static_cast<uint32_t>(c->objectMembers.size()) : 0;
}

DbObjectClass ODBObject::getListClass(uint32_t list) const {
    const ClassMeta* c = getClassMeta();
    // 0 stands both for a number out of range and for a member that is not limited to one class.
    if (!c || list >= c->objectMembers.size() || !c->objectMembers[list]->itemClass) return 0;
    return c->objectMembers[list]->itemClass->id;
}

uint32_t ODBObject::getChildCount(uint32_t list) const {
    const ClassMeta* c = getClassMeta();
    if (!c || list >= c->objectMembers.size()) return 0;
    return getItemCount(this, c->objectMembers[list]);
}

ODBObject* ODBObject::getChild(uint32_t list, uint32_t index) const {
    const ClassMeta* c = getClassMeta();
    if (!c || list >= c->objectMembers.size()) return nullptr;
    return getItem(this, c->objectMembers[list], index);
}

// Sends one line per reference that has a kind: the path of this object, the member's name, the
// target as text, then the target's path or "(unresolved)". It covers this object's own
// references, not those of its children, and does nothing without a callback to receive the lines.
void ODBObject::report() const {
    Guard g(this);
    if (!g.db || !g.db->cb) return;
    const ClassMeta* c = getClassMeta();
    MString path = getPath();
    auto one = [&](const MemberMeta* m, ODBReference* r) {
        if (!r || !r->getKind()) return;
        // The false makes the pointer take over a count that is already held instead of adding
        // one.
        ODBObjectPtr t(r->getTarget(), false);
        MString line = path + u" " + fromUtf8(m->name) + u": " + r->getTargetText() +
                       (t ? u" -> " + t->getPath() : MString(u" (unresolved)"));
        g.db->cb->message(1, line);
    };
    for (const MemberMeta* m : c->members) {
        if (m->kind == MemberKind::Ref) one(m, refHolder(this, m, false));
        if (m->kind == MemberKind::RefList)
            if (RefList* l = refList(this, m, false))
                for (ODBReference* r : *l) one(m, r);
    }
}

namespace orvadb {

// ---------------------------------------------------------------- raw state

std::u16string_view textOf(const ODBObject* o, const MemberMeta* m) {
    // The view points into the member's own storage and dies when the member is set or removed.
    // Whoever needs the text beyond that copies it.
    Text* t = slotText(o, m);
    return t ? t->view() : std::u16string_view();
}

// What counts as present depends on the kind. An empty text and a number 0 are present once set,
// whereas an empty list or a reference of kind 0 is not, even though its slot is filled.
bool isPresent(const ODBObject* o, const MemberMeta* m) {
    uint64_t v = slotGet(o, m->slot);
    switch (m->kind) {
    case MemberKind::Text:
    case MemberKind::Child:
        return v != 0;
    case MemberKind::Ref:
        return v && reinterpret_cast<ODBReference*>(v)->getKind() != 0;
    case MemberKind::RefList:
        return v && !reinterpret_cast<RefList*>(v)->empty();
    case MemberKind::List:
        return v && !reinterpret_cast<ObjList*>(v)->empty();
    default:
        return slotHas(o, m->slot);
    }
}

// Without recursive, one present member is enough. With it, a child counts only if something below
// it holds a value that is not an object: an object whose sole member is an empty child gives true
// for the first and false for the second.
bool hasContent(const ODBObject* o, bool recursive) {
    if (!o) return false;
    for (const MemberMeta* m : o->getClassMeta()->members) {
        if (!isPresent(o, m)) continue;
        if (!recursive || !m->holdsObjects()) return true;
        const uint32_t n = getItemCount(o, m);
        for (uint32_t i = 0; i < n; ++i) {
            const ODBObject* c = m->kind == MemberKind::Child ? getChildObject(o, m) : getItem(o, m, i);
            if (hasContent(c, true)) return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- counted default names of a list

namespace {

// Limits how far one name can grow the plain array in countOf: a number from 1048576 up is kept by
// key instead, so an item named Data_9000000000 does not ask for billions of entries.
constexpr uint64_t kLowNumbers = 1u << 20;

std::u16string_view shortNameOf(const ODBObject* o) {
    const MemberMeta* sn = o->getClassMeta()->shortName;
    return sn ? textOf(o, sn) : std::u16string_view();
}

// Splits "<base>_<n>" (n decimal without leading zeros); false for any other name.
bool splitNumbered(std::u16string_view name, std::u16string_view& base, uint64_t& n) {
    // The last underscore counts: "A_1_2" has the base "A_1" and the number 2. "Data_0" is
    // accepted, "Data_012" and "Data_" are not. Nineteen digits are the limit because the largest
    // such number still fits in 64 bits, while twenty could overflow.
    const size_t at = name.rfind(u'_');
    if (at == std::u16string_view::npos) return false;
    const std::u16string_view digits = name.substr(at + 1);
    if (digits.empty() || digits.size() > 19 || (digits[0] == u'0' && digits.size() > 1)) return false;
    n = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return false;
        n = n * 10 + static_cast<uint64_t>(c - u'0');
    }
    base = name.substr(0, at);
    return true;
}

// Adds an entry for n where there is none, so the result can be counted up at once. The reference
// is good only until the next call, which may resize the array.
uint32_t& countOf(NameNumbers& numbers, uint64_t n) {
    if (n >= kLowNumbers) return numbers.high[n];
    if (numbers.low.size() <= n) numbers.low.resize(std::max<size_t>(n + 1, numbers.low.size() * 2));
    return numbers.low[n];
}

uint32_t takenCount(const NameNumbers& numbers, uint64_t n) {
    if (n < numbers.low.size()) return numbers.low[n];
    if (n < kLowNumbers) return 0;
    auto it = numbers.high.find(n);
    return it == numbers.high.end() ? 0 : it->second;
}

// Counts o's short name in (or out of) the numbers of l, when l counts names of its base.
void countName(ObjList* l, const ODBObject* o, bool add) {
    // Most callers pass through here for nothing: a list has names only after freeNameNumber was
    // asked about it. From then on each insertion, removal and rename must come through here, with
    // the name still as it was when counting out, or the counts drift from the list.
    if (!l || !l->names) return;
    std::u16string_view base;
    uint64_t n = 0;
    if (!splitNumbered(shortNameOf(o), base, n)) return;
    // The list keeps one set of counts per base asked for, so the name is compared with each of
    // them.
    for (NameNumbers& numbers : *l->names) {
        if (numbers.base != base) continue;
        uint32_t& count = countOf(numbers, n);
        if (add) ++count;
        else if (count) --count;
    }
}

// The list that holds o, when that list counts names.
ObjList* countingList(const ODBObject* o) {
    const MemberMeta* m = o->getOwnerMember();
    ObjList* l = m && m->kind == MemberKind::List ? objList(o->m_parent, m, false) : nullptr;
    return l && l->names ? l : nullptr;
}

}  // namespace

uint64_t freeNameNumber(const ODBObject* o, const MemberMeta* m, std::u16string_view base, uint64_t from) {
    // With the wrong member, or with no list yet, no number can be taken and from is the answer.
    // The number found is not reserved: asking twice without inserting gives the same one.
    if (!memberOf(o, m) || m->kind != MemberKind::List) return from;
    Guard g(o);
    ObjList* l = objList(o, m, false);
    if (!l) return from;
    if (!l->names) l->names = std::make_unique<std::vector<NameNumbers>>();
    NameNumbers* numbers = nullptr;
    for (NameNumbers& x : *l->names)
        if (x.base == base) numbers = &x;
    if (!numbers) {
        // the first question for this base: its names counted once
        numbers = &l->names->emplace_back();
        numbers->base = MString(base);
        std::u16string_view b;
        uint64_t n = 0;
        // Names are counted rather than marked, because two items may bear the same name; the
        // number is free again only when both are gone.
        for (ODBObject* c : *l)
            if (splitNumbered(shortNameOf(c), b, n) && b == base) ++countOf(*numbers, n);
    }
    // With Data_3 and Data_4 in the list, base "Data" and from 3 give 5. Gaps below from are not
    // looked for.
    uint64_t n = from;
    while (takenCount(*numbers, n)) ++n;
    return n;
}

ObjectExtras* extras(ODBObject* o, bool create) {
    // Few objects need extras, so they are made on demand. Code that empties them deletes them
    // again, which keeps a null m_extras the sign that there is nothing there.
    if (!o->m_extras && create) o->m_extras = new ObjectExtras;
    return o->m_extras;
}

// The lexical form is the text as it was written, kept only where the value alone would not give
// it back, such as "007" for 7. Null means that the value's own text applies.
static const MString* lexicalOf(const ODBObject* o, const MemberMeta* m) {
    if (!o->m_extras) return nullptr;
    for (auto& e : o->m_extras->lexical)
        if (e.first == m->slot) return &e.second;
    return nullptr;
}

// The full state of a scalar, enough for applyScalar to bring it back. bits stays 0 for texts and
// for absent members; sameAsCurrent depends on that convention.
ScalarState captureScalar(const ODBObject* o, const MemberMeta* m) {
    ScalarState s;
    s.present = isPresent(o, m);
    if (m->kind == MemberKind::Text) {
        if (Text* t = slotText(o, m)) s.text = MString(t->view());
    } else if (s.present) {
        s.bits = slotGet(o, m->slot);
    }
    if (const MString* l = lexicalOf(o, m)) {
        s.hasLexical = true;
        s.lexical = *l;
    }
    return s;
}

// Whether s is what captureScalar(o, m) would give, compared in place: a large text is not
// copied only to find it unchanged.
static bool sameAsCurrent(const ODBObject* o, const MemberMeta* m, const ScalarState& s) {
    const bool present = isPresent(o, m);
    if (present != s.present) return false;
    const bool text = m->kind == MemberKind::Text;
    if ((text || !present ? 0 : slotGet(o, m->slot)) != s.bits) return false;
    if ((text ? textOf(o, m) : std::u16string_view()) != s.text) return false;
    const MString* l = lexicalOf(o, m);
    return (l != nullptr) == s.hasLexical && (l ? std::u16string_view(*l) : std::u16string_view()) == s.lexical;
}

// Writes a state without checking, recording or raising anything; undo and redo use it as well as
// the setters. What hangs on the old value, the id index and the name counts, is taken back first
// and added again at the end for the new one.
void applyScalar(ODBObject* o, const MemberMeta* m, const ScalarState& s) {
    DbImpl* db = dbOf(o);
    const ClassMeta* c = o->getClassMeta();
    bool idMember = c->odxId == m && db && o->isAttached();
    // indexOdxId reads the id from the slot, so the old entry can only be found before the text is
    // replaced.
    if (idMember) indexOdxId(db, o, false);
    // Only the short name affects the counts; for any other member names is null and both
    // countName calls do nothing.
    ObjList* names = c->shortName == m ? countingList(o) : nullptr;
    countName(names, o, false);
    if (m->kind == MemberKind::Text) {
        if (uint64_t old = slotGet(o, m->slot)) Text::free(reinterpret_cast<Text*>(old));
        if (s.present) slotSet(o, m->slot, reinterpret_cast<uint64_t>(Text::make(s.text, db ? &db->arena : nullptr)));
        else slotErase(o, m->slot);
    } else if (s.present) {
        slotSet(o, m->slot, s.bits);
    } else {
        slotErase(o, m->slot);
    }
    if (s.hasLexical) {
        ObjectExtras* x = extras(o, true);
        bool found = false;
        for (auto& e : x->lexical)
            if (e.first == m->slot) { e.second = s.lexical; found = true; }
        if (!found) x->lexical.emplace_back(m->slot, s.lexical);
    } else if (o->m_extras) {
        // A state without a lexical form has to remove an older one, or getText would go on giving
        // the old writing for the new value.
        auto& l = o->m_extras->lexical;
        l.erase(std::remove_if(l.begin(), l.end(), [&](auto& e) { return e.first == m->slot; }), l.end());
        if (o->m_extras->empty()) { delete o->m_extras; o->m_extras = nullptr; }
    }
    if (idMember) indexOdxId(db, o, true);
    countName(names, o, true);
}

// With create, a missing list is made and stored even though o is const; the slot then owns it.
// Without create the result may be null, which callers read as an empty list.
ObjList* objList(const ODBObject* o, const MemberMeta* m, bool create) {
    uint64_t v = slotGet(o, m->slot);
    if (!v && create) {
        v = reinterpret_cast<uint64_t>(new ObjList);
        slotSet(const_cast<ODBObject*>(o), m->slot, v);
    }
    return reinterpret_cast<ObjList*>(v);
}

RefList* refList(const ODBObject* o, const MemberMeta* m, bool create) {
    uint64_t v = slotGet(o, m->slot);
    if (!v && create) {
        v = reinterpret_cast<uint64_t>(new RefList);
        slotSet(const_cast<ODBObject*>(o), m->slot, v);
    }
    return reinterpret_cast<RefList*>(v);
}

ODBReference* refHolder(const ODBObject* o, const MemberMeta* m, bool create) {
    uint64_t v = slotGet(o, m->slot);
    if (!v && create) {
        ODBReference* r = new ODBReference;
        r->m_owner = const_cast<ODBObject*>(o);
        r->m_slot = m->slot;
        // This count belongs to the slot; freeObjectMemory gives it back.
        r->AddRef();
        v = reinterpret_cast<uint64_t>(r);
        slotSet(const_cast<ODBObject*>(o), m->slot, v);
    }
    return reinterpret_cast<ODBReference*>(v);
}

// Links a child to its owner and no more: no check, no record, no event. The slot takes over a
// count that the caller must have added before. For a Child member the slot is overwritten, so an
// earlier child has to be removed first.
void rawInsert(ODBObject* owner, const MemberMeta* m, ODBObject* child, uint32_t index) {
    child->m_parent = owner;
    child->m_ownerSlot = m->slot;
    if (m->kind == MemberKind::Child) {
        slotSet(owner, m->slot, reinterpret_cast<uint64_t>(child));
        return;
    }
    ObjList* l = objList(owner, m, true);
    // An index past the end appends.
    if (index > l->size()) index = static_cast<uint32_t>(l->size());
    l->insert(l->begin() + index, child);
    countName(l, child, true);
}

// The count that the owner held passes to the caller, who has to adopt or release it; null means
// that nothing was removed.
ODBObject* rawRemove(ODBObject* owner, const MemberMeta* m, uint32_t index) {
    ODBObject* child = nullptr;
    if (m->kind == MemberKind::Child) {
        child = reinterpret_cast<ODBObject*>(slotGet(owner, m->slot));
        slotErase(owner, m->slot);
    } else {
        ObjList* l = objList(owner, m, false);
        if (!l || index >= l->size()) return nullptr;
        child = (*l)[index];
        l->erase(l->begin() + index);
        countName(l, child, false);
        // An emptied list is deleted and its slot erased, and its name counts go with it. A list
        // pointer fetched before this call must not be used after it.
        if (l->empty()) { delete l; slotErase(owner, m->slot); }
    }
    if (child) {
        child->m_parent = nullptr;
        child->m_ownerSlot = 0xFFFF;
    }
    return child;
}

void rawMove(ODBObject* owner, const MemberMeta* m, uint32_t from, uint32_t to) {
    ObjList* l = objList(owner, m, false);
    if (!l || from >= l->size() || to >= l->size() || from == to) return;
    ODBObject* c = (*l)[from];
    // to is the final position, since the item is taken out first: moving 0 to 2 in A B C D gives
    // B C D and then B C A D. Swapping from and to therefore undoes a move exactly, which applyOp
    // relies on.
    l->erase(l->begin() + from);
    l->insert(l->begin() + to, c);
}

void walk(ODBObject* o, void (*fn)(ODBObject*, void*), void* ctx) {
    // Each object comes before its children. fn must leave the child lists alone, because the loop
    // below holds on to the list while it runs.
    fn(o, ctx);
    for (const MemberMeta* m : o->getClassMeta()->objectMembers) {
        if (m->kind == MemberKind::Child) {
            if (ODBObject* c = getChildObject(o, m)) walk(c, fn, ctx);
        } else if (ObjList* l = objList(o, m, false)) {
            for (size_t i = 0; i < l->size(); ++i) walk((*l)[i], fn, ctx);
        }
    }
}

void markDirty(DbImpl* db, ODBObject* o) {
    if (!db) return;
    // The flag stays with the object, while the two id sets tell a write which objects to look at.
    // A null db, which is what liveDb gives for a detached object, makes the call do nothing.
    o->m_flags |= ODBObject::kDirty;
    if (db->recoveryCurrent) {
        db->recoveryDirty.insert(o->m_id);
        // Past 200000 ids the set is given up and the recovery state is marked as no longer
        // current, which bounds the memory a mass change can take.
        if (db->recoveryDirty.size() > 200000) {
            db->recoveryCurrent = false;
            db->recoveryDirty.clear();
        }
    }
    if (!db->storedEverything) return;   // the next write stores everything anyway
    db->dirty.insert(o->m_id);
    // The same bound for the ordinary write: too many changed objects turn it into a full one, and
    // ids are not gathered until then.
    if (db->dirty.size() > 200000) {
        db->storedEverything = false;
        db->dirty.clear();
    }
}

void attachSubtree(DbImpl* db, ODBObject* o) {
    // The flag and the id index go together: from here on applyScalar keeps the index up to date
    // for these objects, which it does not do for detached ones.
    walk(o, [](ODBObject* x, void* d) {
        DbImpl* db = static_cast<DbImpl*>(d);
        x->m_flags |= ODBObject::kAttached;
        markDirty(db, x);
        indexOdxId(db, x, true);
    }, db);
}

void detachSubtree(DbImpl* db, ODBObject* o) {
    walk(o, [](ODBObject* x, void* d) {
        DbImpl* db = static_cast<DbImpl*>(d);
        // The reverse of attachSubtree. The objects that leave are marked as changed as well, so
        // their ids still turn up among the dirty ones.
        indexOdxId(db, x, false);
        x->m_flags &= ~ODBObject::kAttached;
        markDirty(db, x);
    }, db);
}

void indexOdxId(DbImpl* db, ODBObject* o, bool add) {
    // While the index is not valid there is nothing to maintain; ensureOdxIndex builds it whole
    // when it is needed.
    if (!db || !db->odxIndexValid) return;
    const ClassMeta* c = o->getClassMeta();
    if (!c->odxId) return;
    Text* t = slotText(o, c->odxId);
    if (!t) return;
    if (add) {
        db->odxIds.emplace(t->view(), o);
        return;
    }
    // Several objects may carry the same id, so the entry is picked by object among those with
    // that text; erasing by key would drop the others too.
    auto r = db->odxIds.equal_range(t->view());
    for (auto it = r.first; it != r.second; ++it)
        if (it->second == o) { db->odxIds.erase(it); break; }
}

void ensureOdxIndex(DbImpl* db) {
    if (db->odxIndexValid || !db->root) return;
    db->odxIds.clear();
    // Set before the walk, because indexOdxId returns at once while the flag is false and the
    // index would stay empty.
    db->odxIndexValid = true;
    walk(db->root, [](ODBObject* x, void* d) { indexOdxId(static_cast<DbImpl*>(d), x, true); }, db);
}

// ---------------------------------------------------------------- recording and events

DbImpl* liveDb(DbImpl* db, const ODBObject* o) { return o && o->isAttached() ? db : nullptr; }

bool beginChange(DbImpl* db) {
    // Objects outside any database may always be changed. Otherwise a refusal leaves its reason in
    // lastError and the caller returns without touching anything.
    if (!db) return true;
    if (!db->open) { db->lastError = u"Database is closed"; return false; }
    if (db->readOnly) { db->lastError = u"Database is read-only"; return false; }
    return true;
}

const MemberMeta* consistencyMember() {
    // Looked up once and kept; null if the class or the member does not exist, which markUnchecked
    // treats as nothing to do.
    static const MemberMeta* m = classMeta(eOmxClass_KelmotDb) ? classMeta(eOmxClass_KelmotDb)->member("ConsistencyState") : nullptr;
    return m;
}

bool isRootStamp(const ODBObject* o, const MemberMeta* m) {
    return o && m && m->isScalar() && o->getClassId() == eOmxClass_KelmotDb && !o->getParent();
}

void markUnchecked(DbImpl* db, bool stored) {
    const MemberMeta* m = consistencyMember();
    if (!db || !db->root || !m) return;
    // The test for presence is needed as well: an absent enumeration also reads as -1.
    if (slotHas(db->root, m->slot) && getInt(db->root, m) == -1) return;
    ScalarState s;
    s.present = true;
    // Written through applyScalar, so the stamp makes no undo step and no event of its own. With
    // stored false it also stays out of the dirty marks.
    s.bits = static_cast<uint32_t>(-1);
    applyScalar(db->root, m, s);
    if (!stored) return;
    markDirty(db, db->root);
    db->stampsUnsaved = true;
}

void record(DbImpl* db, Op&& op) {
    // Changes to detached objects arrive here with a null db, and changes made while replaying are
    // already steps of the history; neither is recorded.
    if (!db || db->replaying) return;
    markUnchecked(db, true);
    db->pendingChanges = true;
    db->modified = true;
    // A new change starts a new future: the undone steps would no longer fit the data they were
    // taken from.
    db->redo.clear();
    // A change to the step that was written open: no step of the history holds what the file does.
    if (db->writtenStep > db->lastStepSerial) db->changedOffHistory = true;
    // Inside a recording the operation joins the pending step. Outside one the change cannot be
    // taken back, so the older undo steps, which assume the state before it, are dropped as well.
    if (db->recording) db->pending.push_back(std::move(op));
    else {
        db->undo.clear();
        db->changedOffHistory = true;
    }
}

void raise(DbImpl* db, int event, ODBObject* o) {
    // The callers pass the event as a bare number, so the cases below are what gives the numbers
    // their meaning; a number without a case is ignored.
    if (!db || !db->cb || !o) return;
    switch (event) {
    case 0: db->cb->objectChanged(o); break;
    case 1: db->cb->objectDeleted(o); break;
    case 2: db->cb->objectMoved(o); break;
    case 3: db->cb->objectInserted(o); break;
    case 4: db->cb->objectRelabelled(o); break;
    }
}

static int scalarEvent(const ODBObject* o, const MemberMeta* m) {
    // A changed short name is raised as a relabelling, any other scalar as a plain change.
    return o->getClassMeta()->shortName == m ? 4 : 0;
}

// Replays one recorded operation, with fwd true for redo and false for undo. It marks objects
// dirty and raises events like a first-hand change, but does not record: the operation is already
// in the history.
void applyOp(DbImpl* db, const Op& op, bool fwd) {
    ODBObject* o = op.obj.get();
    switch (op.type) {
    case Op::Scalar:
        applyScalar(o, op.m, fwd ? op.newS : op.oldS);
        markDirty(db, o);
        raise(db, scalarEvent(o, op.m), o);
        break;
    case Op::Reference:
        op.ref->setRaw(fwd ? op.newR : op.oldR);
        markDirty(db, o);
        raise(db, 0, o);
        break;
    case Op::Insert:
    case Op::Remove: {
        // Undoing a removal is an insertion and the reverse, so the two types share the code:
        // Remove with fwd false gives false == false, which is an insertion.
        bool insert = (op.type == Op::Insert) == fwd;
        ODBObject* c = op.child.get();
        if (insert) {
            // The count that the slot will own, as rawInsert adds none.
            c->AddRef();
            rawInsert(o, op.m, c, op.from);
            if (o->isAttached()) attachSubtree(db, c);
            markDirty(db, o);
            raise(db, 3, c);
        } else {
            // The place is looked up afresh instead of taken from the operation, and a child that
            // is not in o is left where it is.
            int idx = c->m_parent == o ? c->getIndexInOwner() : -1;
            if (idx < 0) break;
            // Takes over the slot's count and drops it at the end of the block; the operation's
            // own pointer keeps the child for a later replay.
            ODBObjectPtr keep(rawRemove(o, op.m, static_cast<uint32_t>(idx)), false);
            detachSubtree(db, c);
            markDirty(db, o);
            raise(db, 1, c);
        }
        break;
    }
    case Op::Move:
        if (fwd) rawMove(o, op.m, op.from, op.to);
        else rawMove(o, op.m, op.to, op.from);
        markDirty(db, o);
        raise(db, 2, op.child.get());
        break;
    case Op::Kind:
        // from and to hold class ids here, as setObjectClass stored them.
        o->m_class = static_cast<DbObjectClass>(fwd ? op.to : op.from);
        markDirty(db, o);
        raise(db, 0, o);
        break;
    case Op::Order:
        applyListOrder(o, op.m, fwd ? op.newO : op.oldO);
        markDirty(db, o);
        break;
    case Op::Foreign: {
        ObjectExtras* x = extras(o, true);
        x->foreign = fwd ? op.newF : op.oldF;
        // Extras made two lines above only to hold an empty list are dropped again at once.
        if (x->empty()) { delete o->m_extras; o->m_extras = nullptr; }
        markDirty(db, o);
        raise(db, 0, o);
        break;
    }
    case Op::RefInsert:
    case Op::RefRemove: {
        bool insert = (op.type == Op::RefInsert) == fwd;
        RefList* l = refList(o, op.m, true);
        if (insert) {
            op.ref->AddRef();
            op.ref->m_owner = o;
            // The position is clamped to the list's end. The list owns the count added above, and
            // the removal branch gives it back after the entry is erased.
            l->insert(l->begin() + std::min<size_t>(op.from, l->size()), op.ref.get());
        } else {
            auto it = std::find(l->begin(), l->end(), op.ref.get());
            if (it != l->end()) { l->erase(it); op.ref->Release(); }
        }
        markDirty(db, o);
        raise(db, 0, o);
        break;
    }
    }
}

// ---------------------------------------------------------------- scalar values

std::string asciiTrimmed(std::u16string_view s) {
    // Strips the four blanks that XML knows. Any character outside ASCII becomes '?', which no
    // number parser accepts, so a text such as "1é2" is refused; leaving the character out would
    // turn it into 12.
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t' || s.front() == u'\n' || s.front() == u'\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\n' || s.back() == u'\r'))
        s.remove_suffix(1);
    std::string a;
    a.reserve(s.size());
    for (char16_t c : s) a += c < 0x80 ? static_cast<char>(c) : '?';
    return a;
}

namespace {

// The one text that a value is written as when no lexical form is kept; setTextOwned compares the
// input with it to see whether the writing has to be remembered. An enumeration value without a
// text gives an empty string.
MString canonical(const MemberMeta* m, uint64_t bits) {
    char buf[64];
    std::to_chars_result r{buf, {}};
    switch (m->kind) {
    case MemberKind::Int: r = std::to_chars(buf, buf + 64, static_cast<int32_t>(bits)); break;
    case MemberKind::UInt: r = std::to_chars(buf, buf + 64, static_cast<uint32_t>(bits)); break;
    case MemberKind::Int64: r = std::to_chars(buf, buf + 64, static_cast<int64_t>(bits)); break;
    case MemberKind::Double: {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isinf(d)) return d > 0 ? u"INF" : u"-INF";
        if (std::isnan(d)) return u"NaN";
        // The shortest digits that read back as the same double, with a point whatever the locale.
        r = std::to_chars(buf, buf + 64, d);
        break;
    }
    case MemberKind::Bool: return bits ? u"true" : u"false";
    case MemberKind::Enum: {
        const EnumValueMeta* v = m->enumeration ? m->enumeration->byValue(static_cast<int32_t>(bits)) : nullptr;
        return v ? fromUtf8(v->text) : MString();
    }
    default: return {};
    }
    return fromUtf8(std::string_view(buf, r.ptr - buf));
}

// Parses text into bits; false when it does not parse.
bool parseScalar(const MemberMeta* m, std::u16string_view text, uint64_t& bits) {
    std::string a = asciiTrimmed(text);
    const char* b = a.data();
    const char* e = b + a.size();
    // from_chars does not take a leading plus, so it is skipped here: "+5" reads as 5. Enumeration
    // texts are compared whole and keep theirs.
    if (b != e && *b == '+' && m->kind != MemberKind::Enum) ++b;
    switch (m->kind) {
    case MemberKind::Int: {
        int32_t v;
        auto r = std::from_chars(b, e, v);
        if (r.ec != std::errc() || r.ptr != e) return false;
        // A 32-bit value fills the slot with zeros above it: -1 is stored as 0x00000000FFFFFFFF.
        // setInt stores the same pattern, so that sameAsCurrent can compare bits directly.
        bits = static_cast<uint32_t>(v);
        return true;
    }
    case MemberKind::UInt: {
        uint32_t v;
        auto r = std::from_chars(b, e, v);
        if (r.ec != std::errc() || r.ptr != e) return false;
        bits = v;
        return true;
    }
    case MemberKind::Int64: {
        int64_t v;
        auto r = std::from_chars(b, e, v);
        if (r.ec != std::errc() || r.ptr != e) return false;
        bits = static_cast<uint64_t>(v);
        return true;
    }
    case MemberKind::Double: {
        double v;
        std::string_view sv(b, e - b);
        if (sv == "INF") v = HUGE_VAL;
        else if (sv == "-INF") v = -HUGE_VAL;
        else if (sv == "NaN") v = NAN;
        else {
            auto r = std::from_chars(b, e, v);
            // Besides being a number, the text has to be used up to its end: "1.5x" stops before
            // the x and fails.
            if (r.ec != std::errc() || r.ptr != e || b == e) return false;
        }
        std::memcpy(&bits, &v, sizeof v);
        return true;
    }
    case MemberKind::Bool: {
        std::string_view sv(b, e - b);
        // Both writings are accepted, but canonical gives "true", so a "1" is remembered as a
        // lexical form.
        if (sv == "true" || sv == "1") { bits = 1; return true; }
        if (sv == "false" || sv == "0") { bits = 0; return true; }
        return false;
    }
    case MemberKind::Enum: {
        // Gets the text as it came, blanks included, not the trimmed copy.
        const EnumValueMeta* v = m->enumeration ? m->enumeration->byText(toUtf8(text)) : nullptr;
        if (!v) return false;
        bits = static_cast<uint32_t>(v->value);
        return true;
    }
    default:
        return false;
    }
}

// Stands for an enumeration text that is not known. getInt reads it as -1, the same answer as for
// an absent member; hasValue and getLexical tell them apart.
uint64_t enumUnknownBits() { return static_cast<uint32_t>(-1); }

// A state passed as an rvalue is moved into the undo step once applied: a large new text is
// copied only into the slot. An lvalue is copied, and only when the change is recorded.
template <class State>
bool setScalarState(ODBObject* o, const MemberMeta* m, State&& s) {
    // The path of every checked scalar change: validate, lock, ask beginChange, then apply, record
    // and raise. A state equal to the current one succeeds without a step or an event, but only
    // after beginChange, so a read-only database refuses it all the same.
    if (!memberOf(o, m) || !m->isScalar()) return false;
    Guard g(o);
    if (!beginChange(g.db)) return false;
    DbImpl* live = liveDb(g.db, o);
    if (!live) {
        // a detached object's change is neither recorded nor raised: no old state is needed
        applyScalar(o, m, s);
        return true;
    }
    if (sameAsCurrent(o, m, s)) return true;
    // The root's own scalars are stored and raised but leave no undo step; they are noted in
    // stampsUnsaved instead of going through record.
    if (isRootStamp(o, m)) {
        applyScalar(o, m, s);
        markDirty(live, o);
        live->stampsUnsaved = true;
        raise(live, 0, o);
        return true;
    }
    // Captured before the new state goes in, since applyScalar frees the old text.
    ScalarState old = captureScalar(o, m);
    applyScalar(o, m, s);
    markDirty(live, o);
    Op op{Op::Scalar};
    op.obj = ODBObjectPtr(o);
    op.m = m;
    op.oldS = std::move(old);
    // Only now may s be moved from; applyScalar above still had to read it.
    op.newS = std::forward<State>(s);
    record(live, std::move(op));
    raise(live, scalarEvent(o, m), o);
    return true;
}

}  // namespace

bool readsAsValue(const MemberMeta* m, std::u16string_view text) {
    uint64_t bits = 0;
    // A text member takes any text, so only the other scalar kinds are tried. Nothing is stored.
    return m && m->isScalar() && (m->kind == MemberKind::Text || parseScalar(m, text, bits));
}

bool setScalar(ODBObject* o, const MemberMeta* m, const ScalarState& s) { return setScalarState(o, m, s); }

namespace {

bool setTyped(ODBObject* o, const MemberMeta* m, uint64_t bits) {
    // The state has no lexical form, so a value set by number loses any earlier writing: 7 set
    // over "007" reads "7" afterwards.
    ScalarState s;
    s.present = true;
    s.bits = bits;
    return setScalarState(o, m, std::move(s));
}

}  // namespace

bool hasValue(const ODBObject* o, const MemberMeta* m) {
    if (!memberOf(o, m)) return false;
    Guard g(o);
    return isPresent(o, m);
}

bool removeValue(ODBObject* o, const MemberMeta* m) {
    if (!memberOf(o, m)) return false;
    // A default state is an absent one, so removing a scalar is an ordinary recorded change.
    if (m->isScalar()) return setScalarState(o, m, ScalarState{});
    Guard g(o);
    // Lists are emptied from the front, one recorded removal per item. If one fails, the items
    // before it stay removed and the result is false. A member that holds nothing counts as
    // success.
    switch (m->kind) {
    case MemberKind::Ref:
        if (ODBReference* r = refHolder(o, m, false)) r->reset();
        return true;
    case MemberKind::RefList:
        while (getReferenceCount(o, m)) if (!removeReferenceAt(o, m, 0)) return false;
        return true;
    case MemberKind::Child:
        if (ODBObject* c = getChildObject(o, m)) return removeObject(c);
        return true;
    case MemberKind::List:
        while (ODBObject* c = getItem(o, m, 0)) if (!removeObject(c)) return false;
        return true;
    default:
        return false;
    }
}

MString getText(const ODBObject* o, const MemberMeta* m) {
    if (!memberOf(o, m) || !m->isScalar()) return {};
    Guard g(o);
    // The written form wins over the value: an Int set from "007" gives "007" here and 7 from
    // getInt. Without one, a present value is written in its canonical form.
    if (const MString* l = lexicalOf(o, m)) return *l;
    if (m->kind == MemberKind::Text) return MString(textOf(o, m));
    if (!isPresent(o, m)) return {};
    return canonical(m, slotGet(o, m->slot));
}

std::string getTextUtf8(const ODBObject* o, const MemberMeta* m) { return toUtf8(getText(o, m)); }

namespace {

// `owned` holds `text` when the caller converted it already; a text member takes it over.
bool setTextOwned(ODBObject* o, const MemberMeta* m, std::u16string_view text, MString* owned) {
    if (!memberOf(o, m) || !m->isScalar()) return false;
    ScalarState s;
    s.present = true;
    if (m->kind == MemberKind::Text) {
        s.text = owned ? std::move(*owned) : MString(text);
        return setScalarState(o, m, std::move(s));
    }
    uint64_t bits = 0;
    if (parseScalar(m, text, bits)) {
        s.bits = bits;
        // "7" gives the value 7 and nothing to remember, "007" gives the same value plus its
        // writing. text may be a view of owned, so it is compared before owned is moved from.
        if (canonical(m, bits) != text) {
            s.hasLexical = true;
            s.lexical = owned ? std::move(*owned) : MString(text);
        }
    } else {
        // Text that does not parse is still kept, not refused: "abc" on an Int is stored as 0 with
        // "abc" beside it, so reading it as text gives it back unchanged. A caller who wants to
        // refuse it asks readsAsValue first.
        s.bits = m->kind == MemberKind::Enum ? enumUnknownBits() : 0;
        s.hasLexical = true;
        s.lexical = owned ? std::move(*owned) : MString(text);
    }
    return setScalarState(o, m, std::move(s));
}

}  // namespace

bool setText(ODBObject* o, const MemberMeta* m, std::u16string_view text) {
    if (o && m && m == o->getClassMeta()->shortName && (followsShortName(o->getClassMeta()) || isLinkDocument(o))) {
        Guard g(o);
        // A copy, because setting the member frees the text that the view points to, and
        // followShortName needs the old name afterwards. The lock spans the whole renaming, so the
        // name and what follows it change together for other threads.
        const MString old(textOf(o, m));
        renameDocumentLinks(o, text);
        if (!setTextOwned(o, m, text, nullptr)) return false;
        followShortName(o, old);
        return true;
    }
    return setTextOwned(o, m, text, nullptr);
}

bool setTextMoved(ODBObject* o, const MemberMeta* m, MString&& text) {
    // The view refers to the buffer of text itself, which setTextOwned reads before it moves the
    // string out.
    const std::u16string_view view = text;
    return setTextOwned(o, m, view, &text);
}

bool setTextUtf8(ODBObject* o, const MemberMeta* m, std::string_view text) {
    if (m && m->kind == MemberKind::Text) {
        // converted into a buffer that keeps its capacity: the member copies the text anyway,
        // and nothing reads the state once it is applied and recorded
        thread_local ScalarState s;
        // bits and the lexical form are never set on this state, so they keep their defaults from
        // call to call. Passed as an lvalue it is copied only when recorded, and its buffer stays
        // here for the next call.
        s.present = true;
        s.text.clear();
        appendUtf8(text, s.text);
        return setScalarState(o, m, s);
    }
    MString wide = fromUtf8(text);
    std::u16string_view view = wide;
    return setTextOwned(o, m, view, &wide);
}

int64_t getInt(const ODBObject* o, const MemberMeta* m) {
    if (!memberOf(o, m)) return 0;
    Guard g(o);
    // An absent enumeration gives -1 because 0 would look like an answer; the other kinds give 0.
    if (!isPresent(o, m)) return m->kind == MemberKind::Enum ? -1 : 0;
    uint64_t b = slotGet(o, m->slot);
    switch (m->kind) {
    case MemberKind::Int:
    case MemberKind::Enum: return static_cast<int32_t>(b);
    case MemberKind::UInt: return static_cast<uint32_t>(b);
    case MemberKind::Int64: return static_cast<int64_t>(b);
    case MemberKind::Bool: return b ? 1 : 0;
    case MemberKind::Double: {
        double d;
        std::memcpy(&d, &b, sizeof d);
        // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int64_t>(d);
    }
    default: return 0;
    }
}

double getDouble(const ODBObject* o, const MemberMeta* m) {
    if (!memberOf(o, m)) return 0;
    // Other kinds go through getInt, so an Int64 beyond 2^53 may be rounded.
    if (m->kind != MemberKind::Double) return static_cast<double>(getInt(o, m));
    Guard g(o);
    if (!isPresent(o, m)) return 0;
    double d;
    uint64_t b = slotGet(o, m->slot);
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// The hasValue test matters for enumerations: an absent one reads as -1, which is not 0.
bool getBool(const ODBObject* o, const MemberMeta* m) { return getInt(o, m) != 0 && hasValue(o, m); }
int32_t getEnum(const ODBObject* o, const MemberMeta* m) { return static_cast<int32_t>(getInt(o, m)); }

namespace {

// The slot of an integer member holding v; false where v is no plain store.
bool intBits(const MemberMeta* m, int64_t v, uint64_t& bits) {
    // Keeps the low 32 bits for the 32-bit kinds, so -1 on a UInt gives 4294967295. Texts, doubles
    // and objects are left to the caller.
    switch (m->kind) {
    case MemberKind::Int: bits = static_cast<uint32_t>(static_cast<int32_t>(v)); return true;
    // 0 is no value of any enumeration: it clears the member
    case MemberKind::Enum: bits = static_cast<uint32_t>(static_cast<int32_t>(v)); return v != 0;
    case MemberKind::UInt: bits = static_cast<uint32_t>(v); return true;
    case MemberKind::Int64: bits = static_cast<uint64_t>(v); return true;
    case MemberKind::Bool: bits = v ? 1 : 0; return true;
    default: return false;
    }
}

}  // namespace

bool setInt(ODBObject* o, const MemberMeta* m, int64_t v) {
    if (!memberOf(o, m)) return false;
    uint64_t bits;
    // setInt and setDouble hand a value to each other, but only for kinds the other one stores or
    // refuses itself, so they cannot call each other forever.
    if (intBits(m, v, bits)) return setTyped(o, m, bits);
    if (m->kind == MemberKind::Enum) return removeValue(o, m);
    if (m->kind == MemberKind::Double) return setDouble(o, m, static_cast<double>(v));
    return false;
}

bool setDouble(ODBObject* o, const MemberMeta* m, double v) {
    if (!memberOf(o, m)) return false;
    // For an integer kind the fraction is cut off on the way through setInt.
    if (m->kind != MemberKind::Double) return setInt(o, m, static_cast<int64_t>(v));
    uint64_t b;
    std::memcpy(&b, &v, sizeof v);
    return setTyped(o, m, b);
}

bool setBool(ODBObject* o, const MemberMeta* m, bool v) { return setInt(o, m, v ? 1 : 0); }
bool setEnum(ODBObject* o, const MemberMeta* m, int32_t v) { return setInt(o, m, v); }

bool hasLexical(const ODBObject* o, const MemberMeta* m) {
    if (!memberOf(o, m)) return false;
    Guard g(o);
    return lexicalOf(o, m) != nullptr;
}

MString getLexical(const ODBObject* o, const MemberMeta* m) {
    if (!memberOf(o, m)) return {};
    Guard g(o);
    const MString* l = lexicalOf(o, m);
    return l ? *l : MString();
}

bool setLexical(ODBObject* o, const MemberMeta* m, std::u16string_view text) {
    if (!memberOf(o, m) || !m->isScalar() || m->kind == MemberKind::Text) return false;
    Guard g(o);
    // Starts from the current state so that only the writing changes; the value is not read again
    // from the text.
    ScalarState s = captureScalar(o, m);
    s.hasLexical = true;
    s.lexical = MString(text);
    // An absent member becomes present with this call, holding 0 or the unknown enumeration value,
    // as a text that does not parse does in setTextOwned.
    if (!s.present) {
        s.present = true;
        s.bits = m->kind == MemberKind::Enum ? enumUnknownBits() : 0;
    }
    return setScalarState(o, m, std::move(s));
}

bool clearLexical(ODBObject* o, const MemberMeta* m) {
    if (!memberOf(o, m)) return false;
    Guard g(o);
    ScalarState s = captureScalar(o, m);
    // Nothing to clear is a success even in a read-only database, as beginChange is not reached.
    if (!s.hasLexical) return true;
    s.hasLexical = false;
    s.lexical.clear();
    return setScalarState(o, m, std::move(s));
}

// ---------------------------------------------------------------- building a detached tree

namespace {

// Whether a value of m goes into o by the shortcut: o is the builder's, not in the tree, and
// holds nothing the ordinary setter would have to replace, uncount or drop.
bool buildable(const ODBObject* o, const MemberMeta* m) {
    // An occupied slot is refused because the shortcut overwrites without freeing, and extras
    // because a lexical form might be among them.
    if (!memberOf(o, m) || !m->isScalar() || o->isAttached() || o->m_extras || slotHas(o, m->slot)) return false;
    return o->getClassMeta()->shortName != m || !countingList(o);
}

}  // namespace

bool buildTextUtf8(ODBObject* o, const MemberMeta* m, std::string_view text, SlabArena& arena) {
    if (m && m->kind == MemberKind::Text && buildable(o, m)) {
        // Sized by bytes, which is the most units the text can give: "é" has two bytes and one
        // unit, leaving one unit unused. An arena that gives nothing sends the text down the
        // ordinary way.
        if (Text* t = static_cast<Text*>(arena.alloc(sizeof(uint32_t) + sizeof(char16_t) * (text.size() + 1)))) {
            const size_t n = widenUtf8(text, t->c);
            t->len = static_cast<uint32_t>(n);
            // Must be set by hand here, as Text::make is not used, or Text::free would pass arena
            // memory to std::free.
            t->slab = 1;
            t->c[n] = 0;
            slotSet(o, m->slot, reinterpret_cast<uint64_t>(t), &arena);
            return true;
        }
    }
    return setTextUtf8(o, m, text);
}

bool buildInt(ODBObject* o, const MemberMeta* m, int64_t v, SlabArena& arena) {
    uint64_t bits;
    // intBits is asked first: for an enumeration set to 0 it gives false, and setInt then clears
    // the member.
    if (m && intBits(m, v, bits) && buildable(o, m)) {
        slotSet(o, m->slot, bits, &arena);
        return true;
    }
    return setInt(o, m, v);
}

bool buildInsert(ODBObject* owner, const MemberMeta* m, ODBObject* child, SlabArena& arena) {
    // Repeats the conditions of insertObject and adds those under which nothing is recorded or
    // raised. Whatever fails them goes to insertObject, which gives the refusal or does the full
    // work.
    const bool plain = memberOf(owner, m) && m->holdsObjects() && child && !child->getParent() &&
                       child != owner && !owner->isAttached() && child->m_db == owner->m_db &&
                       (!m->itemClass || child->getClassMeta()->isA(m->itemClass)) && !child->isAttached();
    // a new child has no children, so it cannot be an owner's ancestor; a Child member's old
    // object is removed the recorded way
    if (!plain || slotCount(child) || (m->kind == MemberKind::Child && slotHas(owner, m->slot)))
        return insertObject(owner, m, child);
    child->AddRef();
    child->m_parent = owner;
    child->m_ownerSlot = m->slot;
    if (m->kind == MemberKind::Child) {
        slotSet(owner, m->slot, reinterpret_cast<uint64_t>(child), &arena);
        return true;
    }
    ObjList* l = objList(owner, m, false);
    if (!l) {
        l = new ObjList;
        slotSet(owner, m->slot, reinterpret_cast<uint64_t>(l), &arena);
    }
    // Appends only, in the order the builder delivers the children.
    l->push_back(child);
    countName(l, child, true);
    return true;
}

// ---------------------------------------------------------------- children and lists

ODBObjectPtr createDetached(ODB* db, DbObjectClass cls) {
    const ClassMeta* c = classMeta(cls);
    if (!c) return {};
    if (!db) {
        // Without a database the object lives on the heap with id 0 and takes no lock later on.
        return ODBObjectPtr(allocObject(c));
    }
    DbImpl* d = db->impl();
    std::lock_guard<std::recursive_mutex> l(d->mu);
    if (!beginChange(d)) return {};
    ODBObject* o = allocObject(c, &d->arena);
    // Registered at once: a detached object already has its id and can be found in byId, though
    // nothing is recorded until it is inserted into the tree.
    registerObject(d, o, 0);
    return ODBObjectPtr(o);
}

bool insertObject(ODBObject* owner, const MemberMeta* m, ODBObject* child, int index) {
    if (!memberOf(owner, m) || !m->holdsObjects() || !child || child->getParent() || child == owner)
        return false;
    if (m->itemClass && !child->getClassMeta()->isA(m->itemClass)) return false;
    Guard g(owner);
    if (child->m_db != owner->m_db) { if (g.db) g.db->lastError = u"Object of another database"; return false; }
    if (g.db && g.db->root == child) return false;
    // Walks up from the owner: inserting an ancestor would close a loop that walk and getPath
    // never leave.
    for (ODBObject* a = owner; a; a = a->m_parent)
        if (a == child) return false;
    if (!beginChange(g.db)) return false;
    if (m->kind == MemberKind::Child) {
        // The earlier child is removed as a change of its own, so undoing brings it back. If that
        // removal fails, nothing is inserted.
        if (ODBObject* old = getChildObject(owner, m))
            if (!removeObject(old)) return false;
        index = 0;
    }
    ObjList* l = m->kind == MemberKind::List ? objList(owner, m, false) : nullptr;
    uint32_t size = l ? static_cast<uint32_t>(l->size()) : 0;
    // A negative index or one past the end appends. The resolved position is what gets recorded,
    // so a redo inserts at the same place.
    uint32_t at = index < 0 || static_cast<uint32_t>(index) > size ? size : static_cast<uint32_t>(index);
    child->AddRef();
    rawInsert(owner, m, child, at);
    DbImpl* live = liveDb(g.db, owner);
    if (!live) {   // into a detached tree: nothing to record or raise
        noteListChange(g.db, owner, m, at, true);
        return true;
    }
    // Attached before it is recorded and raised, so a listener already sees the child as part of
    // the tree.
    attachSubtree(live, child);
    markDirty(live, owner);
    Op op{Op::Insert};
    op.obj = ODBObjectPtr(owner);
    op.m = m;
    op.from = at;
    op.child = ODBObjectPtr(child);
    record(live, std::move(op));
    noteListChange(g.db, owner, m, at, true);
    raise(live, 3, child);
    return true;
}

ODBObjectPtr createObject(ODBObject* owner, const MemberMeta* m, DbObjectClass cls, int index,
                          std::u16string_view shortName) {
    if (!memberOf(owner, m) || !m->holdsObjects()) return {};
    // A class of 0 means the member's own item class; a given class has to be that one or derived
    // from it.
    if (!cls && m->itemClass) cls = m->itemClass->id;
    const ClassMeta* c = classMeta(cls);
    if (!c || (m->itemClass && !c->isA(m->itemClass))) return {};
    Guard g(owner);
    if (!beginChange(g.db)) return {};
    ODBObjectPtr o = createDetached(g.db ? g.db->self : nullptr, cls);
    if (!o) return {};
    // What is made is whole before it enters the tree: the insertion is its one change.
    if (!shortName.empty() && c->shortName) setText(o.get(), c->shortName, shortName);
    // These steps run on a detached object and so leave no undo steps of their own. If the
    // insertion below fails, the pointer drops the object.
    giveRequiredMembers(o.get());
    giveFreeKey(o.get(), owner);
    giveOwnOdxIds(o.get());
    if (!insertObject(owner, m, o.get(), index)) return {};
    return o;
}

MString defaultShortName(const ODBObject* owner, const MemberMeta* m, DbObjectClass cls) {
    if (!memberOf(owner, m)) return MString();
    const ClassMeta* c = classMeta(cls ? cls : m->itemClass ? m->itemClass->id : 0);
    if (!c || !c->shortName) return MString();
    const MString base = fromUtf8(c->name);
    // Starts after the number of items: a list with two items and the base Ablock offers Ablock_3,
    // or the next number not taken.
    return base + u"_" + fromUtf8(std::to_string(freeNameNumber(owner, m, base, getItemCount(owner, m) + 1)));
}

ODBObject* getChildObject(const ODBObject* o, const MemberMeta* m) {
    if (!memberOf(o, m) || m->kind != MemberKind::Child) return nullptr;
    return slotPtr<ODBObject>(o, m);
}

uint32_t getItemCount(const ODBObject* o, const MemberMeta* m) {
    if (!memberOf(o, m)) return 0;
    Guard g(o);
    if (m->kind == MemberKind::Child) return slotPtr<ODBObject>(o, m) ? 1 : 0;
    if (m->kind != MemberKind::List) return 0;
    ObjList* l = objList(o, m, false);
    return l ? static_cast<uint32_t>(l->size()) : 0;
}

ODBObject* getItem(const ODBObject* o, const MemberMeta* m, uint32_t i) {
    if (!memberOf(o, m)) return nullptr;
    Guard g(o);
    // A single child answers as a list of one item, so callers can loop over both kinds alike. The
    // pointer carries no count of its own; itemRef gives one that does.
    if (m->kind == MemberKind::Child) return i == 0 ? slotPtr<ODBObject>(o, m) : nullptr;
    if (m->kind != MemberKind::List) return nullptr;
    ObjList* l = objList(o, m, false);
    return l && i < l->size() ? (*l)[i] : nullptr;
}

bool removeObject(ODBObject* child) {
    if (!child) return false;
    Guard g(child);
    ODBObject* owner = child->getParent();
    const MemberMeta* m = child->getOwnerMember();
    if (!owner || !m) return false;
    if (!beginChange(g.db)) return false;
    int idx = child->getIndexInOwner();
    if (idx < 0) return false;
    // Decided by the owner, which stays where it is; after detachSubtree the child itself would no
    // longer count as live.
    DbImpl* live = liveDb(g.db, owner);
    // Takes over the owner's count, so the child outlives the removal and can be recorded and
    // raised below even if nobody else holds it.
    ODBObjectPtr keep(rawRemove(owner, m, static_cast<uint32_t>(idx)), false);
    if (live) detachSubtree(live, child);
    markDirty(live, owner);
    Op op{Op::Remove};
    op.obj = ODBObjectPtr(owner);
    op.m = m;
    op.from = static_cast<uint32_t>(idx);
    op.child = keep;
    // Recorded before it is raised, as every change is: a listener that fails leaves a removal
    // that discarding the step takes back.
    record(live, std::move(op));
    noteListChange(g.db, owner, m, static_cast<uint32_t>(idx), false);
    raise(live, 1, child);
    return true;
}

bool moveItem(ODBObject* o, const MemberMeta* m, uint32_t from, uint32_t to) {
    if (!memberOf(o, m) || m->kind != MemberKind::List) return false;
    Guard g(o);
    ObjList* l = objList(o, m, false);
    if (!l || from >= l->size() || to >= l->size()) return false;
    // Staying in place is a success without a step or an event.
    if (from == to) return true;
    if (!beginChange(g.db)) return false;
    ODBObject* c = (*l)[from];
    rawMove(o, m, from, to);
    DbImpl* live = liveDb(g.db, o);
    markDirty(live, o);
    Op op{Op::Move};
    op.obj = ODBObjectPtr(o);
    op.m = m;
    op.from = from;
    op.to = to;
    op.child = ODBObjectPtr(c);
    record(live, std::move(op));
    raise(live, 2, c);
    return true;
}

ODBObject* findItem(const ODBObject* o, const MemberMeta* m, std::u16string_view name) {
    if (!memberOf(o, m)) return nullptr;
    Guard g(o);
    uint32_t n = getItemCount(o, m);
    // The first match in list order wins; items of a class without short names are passed over.
    for (uint32_t i = 0; i < n; ++i) {
        ODBObject* c = getItem(o, m, i);
        const ClassMeta* cm = c->getClassMeta();
        if (cm->shortName && textOf(c, cm->shortName) == name) return c;
    }
    return nullptr;
}

MString freeShortName(const ODBObject* o, const MemberMeta* m, std::u16string_view name, const ODBObject* except) {
    if (!memberOf(o, m) || m->kind != MemberKind::List) return MString(name);
    Guard g(o);
    bool taken = false;
    for (uint32_t i = 0, n = getItemCount(o, m); i < n && !taken; ++i) {
        const ODBObject* c = getItem(o, m, i);
        const ClassMeta* cm = c->getClassMeta();
        // except is the object being named: its own present name does not stand in its way.
        taken = c != except && cm->shortName && textOf(c, cm->shortName) == name;
    }
    if (!taken) return MString(name);
    // The numbering that new elements' names take.
    return MString(name) + u"_" + fromUtf8(std::to_string(freeNameNumber(o, m, name, 1)));
}

ODBObjectPtr itemRef(const ODBObject* o, const MemberMeta* m, uint32_t i) {
    if (!o) return {};
    // The lock is held until the pointer has its count, so another thread cannot release the item
    // between finding and holding it.
    Guard g(o);
    return ODBObjectPtr(getItem(o, m, i));
}

ODBObjectPtr findItemRef(const ODBObject* o, const MemberMeta* m, std::u16string_view name) {
    if (!o) return {};
    Guard g(o);
    return ODBObjectPtr(findItem(o, m, name));
}

// ---------------------------------------------------------------- foreign content

std::vector<ForeignEntry> getForeign(const ODBObject* o) {
    if (!o) return {};
    Guard g(o);
    return o->m_extras ? o->m_extras->foreign : std::vector<ForeignEntry>();
}

bool setForeign(ODBObject* o, std::vector<ForeignEntry> entries) {
    if (!o) return false;
    Guard g(o);
    if (!beginChange(g.db)) return false;
    std::vector<ForeignEntry> old = o->m_extras ? o->m_extras->foreign : std::vector<ForeignEntry>();
    // The entries are replaced and recorded as a whole, so an equal list is turned away here
    // before it makes a step.
    if (old == entries) return true;
    Op op{Op::Foreign};
    op.obj = ODBObjectPtr(o);
    op.oldF = std::move(old);
    op.newF = std::move(entries);
    ObjectExtras* x = extras(o, true);
    x->foreign = op.newF;
    if (x->empty()) { delete o->m_extras; o->m_extras = nullptr; }
    DbImpl* live = liveDb(g.db, o);
    markDirty(live, o);
    record(live, std::move(op));
    raise(live, 0, o);
    return true;
}

bool addForeign(ODBObject* o, ForeignEntry entry) {
    if (!o) return false;
    Guard g(o);
    // Reads, extends and writes under one lock. Each call copies and records the full list, so
    // setting many entries at once is cheaper through setForeign.
    std::vector<ForeignEntry> v = getForeign(o);
    v.push_back(std::move(entry));
    return setForeign(o, std::move(v));
}

// ---------------------------------------------------------------- lists of several members

namespace {

// Several members may share one list in which their items mix. The first of them stands for the
// whole: the order is stored under its slot, and null means that m shares with nobody.
const MemberMeta* firstOfList(const MemberMeta* m) { return m && m->shared ? m->shared->front() : nullptr; }

std::vector<uint32_t> listCounts(const ODBObject* o, const MemberMeta* first) {
    std::vector<uint32_t> n;
    for (const MemberMeta* x : *first->shared) {
        if (x->kind == MemberKind::RefList) {
            const RefList* l = refList(o, x, false);
            n.push_back(l ? static_cast<uint32_t>(l->size()) : 0);
        } else {
            const ObjList* l = objList(o, x, false);
            n.push_back(l ? static_cast<uint32_t>(l->size()) : 0);
        }
    }
    return n;
}

// An order names, place by place, which member the next item comes from. With two items of member
// 0 and one of member 1, 0 1 0 fits and 0 1 1 does not: each member has to occur as often as it
// has items.
bool orderFits(const ListOrder& order, const std::vector<uint32_t>& counts) {
    std::vector<uint32_t> seen(counts.size());
    for (uint16_t k : order) {
        if (k >= counts.size()) return false;
        ++seen[k];
    }
    return seen == counts;
}

uint16_t placeInList(const MemberMeta* first, const MemberMeta* m) {
    const auto& members = *first->shared;
    return static_cast<uint16_t>(std::find(members.begin(), members.end(), m) - members.begin());
}

void recordListOrder(DbImpl* live, ODBObject* o, const MemberMeta* first, ListOrder old, ListOrder now) {
    Op op{Op::Order};
    op.obj = ODBObjectPtr(o);
    op.m = first;
    op.oldO = std::move(old);
    op.newO = std::move(now);
    record(live, std::move(op));
}

}  // namespace

ListOrder storedListOrder(const ODBObject* o, const MemberMeta* m) {
    const MemberMeta* first = firstOfList(m);
    // An empty result means member order: the items of the first member, then those of the second,
    // and so on.
    if (!first || !o->m_extras) return {};
    for (const auto& e : o->m_extras->listOrders)
        if (e.first == first->slot) return e.second;
    return {};
}

void applyListOrder(ODBObject* o, const MemberMeta* m, const ListOrder& order) {
    const MemberMeta* first = firstOfList(m);
    // Extras are made only to store something; clearing an order where there are none ends at the
    // next line.
    ObjectExtras* x = first ? extras(o, !order.empty()) : nullptr;
    if (!x) return;
    auto& v = x->listOrders;
    auto it = std::find_if(v.begin(), v.end(), [&](const auto& e) { return e.first == first->slot; });
    if (!order.empty()) {
        if (it != v.end()) it->second = order;
        else v.emplace_back(first->slot, order);
        return;
    }
    if (it != v.end()) v.erase(it);
    if (x->empty()) { delete o->m_extras; o->m_extras = nullptr; }
}

// Runs after the list itself was changed and brings the stored order along. With order 0 1 0,
// removing the second item of member 0 leaves 0 1, which is member order and is stored as nothing;
// inserting at index 1 of member 1 gives 0 1 1 0.
void noteListChange(DbImpl* db, ODBObject* owner, const MemberMeta* m, uint32_t index, bool insert) {
    const MemberMeta* first = firstOfList(m);
    if (!first) return;
    ListOrder old = storedListOrder(owner, first);
    if (old.empty()) return;   // in member order, which the change keeps
    ListOrder now = old;
    const uint16_t k = placeInList(first, m);
    std::vector<uint32_t> before = listCounts(owner, first);   // as they were before the change
    // The lists already hold the change, so it is taken off again to see whether the stored order
    // matched them before. If it did not, it is dropped rather than patched.
    if (insert) --before[k];
    else ++before[k];
    if (!orderFits(now, before)) {
        now.clear();
    } else if (insert) {
        // before the item now at index; after the member's last one; else before the next member's
        size_t at = now.size(), last = now.size(), next = now.size();
        // Counts the items of member k passed so far, since index counts within that member and
        // not within the mixed list.
        uint32_t seen = 0;
        for (size_t p = 0; p < now.size() && at == now.size(); ++p) {
            if (now[p] == k) {
                if (seen++ == index) at = p;
                last = p;
            } else if (now[p] > k && next == now.size()) {
                next = p;
            }
        }
        if (at == now.size()) at = last < now.size() ? last + 1 : next;
        now.insert(now.begin() + static_cast<std::ptrdiff_t>(at), k);
    } else {
        uint32_t seen = 0;
        for (size_t p = 0; p < now.size(); ++p)
            if (now[p] == k && seen++ == index) {
                now.erase(now.begin() + static_cast<std::ptrdiff_t>(p));
                break;
            }
    }
    if (std::is_sorted(now.begin(), now.end())) now.clear();
    applyListOrder(owner, first, now);
    // For a detached owner liveDb gives null and the record is passed over, while the order itself
    // is kept.
    recordListOrder(liveDb(db, owner), owner, first, std::move(old), std::move(now));
}

std::vector<uint16_t> getListOrder(const ODBObject* o, const MemberMeta* m) {
    const MemberMeta* first = firstOfList(m);
    if (!o || !first || !memberOf(o, m)) return {};
    Guard g(o);
    ListOrder order = storedListOrder(o, first);
    // An order that no longer matches the items is not handed out; the caller gets member order
    // instead.
    return orderFits(order, listCounts(o, first)) ? order : ListOrder();
}

bool setListOrder(ODBObject* o, const MemberMeta* m, std::vector<uint16_t> order) {
    const MemberMeta* first = firstOfList(m);
    if (!o || !first || !memberOf(o, m)) return false;
    Guard g(o);
    if (!orderFits(order, listCounts(o, first))) return false;
    // Member order is never stored, so a sorted order and a missing one compare as equal below.
    if (std::is_sorted(order.begin(), order.end())) order.clear();
    ListOrder old = storedListOrder(o, first);
    if (old == order) return true;
    if (!beginChange(g.db)) return false;
    applyListOrder(o, first, order);
    DbImpl* live = liveDb(g.db, o);
    markDirty(live, o);
    recordListOrder(live, o, first, std::move(old), std::move(order));
    raise(live, 0, o);
    return true;
}

// ---------------------------------------------------------------- kinds

bool setObjectClass(ODBObject* o, DbObjectClass cls) {
    if (!o) return false;
    const ClassMeta* to = classMeta(cls);
    const ClassMeta* from = o->getClassMeta();
    // Only between classes of one member layout: the kinds of one element.
    if (!to || !from || to->members != from->members || to->element[0] == 0) return false;
    Guard g(o);
    // Asking for the class the object already has succeeds without a step.
    if (o->m_class == cls) return true;
    if (!beginChange(g.db)) return false;
    Op op{Op::Kind};
    op.obj = ODBObjectPtr(o);
    op.from = o->m_class;
    op.to = cls;
    // Only the class id changes. The slots keep their values, which works because both classes
    // have the same members at the same slot numbers.
    o->m_class = cls;
    DbImpl* live = liveDb(g.db, o);
    markDirty(live, o);
    record(live, std::move(op));
    raise(live, 0, o);
    return true;
}

}  // namespace orvadb
