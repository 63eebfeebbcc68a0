// .qyd files: an SQLite database of our own schema. One row per object (class, owner, a blob of
// its present members); the member numbering of the blobs and the numbering of the enumerations
// are stored with the file, so a file stays readable when the model table grows or renumbers.
// Every statement binds its values.
#include "platform/orvadb/enum_numbering.h"
#include "platform/orvadb/internal.h"
#include "platform/orvadb/recovery.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <system_error>
#include <thread>

namespace orvadb {
namespace {

constexpr const char* kFormat = "kelmot-qyd";
// The three tags sit at the top of the slot range and mark fields that are no members.
// kListOrderTag is the lowest of them, which decode() relies on to tell member fields from the
// rest.
constexpr uint16_t kForeignTag = 0xFFFF;
constexpr uint16_t kLexicalTag = 0xFFFE;
constexpr uint16_t kListOrderTag = 0xFFFD;   // a file without it holds its lists in member order

// The owner column is written but not read by loadFile(), which rebuilds the tree from the child
// ids inside the blobs.
const char* kSchema =
    "CREATE TABLE info(key TEXT PRIMARY KEY, value);"
    "CREATE TABLE members(class INTEGER NOT NULL, slot INTEGER NOT NULL, name TEXT NOT NULL,"
    " kind INTEGER NOT NULL, PRIMARY KEY(class, slot));"
    "CREATE TABLE objects(id INTEGER PRIMARY KEY, class INTEGER NOT NULL, owner INTEGER NOT NULL,"
    " data BLOB NOT NULL);";

// ---- blob encoding

struct Out {
    // A row's blob is a run of fields: a 16-bit slot, a 32-bit payload length, the payload.
    // Numbers go in with the machine's own byte order. The length lets a reader step over a field
    // it does not know.
    std::string b;
    void u8(uint8_t v) { b += static_cast<char>(v); }
    void u16(uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); }
    void u32(uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
    void u64(uint64_t v) { b.append(reinterpret_cast<const char*>(&v), 8); }
    void text(std::u16string_view s) {
        u32(static_cast<uint32_t>(s.size()));
        b.append(reinterpret_cast<const char*>(s.data()), s.size() * 2);
    }
    void bytes(std::string_view s) { u32(static_cast<uint32_t>(s.size())); b.append(s); }
    // Writes the length as 0 and returns where the payload starts; endField() fills the length in.
    // For a first field with a 4-byte payload, the payload starts at 6 and the 4 goes into bytes 2
    // to 5.
    size_t beginField(uint16_t slot) { u16(slot); u32(0); return b.size(); }
    void endField(size_t at) {
        uint32_t n = static_cast<uint32_t>(b.size() - at);
        std::memcpy(&b[at - 4], &n, 4);
    }
    void ref(const ODBReference* r) {
        u32(r->getKind());
        // The six texts are written even when empty, since In::ref() expects exactly six after the
        // kind.
        for (int i = 0; i < 6; ++i) text(r->text(i));
    }
};

struct In {
    const char* p;
    const char* e;
    bool ok = true;
    // Compares with the bytes left instead of moving p, so a huge length cannot push the pointer
    // past the end. Once ok is false it stays false, so later reads give zeros or empty texts and
    // a caller may check once after several.
    bool need(size_t n) { if (static_cast<size_t>(e - p) < n) ok = false; return ok; }
    template <class T> T num() {
        T v{};
        if (!need(sizeof(T))) return v;
        std::memcpy(&v, p, sizeof(T));
        p += sizeof(T);
        return v;
    }
    MString text() {
        uint32_t n = num<uint32_t>();
        // Widened before doubling: a count of 0x80000000 would become 0 in 32 bits and pass the
        // check.
        if (!ok || !need(size_t(n) * 2)) return {};
        MString s(n, u'\0');
        std::memcpy(s.data(), p, size_t(n) * 2);
        p += size_t(n) * 2;
        return s;
    }
    std::string bytes() {
        uint32_t n = num<uint32_t>();
        if (!ok || !need(n)) return {};
        std::string s(p, n);
        p += n;
        return s;
    }
    // Fills the holder straight from the blob (the texts need not be aligned).
    bool ref(ODBReference* r, SlabArena* arena) {
        uint32_t kind = num<uint32_t>();
        std::u16string_view t[6];
        for (auto& v : t) {
            uint32_t n = num<uint32_t>();
            if (!ok || !need(size_t(n) * 2)) return false;
            v = std::u16string_view(reinterpret_cast<const char16_t*>(p), n);
            p += size_t(n) * 2;
        }
        r->setPacked(kind, t, arena);
        return ok;
    }
};

// Writes the members that are present, then the extras. Empty references and lists get no field,
// so after loading they are simply absent. The buffer is cleared but kept, which lets a writer
// reuse it row after row.
void encode(const ODBObject* o, Out& out) {
    out.b.clear();
    const ClassMeta* c = o->getClassMeta();
    for (const MemberMeta* m : c->members) {
        if (!slotHas(o, m->slot)) continue;
        switch (m->kind) {
        case MemberKind::Text: {
            // Latin-1 texts (nearly all of ODX) take one byte a character
            size_t at = out.beginField(m->slot);
            std::u16string_view t = textOf(o, m);
            bool narrow = true;
            // One character from 0x100 on makes the whole text wide: four Latin-1 characters take
            // 1 + 4 bytes, the same four with one Greek letter among them 1 + 8.
            for (char16_t ch : t) narrow &= ch < 0x100;
            out.u8(narrow ? 1 : 0);
            if (narrow) for (char16_t ch : t) out.b += static_cast<char>(ch);
            else out.b.append(reinterpret_cast<const char*>(t.data()), t.size() * 2);
            out.endField(at);
            break;
        }
        case MemberKind::Ref: {
            ODBReference* r = refHolder(o, m, false);
            // A holder may exist without a reference in it; kind 0 means there is nothing to
            // store.
            if (!r || !r->getKind()) break;
            size_t at = out.beginField(m->slot);
            out.ref(r);
            out.endField(at);
            break;
        }
        case MemberKind::RefList: {
            RefList* l = refList(o, m, false);
            if (!l || l->empty()) break;
            size_t at = out.beginField(m->slot);
            out.u32(static_cast<uint32_t>(l->size()));
            for (ODBReference* r : *l) out.ref(r);
            out.endField(at);
            break;
        }
        case MemberKind::Child: {
            size_t at = out.beginField(m->slot);
            out.u32(reinterpret_cast<const ODBObject*>(slotGet(o, m->slot))->getId());
            out.endField(at);
            break;
        }
        case MemberKind::List: {
            ObjList* l = objList(o, m, false);
            if (!l || l->empty()) break;
            size_t at = out.beginField(m->slot);
            // No count is stored, as the field length gives it: three children make 12 bytes.
            for (ODBObject* ch : *l) out.u32(ch->getId());
            out.endField(at);
            break;
        }
        default: {
            size_t at = out.beginField(m->slot);
            // Other kinds go in as the raw 64 bits of their slot, which decode() puts back the
            // same way unless an enumeration needs renumbering.
            out.u64(slotGet(o, m->slot));
            out.endField(at);
            break;
        }
        }
    }
    if (const ObjectExtras* x = o->m_extras) {
        // Each entry becomes a field of its own, so this tag can occur several times in one row.
        for (auto& l : x->lexical) {
            size_t at = out.beginField(kLexicalTag);
            out.u16(l.first);
            out.text(l.second);
            out.endField(at);
        }
        for (const auto& [slot, order] : x->listOrders) {
            size_t at = out.beginField(kListOrderTag);
            out.u16(slot);
            out.u32(static_cast<uint32_t>(order.size()));
            for (uint16_t k : order) out.u16(k);
            out.endField(at);
        }
        if (!x->foreign.empty()) {
            size_t at = out.beginField(kForeignTag);
            out.u32(static_cast<uint32_t>(x->foreign.size()));
            for (const ForeignEntry& f : x->foreign) {
                out.u32(f.position);
                out.u8(static_cast<uint8_t>(f.kind));
                out.bytes(f.xml);
            }
            out.endField(at);
        }
    }
}

// Child ids of one list, kept flat until every row is read.
struct Link {
    // Members of the child kinds are linked in a second pass, because a row may name children
    // whose rows come later. first and count select a range of Links::ids.
    ODBObject* owner;
    const MemberMeta* m;
    size_t first, count;
};
struct Links {
    std::vector<Link> lists;
    std::vector<uint32_t> ids;
};

// stored (class, slot) -> current member; built from the file's members table
struct SlotMap {
    std::vector<std::vector<const MemberMeta*>> byClass;   // by class id
    // True while the file's member table and enumeration numbering match the model exactly;
    // otherwise the next save has to rewrite every row.
    bool identical = true;
    const EnumNumbering* enums = nullptr;                  // set when the file numbers them otherwise
    std::vector<const MemberMeta*>& of(DbObjectClass c) {
        // Adding 1u makes the sum unsigned int, so the highest class id does not wrap to 0.
        if (byClass.size() <= c) byClass.resize(c + 1u);
        return byClass[c];
    }
    const MemberMeta* get(DbObjectClass c, uint16_t slot) const {
        // Null stands for a slot the file never described as well as for a member the model no
        // longer has, and decode() skips both.
        if (c >= byClass.size() || slot >= byClass[c].size()) return nullptr;
        return byClass[c][slot];
    }
};

// An enumeration value of the file's numbering in the model's; a text the model no longer has
// stays as the member's text.
uint64_t storedEnum(ODBObject* o, const MemberMeta* m, uint64_t bits, const EnumNumbering& numbering) {
    int32_t value;
    std::string text;
    if (!m->enumeration || numbering.convert(m->enumeration, static_cast<int32_t>(bits), value, text))
        return m->enumeration ? static_cast<uint32_t>(value) : bits;
    // The text goes to the lexical entries under the member's slot, and the member itself gets
    // 0xFFFFFFFF.
    extras(o, true)->lexical.emplace_back(m->slot, fromUtf8(text));
    return static_cast<uint32_t>(-1);
}

// Fills one object from its blob. Scalars, texts and references are set at once, while child ids
// are just collected in links. False means the blob breaks its own format; the object may then be
// filled in part, and the caller gives up the whole load.
bool decode(ODBObject* o, const SlotMap& map, const char* data, size_t size, Links& links, SlabArena& arena) {
    In in{data, data + size};
    DbObjectClass cls = o->getClassId();
    {   // one block of exactly the members stored
        In scan{data, data + size};
        size_t fields = 0;
        while (scan.ok && scan.p < scan.e) {
            uint16_t slot = scan.num<uint16_t>();
            uint32_t len = scan.num<uint32_t>();
            // A cut-off field merely ends this count; the main loop below meets it again and
            // reports it.
            if (!scan.need(len)) break;
            scan.p += len;
            // The comparison adds 1 for a member and 0 for the three tags. Members the model lacks
            // are counted too, so the number can be higher than needed.
            fields += slot < kListOrderTag;
        }
        if (fields) slotReserve(o, fields, &arena);
    }
    while (in.ok && in.p < in.e) {
        uint16_t slot = in.num<uint16_t>();
        uint32_t len = in.num<uint32_t>();
        if (!in.ok || !in.need(len)) return false;
        // The field gets a reader of its own, bounded by its length, so a bad count inside cannot
        // read into the next field. Moving in.p on first lets every branch skip the rest with
        // continue.
        In f{in.p, in.p + len};
        in.p += len;
        if (slot == kLexicalTag) {
            uint16_t st = f.num<uint16_t>();
            MString t = f.text();
            const MemberMeta* m = map.get(cls, st);
            if (!f.ok) return false;
            if (m) extras(o, true)->lexical.emplace_back(m->slot, std::move(t));
            continue;
        }
        if (slot == kListOrderTag) {
            uint16_t st = f.num<uint16_t>();
            uint32_t n = f.num<uint32_t>();
            // Checked before the vector is made, so a false count cannot ask for memory the blob
            // does not back.
            if (!f.ok || !f.need(size_t(n) * 2)) return false;
            ListOrder order(n);
            for (uint32_t i = 0; i < n; ++i) order[i] = f.num<uint16_t>();
            const MemberMeta* m = map.get(cls, st);
            // An order is kept just for a member that shares its list with others and stands first
            // among them; any other is dropped.
            if (m && m->shared && m->shared->front() == m) extras(o, true)->listOrders.emplace_back(m->slot, std::move(order));
            continue;
        }
        if (slot == kForeignTag) {
            uint32_t n = f.num<uint32_t>();
            ObjectExtras* x = extras(o, true);
            for (uint32_t i = 0; i < n && f.ok; ++i) {
                ForeignEntry e;
                e.position = f.num<uint32_t>();
                e.kind = static_cast<ForeignKind>(f.num<uint8_t>());
                e.xml = f.bytes();
                x->foreign.push_back(std::move(e));
            }
            if (!f.ok) return false;
            continue;
        }
        const MemberMeta* m = map.get(cls, slot);
        if (!m) continue;   // member no longer in the model
        switch (m->kind) {
        case MemberKind::Text: {
            if (len < 1) return false;
            bool narrow = f.p[0] == 1;
            // The first byte is the width flag. A length of 5 gives four narrow characters or two
            // wide ones, and a wide text whose remaining length is odd is refused.
            size_t n = narrow ? len - 1 : (len - 1) / 2;
            if (!narrow && (len - 1) % 2) return false;
            // Four bytes ahead of the characters, two for each character and two for the closing
            // zero.
            size_t bytes = sizeof(uint32_t) + n * 2 + 2;
            Text* t = static_cast<Text*>(arena.alloc(bytes));
            // The arena may decline, and the text then comes from malloc. The flag records which
            // of the two it was.
            bool slab = t != nullptr;
            if (!t) t = static_cast<Text*>(std::malloc(bytes));
            if (!t) return false;
            t->len = static_cast<uint32_t>(n);
            t->slab = slab ? 1 : 0;
            const unsigned char* src = reinterpret_cast<const unsigned char*>(f.p + 1);
            if (narrow) for (size_t i = 0; i < n; ++i) t->c[i] = src[i];
            else std::memcpy(t->c, src, n * 2);   // the blob need not be aligned
            t->c[n] = 0;
            // A blob that names the same slot twice would otherwise leak the first text.
            if (uint64_t old = slotGet(o, m->slot)) Text::free(reinterpret_cast<Text*>(old));
            slotSet(o, m->slot, reinterpret_cast<uint64_t>(t), &arena);
            break;
        }
        case MemberKind::Ref: {
            ODBReference* r = refHolder(o, m, false);
            if (!r) {
                r = newHolder(o, m->slot, &arena);
                // The holder goes into its slot before it is filled, so it still belongs to the
                // object when the read fails.
                slotSet(o, m->slot, reinterpret_cast<uint64_t>(r), &arena);
            }
            if (!f.ref(r, &arena)) return false;
            break;
        }
        case MemberKind::RefList: {
            uint32_t n = f.num<uint32_t>();
            RefList* l = refList(o, m, true);
            for (uint32_t i = 0; i < n && f.ok; ++i) {
                ODBReference* r = newHolder(o, m->slot, &arena);
                l->push_back(r);
                // Each reference is added to the list before it is read, for the same reason as a
                // single holder.
                if (!f.ref(r, &arena)) return false;
            }
            if (!f.ok) return false;
            break;
        }
        case MemberKind::Child:
        case MemberKind::List: {
            // Ids take four bytes each, so any other length means a broken field.
            if (len % 4) return false;
            size_t at = links.ids.size();
            links.ids.resize(at + len / 4);
            // Copied as bytes, since the ids in the blob need not be aligned for 32-bit reads.
            std::memcpy(links.ids.data() + at, f.p, len);
            links.lists.push_back({o, m, at, len / 4});
            break;
        }
        default: {
            uint64_t v = f.num<uint64_t>();
            if (!f.ok) return false;
            // Translated just when the file numbers its enumerations differently; otherwise the
            // stored bits are taken as they are.
            if (m->kind == MemberKind::Enum && map.enums) v = storedEnum(o, m, v, *map.enums);
            slotSet(o, m->slot, v, &arena);
            break;
        }
        }
    }
    return in.ok;
}

// ---- SQLite helpers

struct Stmt {
    // Owns a prepared statement. A failed prepare leaves s null, which callers test before
    // binding; finalizing null does nothing.
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) { if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr; }
    ~Stmt() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
};

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool setInfo(sqlite3* db, const char* key, int64_t value) {
    Stmt st(db, "INSERT OR REPLACE INTO info(key, value) VALUES(?, ?)");
    if (!st) return false;
    sqlite3_bind_text(st.s, 1, key, -1, SQLITE_STATIC);
    // Bound as 64 bits, because object ids and the next id use the full unsigned 32-bit range.
    sqlite3_bind_int64(st.s, 2, value);
    return sqlite3_step(st.s) == SQLITE_DONE;
}

bool setInfoText(sqlite3* db, const char* key, const char* value) {
    Stmt st(db, "INSERT OR REPLACE INTO info(key, value) VALUES(?, ?)");
    if (!st) return false;
    sqlite3_bind_text(st.s, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_text(st.s, 2, value, -1, SQLITE_STATIC);
    return sqlite3_step(st.s) == SQLITE_DONE;
}

bool getInfo(sqlite3* db, const char* key, std::string& value) {
    Stmt st(db, "SELECT value FROM info WHERE key = ?");
    if (!st) return false;
    sqlite3_bind_text(st.s, 1, key, -1, SQLITE_STATIC);
    // A missing key returns false and leaves value as it was, so a caller can set a default first.
    // A stored NULL reads as an empty text.
    if (sqlite3_step(st.s) != SQLITE_ROW) return false;
    const unsigned char* t = sqlite3_column_text(st.s, 0);
    value = t ? reinterpret_cast<const char*>(t) : "";
    return true;
}

// Replaces the file's description of slots with the model's. It must change together with the
// object rows, since blobs name members by slot number alone.
bool writeMembers(sqlite3* db) {
    if (!exec(db, "DELETE FROM members")) return false;
    Stmt st(db, "INSERT INTO members(class, slot, name, kind) VALUES(?, ?, ?, ?)");
    if (!st) return false;
    for (const ClassMeta* c : allClasses()) {
        for (const MemberMeta* m : c->members) {
            sqlite3_bind_int(st.s, 1, c->id);
            sqlite3_bind_int(st.s, 2, m->slot);
            sqlite3_bind_text(st.s, 3, m->name, -1, SQLITE_STATIC);
            sqlite3_bind_int(st.s, 4, static_cast<int>(m->kind));
            if (sqlite3_step(st.s) != SQLITE_DONE) return false;
            // The reset lets one prepared statement serve every row; the next pass binds all four
            // values again.
            sqlite3_reset(st.s);
        }
    }
    return true;
}

struct RowWriter {
    // One statement and one buffer serve all rows, which saves preparing and allocating for each
    // object.
    Stmt ins;
    Out out;
    explicit RowWriter(sqlite3* db) : ins(db, "INSERT OR REPLACE INTO objects(id, class, owner, data) VALUES(?, ?, ?, ?)") {}
    bool put(const ODBObject* o) {
        encode(o, out);
        sqlite3_bind_int64(ins.s, 1, o->getId());
        sqlite3_bind_int(ins.s, 2, o->getClassId());
        // The root has no parent and gets owner 0, which no object uses as its id: loading refuses
        // ids below 1.
        sqlite3_bind_int64(ins.s, 3, o->getParent() ? o->getParent()->getId() : 0);
        // SQLITE_STATIC means SQLite does not copy the blob, so out must stay unchanged until the
        // step is done. The next encode() comes after that.
        sqlite3_bind_blob(ins.s, 4, out.b.data(), static_cast<int>(out.b.size()), SQLITE_STATIC);
        bool ok = sqlite3_step(ins.s) == SQLITE_DONE;
        sqlite3_reset(ins.s);
        return ok;
    }
};

bool writePassword(sqlite3* sql, DbImpl* db) {
    // No password is stored as no row at all, so an old row has to be deleted rather than left.
    if (db->passwordHash.empty()) {
        Stmt st(sql, "DELETE FROM info WHERE key = ?");
        if (!st) return false;
        sqlite3_bind_text(st.s, 1, "password", -1, SQLITE_STATIC);
        return sqlite3_step(st.s) == SQLITE_DONE;
    }
    return setInfoText(sql, "password", db->passwordHash.c_str());
}

bool writeTree(sqlite3* sql, DbImpl* db) {
    RowWriter w(sql);
    if (!w.ins) return false;
    // walk() takes a plain function and a pointer, so the writer and the result travel in this
    // struct.
    struct Ctx { RowWriter* w; bool ok; } ctx{&w, true};
    walk(db->root, [](ODBObject* o, void* p) {
        Ctx* c = static_cast<Ctx*>(p);
        // After a failed row the walk goes on but writes nothing more, and the first failure stays
        // the result.
        if (c->ok) c->ok = c->w->put(o);
    }, &ctx);
    return ctx.ok && setInfo(sql, "root", db->root->getId()) && setInfo(sql, "nextid", db->nextId) &&
           setInfo(sql, "version", kOrvadbApiVersion) && writePassword(sql, db);
}

// The rows of `ids` as they are now: rewritten, or deleted for objects no longer in the tree.
bool writeRows(sqlite3* sql, DbImpl* db, const std::unordered_set<uint32_t>& ids, bool intoFile) {
    RowWriter w(sql);
    Stmt del(sql, "DELETE FROM objects WHERE id = ?");
    bool ok = w.ins && del;
    for (uint32_t id : ids) {
        if (!ok) break;
        // An id past the end of the table, an empty entry and an object cut from the tree all mean
        // the same here: its row has to go.
        ODBObject* o = id < db->byId.size() ? db->byId[id] : nullptr;
        if (o && o->isAttached()) {
            ok = w.put(o);
            // The flag speaks of the database file itself, so writing a recovery copy must not set
            // it.
            if (intoFile) o->m_flags |= ODBObject::kStored;
        } else {
            sqlite3_bind_int64(del.s, 1, id);
            ok = sqlite3_step(del.s) == SQLITE_DONE;
            sqlite3_reset(del.s);
        }
    }
    return ok;
}

// Gives a descriptor that holds the lock, -1 when the file cannot be opened and -2 when the lock
// is not to be had. It does not wait. The lock lives as long as the descriptor, so closing that is
// how it is released.
int lockFile(const std::string& path, bool exclusive) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        return -2;
    }
    return fd;
}

bool openConnection(DbImpl* db, const std::string& path, bool readOnly) {
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // No create flag is passed, so a missing file is an error and not a new empty database. The
    // connection has no mutex of its own; its users must not overlap.
    if (sqlite3_open_v2(path.c_str(), &db->sql, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and it has to be closed all the
        // same.
        sqlite3_close(db->sql);
        db->sql = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db->sql, 2000);
    return true;
}

}  // namespace

void closeFile(DbImpl* db) {
    // loadFile() can fail while one of its statements is still alive. This variant of close then
    // puts off the real closing until the statement is finalized. The file lock goes after the
    // connection, and a second call finds nothing left to do.
    if (db->sql) sqlite3_close_v2(db->sql);
    db->sql = nullptr;
    if (db->lockFd >= 0) ::close(db->lockFd);
    db->lockFd = -1;
}

// Checks the header, takes the lock, recovers an interrupted save, then reads rows in one pass and
// links them in a second. On failure err is 1 for a damaged or foreign file, 2 for one in use, 3
// for one that cannot be found or opened, and 4 when recovery would need to write.
bool loadFile(DbImpl* db, const std::string& path, bool readOnly, int& err) {
    err = 3;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) { db->lastError = u"File not found"; return false; }
    char head[16] = {};
    size_t n = std::fread(head, 1, 16, f);
    std::fclose(f);
    // The literal has 15 characters, and its closing zero is the sixteenth byte of the header.
    if (n != 16 || std::memcmp(head, "SQLite format 3", 16) != 0) { err = 1; db->lastError = u"Database is damaged"; return false; }
    // A file that cannot be written is opened for reading instead of failing, so the caller has to
    // look at db->readOnly for what it got.
    if (!readOnly && ::access(path.c_str(), W_OK) != 0) readOnly = true;
    // Readers share the lock and a writer has it alone, so a file has either several readers or
    // one writer.
    int fd = lockFile(path, !readOnly);
    if (fd == -2) { err = 2; db->lastError = u"Database is in use"; return false; }
    if (fd < 0) { db->lastError = u"Cannot open the file"; return false; }
    db->lockFd = fd;
    db->readOnly = readOnly;
    // a save that was cut off is rolled back before anything is read; when the result fails the
    // checks below, the file and its journal are put back as they were
    JournalRecovery recovery(path);
    bool recovered = false;
    auto fail = [&](int e, const char16_t* why) {
        // The connection and the lock are given up before undo() touches the file. Just code 1
        // after a recovery leads there; the other failures leave the result of the recovery in
        // place.
        closeFile(db);
        err = e;
        db->lastError = why;
        if (e == 1 && recovered) {
            recovery.undo();
            db->lastError = u"Database is damaged, also with its interrupted last save rolled back; "
                            u"the file and its journal were left as they were";
        }
        return false;
    };
    removeStaleTempFiles(path);
    switch (recovery.run()) {
    case JournalRecovery::None: break;
    case JournalRecovery::Recovered: recovered = true; break;
    case JournalRecovery::NeedsWrite: return fail(4, fromUtf8(recovery.why()).c_str());
    case JournalRecovery::InUse: return fail(2, u"Database is in use");
    // Set before fail(), which otherwise would not undo what the attempt did.
    case JournalRecovery::Damaged: recovered = true; return fail(1, u"Database is damaged");
    case JournalRecovery::Failed: return fail(3, fromUtf8(recovery.why()).c_str());
    }
    if (!openConnection(db, path, readOnly)) return fail(1, u"Database is damaged");
    // The integrity check reads the whole file: it runs on a connection of its own while the
    // rows are read, and its answer decides at the end.
    std::atomic<int> checked{0};   // 1 ok, 2 damaged
    // The path is copied into the thread, but checked is used by reference, so the thread must
    // have ended before this function returns.
    std::thread checker([&checked, path] {
        sqlite3* c = nullptr;
        bool ok = sqlite3_open_v2(path.c_str(), &c, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
        if (ok) {
            Stmt qc(c, "PRAGMA quick_check(1)");
            const unsigned char* t = qc && sqlite3_step(qc.s) == SQLITE_ROW ? sqlite3_column_text(qc.s, 0) : nullptr;
            // quick_check answers with the single row "ok" when it finds nothing; no row or any
            // other text counts as damage.
            ok = t && std::strcmp(reinterpret_cast<const char*>(t), "ok") == 0;
        }
        sqlite3_close_v2(c);
        checked = ok ? 1 : 2;
    });
    // Destroying a thread that was not joined ends the program, and the returns below are many.
    // Declared after checked and checker, this is destroyed before both.
    struct Join {
        std::thread& t;
        ~Join() { if (t.joinable()) t.join(); }
    } joiner{checker};
    std::string format, rootText, nextText, version;
    if (!getInfo(db->sql, "format", format) || format != kFormat || !getInfo(db->sql, "root", rootText) ||
        !getInfo(db->sql, "nextid", nextText))
        return fail(1, u"Not a Kelmot database");
    // Optional, unlike the three keys above: without it the file version counts as 0.
    getInfo(db->sql, "version", version);
    db->fileVersion = version.empty() ? 0u : static_cast<uint32_t>(std::strtoul(version.c_str(), nullptr, 10));
    getInfo(db->sql, "password", db->passwordHash);
    uint32_t rootId = static_cast<uint32_t>(std::strtoul(rootText.c_str(), nullptr, 10));

    SlotMap map;
    EnumNumbering enums;
    {
        Stmt st(db->sql, "SELECT class, slot, name, kind FROM members");
        if (!st) return fail(1, u"Database is damaged");
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            DbObjectClass c = static_cast<DbObjectClass>(sqlite3_column_int(st.s, 0));
            int slot = sqlite3_column_int(st.s, 1);
            const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 2));
            int kind = sqlite3_column_int(st.s, 3);
            const ClassMeta* cm = classMeta(c);
            // Members are matched by name, so the file's slot numbers may differ from the model's.
            // If slot 4 in the file is named like the model's slot 7, v[4] points to that member
            // and decode() stores into 7.
            const MemberMeta* m = cm && name ? cm->member(name) : nullptr;
            // Under another kind the payload would be misread, so such a member counts as gone and
            // its fields are skipped.
            if (m && static_cast<int>(m->kind) != kind) m = nullptr;
            if (slot < 0 || slot > 0xFFFF) return fail(1, u"Database is damaged");
            auto& v = map.of(c);
            if (v.size() <= static_cast<size_t>(slot)) v.resize(slot + 1, nullptr);
            v[slot] = m;
            // Entries are kept at their stored slot even when null; the size comparison further
            // down needs the full length.
            if (!m || m->slot != slot) map.identical = false;
        }
        if (rc != SQLITE_DONE) return fail(1, u"Database is damaged");
        if (!readEnumNumbering(db->sql, enums)) return fail(1, u"Database is damaged");
        if (!enums.identical()) {
            map.enums = &enums;
            map.identical = false;
        }
        for (const ClassMeta* c : allClasses()) {
            // Catches the opposite case: a member or class that the model has and the file does
            // not mention.
            if (c->id >= map.byClass.size() || map.byClass[c->id].size() != c->members.size()) map.identical = false;
        }
    }

    std::vector<ODBObject*> loaded;
    Links links;
    SlabArena arena;
    bool ok = true;
    int unknown = 0;
    {
        Stmt mx(db->sql, "SELECT max(id), count(*) FROM objects");
        if (mx && sqlite3_step(mx.s) == SQLITE_ROW) {
            int64_t maxId = sqlite3_column_int64(mx.s, 0);
            // Sized once from the highest id, so the table need not grow while rows are read. An
            // id out of range leaves it alone and is refused in the loop below.
            if (maxId > 0 && maxId < 0xFFFFFFFFll) db->byId.resize(static_cast<size_t>(maxId) + 1, nullptr);
            loaded.reserve(static_cast<size_t>(sqlite3_column_int64(mx.s, 1)));
        }
    }
    {
        Stmt st(db->sql, "SELECT id, class, data FROM objects");
        if (!st) return fail(1, u"Database is damaged");
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            int64_t id = sqlite3_column_int64(st.s, 0);
            const ClassMeta* c = classMeta(static_cast<DbObjectClass>(sqlite3_column_int(st.s, 1)));
            if (id <= 0 || id > 0xFFFFFFFFll) { ok = false; break; }
            // The row is passed over, and links to its id find no object later.
            if (!c) { ++unknown; continue; }
            if (static_cast<uint32_t>(id) < db->byId.size() && db->byId[id]) { ok = false; break; }
            ODBObject* o = allocObject(c, &arena);
            // A reference of the loader's own keeps the object alive until the links are made. It
            // is given back after that, when objects in the tree are held by their owners.
            o->AddRef();
            registerObject(db, o, static_cast<uint32_t>(id));
            loaded.push_back(o);
            const char* data = static_cast<const char*>(sqlite3_column_blob(st.s, 2));
            int size = sqlite3_column_bytes(st.s, 2);
            if (!decode(o, map, data, static_cast<size_t>(size), links, arena)) { ok = false; break; }
        }
        // After a break rc is still SQLITE_ROW and ok already false; anything else but DONE is a
        // read error.
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) ok = false;
    }
    ODBObject* root = rootId < db->byId.size() ? db->byId[rootId] : nullptr;
    if (ok && (!root || root->getClassId() != 2)) ok = false;
    if (ok) {
        for (Link& k : links.lists) {
            if (k.m->kind == MemberKind::List) objList(k.owner, k.m, true)->reserve(k.count);
            // Links are taken in stored order, so the first owner to name a child gets it.
            for (size_t i = k.first; i < k.first + k.count; ++i) {
                uint32_t id = links.ids[i];
                ODBObject* c = id < db->byId.size() ? db->byId[id] : nullptr;
                // Keeps the result a tree: a child that is missing, already owned, the root or the
                // owner itself is passed over, and the load goes on without it.
                if (!c || c->getParent() || c == root || c == k.owner) continue;
                if (k.m->itemClass && !c->getClassMeta()->isA(k.m->itemClass)) continue;
                // A single-child slot holds one object; a second id for it is ignored.
                if (k.m->kind == MemberKind::Child && slotGet(k.owner, k.m->slot)) continue;
                c->AddRef();
                rawInsert(k.owner, k.m, c, 0xFFFFFFFFu);
            }
        }
        // a cycle in the owner links would leave objects unreachable from the root; they drop out
        root->AddRef();
        db->root = root;
        walk(root, [](ODBObject* x, void*) { x->m_flags |= ODBObject::kAttached | ODBObject::kStored; }, nullptr);
        // objects the root does not reach may hold each other in a cycle: let go of their children
        for (ODBObject* o : loaded) {
            if (o->isAttached()) continue;
            for (const MemberMeta* m : o->getClassMeta()->objectMembers)
                while (ODBObject* c = rawRemove(o, m, 0)) c->Release();
        }
    }
    // The result of the check is final only once the thread has ended, so nothing may be reported
    // as loaded before this.
    checker.join();
    if (checked != 1) ok = false;
    for (ODBObject* o : loaded) o->Release();
    if (!ok) {
        // The pointer is cleared before the release, so nothing that runs during it finds a root
        // half taken down.
        if (db->root) { ODBObject* r = db->root; db->root = nullptr; r->Release(); }
        db->byId.clear();
        return fail(1, u"Database is damaged");
    }
    // The larger of the two wins, so a low or unreadable stored value cannot turn the counter
    // back.
    db->nextId = std::max<uint32_t>(db->nextId, static_cast<uint32_t>(std::strtoul(nextText.c_str(), nullptr, 10)));
    db->path = fromUtf8(path);
    db->recovered = recovered;
    // rows in another numbering of members, or rows of unknown classes: the next write rewrites all
    db->storedEverything = map.identical && unknown == 0;
    if (unknown && db->cb) db->cb->message(3, u"Objects of unknown classes were dropped");
    err = 0;
    return true;
}

namespace {
// A file about to be replaced may have a journal of its own cut-off save beside it: rolled back
// first, it can never be played onto the new file.
bool settleReplacedFile(const std::string& path) {
    JournalRecovery(path).run(false);
    std::string journal = path + "-journal";
    // A journal that is still there after the rollback attempt has to go. If it cannot be removed,
    // the replacement is called off.
    return !hasJournal(path) || ::unlink(journal.c_str()) == 0;
}
}  // namespace

// Writes the whole database into a temporary file beside the target and renames it into place, so
// the old file stays whole until the last step. With fresh set it leaves out the member table and
// the syncs, which the first real save makes up for.
bool writeAll(DbImpl* db, const std::string& path, bool fresh) {
    removeStaleTempFiles(path);
    OwnTempFile tmp(path, "save");
    sqlite3* sql = nullptr;
    if (!tmp.create() || sqlite3_open_v2(tmp.path().c_str(), &sql, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                         nullptr) != SQLITE_OK) {
        sqlite3_close(sql);
        db->lastError = u"Cannot create the file";
        return false;
    }
    // Journal and syncs are off because a failure just discards the temporary file, and one fsync
    // at the end covers all writes.
    bool ok = exec(sql, "PRAGMA journal_mode=OFF") && exec(sql, "PRAGMA synchronous=OFF") &&
              exec(sql, "BEGIN") && exec(sql, kSchema) && setInfoText(sql, "format", kFormat) &&
              (fresh || writeMembers(sql)) && writeEnumNumbering(sql) && writeTree(sql, db) && exec(sql, "COMMIT");
    if (sqlite3_close(sql) != SQLITE_OK) ok = false;
    // The order matters: the content is on the disk before the rename gives it the real name, so a
    // crash cannot leave that name on a half-written file.
    ok = ok && (fresh || ::fsync(tmp.fd()) == 0) && settleReplacedFile(path) &&
         std::rename(tmp.path().c_str(), path.c_str()) == 0;
    if (!ok) {
        db->lastError = u"The file could not be written";
        return false;
    }
    // Called just when the rename worked; on the earlier returns the temporary file is still tmp's
    // to deal with.
    tmp.kept();
    if (!fresh) syncFolderOf(path);
    return true;
}

bool createFile(DbImpl* db, const std::string& path) {
    // Only a test for other users. This lock would not help later, as it belongs to the file that
    // writeAll() is about to replace.
    int probe = lockFile(path, true);
    if (probe == -2) { db->lastError = u"Database is in use"; return false; }
    if (probe >= 0) ::close(probe);
    // The empty file holds nothing to lose: the first save writes everything and its commit syncs
    // the file and its folder.
    if (!writeAll(db, path, true)) return false;
    // Taken anew, because the name now leads to another file than the one probed.
    int fd = lockFile(path, true);
    if (fd < 0 || !openConnection(db, path, false)) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    db->lockFd = fd;
    db->path = fromUtf8(path);
    walk(db->root, [](ODBObject* x, void*) { x->m_flags |= ODBObject::kStored; }, nullptr);
    // Sends the first save down the path that rewrites everything, which also fills the member
    // table left out here.
    db->storedEverything = false;
    db->dirty.clear();
    return true;
}

bool writeIncremental(DbImpl* db) {
    sqlite3* sql = db->sql;
    if (!sql) return false;
    // Takes SQLite's write lock at the start, so a conflict shows up before any row is changed.
    if (!exec(sql, "BEGIN IMMEDIATE")) { db->lastError = u"The file could not be written"; return false; }
    bool ok = true;
    if (!db->storedEverything) {
        // Rows in the old numbering cannot stay beside new ones, so objects, members and
        // enumerations are replaced within one transaction.
        ok = exec(sql, "DELETE FROM objects") && writeMembers(sql) && writeEnumNumbering(sql) && writeTree(sql, db);
    } else {
        ok = writeRows(sql, db, db->dirty, true) && setInfo(sql, "nextid", db->nextId) &&
             (!db->passwordChanged || writePassword(sql, db)) &&
             (!db->versionChanged || setInfo(sql, "version", db->fileVersion));
    }
    if (ok) ok = exec(sql, "COMMIT");
    if (!ok) {
        // The dirty ids and flags are left as they are, so the next save tries the same changes
        // again.
        exec(sql, "ROLLBACK");
        db->lastError = u"The file could not be written";
        return false;
    }
    db->storedEverything = true;
    db->dirty.clear();
    db->passwordChanged = false;
    db->versionChanged = false;
    return true;
}

bool reopenAt(DbImpl* db, const std::string& path) {
    // The old descriptor has to go first: a lock taken through a second descriptor on the same
    // file would conflict with it even in this process. If reopening fails, the database is left
    // with neither connection nor lock.
    closeFile(db);
    int fd = lockFile(path, true);
    if (fd < 0 || !openConnection(db, path, false)) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    db->lockFd = fd;
    db->path = fromUtf8(path);
    return true;
}

// Turns a read-only open into a writable one. True does not promise that: a file that may not be
// written also returns true, with db->readOnly still set.
bool takeWriteAccess(DbImpl* db) {
    if (!db->readOnly || db->path.empty()) return true;
    const std::string path = toUtf8(db->path);
    if (::access(path.c_str(), W_OK) != 0) return true;
    // The shared lock held since the open kept every writer out: the file still is what was read.
    // A failed conversion may have dropped that lock; the shared one is taken back.
    if (::flock(db->lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::flock(db->lockFd, LOCK_SH | LOCK_NB);
        db->lastError = u"Database is in use";
        return false;
    }
    sqlite3* reading = db->sql;
    db->sql = nullptr;
    if (!openConnection(db, path, false)) {
        // The reading connection was set aside, not closed, so a failed open puts everything back
        // as it was.
        db->sql = reading;
        ::flock(db->lockFd, LOCK_SH | LOCK_NB);
        db->lastError = u"Cannot open the file for writing";
        return false;
    }
    sqlite3_close_v2(reading);
    db->readOnly = false;
    return true;
}

bool fileInUse(const std::string& path) {
    // Tests by taking the lock and letting it go, so the answer holds for this moment only. A file
    // that cannot be opened counts as not in use.
    int fd = lockFile(path, true);
    if (fd == -2) return true;
    if (fd >= 0) ::close(fd);
    return false;
}

// ---- the recovery copy

namespace {

// "~<title>.~od" beside a ".qyd" file, where its next open looks for one; empty for other files.
std::string recoveryCopyOf(const std::string& path) {
    const size_t sep = path.rfind('/');
    const size_t start = sep == std::string::npos ? 0 : sep + 1;
    const size_t dot = path.rfind('.');
    // A dot before start belongs to a folder name, as in "/a.qyd/b", which has no extension.
    // "/a/b.qyd" becomes "/a/~b.~od".
    if (dot == std::string::npos || dot < start || path.compare(dot, std::string::npos, ".qyd") != 0) return {};
    return path.substr(0, start) + "~" + path.substr(start, dot - start) + ".~od";
}

// Closes the connection and forgets the pending ids, but leaves the file and recoveryPath, which
// dropRecoveryCopy() still needs for deleting.
void closeRecovery(DbImpl* db) {
    if (db->recoverySql) sqlite3_close_v2(db->recoverySql);
    db->recoverySql = nullptr;
    db->recoveryCurrent = false;
    db->recoveryDirty.clear();
}

bool writeRecoveryInfo(sqlite3* sql, DbImpl* db) {
    return setInfo(sql, "nextid", db->nextId) && writePassword(sql, db) &&
           (!db->versionChanged || setInfo(sql, "version", db->fileVersion));
}

// Where the recovery copy of this database goes; false when it keeps none.
bool keepsRecoveryCopy(DbImpl* db, std::string& copy) {
    if (!db->open || db->readOnly || !db->sql || db->path.empty()) return false;
    copy = recoveryCopyOf(toUtf8(db->path));
    return !copy.empty();
}

// The file's bytes in a new temporary file beside the copy; null when it cannot be made.
std::unique_ptr<OwnTempFile> copyOfFile(const std::string& file, const std::string& copy) {
    removeStaleTempFiles(copy);
    auto tmp = std::make_unique<OwnTempFile>(copy, "save");
    if (!tmp->create() || !copyInto(file, tmp->fd())) return nullptr;
    return tmp;
}

// A new copy: the file with the rows changed since its last write, or, when the file lacks rows,
// everything. It is made beside the copy and renamed over it, so an old one stays whole until then.
// fileBytes: the file already copied, by the keeper, while the steps went on.
bool startRecoveryCopy(DbImpl* db, const std::string& copy, std::unique_ptr<OwnTempFile> fileBytes) {
    closeRecovery(db);
    if (!db->storedEverything) {
        removeStaleTempFiles(copy);
        const MString error = db->lastError;   // the copy's failure is none of the caller's
        const bool ok = writeAll(db, copy);
        db->lastError = error;
        if (!ok) return false;
    } else {
        std::unique_ptr<OwnTempFile> tmp = fileBytes ? std::move(fileBytes) : copyOfFile(toUtf8(db->path), copy);
        sqlite3* sql = nullptr;
        bool ok = tmp && sqlite3_open_v2(tmp->path().c_str(), &sql, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                         nullptr) == SQLITE_OK;
        // db->dirty holds what changed since the file's last write, which is just what its bytes
        // lack. recoveryDirty was emptied above and from here on gathers what the new copy lacks.
        ok = ok && exec(sql, "PRAGMA journal_mode=OFF") && exec(sql, "PRAGMA synchronous=OFF") && exec(sql, "BEGIN") &&
             writeRows(sql, db, db->dirty, false) && writeRecoveryInfo(sql, db) && exec(sql, "COMMIT");
        if (sqlite3_close(sql) != SQLITE_OK) ok = false;
        // A null tmp has already made ok false, so it is not used here.
        if (!ok || std::rename(tmp->path().c_str(), copy.c_str()) != 0) return false;
        tmp->kept();
    }
    db->recoveryPath = copy;
    if (sqlite3_open_v2(copy.c_str(), &db->recoverySql, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
        // a crash in the middle of a write leaves the copy's journal, which takes the write back;
        // a lost write costs less than waiting for the disk at every one
        !exec(db->recoverySql, "PRAGMA synchronous=OFF")) {
        closeRecovery(db);
        return false;
    }
    db->recoveryCurrent = true;
    return true;
}

// Brings the copy up to the closed steps, under the database's lock.
void updateRecoveryCopy(DbImpl* db, std::unique_ptr<OwnTempFile> fileBytes) {
    {
        // Cleared before the work and before the early returns, so the request counts as handled
        // whatever happens, and a later step can set it again.
        std::lock_guard<std::mutex> k(db->keeperMu);
        db->recoveryDue = false;
    }
    // An open step is no closed one: its end marks the copy due again.
    if (db->txDepth > 0 || !db->pending.empty()) return;
    std::string copy;
    if (!keepsRecoveryCopy(db, copy)) return;
    // Without unsaved changes the copy has nothing to add to the file.
    if (!db->self->isModified()) {
        dropRecoveryCopy(db);
        return;
    }
    if (db->recoveryCurrent && db->recoveryPath == copy) {
        if (db->recoveryDirty.empty() && !db->passwordChanged && !db->versionChanged) return;
        sqlite3* sql = db->recoverySql;
        if (exec(sql, "BEGIN IMMEDIATE") && writeRows(sql, db, db->recoveryDirty, false) && writeRecoveryInfo(sql, db) &&
            exec(sql, "COMMIT")) {
            // Emptied just after the commit; a failed update falls through to a full rebuild.
            db->recoveryDirty.clear();
            return;
        }
        exec(sql, "ROLLBACK");
    }
    // a copy that could not be brought up to date is made anew at the next step
    if (!startRecoveryCopy(db, copy, std::move(fileBytes))) closeRecovery(db);
}

// The database's lock for the keeper; false when the database is being closed, which waits for
// the keeper while it holds the lock itself.
bool lockForKeeper(DbImpl* db) {
    // a lock held long (a save, a command) is asked for less and less often
    for (int wait = 1; !db->mu.try_lock(); wait = std::min(wait * 2, 32)) {
        {
            // Held for the check alone, so the closing thread can set the flag while this one
            // keeps trying.
            std::lock_guard<std::mutex> k(db->keeperMu);
            if (db->keeperStop) return false;
        }
        // The waits run 1, 2, 4, 8, 16 and then 32 ms for as long as the lock stays taken.
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    return true;
}

bool isDue(DbImpl* db) {
    std::lock_guard<std::mutex> k(db->keeperMu);
    return db->recoveryDue && !db->keeperStop;
}

// One due update. The file's bytes, which a new copy of an opened database starts from, are
// copied without the database's lock, so that steps go on meanwhile; a save in that time makes
// them stale.
void keepDue(DbImpl* db) {
    std::unique_ptr<OwnTempFile> fileBytes;
    uint64_t writes = 0;
    for (;;) {
        if (!lockForKeeper(db)) return;
        // lockForKeeper() has already locked the mutex; the guard just takes over releasing it.
        std::unique_lock<std::recursive_mutex> l(db->mu, std::adopt_lock);
        // Asked again on each pass, because a save or a drop may have settled the request while no
        // lock was held.
        if (!isDue(db)) return;
        // fileWrites has moved on when the file was saved during the copying. The bytes then lack
        // that save, and the loop copies again.
        if (fileBytes && writes != db->fileWrites) fileBytes.reset();
        std::string copy;
        // Copies ahead just when a new copy will be made from the file: the file has all rows, no
        // current copy exists at that path, no step is open and there are unsaved changes.
        if (!fileBytes && db->storedEverything && keepsRecoveryCopy(db, copy) &&
            !(db->recoveryCurrent && db->recoveryPath == copy) && db->txDepth == 0 && db->pending.empty() &&
            db->self->isModified()) {
            writes = db->fileWrites;
            const std::string file = toUtf8(db->path);
            l.unlock();
            fileBytes = copyOfFile(file, copy);
            // Goes back to the top to take the lock and check everything afresh before the bytes
            // are used.
            if (fileBytes) continue;
            if (!lockForKeeper(db)) return;
            l = std::unique_lock<std::recursive_mutex>(db->mu, std::adopt_lock);
        }
        // After a failed copy fileBytes is null, and the update tries to copy the file itself,
        // this time under the lock.
        updateRecoveryCopy(db, std::move(fileBytes));
        return;
    }
}

void keeperLoop(DbImpl* db) {
    std::unique_lock<std::mutex> k(db->keeperMu);
    for (;;) {
        db->keeperWake.wait(k, [db] { return db->keeperStop || db->recoveryDue; });
        // With the stop flag as its condition, this waits out the delay and returns true only for
        // a stop; running out of time gives false and goes on.
        if (db->keeperWake.wait_until(k, db->recoveryDueAt, [db] { return db->keeperStop; })) return;
        // The request may have been withdrawn during the delay.
        if (!db->recoveryDue) continue;
        // keepDue() locks keeperMu itself, which a plain mutex does not allow twice. It also takes
        // the database's lock first, and holding keeperMu while waiting for that would turn the
        // order round.
        k.unlock();
        keepDue(db);
        k.lock();
    }
}

}  // namespace

void keepRecoveryCopy(DbImpl* db) {
    // An open transaction's steps are kept once it ends.
    if (db->txDepth > 0) return;
    std::string copy;
    if (!keepsRecoveryCopy(db, copy)) return;
    if (!db->self->isModified()) {
        dropRecoveryCopy(db);
        return;
    }
    {
        std::lock_guard<std::mutex> k(db->keeperMu);
        // Steps that come while one is waiting join it. The due time is not moved, so a steady run
        // of steps cannot put the copy off forever.
        if (db->recoveryDue || db->keeperStop) return;
        db->recoveryDue = true;
        db->recoveryDueAt = std::chrono::steady_clock::now() + kRecoveryDelay;
    }
    // The thread starts with the first step that needs it, so a database without unsaved changes
    // runs none.
    if (!db->keeper.joinable()) {
        try {
            db->keeper = std::thread(keeperLoop, db);
        } catch (const std::system_error&) {
            // no thread to be had: the step writes the copy itself
            updateRecoveryCopy(db, nullptr);
            return;
        }
    }
    db->keeperWake.notify_one();
}

// Does a waiting update at once in the calling thread. Unless evenAnew is set, it does so only
// when the current copy can be brought up to date, which avoids the cost of a full new one.
void keepRecoveryCopyNow(DbImpl* db, bool evenAnew) {
    std::string copy;
    if (!isDue(db)) return;
    if (!evenAnew && !(db->recoveryCurrent && keepsRecoveryCopy(db, copy) && db->recoveryPath == copy)) return;
    updateRecoveryCopy(db, nullptr);
}

void stopRecoveryKeeper(DbImpl* db) {
    {
        // Set under the mutex, so the keeper cannot check the flag, miss the change and then sleep
        // through the wake-up. The lock is released before the join, because the keeper needs it
        // to finish.
        std::lock_guard<std::mutex> k(db->keeperMu);
        db->keeperStop = true;
    }
    db->keeperWake.notify_one();
    if (db->keeper.joinable()) db->keeper.join();
}

void dropRecoveryCopy(DbImpl* db, bool keepFile) {
    {
        std::lock_guard<std::mutex> k(db->keeperMu);
        db->recoveryDue = false;
    }
    // The connection is closed before the files are deleted. With keepFile the path stays known,
    // so a later call can still remove the copy.
    closeRecovery(db);
    if (db->recoveryPath.empty() || keepFile) return;
    ::unlink((db->recoveryPath + "-journal").c_str());
    ::unlink(db->recoveryPath.c_str());
    db->recoveryPath.clear();
}

}  // namespace orvadb
