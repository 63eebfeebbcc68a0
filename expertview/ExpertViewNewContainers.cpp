// The new-container and new-layer commands of the Expert-View frame.
#include <iterator>
#include <set>

#include "document/KelEdiXDoc.h"
#include "expertview/ExpertViewDialogs.h"
#include "expertview/ExpertViewFrame.h"
#include "expertview/LayerOps.h"
#include "hub/DbManager.h"
#include "navigators/LocationDialogs.h"
#include "navigators/LocationTree.h"
#include "panels/PanelFunctions.h"
#include "platform/orvadb/history.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "refselect/collect/LayerCollectors.h"

namespace {

// One kind of top-level container: its command, class, dialog title, whether its short name
// must be unique among its kind, and the root's list operations of the kind.
struct ContainerKind {
    UINT command;
    DbObjectClass cls;
    const char16_t* title;  // null: its own dialog (the multiple-ECU-job spec)
    bool uniqueName;
    ODBObjectPtr (*append)(OmxKelmotDb&);
    uint32_t (OmxKelmotDb::*count)() const;
    ODBObjectPtr (*at)(OmxKelmotDb&, uint32_t);
};

#define KELMOT_CONTAINER_LIST(List)                                                          \
    [](OmxKelmotDb& r) -> ODBObjectPtr { return r.append##List().object(); },                \
        &OmxKelmotDb::get##List##Count,                                                      \
        [](OmxKelmotDb& r, uint32_t i) -> ODBObjectPtr { return r.get##List(i).object(); }

const ContainerKind kContainers[] = {
    {33233, eOmxClass_ComparamSpec, u"New ComparamSpec", true, KELMOT_CONTAINER_LIST(ComparamSpecs)},
    {33510, eOmxClass_ComparamSubset, u"New ComparamSubset", true, KELMOT_CONTAINER_LIST(ComparamSubsets)},
    {33221, eOmxClass_DiagLayerContainer, u"New DiagLayerContainer", true, KELMOT_CONTAINER_LIST(DiagLayerContainers)},
    {33515, eOmxClass_EcuConfig, u"New EcuConfig", true, KELMOT_CONTAINER_LIST(EcuConfigs)},
    {33523, eOmxClass_FunctionDictionary, u"New FunctionDictionary", true, KELMOT_CONTAINER_LIST(FunctionDictionaries)},
    {33215, eOmxClass_Flash, u"New Flash Spec", false, KELMOT_CONTAINER_LIST(Flashs)},
    {33212, eOmxClass_VehicleInfoSpec, u"New VehicleInfo Spec", false, KELMOT_CONTAINER_LIST(VehicleInfoSpecs)},
    {33230, eOmxClass_MultipleEcuJobSpec, nullptr, false, KELMOT_CONTAINER_LIST(MultipleEcuJobSpecs)},
};
#undef KELMOT_CONTAINER_LIST

// The layer commands: the kind preset in the choice dialog (0: the author chooses).
struct LayerCommand {
    UINT command;
    DbObjectClass presetKind;
};
constexpr LayerCommand kLayerCommands[] = {{32779, 0}, {33242, eOmxClass_Protocol}, {33246, eOmxClass_FunctionalGroup}, {33241, eOmxClass_EcuSharedData}, {33244, eOmxClass_BaseVariant}, {33245, eOmxClass_EcuVariant}};

bool sameShortNameInKind(OmxKelmotDb& root, const ContainerKind& kind, ODBObject* created) {
    const MString name = created->getShortName();
    const uint32_t n = (root.*kind.count)();
    for (uint32_t i = 0; i < n; ++i) {
        ODBObjectPtr other = kind.at(root, i);
        if (other && other.get() != created && other->getShortName() == name) return true;
    }
    return false;
}

// The object model numbers a new item from its list's new length on, so one FLASH of
// another name makes the next Flash_2; the author expects the first number free in the kind.
void giveFirstFreeNumber(OmxKelmotDb& root, const ContainerKind& kind, ODBObject* created) {
    const orvadb::ClassMeta* c = orvadb::classMeta(kind.cls);
    const MString given = created->getShortName();
    const MString base = orvadb::fromUtf8(c ? c->name : "") + u"_";
    if (!c || given.rfind(base, 0) != 0) return;
    std::set<MString> taken;
    for (uint32_t i = 0, n = (root.*kind.count)(); i < n; ++i)
        if (ODBObjectPtr other = kind.at(root, i); other && other.get() != created) taken.insert(other->getShortName());
    for (uint64_t number = 1;; ++number) {
        const MString name = base + orvadb::fromUtf8(std::to_string(number));
        if (name == given) return;
        if (!taken.count(name)) {
            created->setShortName(name);
            return;
        }
    }
}

// A layer is a document of its own: its numbered default name is made free among the layers of
// every container, not only among those of its list.
void makeLayerNameFree(OmxKelmotDb& root, ODBObject* layer) {
    const MString given = layer->getShortName();
    const size_t cut = given.rfind(u'_');
    if (cut == MString::npos) return;
    const MString base = given.substr(0, cut + 1);
    std::set<MString> taken;
    for (DbObjectClass kind : {eOmxClass_Protocol, eOmxClass_EcuSharedData, eOmxClass_BaseVariant,
                               eOmxClass_FunctionalGroup, eOmxClass_EcuVariant}) {
        LayerList layers;
        collectLayersOfType(OmxKelmotDbPtr(&root), kind, layers);
        for (INT_PTR i = 0; i < layers.GetSize(); ++i)
            if (layers[i].object() != layer) taken.insert(layers[i]->getShortName());
    }
    uint64_t number = 0;
    for (size_t i = cut + 1; i < given.size(); ++i) {
        if (given[i] < u'0' || given[i] > u'9' || number > 1000000000) return;
        number = number * 10 + (given[i] - u'0');
    }
    MString name = given;
    while (taken.count(name)) name = base + orvadb::fromUtf8(std::to_string(++number));
    if (name != given) layer->setShortName(name);
}

}  // namespace

BOOL CExpertViewFrame::OnNewContainer(UINT id) {
    const ContainerKind* kind = nullptr;
    for (const ContainerKind& k : kContainers)
        if (k.command == id) kind = &k;
    DbManager* manager = getDbManager();
    OmxKelmotDbPtr root = manager ? manager->getDatabaseRoot() : OmxKelmotDbPtr();
    if (!kind || !root) return kind != nullptr;
    // Cancel leaves the database as it was: nothing to undo or redo, nothing unsaved.
    orvadb::HistoryMark before(manager->getDatabase());
    ODBObjectPtr created = kind->append(*root);
    if (!created) return TRUE;
    // The object model names it as New data names an element: valid, and free among its kind.
    if (created->getShortName().empty()) created->setShortName(MString(makeNewElementName(kind->cls).GetString()));
    else giveFirstFreeNumber(*root, *kind, created.get());
    INT_PTR result = IDCANCEL;
    if (!kind->title) {
        if (auto& edit = expertViewDialogs().editMultipleEcuJobSpec) result = edit(OmxMultipleEcuJobSpecPtr(created.get()), manager, this);
    } else if (auto& edit = locationDialogs().editSnLnDesc) {
        for (;;) {
            result = edit(created.get(), kind->title, 0, manager, nullptr);
            if (result != IDOK || !kind->uniqueName || !sameShortNameInKind(*root, *kind, created.get())) break;
            AfxMessageBox(u"ShortName already in use!", MB_OK);
        }
    }
    if (result != IDOK) {
        before.goBack();
        return TRUE;
    }
    // A step of its own: the recovery copy keeps only closed steps, and an undo takes the container alone.
    if (ODB* db = manager->getDatabase()) db->commit(true);
    if (!kind->uniqueName && m_locations)
        if (HTREEITEM item = m_locations->findItemByObject(created.get(), nullptr)) {
            m_locations->GetTreeCtrl().SelectItem(item);
            m_locations->updateItem(item);
        }
    return TRUE;
}

BOOL CExpertViewFrame::OnNewLayerCommand(UINT id) {
    const LayerCommand* command = nullptr;
    for (const LayerCommand& c : kLayerCommands)
        if (c.command == id) command = &c;
    DbManager* manager = getDbManager();
    if (!command || !manager || !manager->getDatabase()) return command != nullptr;
    CString container;
    if (command->presetKind && m_locations) container = m_locations->getSelectedLayerContainer();
    auto& preselect = expertViewDialogs().preselectLocation;
    DbObjectClass chosenKind = 0;
    OmxDiagLayerContainerPtr chosenContainer;
    if (!preselect || preselect(manager, command->presetKind, container, this, chosenKind, chosenContainer) != IDOK)
        return TRUE;
    createNewLayer(chosenKind, chosenContainer.object());
    return TRUE;
}

void CExpertViewFrame::createNewLayer(DbObjectClass kind, ODBObject* container) {
    DbManager* manager = getDbManager();
    ODB* db = manager ? manager->getDatabase() : nullptr;
    if (!db) return;
    orvadb::HistoryMark before(db);
    ODBObjectPtr layer = addLayerOfKind(container, kind);
    if (!layer) return;
    if (layer->getShortName().empty()) layer->setShortName(MString(makeNewElementName(layer->getClassId()).GetString()));
    else if (OmxKelmotDbPtr root = manager->getDatabaseRoot()) makeLayerNameFree(*root, layer.get());
    INT_PTR result = IDCANCEL;
    db->beginTransaction();
    try {
        if (auto& edit = locationDialogs().editLayer) result = edit(layer.get(), manager, manager->isReadOnly(), nullptr);
    } catch (...) {
        db->endTransaction();
        throw;
    }
    db->endTransaction();
    if (result != IDOK) before.goBack();
}
