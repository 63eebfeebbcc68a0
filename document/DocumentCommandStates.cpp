// Which database commands of the menus and toolbars are enabled: one table row per group of
// commands, with the conditions that must all hold.
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "document/KelEdiXDoc.h"
#include "hub/ItemInfo.h"
#include "hub/NavigatorTrees.h"
#include "hub/OutputView.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/orvadb.h"

namespace {

enum Condition : uint32_t {
    Open = 1u << 0,            // a database is open
    Element = 1u << 1,         // there is a current element
    Writable = 1u << 2,        // not in browser mode
    NotLocked = 1u << 3,       // editing is not blocked
    Idle = 1u << 4,            // no import or export runs
    Named = 1u << 5,           // a database has been opened into the document
    Category = 1u << 6,        // there is a current ODX category
    Layer = 1u << 7,           // there is a current diagnostic layer
    Catalog = 1u << 8,         // there is a current PDX catalog
    NodeRecord = 1u << 9,      // the document has a current node record
    Interpretable = 1u << 10,  // the current element is a service, a request or a response
    Redo = 1u << 11,           // the redo count is not 0
    UndoOrPending = 1u << 12,  // the undo count is not 0, or changes are pending
    ForceProject = 1u << 13,   // the projects option is 1
    OutputLines = 1u << 14,    // the channel in front holds a line
    NotReadOnly = 1u << 15,    // the database was not opened read-only
};

enum class Rule { Conditions, HideInherited, ElementProperties, Unchanged, DeleteData };

struct StateRow {
    std::initializer_list<UINT> ids;
    Rule rule;
    uint32_t conditions;
};

const StateRow kStateRows[] = {
    {{33227, 33553}, Rule::Conditions, Writable | Idle},
    {{32845}, Rule::Conditions, Open | Element},
    {{32830}, Rule::Conditions, Element | Writable | NotLocked | Idle},
    {{33489}, Rule::Conditions, Category | Writable | NotLocked | Idle},
    {{32827, 32777}, Rule::Conditions, Named | Writable | Idle},
    {{32828}, Rule::Conditions, Idle | Element | Interpretable},
    {{32831}, Rule::Conditions, Layer | Writable | NotLocked | Idle},
    {{32847}, Rule::Conditions, NodeRecord},
    {{32836, 33577}, Rule::Conditions, Named | Writable | Idle},
    {{33251}, Rule::Conditions, Writable | Idle},
    {{33522}, Rule::Conditions, Named | Writable | Idle | ForceProject},
    {{32778}, Rule::Conditions, Category | Writable | Idle},
    {{33469}, Rule::Conditions, Layer | Writable | Idle},
    {{32784}, Rule::DeleteData, 0},
    {{57644}, Rule::Conditions, Open | Redo | Idle},
    {{57643}, Rule::Conditions, Open | UndoOrPending | Idle},
    {{32826}, Rule::Conditions, Named | Writable | Idle},
    {{57602}, Rule::Conditions, Idle},
    {{57603}, Rule::Conditions, Open | Writable},
    {{32838}, Rule::HideInherited, 0},
    {{33228}, Rule::Conditions, Catalog | Writable | Idle},
    {{32835}, Rule::Conditions, Open},
    {{33206}, Rule::Conditions, OutputLines},
    {{33265, 33266, 33488}, Rule::Conditions, Open | Idle},
    {{33509}, Rule::ElementProperties, 0},
    {{33327}, Rule::Conditions, 0},
    {{33211, 33252}, Rule::Unchanged, 0},
    // Paste and Paste all change the database.
    {{57637, 33512}, Rule::Conditions, Open | Writable | NotReadOnly | NotLocked},
};

const StateRow* rowOf(UINT id) {
    for (const StateRow& row : kStateRows)
        if (std::find(row.ids.begin(), row.ids.end(), id) != row.ids.end()) return &row;
    return nullptr;
}

}  // namespace

uint32_t CKelEdiXDoc::commandConditions() const {
    DbManager* m = m_manager;
    ODB* db = m ? m->getDatabase() : nullptr;
    uint32_t held = 0;
    if (db) held |= Condition::Open;  // the condition, not the automation member Open
    if (m && m->hasCurrentElement()) {
        held |= Element;
        ODBObject* element = m->getCurrentElement();
        // What the interpretation test takes, and the context menus offer it for.
        if (element->isA(eOmxClass_DiagService) || element->isA(eOmxClass_Request) || element->isA(eOmxClass_Response))
            held |= Interpretable;
        element->Release();
    }
    if (!m_browserMode) held |= Writable;
    if (!m || !m->isEditBlocked()) held |= NotLocked;
    if (!isImportOrExportRunning()) held |= Idle;
    if (!GetPathName().IsEmpty()) held |= Named;
    if (m && m->hasCurrentOdxCategory()) held |= Category;
    if (m && m->hasCurrentDiagLayer()) held |= Layer;
    if (m && m->hasCurrentCatalog()) held |= Catalog;
    if (m_currentItemInfo) held |= NodeRecord;
    if (db && db->getRedoCount() != 0) held |= Condition::Redo;
    if (db && (db->getUndoCount() != 0 || db->hasPendingChanges())) held |= UndoOrPending;
    if (getForceProject() == 1) held |= ForceProject;
    if (COutputView* out = m ? m->getOutputView() : nullptr; out && out->getLineCount(-1) > 0) held |= OutputLines;
    if (!m || !m->isReadOnly()) held |= NotReadOnly;
    return held;
}

bool CKelEdiXDoc::isDeleteDataEnabled() const {
    DbManager* m = m_manager;
    if (!m || m->isReadOnly() || m->isEditBlocked()) return false;
    ItemTreeOps* tree = getItemTree();
    if (!tree) return false;
    if (CItemInfo* record = tree->getSelectedRecord()) {
        if (record->flags & CItemInfo::kNotDeletable) return false;
        ODBObject* object = record->getObject();
        if (object && object->cast(eOmxClass_LayerElement) && !record->treatAsDefined) {
            const int state = orvadb::getLayerState(object, m->getCurrentDiagLayer().object());
            if (state != 1 && state != 3) return false;
        }
    }
    return !m_browserMode && !isImportOrExportRunning();
}

BOOL CKelEdiXDoc::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    const StateRow* row = nCode == CN_UPDATE_COMMAND_UI ? rowOf(nID) : nullptr;
    if (!row) return CDocument::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    if (pHandlerInfo) return TRUE;
    auto* ui = static_cast<CCmdUI*>(pExtra);
    if (!ui) return TRUE;
    switch (row->rule) {
    case Rule::Conditions: ui->Enable((commandConditions() & row->conditions) == row->conditions); break;
    case Rule::HideInherited:
        ui->Enable(TRUE);
        ui->SetCheck(m_hideInherited ? 1 : 0);
        break;
    case Rule::ElementProperties:
        if (auto& update = dbHubServices().updateElementProperties) update(ui);
        break;
    case Rule::Unchanged: break;
    case Rule::DeleteData: ui->Enable(isDeleteDataEnabled()); break;
    }
    return TRUE;
}
