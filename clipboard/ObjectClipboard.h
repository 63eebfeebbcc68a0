// The object clipboard of the program: copies of copied elements, with everything they refer to,
// in a private in-memory database, so that the source may change or close before the paste.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "hub/DbClipboard.h"
#include "platform/orvadb/classes.h"

class ODB;

class ObjectClipboard : public DbClipboard {
public:
    ObjectClipboard() = default;
    // Releases the clipboard database.
    ~ObjectClipboard() override;
    ObjectClipboard(const ObjectClipboard&) = delete;
    ObjectClipboard& operator=(const ObjectClipboard&) = delete;

    // Copies the object and, once each, what it and its content reach through resolved
    // references (layers, table rows and DIAG-COMM references left out). False, with the content
    // kept, for an empty handle, a UNIT-SPEC or an object that cannot be copied.
    bool copy(ODBObject* object, bool append) override;
    // Inserts every primary entry into its owner in the manager's database and repairs the
    // references of what was inserted; nothing for a read-only or edit-blocked database.
    void paste(DbManager& manager) override;
    // Closes the clipboard database without saving and forgets it.
    void clear() override;
    int getCount() const override;
    // Entry i's copy, borrowed; null past the end or before the first copy.
    ODBObject* getItem(int index) const override;
    // Entry i with a reference for the caller; null past the end or before the first copy.
    OmxClipboardEntryPtr getEntry(int index) const;
    ODB* getDatabase() const { return m_database; }

    // For tests: the private database cannot be made while set.
    static void refuseDatabaseForTests(bool refuse);

private:
    // The paste itself; the primary entries it left out, each with why, go to refused.
    void pasteInto(DbManager& manager, std::vector<MString>& refused);
    // Entries for what the object and its content reach; paths already in the set are skipped.
    void copyReferencedObjects(ODBObject* object, std::unordered_set<MString>& copiedPaths);

    ODB* m_database = nullptr;
};

// ---- the paste's steps, over the manager whose database receives the objects

// The object that receives a pasted object of that class (the class of its insertion row), with
// a reference; null when the current context gives none. Changes nothing.
ODBObjectPtr findPasteTarget(DbManager& manager, DbObjectClass cls);
// Inserts one clipboard object into its owner: the new copy (appended to newObjects), an existing
// object it reused, or null when nothing was pasted.
ODBObjectPtr pasteObject(DbManager& manager, ODBObjectPtr object, ODBObjectPtr relatedObject,
                         std::vector<ODBObjectPtr>& newObjects, uint32_t sourceParentId, bool reuseExisting);
// A copy of a clipboard document (an ODX category) in the database root's list of its kind,
// under a free name when its name is taken, appended to newObjects; null when none is made.
ODBObjectPtr pasteDocumentCopy(DbManager& manager, ODBObject* document, std::vector<ODBObjectPtr>& newObjects);
// Why a primary clipboard object that the insertion left out found no place, for the user
// ("DiagService \"S\" was not pasted: it goes into a DiagLayer ..."); empty where it was
// placed or where the insertion spoke itself (table rows and DTCs pasted as references).
MString pasteRefusal(DbManager& manager, ODBObject* object);
// The TABLE (160) whose object id is sourceParentId, or the DTC-DOP (21) whose DTCS has it, in a
// data dictionary of the current layer or of a layer it inherits from; null for other classes.
ODBObjectPtr findSourceParentInInheritance(DbManager& manager, uint32_t sourceParentId, DbObjectClass cls);
// The second pass: every unresolved reference of the objects of all (and of their content)
// pointed at a pasted or existing object; what it inserts is appended to all.
void pasteRemainingItems(DbManager& manager, const ObjectClipboard& clipboard, std::vector<ODBObjectPtr>& all,
                         const std::vector<ODBObjectPtr>& scope);
// The containers of the root with their layers, then the comparam subsets with their comparams.
void collectPasteSearchScope(ODBObject* root, std::vector<ODBObjectPtr>& scope);
// The class of the insertion row that takes an object of class cls (cls or a base); 0 when none.
DbObjectClass pasteRowClass(DbObjectClass cls);
