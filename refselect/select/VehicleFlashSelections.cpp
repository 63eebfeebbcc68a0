/*
 * Offers objects held by the manager's current vehicle-info spec, function dictionary or flash,
 * and flash classes from the connector above the context. Each selector fills a link-mode dialog
 * with candidates grouped by the object that holds them and lets runTypedSelection produce the
 * result. Without a manager, the selectors that need one still run their dialog, just without
 * candidates.
 */
#include "refselect/select/VehicleFlashSelections.h"

#include "hub/DbManager.h"
#include "platform/orvadb/orvadb.h"
#include "platform/orvadb/kinds.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/select/SelectionRun.h"

namespace {

// Gives a null spec when there is no manager, so callers test only the spec.
OmxVehicleInfoSpecPtr currentSpec(DbManager* dbManager) {
    return dbManager ? dbManager->getCurrentVehicleInfoSpec() : OmxVehicleInfoSpecPtr();
}

// Gateway and member links are kinds (classes) of a logical link.
bool isLogicalLink(const ODBObjectPtr& o) { return o && o->isA(eOmxClass_LogicalLink); }

}  // namespace

bool selectInfoComponent(ODBObjectPtr context, OmxInfoComponentPtr& target, DbManager* dbManager) {
    // This flag sets the title and also filters the candidates, so the two cannot disagree.
    const bool proxies = isLogicalLink(context);
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = proxies ? u"Select EcuProxy" : u"Select InfoComponent";
    if (OmxVehicleInfoSpecPtr spec = currentSpec(dbManager)) {
        // A logical link names ECU proxies only; everything else names any other component.
        std::vector<ODBObjectPtr> candidates;
        // The comparison with proxies works both ways: a logical link keeps a component only if it
        // is an ECU proxy, and any other context keeps it only if it is not.
        for (const ODBObjectPtr& c : listItems(spec.object(), "InfoComponents"))
            if ((orvadb::getKindValue(c.get(), "InfoComponent") == eOmxInfoComponentType_EcuProxy) == proxies)
                candidates.push_back(c);
        dlg.AddObjects(ODBObjectPtr(spec), candidates);
    }
    return runTypedSelection(dlg, target);
}

bool selectLogicalLink(ODBObjectPtr context, OmxLogicalLinkPtr& target, DbManager* dbManager) {
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    VehicleInformationList infos;
    // An id of 0 stands for leaving nothing out, so it doubles as the test for the gateway case.
    const uint32_t leftOut = isLogicalLink(context) ? context->getId() : 0;
    if (leftOut) {
        dlg.title = u"Select Gateway LogicalLink";
        collectVehicleInformations(currentSpec(dbManager), infos);
    } else if (context && context->getClassId() == eOmxClass_FunctionDiagCommConnector) {
        dlg.title = u"Select LogicalLink";
        if (OmxFunctionDictionaryPtr dictionary = dbManager ? dbManager->getCurrentFunctionDictionary()
                                                            : OmxFunctionDictionaryPtr())
            collectAllVehicleInformations(dictionary.object(), infos);
    } else {
        dlg.title = u"Select LogicalLink";
        collectVehicleInformations(currentSpec(dbManager), infos);
    }
    for (INT_PTR i = 0; i < infos.GetSize(); ++i) {
        std::vector<ODBObjectPtr> links;
        // In the gateway case the context link is dropped by its id, so a link cannot be chosen as
        // its own gateway. With context id 7, links 5, 7 and 9 are offered as 5 and 9.
        for (const ODBObjectPtr& link : listItems(infos[i].object(), "LogicalLinks"))
            if (!leftOut || link->getId() != leftOut) links.push_back(link);
        dlg.AddObjects(ODBObjectPtr(infos[i]), links);
    }
    return runTypedSelection(dlg, target);
}

bool selectPhysicalVehicleLink(ODBObjectPtr context, OmxPhysicalVehicleLinkPtr& target, DbManager* dbManager) {
    VehicleInformationList infos;
    collectVehicleInformations(currentSpec(dbManager), infos);
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select PhysicalVehicleLink";
    for (INT_PTR i = 0; i < infos.GetSize(); ++i)
        dlg.AddObjects(ODBObjectPtr(infos[i]), listItems(infos[i].object(), "PhysicalVehicleLinks"));
    return runTypedSelection(dlg, target);
}

// The flash classes come from the context's direct parent, so no manager is needed. If that parent
// is not an ECU-memory connector, or the context is null, no dialog opens.
bool selectFlashClass(ODBObjectPtr context, OmxFlashClassPtr& target, DbManager*) {
    OmxEcuMemConnectorPtr connector(context ? context->getParent() : nullptr);
    if (!connector) return false;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select FlashClass";
    dlg.AddObjects(ODBObjectPtr(connector), listItems(connector.object(), "FlashClasss"));
    return runTypedSelection(dlg, target);
}

bool selectFlashData(ODBObjectPtr context, OmxFlashdataPtr& target, DbManager* dbManager) {
    EcuMemList mems;
    collectEcuMems(dbManager ? dbManager->getCurrentFlash() : OmxFlashPtr(), mems);
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select FlashData";
    for (INT_PTR i = 0; i < mems.GetSize(); ++i) {
        // An ECU memory without a memory object is still passed to the dialog, with an empty list.
        OmxMemPtr mem = mems[i]->getMem();
        dlg.AddObjects(ODBObjectPtr(mems[i]), mem ? listItems(mem.object(), "Flashdatas") : std::vector<ODBObjectPtr>());
    }
    return runTypedSelection(dlg, target);
}
