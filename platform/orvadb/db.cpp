// The database: open, create, commit, undo and redo, write, close; deep copy between databases.
#include "platform/orvadb/history.h"
#include "platform/orvadb/internal.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <unordered_set>

using namespace orvadb;

namespace {

// Shared by all databases and threads and covered by no database's lock, hence atomic. Opening and
// creating set it: 0 on success, otherwise the reason for the failure.
std::atomic<int> g_lastError{0};
// Limit that commit keeps: closing step 1001 drops the oldest one.
constexpr size_t kMaxUndoSteps = 1000;

// Null when the class table has no root class (id 2) or the registration fails. The raw pointer d
// stays valid after the move, because the ODB then owns the same DbImpl.
ODB* newDatabase() {
    const ClassMeta* rc = classMeta(2);
    if (!rc) return nullptr;
    auto impl = std::make_unique<DbImpl>();
    if (!registerDb(impl.get())) return nullptr;
    DbImpl* d = impl.get();
    ODB* db = new ODB(std::move(impl));
    d->self = db;
    return db;
}

// The reference added here is the database's own hold on the root; teardown releases it. The root
// is inserted into no owner, so its attached flag is set by hand.
void makeRoot(DbImpl* d) {
    ODBObject* r = allocObject(classMeta(2));
    r->AddRef();
    registerObject(d, r, 0);
    r->m_flags |= ODBObject::kAttached;
    d->root = r;
    // a new database was never checked
    markUnchecked(d, false);
}

// Leaves the DbImpl closed and empty, while objects still held outside live on without a database.
// keepCopy lets the recovery copy survive, which close asks for when a save has failed. Callers
// may already hold the lock, since the mutex is recursive.
void teardown(DbImpl* d, bool keepCopy = false) {
    std::lock_guard<std::recursive_mutex> l(d->mu);
    d->pending.clear();
    d->pendingKept = 0;
    d->undo.clear();
    d->redo.clear();
    d->odxIds.clear();
    d->odxIndexValid = false;
    // Done before the root is released, so that an object that outlives the tree no longer counts
    // as attached.
    for (ODBObject* o : d->byId)
        if (o) o->m_flags &= ~ODBObject::kAttached;
    if (ODBObject* r = d->root) {
        // Cleared before the release, so that nothing running while the tree comes apart can still
        // reach the root through the database.
        d->root = nullptr;
        r->Release();
    }
    // objects still held outside belong to no database from now on
    for (ODBObject* o : d->byId)
        if (o) o->m_db = 0;
    d->byId.clear();
    d->dirty.clear();
    stopRecoveryKeeper(d);
    // closed cleanly: what was not saved goes
    dropRecoveryCopy(d, keepCopy);
    closeFile(d);
    d->arena.seal();
    d->open = false;
}

// Judged by the step's first operation, and picks an object that is in the tree afterwards. With
// child 12 inserted into owner 5, redo gives 12, but undo gives 5, because the child is gone
// again. For a removal it is the other way round. A step without operations gives 0.
uint32_t concernedId(const Step& s, bool undo) {
    if (s.ops.empty()) return 0;
    const Op& op = s.ops.front();
    switch (op.type) {
    case Op::Insert: return (undo ? op.obj : op.child)->getId();
    case Op::Remove: return (undo ? op.child : op.obj)->getId();
    case Op::Move: return op.child->getId();
    default: return op.obj->getId();
    }
}

MString decimal(uint32_t v) { return fromUtf8(std::to_string(v)); }

// Applies a step's operations backwards, unrecorded, raising their events.
void takeBack(DbImpl* d, const Step& s) {
    d->replaying = true;
    // Last operation first, because a later one may work on an object that an earlier one put in.
    for (auto it = s.ops.rbegin(); it != s.ops.rend(); ++it) applyOp(d, *it, false);
    d->replaying = false;
    // Set even when this leads back to the written state; isModified finds that out by comparing
    // step serials.
    d->modified = true;
    markUnchecked(d, true);
}

// Takes back the open step, else the last closed one, and forgets it.
void discardNewestStep(DbImpl* d) {
    Step s;
    if (!d->pending.empty()) {
        s.ops = std::move(d->pending);
        d->pending.clear();
        d->pendingKept = 0;
    } else {
        // Needs a closed step when none is open. Callers make sure of it by looping on
        // getUndoCount or hasStepsAfter.
        s = std::move(d->undo.back());
        d->undo.pop_back();
    }
    takeBack(d, s);
}

}  // namespace

ODB::ODB(std::unique_ptr<DbImpl> impl) : m_impl(std::move(impl)) {}

// A database still open is torn down without saving. One whose loading failed was marked closed by
// openKelmotDb and skips the teardown.
ODB::~ODB() {
    if (m_impl->open) teardown(m_impl.get());
    stopRecoveryKeeper(m_impl.get());
    unregisterDb(m_impl.get());
}

MString ODB::getFilePath() const { std::lock_guard<std::recursive_mutex> l(m_impl->mu); return m_impl->path; }
bool ODB::isReadOnly() const { return m_impl->readOnly; }
bool ODB::takeWriteAccess() {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    // The qualification is needed: unqualified, the name would find this method instead of the
    // free function.
    return m_impl->open && orvadb::takeWriteAccess(m_impl.get());
}
bool ODB::wasRecovered() const { return m_impl->recovered; }
bool ODB::isInMemory() const { std::lock_guard<std::recursive_mutex> l(m_impl->mu); return m_impl->path.empty(); }
// A database without a file cannot be written in place, so close(true) drops its changes without
// reporting a failure.
bool ODB::canWrite() const {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    return m_impl->open && !m_impl->readOnly && !m_impl->path.empty();
}
// A stored version of 0 stands for the current API version. write sets it back to 0 after writing
// the whole database to another file.
uint32_t ODB::getVersion() const { return m_impl->fileVersion ? m_impl->fileVersion : kOrvadbApiVersion; }

// Changes the version and the flags, not the objects. No operation is recorded, so undo cannot
// take it back, and changedOffHistory keeps isModified from calling the database unchanged at the
// written step. Asking for the version it already has succeeds without marking anything.
bool ODB::convertToVersion(uint32_t version) {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    if (m_impl->readOnly || !m_impl->open) return false;
    if (getVersion() == version) return true;
    m_impl->fileVersion = version;
    m_impl->versionChanged = true;
    m_impl->modified = true;
    m_impl->changedOffHistory = true;
    return true;
}

OmxKelmotDbPtr ODB::getRoot() const {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    return OmxKelmotDbPtr(m_impl->root);
}

// An id beyond the table, an empty entry and an object that is no longer attached to the tree all
// give null.
ODBObjectPtr ODB::findObjectById(uint32_t id) const {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    if (id >= m_impl->byId.size()) return {};
    ODBObject* o = m_impl->byId[id];
    return o && o->isAttached() ? ODBObjectPtr(o) : ODBObjectPtr();
}

// Descends from the root by one segment "<Class::name>" at a time. An object without a short name
// goes by its position in its member list, counted from 1: "<X::3>" takes the third item if that
// is an unnamed X. Malformed text or a segment without a match gives null, never the part of the
// path found so far.
ODBObjectPtr ODB::findObjectByPath(std::u16string_view path) const {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    ODBObject* cur = m_impl->root;
    if (!cur) return {};
    while (!path.empty()) {
        if (path.front() != u'<') return {};
        size_t end = path.find(u'>');
        if (end == std::u16string_view::npos) return {};
        std::u16string_view seg = path.substr(1, end - 1);
        path.remove_prefix(end + 1);
        size_t sep = seg.find(u"::");
        if (sep == std::u16string_view::npos) return {};
        std::string cls = toUtf8(seg.substr(0, sep));
        std::u16string_view name = seg.substr(sep + 2);
        // "<Class#k::name>": the k-th sibling of that class and name (see getPath)
        uint32_t ordinal = 1;
        if (size_t hash = cls.find('#'); hash != std::string::npos) {
            std::string k = cls.substr(hash + 1);
            cls.resize(hash);
            // Nine digits at most keep the number below 2^32, so stoul cannot overflow and the
            // cast loses nothing.
            if (k.empty() || k.size() > 9 || k.find_first_not_of("0123456789") != std::string::npos) return {};
            ordinal = static_cast<uint32_t>(std::stoul(k));
            // The first match is written without a number, so "#0" and "#1" are refused and an
            // object has one spelling.
            if (ordinal < 2) return {};
        }
        ODBObject* next = nullptr;
        for (const MemberMeta* m : cur->getClassMeta()->objectMembers) {
            uint32_t n = getItemCount(cur, m);
            for (uint32_t i = 0; i < n && !next; ++i) {
                ODBObject* c = getItem(cur, m, i);
                const ClassMeta* cm = c->getClassMeta();
                if (cls != cm->name) continue;
                std::u16string_view sn = cm->shortName ? textOf(c, cm->shortName) : std::u16string_view();
                // The ordinal goes down only when class and name both match, because && stops
                // earlier otherwise. With "#3" the first two matches leave 2 and 1, and the third
                // reaches 0 and is taken. The count runs on across the parent's members.
                if ((sn.empty() ? decimal(i + 1) == name : sn == name) && --ordinal == 0) next = c;
            }
            if (next) break;
        }
        if (!next) return {};
        cur = next;
    }
    // An empty path leaves cur at the root, and the root is not handed out as a found object.
    return cur == m_impl->root ? ODBObjectPtr() : ODBObjectPtr(cur);
}

// Closes the open step. With closeStep false nothing happens; inside a transaction only the
// boundary moves that discardPendingChanges goes back to.
void ODB::commit(bool closeStep) {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    DbImpl* d = m_impl.get();
    if (!closeStep) return;
    // The transaction keeps the step open; what came so far is input of its own all the same.
    if (d->txDepth > 0) {
        d->pendingKept = d->pending.size();
        return;
    }
    d->pendingKept = 0;
    if (!d->pending.empty()) {
        // Serials keep growing and a step keeps its own through undo and redo. That lets
        // isModified and HistoryMark recognise a step even after older ones were dropped.
        d->undo.push_back(Step{std::move(d->pending), ++d->lastStepSerial});
        d->pending.clear();
        if (d->undo.size() > kMaxUndoSteps) d->undo.erase(d->undo.begin());
    }
    d->pendingChanges = false;
    keepRecoveryCopy(d);
}

// Transactions nest; only the outermost one has the recovery copy brought up to date first.
void ODB::beginTransaction() {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    // the keeper waits for the transaction's end: what came before it is kept first
    if (m_impl->txDepth == 0) keepRecoveryCopyNow(m_impl.get(), false);
    ++m_impl->txDepth;
}

void ODB::endTransaction() {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    // The depth goes down before the commit, which would otherwise still see a transaction and
    // leave the step open. An end without a begin does nothing.
    if (m_impl->txDepth > 0 && --m_impl->txDepth == 0) commit(true);
}

// For changes the history knows nothing of: with changedOffHistory set, undoing back to the
// written step no longer counts as unmodified.
void ODB::markModified() {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    m_impl->modified = m_impl->changedOffHistory = true;
}

// Without a path, or with the database's own, saves the changes into the current file. With
// another path it writes everything there, and the database moves to that file. The modified state
// is reset only after success.
bool ODB::write(const char16_t* path) {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    DbImpl* d = m_impl.get();
    if (!d->open || !d->root) { d->lastError = u"Database is closed"; return false; }
    ++d->fileWrites;
    std::string target = pathUtf8(path);
    std::string own = toUtf8(d->path);
    // Compares the resolved paths too, so that another spelling of the database's own file still
    // leads to the incremental save.
    auto same = [](const std::string& a, const std::string& b) {
        std::error_code e1, e2;
        return a == b || std::filesystem::weakly_canonical(a, e1) == std::filesystem::weakly_canonical(b, e2);
    };
    bool ok;
    if (target.empty() || (!own.empty() && same(target, own))) {
        if (own.empty()) { d->lastError = u"The database has no file"; return false; }
        if (d->readOnly) { d->lastError = u"Database is read-only"; return false; }
        ok = writeIncremental(d);
    } else {
        if (fileInUse(target)) { d->lastError = u"Database is in use"; return false; }
        ok = writeAll(d, target);
        if (ok) {
            // From here on the database works on the new file. It becomes writable even if the old
            // one was opened read-only, and nothing is dirty, since the new file holds everything.
            if (!reopenAt(d, target)) { d->lastError = u"The written file could not be opened"; return false; }
            d->readOnly = false;
            d->fileVersion = 0;
            d->storedEverything = true;
            d->dirty.clear();
        }
    }
    if (ok) {
        dropRecoveryCopy(d);
        // All go together: isModified reads two of them, and close saves when modified or
        // stampsUnsaved is set.
        d->modified = d->stampsUnsaved = d->changedOffHistory = false;
        // An open step (a transaction's) is written as far as it went: the serial it will close with.
        d->writtenStep = !d->pending.empty() ? d->lastStepSerial + 1 : d->undo.empty() ? 0 : d->undo.back().serial;
    }
    return ok;
}

// Unlike write, leaves the database on its present file, with its modified state and history as
// they were.
bool ODB::writeCopy(const char16_t* path) {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    DbImpl* d = m_impl.get();
    if (!d->open || !d->root) { d->lastError = u"Database is closed"; return false; }
    const std::string target = pathUtf8(path);
    if (target.empty() || target == toUtf8(d->path)) { d->lastError = u"A copy needs a file of its own"; return false; }
    if (fileInUse(target)) { d->lastError = u"Database is in use"; return false; }
    return writeAll(d, target);
}

void ODB::setUndoRecording(bool on) {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    // Closes the open step first, so that outside a transaction what was recorded so far stays a
    // step of its own.
    if (!on) commit(true);
    m_impl->recording = on;
}

bool ODB::isUndoRecording() const { return m_impl->recording; }

void orvadb::clearUndoHistory(ODB* db) {
    if (!db) return;
    DbImpl* d = db->impl();
    std::lock_guard<std::recursive_mutex> l(d->mu);
    db->commit(true);
    // With the steps gone, the serial isModified compares falls to 0. That would match a file
    // written with an empty history, and unsaved changes would look saved.
    if (d->modified) d->changedOffHistory = true;
    d->undo.clear();
    d->redo.clear();
}

void orvadb::discardPendingChanges(ODB* db) {
    if (!db) return;
    DbImpl* d = db->impl();
    std::lock_guard<std::recursive_mutex> l(d->mu);
    // Without recording there is nothing to take back with.
    if (!d->recording) return;
    if (d->pendingKept == 0 || d->readOnly || !d->open) {
        // With the number of closed steps as the limit, only the open step is above it and goes. A
        // read-only or closed database also comes here and is left as it is.
        discardStepsAfter(db, static_cast<uint32_t>(d->undo.size()));
        return;
    }
    // Inside a transaction, back to its last commit: the open step keeps what came before.
    if (d->pending.size() <= d->pendingKept) return;
    Step tail;
    // With 5 open operations and pendingKept at 3, the last two move into the tail and are taken
    // back, while the first three stay in the open step.
    tail.ops.assign(std::make_move_iterator(d->pending.begin() + static_cast<std::ptrdiff_t>(d->pendingKept)),
                    std::make_move_iterator(d->pending.end()));
    d->pending.erase(d->pending.begin() + static_cast<std::ptrdiff_t>(d->pendingKept), d->pending.end());
    takeBack(d, tail);
    // A write of the open step may have held what went: the file is no step of the history then.
    if (d->writtenStep > d->lastStepSerial) d->changedOffHistory = true;
    keepRecoveryCopy(d);
}

// Takes steps back until at most the given number is left, and returns how many went. With 3
// closed steps and an open one, a limit of 2 takes two: the open one and the third. Unlike undo,
// it does not put them on the redo list.
uint32_t orvadb::discardStepsAfter(ODB* db, uint32_t steps) {
    if (!db) return 0;
    DbImpl* d = db->impl();
    std::lock_guard<std::recursive_mutex> l(d->mu);
    if (d->readOnly || !d->open) return 0;
    uint32_t taken = 0;
    // The open step counts as the last one; it goes without being closed first, so a full
    // history loses no older step to it.
    for (; db->getUndoCount() > steps; ++taken) discardNewestStep(d);
    if (taken) d->pendingChanges = false;
    if (taken) keepRecoveryCopy(d);
    return taken;
}

// The newest serial at the time of the mark, and the redo steps to put back later.
struct orvadb::HistoryMark::Kept {
    uint64_t serial = 0;
    std::vector<Step> redo;
};

orvadb::HistoryMark::HistoryMark(ODB* db) : m_db(db), m_kept(std::make_unique<Kept>()) {
    if (!m_db) return;
    DbImpl* d = m_db->impl();
    std::lock_guard<std::recursive_mutex> l(d->mu);
    // Outside a transaction this closes the open step, so that what came before the mark gets a
    // serial that goBack leaves alone.
    m_db->commit(true);
    m_kept->serial = d->lastStepSerial;
    // A copy, so that these steps survive whatever happens to the database's own redo list until
    // goBack.
    m_kept->redo = d->redo;
}

// Defined here because Kept is complete only in this source file, and destroying its owner needs
// the full type.
orvadb::HistoryMark::~HistoryMark() = default;

bool orvadb::HistoryMark::hasStepsAfter() const {
    if (!m_db) return false;
    DbImpl* d = m_db->impl();
    std::lock_guard<std::recursive_mutex> l(d->mu);
    // Say the mark is at serial 1000 with a full history of 1000 steps. Three more steps leave the
    // count at 1000, but serials 1001 to 1003 show that they came later. Undoing them makes this
    // false again.
    return !d->pending.empty() || (!d->undo.empty() && d->undo.back().serial > m_kept->serial);
}

uint32_t orvadb::HistoryMark::goBack() {
    if (!m_db) return 0;
    DbImpl* d = m_db->impl();
    std::lock_guard<std::recursive_mutex> l(d->mu);
    if (d->readOnly || !d->open) return 0;
    uint32_t taken = 0;
    // By the steps' order, not their number: a full history keeps its count while steps come.
    for (; hasStepsAfter(); ++taken) discardNewestStep(d);
    if (taken) d->pendingChanges = false;
    // Put back even when no step was taken, so a plain undo after the mark loses its redo entry
    // here.
    d->redo = m_kept->redo;
    if (taken) keepRecoveryCopy(d);
    return taken;
}

// An open step counts as one, however many operations it holds.
uint32_t ODB::getUndoCount() const {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    return static_cast<uint32_t>(m_impl->undo.size() + (m_impl->pending.empty() ? 0 : 1));
}
uint32_t ODB::getRedoCount() const {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    return static_cast<uint32_t>(m_impl->redo.size());
}

// Returns the id of the object concerned in decimal, or an empty string when nothing was undone.
MString ODB::undo() {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    DbImpl* d = m_impl.get();
    if (d->readOnly || !d->open) return {};
    // Outside a transaction the open step is closed first and is then the one undone.
    if (d->txDepth == 0) commit(true);
    if (d->undo.empty()) return {};
    Step s = std::move(d->undo.back());
    d->undo.pop_back();
    takeBack(d, s);
    uint32_t id = concernedId(s, true);
    // Moved with its serial unchanged, so that a later redo brings back exactly the step that
    // write may have noted.
    d->redo.push_back(std::move(s));
    keepRecoveryCopy(d);
    return decimal(id);
}

// Replays the step's operations forwards, in recorded order. The open step is not closed first, as
// undo does it.
MString ODB::redo() {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    DbImpl* d = m_impl.get();
    if (d->readOnly || !d->open || d->redo.empty()) return {};
    Step s = std::move(d->redo.back());
    d->redo.pop_back();
    d->replaying = true;
    for (const Op& op : s.ops) applyOp(d, op, true);
    d->replaying = false;
    d->modified = true;
    markUnchecked(d, true);
    uint32_t id = concernedId(s, false);
    // Goes back under its old serial; giving it a new one would make a redo to the written step
    // look modified.
    d->undo.push_back(std::move(s));
    keepRecoveryCopy(d);
    return decimal(id);
}

bool ODB::hasPendingChanges() const { std::lock_guard<std::recursive_mutex> l(m_impl->mu); return m_impl->pendingChanges; }
void ODB::setShownElement(std::u16string_view id) {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    m_impl->shownElement = MString(id);
}
MString ODB::getShownElement() const {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    return m_impl->shownElement;
}
// After a write at serial 7, undo leaves serial 6 on top and the database is modified; redo brings
// back 7 and it is not. An open step or a change outside the history rules that match out.
bool ODB::isModified() const {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    const DbImpl* d = m_impl.get();
    // Undo or redo back to the written step gives the file's content again.
    const bool atWrittenStep = d->pending.empty() && !d->changedOffHistory &&
                               (d->undo.empty() ? 0 : d->undo.back().serial) == d->writtenStep;
    return d->modified && !atWrittenStep;
}

void ODB::setEventCallback(OdbEventCallback* cb) { std::lock_guard<std::recursive_mutex> l(m_impl->mu); m_impl->cb = cb; }
OdbEventCallback* ODB::getEventCallback() const { return m_impl->cb; }

void ODB::postMessage(int kind, const MString& text) {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    // Runs under the database's lock. The mutex is recursive, so the callback may call the
    // database on this thread, but other threads wait until it returns.
    if (m_impl->cb) m_impl->cb->message(kind, text);
}

// Closes in any case, even when the save fails; false then tells the caller that the changes are
// not in the file. A database that is already closed also gives false.
bool ODB::close(bool save) {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    if (!m_impl->open) return false;
    bool ok = true;
    // Reads the raw flag, not isModified, so a database undone back to its written step is still
    // saved.
    if (save && canWrite() && (m_impl->modified || m_impl->stampsUnsaved)) ok = write(nullptr);
    // a save that failed leaves the unsaved steps to the recovery copy
    if (!ok) keepRecoveryCopyNow(m_impl.get());
    teardown(m_impl.get(), !ok);
    return ok;
}

// Drops unsaved changes and deletes the object; the caller's pointer is invalid afterwards.
void ODB::release() {
    if (m_impl->open) close(false);
    delete this;
}

MString ODB::getLastError() const { std::lock_guard<std::recursive_mutex> l(m_impl->mu); return m_impl->lastError; }

// ---------------------------------------------------------------- free functions

ODB* openKelmotDb(const char16_t* path, bool readOnly, bool) {
    std::string p = pathUtf8(path);
    if (p.empty()) { g_lastError = 3; return nullptr; }
    ODB* db = newDatabase();
    if (!db) { g_lastError = 3; return nullptr; }
    int err = 0;
    if (!loadFile(db->impl(), p, readOnly, err)) {
        g_lastError = err;
        // Marked closed so that the destructor does not run the teardown on a half-loaded
        // database.
        db->impl()->open = false;
        delete db;
        return nullptr;
    }
    // A file stored without a state holds a database that was never checked.
    DbImpl* d = db->impl();
    if (d->root && consistencyMember() && !orvadb::hasValue(d->root, consistencyMember())) markUnchecked(d, false);
    g_lastError = 0;
    return db;
}

// Tells about the last open or create of any thread, so read it right after the call that failed.
int getLastKelmotDbError() { return g_lastError; }

bool isKelmotDbInUse(const char16_t* path) {
    const std::string p = pathUtf8(path);
    return !p.empty() && fileInUse(p);
}

ODB* createKelmotDb(const char16_t* path, const void*) {
    ODB* db = newDatabase();
    if (!db) { g_lastError = 3; return nullptr; }
    DbImpl* d = db->impl();
    makeRoot(d);
    // An empty path is no error: the database then lives in memory only, and write needs a path
    // before it can save it.
    std::string p = pathUtf8(path);
    if (!p.empty() && !createFile(d, p)) {
        // Asked only after the failure, to tell a file in use (2) from other causes (3).
        g_lastError = fileInUse(p) ? 2 : 3;
        delete db;
        return nullptr;
    }
    g_lastError = 0;
    return db;
}

uint32_t getApiVersion() { return kOrvadbApiVersion; }

// ---------------------------------------------------------------- deep copy

namespace {

// Each copied holder with the holder it was copied from.
using CopiedRefs = std::vector<std::pair<const ODBReference*, const ODBReference*>>;

// A copy that does not resolve where it now is keeps the path text of the target its source
// reached (or what the source had kept), so that a paste can still tell what it named.
// Copies into and out of the object clipboard's entries keep, for a reference that does not
// resolve where the copy lands, the path text of its target, for the paste to re-link it by.
// Other copies (an export's copy into a new file, say) have no use for it, and finding out that
// a short-name reference resolves nowhere searches its whole scope: per reference of a large
// copy that is quadratic.
constexpr uint32_t kClipboardEntryClass = 452;  // ClipboardEntry of model/classes.def

// The object itself counts too, not just its parents.
bool inClipboardEntry(const ODBObject* o) {
    for (; o; o = o->getParent())
        if (o->getClassId() == kClipboardEntryClass) return true;
    return false;
}

// Must run after the copy is in its place, because whether a reference resolves depends on where
// its holder stands.
void keepPathsOfUnresolved(const CopiedRefs& refs) {
    for (const auto& [copy, source] : refs) {
        // A link without DOCREF that now reaches only another document is as unresolved.
        if (copy->getState() != ODBReference::Unresolved && !reachesOnlyAnotherDocument(copy)) continue;
        MString path;
        if (ODBObject* t = source->getTarget()) {
            path = t->getPath();
            // getTarget hands over a counted reference, which has to be given back here.
            t->Release();
        } else {
            path = keptResolvedPath(source);
        }
        if (!path.empty()) keepResolvedPath(copy, std::move(path));
    }
}

// Copies the object with everything below it and returns it with one reference for the caller. The
// copy is built outside the owner's tree with raw inserts, so that copyObject can put it in with a
// single insertObject. Without a destination database the objects are neither registered nor
// placed in an arena. Copied references are collected for keepPathsOfUnresolved.
ODBObject* copyTree(const ODBObject* src, DbImpl* dst, CopiedRefs& copied) {
    const ClassMeta* c = src->getClassMeta();
    ODBObject* o = allocObject(c, dst ? &dst->arena : nullptr);
    o->AddRef();
    if (dst) registerObject(dst, o, 0);
    SlabArena* arena = dst ? &dst->arena : nullptr;
    slotReserve(o, slotCount(src), arena);
    for (const MemberMeta* m : c->members) {
        switch (m->kind) {
        case MemberKind::Text:
            // The text is made anew in the destination's arena, because the source's may belong to
            // another database that closes earlier.
            if (slotGet(src, m->slot)) slotSet(o, m->slot, reinterpret_cast<uint64_t>(Text::make(textOf(src, m), arena)), arena);
            break;
        case MemberKind::Ref:
            if (ODBReference* r = refHolder(src, m, false))
                if (r->getKind()) {
                    // The raw data is taken over without resolving it. An empty reference gets no
                    // holder in the copy.
                    ODBReference* n = refHolder(o, m, true);
                    n->setRaw(r->data());
                    copied.emplace_back(n, r);
                }
            break;
        case MemberKind::RefList:
            if (RefList* l = refList(src, m, false)) {
                RefList* nl = refList(o, m, true);
                for (ODBReference* r : *l) {
                    ODBReference* n = new ODBReference;
                    n->m_owner = o;
                    n->m_slot = m->slot;
                    n->setRaw(r->data());
                    n->AddRef();
                    nl->push_back(n);
                    copied.emplace_back(n, r);
                }
            }
            break;
        case MemberKind::Child:
            if (ODBObject* ch = getChildObject(src, m)) rawInsert(o, m, copyTree(ch, dst, copied), 0);
            break;
        case MemberKind::List:
            // The highest position appends, which keeps the children in the source's order.
            if (ObjList* l = objList(src, m, false))
                for (ODBObject* ch : *l) rawInsert(o, m, copyTree(ch, dst, copied), 0xFFFFFFFFu);
            break;
        default:
            // An unset value stays unset in the copy instead of turning into a set zero.
            if (slotHas(src, m->slot)) slotSet(o, m->slot, slotGet(src, m->slot), arena);
            break;
        }
    }
    if (src->m_extras) o->m_extras = new ObjectExtras(*src->m_extras);
    return o;
}

}  // namespace

// Puts a deep copy of src into the owner's member and returns it. Null when src is the root, the
// destination refuses changes, src would land in itself, or the insertion fails.
ODBObjectPtr copyObject(ODBObject* src, ODBObject* owner, const MemberMeta* m, int index) {
    if (!src || !owner || !isCopyable(src)) return {};
    DbImpl* sdb = dbOf(src);
    DbImpl* ddb = dbOf(owner);
    std::unique_lock<std::recursive_mutex> ls, ld;
    if (sdb && ddb && sdb != ddb) {
        // Takes both locks without deadlock, even while another thread copies in the opposite
        // direction. The two guards then adopt the locks already held.
        std::lock(sdb->mu, ddb->mu);
        ls = std::unique_lock<std::recursive_mutex>(sdb->mu, std::adopt_lock);
        ld = std::unique_lock<std::recursive_mutex>(ddb->mu, std::adopt_lock);
    } else if (sdb || ddb) {
        ls = std::unique_lock<std::recursive_mutex>((sdb ? sdb : ddb)->mu);
    }
    if (!beginChange(ddb)) return {};
    // Climbs from the owner to the top; meeting src means the copy would land inside its own
    // source.
    for (ODBObject* a = owner; a; a = a->getParent())
        if (a == src) return {};
    CopiedRefs copied;
    // The pointer adopts the reference that copyTree counted, so a copy that cannot be inserted is
    // freed on return.
    ODBObjectPtr copy(copyTree(src, ddb, copied), false);
    if (!insertObject(owner, m, copy.get(), index)) return {};
    if (inClipboardEntry(src) || inClipboardEntry(owner)) keepPathsOfUnresolved(copied);
    return copy;
}

// Replaces the content of dst by that of src, while dst itself keeps its place and identity. The
// class of src must be that of dst or derived from it. Only the members of dst's class are gone
// through, so what a derived src holds beyond them is left out.
bool copyFrom(ODBObject* dst, ODBObject* src) {
    if (!dst || !src || dst == src || !isCopyable(src) || !src->getClassMeta()->isA(dst->getClassMeta())) return false;
    DbImpl* sdb = dbOf(src);
    DbImpl* ddb = dbOf(dst);
    std::unique_lock<std::recursive_mutex> ls, ld;
    if (sdb && ddb && sdb != ddb) {
        std::lock(sdb->mu, ddb->mu);
        ls = std::unique_lock<std::recursive_mutex>(sdb->mu, std::adopt_lock);
        ld = std::unique_lock<std::recursive_mutex>(ddb->mu, std::adopt_lock);
    } else if (sdb || ddb) {
        ls = std::unique_lock<std::recursive_mutex>((sdb ? sdb : ddb)->mu);
    }
    if (!beginChange(ddb)) return false;
    for (ODBObject* a = dst; a; a = a->getParent())
        if (a == src) return false;   // src would contain its own copy
    CopiedRefs copied;
    for (const MemberMeta* m : dst->getClassMeta()->members) {
        switch (m->kind) {
        case MemberKind::Ref: {
            ODBReference* r = refHolder(src, m, false);
            ODBReferencePtr n = getReference(dst, m);
            // A source without a reference assigns empty data, which clears what dst referred to.
            n->assign(r ? r->data() : ODBReference::Data{});
            if (r) copied.emplace_back(n.get(), r);
            break;
        }
        case MemberKind::RefList: {
            while (getReferenceCount(dst, m)) removeReferenceAt(dst, m, 0);
            uint32_t n = getReferenceCount(src, m);
            for (uint32_t i = 0; i < n; ++i) {
                ODBReferencePtr r = getReferenceAt(src, m, i);
                ODBReferencePtr c = insertReference(dst, m);
                c->assign(r->data());
                copied.emplace_back(c.get(), r.get());
            }
            break;
        }
        case MemberKind::Child:
        case MemberKind::List: {
            while (ODBObject* c = getItem(dst, m, 0)) removeObject(c);
            uint32_t n = getItemCount(src, m);
            // The old children are gone by now, and the copies come in source order.
            for (uint32_t i = 0; i < n; ++i) copyObject(getItem(src, m, i), dst, m);
            break;
        }
        default:
            setScalar(dst, m, captureScalar(src, m));
            break;
        }
    }
    setForeign(dst, getForeign(src));
    // Members that share one list order are handled once, at the first of the group. This needs a
    // loop of its own, because the order can be set only when all of them are filled.
    for (const MemberMeta* m : dst->getClassMeta()->members)
        if (m->shared && m->shared->front() == m) setListOrder(dst, m, getListOrder(src, m));
    if (inClipboardEntry(src) || inClipboardEntry(dst)) keepPathsOfUnresolved(copied);
    return true;
}

// Finds the objects outside src that something inside it refers to, such as those a copy of src
// would leave behind. Unresolved references are passed over.
std::vector<ODBObjectPtr> collectReferencedObjects(ODBObject* src) {
    std::vector<ODBObjectPtr> out;
    if (!src) return out;
    DbImpl* db = dbOf(src);
    std::unique_lock<std::recursive_mutex> l;
    if (db) l = std::unique_lock<std::recursive_mutex>(db->mu);
    struct Ctx {
        std::vector<ODBReference*> refs;
        std::unordered_set<const ODBObject*> inside;
    } ctx;
    // The references are only gathered here and resolved afterwards, when the set of inside
    // objects is complete. Otherwise a reference to an object visited later would look like one to
    // the outside.
    walk(src, [](ODBObject* o, void* p) {
        Ctx* c = static_cast<Ctx*>(p);
        c->inside.insert(o);
        for (const MemberMeta* m : o->getClassMeta()->members) {
            if (m->kind == MemberKind::Ref) {
                if (ODBReference* r = refHolder(o, m, false)) c->refs.push_back(r);
            } else if (m->kind == MemberKind::RefList) {
                if (RefList* rl = refList(o, m, false))
                    for (ODBReference* r : *rl) c->refs.push_back(r);
            }
        }
    }, &ctx);
    std::unordered_set<const ODBObject*> seen;
    for (ODBReference* r : ctx.refs) {
        ODBObjectPtr t(r->getTarget(), false);
        if (!t || ctx.inside.count(t.get())) continue;
        bool inCopy = false;
        for (ODBObject* a = t.get(); a; a = a->getParent())
            if (a == src) inCopy = true;
        // Each target comes once, at its first reference: references to A, B and A again give A,
        // B.
        if (!inCopy && seen.insert(t.get()).second) out.push_back(t);
    }
    return out;
}

// The root (class 2) is the one object that cannot be copied, since a database has exactly one and
// makes it itself.
bool isCopyable(const ODBObject* o) { return o && o->getClassId() != 2; }

ODB* findOpenKelmotDb(const char16_t* path) { return path ? findOpenDatabaseFile(path) : nullptr; }
