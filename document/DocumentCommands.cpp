// The document's commands on the whole database: undo and redo.
#include "document/DbManager.h"
#include "document/KelEdiXDoc.h"
#include "navigators/NavigatorTrees.h"
#include "platform/orvadb/orvadb.h"

namespace {

// The step's object, when it is not the current element already, is shown where it lives.
void navigateAfterStep(CKelEdiXDoc& doc, DbManager& m, const MString& idText) {
    const uint32_t id = static_cast<uint32_t>(std::strtoul(orvadb::toUtf8(idText).c_str(), nullptr, 10));
    if (!id) return;
    if (m.hasCurrentElement()) {
        ODBObject* current = m.getCurrentElement();
        const bool same = current->getId() == id;
        current->Release();
        if (same) return;
    }
    ODBObjectPtr object = m.getDatabase()->findObjectById(id);
    LocationTreeOps* tree = doc.getLocationTree();
    if (!object || !tree) return;
    if (tree->selectByPath(CString(object->getPath()), false)) m.gotoObject(object.get());
}

}  // namespace

void CKelEdiXDoc::OnEditUndo() {
    DbManager* m = m_manager;
    ODB* db = m ? m->getDatabase() : nullptr;
    if (!db) return;
    // Pending edits become the step that is taken back.
    if (db->hasPendingChanges()) db->commit(true);
    if (db->getUndoCount() == 0) return;
    CWaitCursor wait;
    const MString id = db->undo();
    m->notifyReload();
    updateModifiedMark(m_savedUndoCount != db->getUndoCount());
    navigateAfterStep(*this, *m, id);
}

void CKelEdiXDoc::OnEditRedo() {
    DbManager* m = m_manager;
    ODB* db = m ? m->getDatabase() : nullptr;
    if (!db || db->getRedoCount() == 0) return;
    CWaitCursor wait;
    const MString id = db->redo();
    m->notifyReload();
    updateModifiedMark(m_savedUndoCount != db->getUndoCount());
    navigateAfterStep(*this, *m, id);
}
