#include "clipboard/ObjectClipboard.h"

#include <unordered_map>

#include "hub/DbManager.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/path_texts.h"

namespace {

bool g_refuseDatabase = false;

const orvadb::MemberMeta* entryList() {
    static const orvadb::MemberMeta* m = orvadb::classMeta(eOmxClass_KelmotDb)->member("ClipboardEntries");
    return m;
}

const orvadb::MemberMeta* entryObject() {
    static const orvadb::MemberMeta* m = orvadb::classMeta(eOmxClass_ClipboardEntry)->member("Object");
    return m;
}

// The layers, and the table rows that only make sense in their own table, are never copied along.
bool isCopiedAlong(DbObjectClass cls) { return !(cls >= eOmxClass_Protocol && cls <= eOmxClass_EcuVariant) && cls != eOmxClass_TableRow; }

// What a reference names by its element: DIAG-COMM references (9) are not followed. Cached by
// member, as the class is told by the member's element names.
DbObjectClass referenceClass(const ODBReference* r, std::unordered_map<const orvadb::MemberMeta*, DbObjectClass>& cache) {
    const orvadb::MemberMeta* m = r->getMember();
    auto it = cache.find(m);
    if (it == cache.end()) it = cache.emplace(m, DbManager::referenceTargetClass(r)).first;
    return it->second;
}

}  // namespace

ObjectClipboard::~ObjectClipboard() {
    if (m_database) m_database->release();
}

void ObjectClipboard::refuseDatabaseForTests(bool refuse) { g_refuseDatabase = refuse; }

namespace {

// A new entry at the end of the root's list holding a copy of source; null (nothing left behind)
// when the model cannot make an object of source's class.
OmxClipboardEntryPtr addEntry(ODBObject* root, ODBObject* source, bool primary) {
    OmxClipboardEntryPtr entry(orvadb::createObject(root, entryList(), eOmxClass_ClipboardEntry));
    if (!entry) return {};
    entry->setIsPrimary(primary);
    ODBObjectPtr copy = orvadb::createObject(entry.object(), entryObject(), source->getClassId());
    if (!copy || !copyFrom(copy.get(), source)) {
        orvadb::removeObject(entry.object());
        return {};
    }
    return entry;
}

}  // namespace

bool ObjectClipboard::copy(ODBObject* object, bool append) {
    if (!object) return false;
    const ODBObjectPtr source(object);   // held for the call: the caller may let it go meanwhile
    if (object->getClassId() == eOmxClass_UnitSpec || !isCopyable(object)) return false;
    if (!m_database) {
        if (g_refuseDatabase) return false;
        m_database = createKelmotDb(nullptr);
        if (!m_database) return false;
        // Nobody undoes in the clipboard: its steps would only cost memory.
        m_database->setUndoRecording(false);
    }
    OmxKelmotDbPtr root = m_database->getRoot();
    if (!root) return false;
    const uint32_t before = orvadb::getItemCount(root.object(), entryList());
    OmxClipboardEntryPtr entry = addEntry(root.object(), object, true);
    if (!entry) return false;
    // The old content goes only once the new copy stands.
    if (!append)
        for (uint32_t i = 0; i < before; ++i)
            if (!orvadb::removeObject(orvadb::getItem(root.object(), entryList(), 0))) break;
    if (ODBObject* parent = object->getParent()) entry->setSourceParentId(parent->getId());
    // The copied object itself counts as copied: what refers back to it gets no second copy.
    std::unordered_set<MString> copiedPaths{object->getPath()};
    copyReferencedObjects(object, copiedPaths);
    m_database->commit(true);
    return true;
}

void ObjectClipboard::copyReferencedObjects(ODBObject* object, std::unordered_set<MString>& copiedPaths) {
    OmxKelmotDbPtr root = m_database->getRoot();
    std::unordered_map<const orvadb::MemberMeta*, DbObjectClass> classes;
    // The source does not change while it is copied: its path texts are numbered once.
    orvadb::PathTexts paths;
    // Depth first without recursion (chains of references may be long): each frame walks its
    // object's references first, each copied target walked at once, then its children.
    struct Frame {
        ODBObjectPtr object;
        std::vector<ODBReferencePtr> refs;
        size_t ref = 0;
        uint32_t list = 0, child = 0;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{ODBObjectPtr(object), orvadb::ownReferences(object)});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.ref < f.refs.size()) {
            const ODBReferencePtr r = f.refs[f.ref++];
            if (referenceClass(r.get(), classes) == eOmxClass_DiagComm) continue;
            const ODBObjectPtr target(r->getTarget(), false);   // null unless resolved
            if (!target || !isCopiedAlong(target->getClassId())) continue;
            if (!copiedPaths.insert(MString(paths.of(target.get()))).second) continue;
            if (!addEntry(root.object(), target.get(), false)) continue;
            stack.push_back(Frame{target, orvadb::ownReferences(target.get())});
            continue;
        }
        ODBObject* next = nullptr;
        while (!next && f.list < f.object->getListCount()) {
            if (f.child < f.object->getChildCount(f.list)) next = f.object->getChild(f.list, f.child++);
            else ++f.list, f.child = 0;
        }
        if (!next) {
            stack.pop_back();
            continue;
        }
        stack.push_back(Frame{ODBObjectPtr(next), orvadb::ownReferences(next)});
    }
}

void ObjectClipboard::clear() {
    if (!m_database) return;
    ODB* db = m_database;
    m_database = nullptr;
    db->close(false);
    db->release();
}

int ObjectClipboard::getCount() const {
    if (!m_database) return 0;
    OmxKelmotDbPtr root = m_database->getRoot();
    return root ? static_cast<int>(orvadb::getItemCount(root.object(), entryList())) : 0;
}

OmxClipboardEntryPtr ObjectClipboard::getEntry(int index) const {
    if (!m_database || index < 0) return {};
    OmxKelmotDbPtr root = m_database->getRoot();
    if (!root) return {};
    return OmxClipboardEntryPtr(orvadb::getItem(root.object(), entryList(), static_cast<uint32_t>(index)));
}

ODBObject* ObjectClipboard::getItem(int index) const {
    OmxClipboardEntryPtr entry = getEntry(index);
    return entry ? orvadb::getChildObject(entry.object(), entryObject()) : nullptr;
}
