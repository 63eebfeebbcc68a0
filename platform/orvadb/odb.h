// An open object database and the library's free functions.
#pragma once

#include "platform/orvadb/classes.h"

#include <memory>
#include <vector>

namespace orvadb { struct DbImpl; }

// Major, minor, patch in bits 16-23, 8-15, 0-7.
constexpr uint32_t kOrvadbApiVersion = (1u << 16) | (0u << 8) | 0u;

class ODB {
public:
    // Full path of the file, empty for an in-memory database.
    MString getFilePath() const;
    bool isReadOnly() const;
    // A database opened read-only takes write access in place, keeping the objects as they were
    // read; a file without write permission stays read-only, as its open for writing would.
    // False (lastError) when another holds the file: nothing changed then.
    bool takeWriteAccess();
    // The open found the last save cut off and rolled it back: the file holds the save before it.
    bool wasRecovered() const;
    bool isInMemory() const;
    // Whether write(nullptr) can work: a file of its own, opened writable.
    bool canWrite() const;
    uint32_t getVersion() const;   // version word of the file, as getApiVersion
    // Gives the file that version word, stored with the next write (false when read-only).
    bool convertToVersion(uint32_t version);

    OmxKelmotDbPtr getRoot() const;
    ODBObjectPtr findObjectById(uint32_t id) const;
    // The object whose path text is exactly `path`; null when none.
    ODBObjectPtr findObjectByPath(std::u16string_view path) const;

    // Pending changes become one undo step (flag false: they stay pending).
    void commit(bool closeStep = true);
    // Write the whole model to its own file (path null/empty: only what changed since the last
    // write) or to another path (everything; the database then belongs to that file).
    bool write(const char16_t* path = nullptr);
    // Writes the whole model as it stands into a new file at path, which the database does not
    // take: a snapshot for another program. The database keeps its file and its unsaved state.
    bool writeCopy(const char16_t* path);
    // Groups changes into one step: commit() inside a transaction does not close the step, it
    // only keeps what came so far from a discard of the pending changes.
    void beginTransaction();
    void endTransaction();
    // Counts the database as changed until its next write.
    void markModified();

    void setUndoRecording(bool on);
    bool isUndoRecording() const;
    uint32_t getUndoCount() const;
    uint32_t getRedoCount() const;
    bool canUndo() const { return getUndoCount() > 0; }
    bool canRedo() const { return getRedoCount() > 0; }
    // Take back or redo one step; the result is the decimal id of the object concerned (empty
    // when there was nothing to do).
    MString undo();
    MString redo();

    // Pending: changed since the last commit. Modified: the model differs from what the last write
    // stored (undo or redo back to that state is none; the title mark and the save question).
    bool hasPendingChanges() const;
    bool isModified() const;

    void setEventCallback(OdbEventCallback* cb);
    OdbEventCallback* getEventCallback() const;
    void postMessage(int kind, const MString& text);

    // Close (writing first when save is set, the database can be written and holds a change or a
    // stamp of the root since the last write). Objects still held
    // by handles stay valid but belong to no database afterwards.
    bool close(bool save);
    // Close without saving (when still open) and free the database.
    void release();

    // Database password: stored only as a salted hash and written with the next write. An empty
    // password removes it; checkPassword of a database without one accepts only the empty text.
    bool hasPassword() const;
    bool checkPassword(std::u16string_view password) const;
    bool setPassword(std::u16string_view password);

    // The element the property pane shows: its decimal object id, or the empty text.
    void setShownElement(std::u16string_view id);
    MString getShownElement() const;

    // Why the last refused or failed operation failed ("Database is read-only", ...).
    MString getLastError() const;

    // Internal.
    explicit ODB(std::unique_ptr<orvadb::DbImpl> impl);
    ~ODB();
    orvadb::DbImpl* impl() const { return m_impl.get(); }

private:
    std::unique_ptr<orvadb::DbImpl> m_impl;
};

// Opens a .qyd file; a save of it that was cut off is rolled back first. Null on failure (then
// getLastKelmotDbError: 1 damaged, 2 in use, 3 other, 4 the last save was cut off and rolling it
// back needs write access to the file and its folder).
ODB* openKelmotDb(const char16_t* path, bool readOnly, bool reserved = false);
int getLastKelmotDbError();
// The database of this process that is open on the file at path (as it was opened); null when none.
ODB* findOpenKelmotDb(const char16_t* path);
// Whether an open database (of any process) holds the file at path.
bool isKelmotDbInUse(const char16_t* path);
// A new empty database: at path (the file is created now; an existing file is replaced only when
// it is not in use), or in memory for a null/empty path. header is reserved (pass null).
ODB* createKelmotDb(const char16_t* path, const void* header = nullptr);
uint32_t getApiVersion();

// "Omx" + class name; empty for an unknown id.
MString getClassName(DbObjectClass cls);
bool isTypeOf(const ODBObject* o, DbObjectClass cls);
bool hasXmlId(DbObjectClass cls);
// Name of member `index` (0-based, the base's first) of class cls; empty when none.
MString getClassAttributeName(unsigned int cls, unsigned int index);

// Deep copy of src (any database) with everything it contains into owner's member m at index
// (-1 append). References keep their texts (and so resolve again where their targets exist).
ODBObjectPtr copyObject(ODBObject* src, ODBObject* owner, const orvadb::MemberMeta* m, int index = -1);
// Makes dst a deep copy of src (any database): every member of dst's class takes src's value,
// children and references are copied, dst keeps its place and id. src must be of dst's class
// or of a class derived from it. Recorded and raised like single changes.
bool copyFrom(ODBObject* dst, ODBObject* src);
// Targets of the references held in src's subtree that lie outside it, each once, in order.
std::vector<ODBObjectPtr> collectReferencedObjects(ODBObject* src);
// Whether an object can be copied (false for the root).
bool isCopyable(const ODBObject* o);
