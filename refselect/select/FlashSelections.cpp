/*
 * Serves the references of flash data and ECU configurations. Each function gathers candidates
 * from the manager's current flash, current element, visible layers or database root, groups them
 * in folders of a SelectReferenceDlg, sets a preselection and runs it. Selections by identity
 * finish in runTypedSelection, those that may yield an object or a name in runByKind. The ECU
 * variant and ident selections run the dialog themselves, because their result is a short name and
 * the target is cleared after OK.
 */
#include "refselect/select/FlashSelections.h"

#include <string_view>
#include <unordered_set>

#include "hub/DbManager.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/select/PresetRun.h"
#include "refselect/select/SelectionRun.h"

namespace {

OmxFlashPtr currentFlash(DbManager* manager) { return manager ? manager->getCurrentFlash() : OmxFlashPtr(); }

// The data blocks hang below the memory's inner Mem object, not below the ECU memory itself; a
// null memory gives an empty list.
std::vector<ODBObjectPtr> datablocksOf(const OmxEcuMemPtr& mem) {
    return mem ? listItems(mem->getMem().object(), "Datablocks") : std::vector<ODBObjectPtr>();
}

}  // namespace

bool selectDataRecord(ODBObjectPtr context, OmxDataRecordPtr& target, CString& refText, DbManager* dbManager) {
    SelectReferenceDlg dlg(std::move(context), SelectReferenceDlg::kModeSnRef);
    dlg.title = u"Select a DataRecord";
    // getCurrentElement gives a counted reference of its own.
    const ODBObjectPtr current(dbManager ? dbManager->getCurrentElement() : nullptr, false);
    // Candidates exist only while the current element is a config record. With any other element
    // the dialog runs without them.
    if (OmxConfigRecordPtr record{current}) {
        const std::vector<ODBObjectPtr> records = listItems(record.object(), "DataRecords");
        dlg.SetSelectedObject(candidateByName(records, refText));
        dlg.AddObjects(ODBObjectPtr(record), records);
    }
    // Runs after the name match so that an existing target replaces the preselection made from
    // refText.
    if (target) dlg.SetSelectedObject(ODBObjectPtr(target));
    return runByKind(dlg, target, refText);
}

bool selectDatablock(ODBObjectPtr context, OmxDatablockPtr& target, DbManager* dbManager) {
    EcuMemList mems;
    collectEcuMems(currentFlash(dbManager), mems);
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select Datablock";
    // Data blocks the session already references are not offered again. If it references A and B
    // and a memory holds A, B and C, only C appears. For a context that is no session the set
    // stays empty and every block is offered.
    std::unordered_set<ODBObject*> referenced;
    if (OmxSessionPtr session{context})
        for (uint32_t i = 0, n = session->getDatablockRefsCount(); i < n; ++i)
            referenced.insert(session->getDatablockRefsTarget(i).get());
    for (INT_PTR i = 0; i < mems.GetSize(); ++i) {
        std::vector<ODBObjectPtr> offered;
        for (const ODBObjectPtr& b : datablocksOf(mems[i]))
            if (!referenced.count(b.get())) offered.push_back(b);
        dlg.AddObjects(ODBObjectPtr(mems[i]), offered);
    }
    return runTypedSelection(dlg, target);
}

bool selectDynDefMessageService(ODBObjectPtr context, OmxDiagServicePtr& target, CString& refText, DbManager* dbManager,
                                const char16_t* elementName) {
    SelectReferenceDlg dlg(std::move(context), SelectReferenceDlg::kModeLinkOrSnRef);
    dlg.title = u"Select a DiagService";
    const std::u16string_view element = elementName ? elementName : u"";
    // 0 means no filter. A null element name becomes an empty view, matches none of the three
    // names and so also leaves 0.
    int wanted = 0;
    if (element == u"ReadDynDefMessageRef") wanted = eOmxDiagClassType_ReadDynDefmessage;
    else if (element == u"DynDefMessageRef") wanted = eOmxDiagClassType_DynDefMessage;
    else if (element == u"ClearDynDefMessageRef") wanted = eOmxDiagClassType_ClearDynDefMessage;
    LayerList layers;
    if (dbManager) collectVisibleLayers(dbManager->getCurrentDiagLayer(), layers);
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
        // The conversion to a service yields null for other diag-comms such as jobs, so these drop
        // out before the diagnostic class is compared.
        std::vector<ODBObjectPtr> services;
        for (uint32_t k = 0, n = layers[i]->getDiagCommsCount(); k < n; ++k)
            if (OmxDiagServicePtr s{ODBObjectPtr(layers[i]->getDiagComms(k))};
                s && (!wanted || s->getDiagnosticClass() == wanted))
                services.emplace_back(s);
        dlg.AddObjectsUnderPath({ODBObjectPtr(layers[i])}, services);
    }
    // The dialog can return either form, so it opens in the one already in use: an object as a
    // link, otherwise a stored text as a short name. With neither, link is the starting choice.
    if (target) {
        dlg.referenceKind = SelectReferenceDlg::kOdxLink;
        dlg.SetSelectedObject(ODBObjectPtr(target));
    } else if (!refText.IsEmpty()) {
        dlg.referenceKind = SelectReferenceDlg::kSnRef;
        dlg.referenceText = refText;
    } else {
        dlg.referenceKind = SelectReferenceDlg::kOdxLink;
    }
    return runByKind(dlg, target, refText);
}

bool selectEcuMem(ODBObjectPtr context, OmxEcuMemPtr& target, DbManager* dbManager) {
    const OmxFlashPtr flash = currentFlash(dbManager);
    EcuMemList mems;
    collectEcuMems(flash, mems);
    SelectReferenceDlg dlg(std::move(context), SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select EcuMem";
    // All memories share one folder, the flash, whereas selectDatablock makes each memory a
    // folder.
    std::vector<ODBObjectPtr> offered;
    for (INT_PTR i = 0; i < mems.GetSize(); ++i)
        if (mems[i]) offered.emplace_back(mems[i]);
    dlg.AddObjects(ODBObjectPtr(flash), offered);
    return runTypedSelection(dlg, target);
}

bool selectEcuVariantSnRef(ODBObjectPtr context, OmxEcuVariantPtr& target, CString& refText, DbManager* dbManager) {
    // The context must be a valid base variant whose reference carries a name, since that name is
    // the filter for the variants. Otherwise there is nothing to compare with and no dialog opens.
    const OmxValidBaseVariantPtr valid(context);
    if (!valid || !valid->hasBaseVariantRef()) return false;
    const MString baseName = valid->getBaseVariantRef()->getSnRef();
    if (baseName.empty()) return false;
    LayerList variants;
    collectLayersOfType(dbManager ? dbManager->getDatabaseRoot() : OmxKelmotDbPtr(), eOmxClass_EcuVariant, variants);
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.mode = SelectReferenceDlg::kModeSnRef;
    dlg.title = u"Select EcuVariant SnRef";
    // Keeps the variants that have a parent layer of class base variant with the wanted name.
    // Matching is by name, and folder is overwritten at each match, so all variants are shown
    // under the parent found last. Without a match no folder is added.
    std::vector<ODBObjectPtr> offered;
    ODBObjectPtr folder;
    for (INT_PTR i = 0; i < variants.GetSize(); ++i)
        for (const ODBObjectPtr& parent : orvadb::getParentLayers(variants[i].object()))
            if (parent->getClassId() == eOmxClass_BaseVariant && parent->getShortName() == baseName) {
                offered.emplace_back(variants[i]);
                folder = parent;
            }
    if (folder) dlg.AddObjects(folder, offered);
    if (dlg.DoModal() != IDOK) return false;
    target = OmxEcuVariantPtr();
    refText = dlg.referenceText;
    return true;
}

bool selectIdent(ODBObjectPtr context, OmxExpectedIdentPtr& target, CString& refText, CString& pathText,
                 DbManager* dbManager) {
    // The ident description has to sit directly below an ECU memory connector, because that
    // connector's session descriptions determine which sessions are searched.
    const OmxIdentDescPtr desc(context);
    const OmxEcuMemConnectorPtr connector(desc ? desc.object()->getParent() : nullptr);
    if (!desc || !connector) return false;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.referenceKind = SelectReferenceDlg::kSnRef;
    dlg.mode = SelectReferenceDlg::kModeSnRef;
    const OmxFlashPtr flash = currentFlash(dbManager);
    SessionList sessions;
    collectEcuMemSessions(flash, sessions);
    EcuMemList mems;
    collectEcuMems(flash, mems);
    // Gathers everything offered, session idents first and own idents after them, so that one name
    // lookup at the end covers both groups.
    std::vector<ODBObjectPtr> all;
    for (uint32_t i = 0, n = connector->getSessionDescsCount(); i < n; ++i) {
        OmxSessionDescPtr d = connector->getSessionDescs(i);
        if (!d || !d->hasSessionRef()) continue;
        // A session description refers to its session by name only, so the name is resolved
        // against the flash's sessions and the first match ends the search. If sessions S1, S2 and
        // another S2 exist, a description naming S2 contributes the idents of the second entry
        // alone, under the description's folder.
        const MString name = d->getSessionRef()->getSnRef();
        for (INT_PTR k = 0; k < sessions.GetSize(); ++k)
            if (sessions[k] && sessions[k].object()->getShortName() == name) {
                const std::vector<ODBObjectPtr> idents = listItems(sessions[k].object(), "ExpectedIdents");
                dlg.AddObjectsUnderPath({ODBObjectPtr(d)}, idents);
                all.insert(all.end(), idents.begin(), idents.end());
                break;
            }
    }
    for (INT_PTR i = 0; i < mems.GetSize(); ++i) {
        // Own idents of all data blocks of a memory are pooled under the memory, without a level
        // for the block. A memory that has none gets no folder.
        std::vector<ODBObjectPtr> own;
        for (const ODBObjectPtr& b : datablocksOf(mems[i])) {
            const std::vector<ODBObjectPtr> idents = listItems(b.get(), "OwnIdents");
            own.insert(own.end(), idents.begin(), idents.end());
        }
        if (own.empty()) continue;
        dlg.AddObjectsUnderPath({ODBObjectPtr(mems[i])}, own);
        all.insert(all.end(), own.begin(), own.end());
    }
    dlg.SetSelectedObject(candidateByName(all, refText, true));
    dlg.title = u"Select ExpectedIdent-SnRef or OwnIdent-SnRef ";
    if (dlg.DoModal() != IDOK) return false;
    // The reference is a short name, so no object is handed back. The old path is emptied together
    // with the new name, as it would otherwise belong to a different ident.
    target = OmxExpectedIdentPtr();
    if (dlg.GetReferenceKind() == SelectReferenceDlg::kSnRef) {
        refText = dlg.referenceText;
        pathText.Empty();
    }
    return true;
}
