// Engine internals shared by the orvadb sources; not for users of the library.
#pragma once

#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct sqlite3;

namespace orvadb {

// A text value in a slot: length-prefixed UTF-16, one allocation.
// Bump allocation for a load (slab.cpp); memory from it is given back with slabFree.
class SlabArena {
public:
    SlabArena() = default;
    SlabArena(const SlabArena&) = delete;
    SlabArena& operator=(const SlabArena&) = delete;
    ~SlabArena() { seal(); }
    void* alloc(size_t n);   // null when n is too large or no memory: use malloc then
    void seal();
private:
    char* m_cur = nullptr;
    char* m_end = nullptr;
    void* m_chunk = nullptr;
};
void slabFree(void* p);

struct Text {
    uint32_t len : 31;
    uint32_t slab : 1;
    char16_t c[1];
    std::u16string_view view() const { return {c, len}; }
    static Text* make(std::u16string_view s, SlabArena* arena = nullptr);
    static void free(Text* t);
};

// How many items of a list are named "<base>_<n>", per n.
struct NameNumbers {
    MString base;
    std::vector<uint32_t> low;                      // n below 2^20
    std::unordered_map<uint64_t, uint32_t> high;    // the rest
};
// The items of a List member. Once a default name was looked for in it, the items' names of
// that base are counted as well, so that a free one is found without a search of the siblings.
struct ObjList : std::vector<ODBObject*> {
    std::unique_ptr<std::vector<NameNumbers>> names;
};
using RefList = std::vector<ODBReference*>;

using ListOrder = std::vector<uint16_t>;   // see getListOrder

struct ObjectExtras {
    std::vector<std::pair<uint16_t, MString>> lexical;   // slot -> source text
    std::vector<ForeignEntry> foreign;
    std::vector<std::pair<uint16_t, ListOrder>> listOrders;   // slot of a shared list's first member -> order
    bool empty() const { return lexical.empty() && foreign.empty() && listOrders.empty(); }
};

// Snapshot of one scalar member, for undo.
struct ScalarState {
    bool present = false;
    uint64_t bits = 0;
    MString text;
    bool hasLexical = false;
    MString lexical;
};

struct Op {
    enum Type : uint8_t { Scalar, Reference, Insert, Remove, Move, Foreign, RefInsert, RefRemove, Kind, Order };
    explicit Op(Type t) : type(t) {}
    Type type;
    ODBObjectPtr obj;              // the object changed, or the owner of a list
    const MemberMeta* m = nullptr;
    uint32_t from = 0, to = 0;     // indices; the old and new class of a Kind change
    ODBObjectPtr child;
    ODBReferencePtr ref;
    ScalarState oldS, newS;
    ODBReference::Data oldR, newR;
    std::vector<ForeignEntry> oldF, newF;
    ListOrder oldO, newO;          // m: the shared list's first member
};

static_assert(std::is_nothrow_move_constructible_v<Op>, "a growing undo step must move its operations");

struct Step {
    std::vector<Op> ops;
    uint64_t serial = 0;   // order of closing: a later step has a larger one
};

// How long after a step a kill may still lose it: the recovery copy is that far behind at most.
inline constexpr std::chrono::milliseconds kRecoveryDelay{500};

struct DbImpl {
    ODB* self = nullptr;
    uint16_t index = 0;
    mutable std::recursive_mutex mu;

    MString path;
    bool readOnly = false;
    bool open = true;
    sqlite3* sql = nullptr;
    int lockFd = -1;

    ODBObject* root = nullptr;                // one reference held
    std::vector<ODBObject*> byId;             // live objects of this database, by id
    uint32_t nextId = 1;

    bool odxIndexValid = false;
    std::unordered_multimap<std::u16string_view, ODBObject*> odxIds;

    OdbEventCallback* cb = nullptr;

    bool recording = true;
    int txDepth = 0;
    std::vector<Op> pending;
    // Inside a transaction: the first ops of the open step that a commit closed as far as it can;
    // a discard of pending changes leaves them.
    size_t pendingKept = 0;
    std::vector<Step> undo, redo;
    uint64_t lastStepSerial = 0;
    bool pendingChanges = false;
    bool modified = false;
    // What the file holds: the undo step on top at the last write (0: none; a step open then, the
    // serial it closes with), and whether a change the history cannot take back came since.
    uint64_t writtenStep = 0;
    bool changedOffHistory = false;
    bool stampsUnsaved = false;   // a root stamp changed since the last write (no modification)
    MString shownElement;   // the property pane's element (decimal id)
    bool replaying = false;

    // persistence
    std::unordered_set<uint32_t> dirty;       // ids whose rows must be rewritten or deleted
    std::unordered_map<uint32_t, MString> emptiedDocuments;   // a document named "" for now: the name its links keep
    bool storedEverything = false;            // the file holds a row for every object
    bool recovered = false;                   // the open rolled back a save that had been cut off
    // The recovery copy beside the file: the file's content with every closed step since the last
    // write, for the next open to restore after a crash. Current: it holds all but recoveryDirty.
    sqlite3* recoverySql = nullptr;
    std::string recoveryPath;                 // the copy this database wrote, empty: none
    bool recoveryCurrent = false;
    std::unordered_set<uint32_t> recoveryDirty;
    // The steps only mark the copy due; a keeper thread brings it up to date once kRecoveryDelay
    // has passed since the first step it lacks, in one write for all of them. keeperMu guards the
    // keeper's fields below (taken after mu, never before it).
    std::thread keeper;
    std::mutex keeperMu;
    std::condition_variable keeperWake;
    bool keeperStop = false;
    bool recoveryDue = false;
    std::chrono::steady_clock::time_point recoveryDueAt;
    uint64_t fileWrites = 0;   // the writes of the file: a copy of it taken meanwhile is stale
    MString lastError;
    std::string passwordHash;   // salted hash, empty: no password
    SlabArena arena;            // memory of the objects this database creates
    bool passwordChanged = false;
    // Version word of the file (0: the library's); stored again by the next write once converted.
    uint32_t fileVersion = 0;
    bool versionChanged = false;
};

DbImpl* dbOf(const ODBObject* o);
DbImpl* dbByIndex(uint16_t i);
uint16_t registerDb(DbImpl* db);
void unregisterDb(DbImpl* db);
ODB* findOpenDatabaseFile(std::u16string_view path);

// object lifecycle
ODBObject* allocObject(const ClassMeta* c, SlabArena* arena = nullptr);   // count 0, no id, no database
void registerObject(DbImpl* db, ODBObject* o, uint32_t id);   // id 0: next free id
void freeObjectMemory(ODBObject* o);

// raw (unrecorded, no events) state access for undo, load and copy
ScalarState captureScalar(const ODBObject* o, const MemberMeta* m);
void applyScalar(ODBObject* o, const MemberMeta* m, const ScalarState& s);
bool setScalar(ODBObject* o, const MemberMeta* m, const ScalarState& s);   // recorded, raised
ObjList* objList(const ODBObject* o, const MemberMeta* m, bool create);
RefList* refList(const ODBObject* o, const MemberMeta* m, bool create);
ODBReference* refHolder(const ODBObject* o, const MemberMeta* m, bool create);
void rawInsert(ODBObject* owner, const MemberMeta* m, ODBObject* child, uint32_t index);  // adopts a reference
ODBObject* rawRemove(ODBObject* owner, const MemberMeta* m, uint32_t index);   // gives the reference back
void rawMove(ODBObject* owner, const MemberMeta* m, uint32_t from, uint32_t to);
ObjectExtras* extras(ODBObject* o, bool create);
// The order of m's shared list as stored (empty: none), unchecked; and its raw setting.
ListOrder storedListOrder(const ODBObject* o, const MemberMeta* m);
void applyListOrder(ODBObject* o, const MemberMeta* m, const ListOrder& order);
// Keeps the order of m's shared list in owner once an item went in at index (insert) or out of
// it; recorded in the open step after the change itself.
void noteListChange(DbImpl* db, ODBObject* owner, const MemberMeta* m, uint32_t index, bool insert);
bool isPresent(const ODBObject* o, const MemberMeta* m);
// The first n from `from` on for which no item of a List is named "<base>_<n>". The first call
// for a base counts the items' names; later calls take no search of the items.
uint64_t freeNameNumber(const ODBObject* o, const MemberMeta* m, std::u16string_view base, uint64_t from);
// The value slots of an object: a small block of (slot, 64-bit value) pairs of the present
// members. Pointer values are never 0 while their entry exists.
uint64_t slotGet(const ODBObject* o, uint16_t slot);   // 0 when absent
bool slotHas(const ODBObject* o, uint16_t slot);
void slotSet(ODBObject* o, uint16_t slot, uint64_t v, SlabArena* arena = nullptr);
void slotErase(ODBObject* o, uint16_t slot);
void slotReserve(ODBObject* o, size_t n, SlabArena* arena);
uint16_t slotCount(const ODBObject* o);
// A new empty holder with one reference, for owner's member `slot`.
ODBReference* newHolder(ODBObject* owner, uint16_t slot, SlabArena* arena = nullptr);
// The path text a copied reference's target had where it last resolved (empty: none kept).
void keepResolvedPath(const ODBReference* r, MString path);
MString keptResolvedPath(const ODBReference* r);

// Building a detached tree that no other thread can reach before it is attached (a reader's
// document): values and list items go in without the database's lock, undo or events, their
// memory from the builder's own arena. What the shortcut cannot take goes the ordinary way.
bool buildTextUtf8(ODBObject* o, const MemberMeta* m, std::string_view text, SlabArena& arena);
bool buildInt(ODBObject* o, const MemberMeta* m, int64_t v, SlabArena& arena);
bool buildInsert(ODBObject* owner, const MemberMeta* m, ODBObject* child, SlabArena& arena);
// kind and six texts in the order of ODBReference::Data
bool buildReference(ODBReference* r, uint32_t kind, const std::u16string_view* texts, SlabArena& arena);

// attachment: subtree becomes part of / leaves the tree
void attachSubtree(DbImpl* db, ODBObject* o);
void detachSubtree(DbImpl* db, ODBObject* o);
void markDirty(DbImpl* db, ODBObject* o);
void indexOdxId(DbImpl* db, ODBObject* o, bool add);
void ensureOdxIndex(DbImpl* db);
// The ODX document (container, COMPARAM-SPEC, ...) the object lies in: the scope of its ID.
const ODBObject* enclosingCategory(const ODBObject* o);
// Whether o is a document a DOCREF names: a layer or an ODX category.
bool isLinkDocument(const ODBObject* o);
// Before such a document takes that name: the links whose DOCREF names it (they resolve into it)
// name it so, each a change of the open step; the views hear of the rename after the links.
void renameDocumentLinks(ODBObject* doc, std::u16string_view name);

// change recording and events
DbImpl* liveDb(DbImpl* db, const ODBObject* o);   // null for objects outside the tree
bool beginChange(DbImpl* db);      // false (and lastError) when the change is refused
void record(DbImpl* db, Op&& op);
// The root's own values (consistency state, ODX version stamp, checksum of the jobs archive) say
// something about the content and are none of it: setting one is no step to undo and leaves the
// unsaved mark alone; the next write stores it.
bool isRootStamp(const ODBObject* o, const MemberMeta* m);
const MemberMeta* consistencyMember();
// What the last check found no longer holds once the content changed: the state is "unchecked"
// (-1) again, as of a database never checked. stored: the next write stores it.
void markUnchecked(DbImpl* db, bool stored);
void raise(DbImpl* db, int event, ODBObject* o);   // 0 changed 1 deleted 2 moved 3 inserted 4 relabelled
void applyOp(DbImpl* db, const Op& op, bool forward);

// persistence
bool loadFile(DbImpl* db, const std::string& path, bool readOnly, int& err);
bool createFile(DbImpl* db, const std::string& path);
bool writeIncremental(DbImpl* db);
// fresh: the file of a new database, holding its empty root only; it is not synced to the disk
// and goes without the member table, which the first save writes with the rows it describes
bool writeAll(DbImpl* db, const std::string& path, bool fresh = false);
void closeFile(DbImpl* db);
// After a closed step: marks the recovery copy due, for the keeper to bring up to the closed
// steps within kRecoveryDelay (removes it at once when nothing is unsaved).
void keepRecoveryCopy(DbImpl* db);
// Brings a due recovery copy up to the closed steps now; evenAnew false: only a copy there is,
// by its rows (a new one is the keeper's to make).
void keepRecoveryCopyNow(DbImpl* db, bool evenAnew = true);
// Ends the keeper thread; the copy is left as it is.
void stopRecoveryKeeper(DbImpl* db);
// Removes the recovery copy this database wrote: the file holds everything, or the changes go.
// keepFile: only let go of it, for the next open to offer (a close whose save failed).
void dropRecoveryCopy(DbImpl* db, bool keepFile = false);
bool reopenAt(DbImpl* db, const std::string& path);
bool takeWriteAccess(DbImpl* db);
bool fileInUse(const std::string& path);

std::string pathUtf8(const char16_t* p);
std::string hashPassword(std::u16string_view password);
bool verifyPassword(const std::string& stored, std::u16string_view password);
std::u16string_view textOf(const ODBObject* o, const MemberMeta* m);   // empty when absent
// The text without surrounding blanks, as ASCII; other characters become '?', which no number
// reads.
std::string asciiTrimmed(std::u16string_view text);
// Whether text reads as a value of the scalar m's type (any text for a text member).
bool readsAsValue(const MemberMeta* m, std::u16string_view text);

void walk(ODBObject* o, void (*fn)(ODBObject*, void*), void* ctx);

}  // namespace orvadb
