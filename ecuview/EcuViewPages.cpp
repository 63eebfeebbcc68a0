/*
 * Decides which page a selected tree record opens and how that page is made. A constant table is
 * searched with the record, by kind for category records and by the object's exact class for
 * element records, and a named element without a row ends at a fallback row. The page class string
 * of the row found is the key to a second lookup, a map of factories that pages fill by
 * registering. Registration therefore has to precede the lookup of a factory.
 */
#include "ecuview/EcuViewPages.h"

#include <cstring>
#include <map>
#include <string>

#include "ecuview/EcuViewKinds.h"
#include "hub/ItemInfo.h"
#include "platform/orvadb/orvadb.h"

namespace {

using E = EcuViewPageElement;

// One row a line: kind, class, page class, template, element, cast.
const EcuViewPageRow kRows[] = {
    {ecukind::BaseVariantRoot, 0, "CEcuViewVariantDlg", 2228, E::RecordObject, eOmxClass_DiagLayer},
    {ecukind::EcuVariant, 0, "CEcuViewVariantDlg", 2228, E::RecordObject, eOmxClass_DiagLayer},
    {ecukind::FunctionalUnits, 0, "CEcuViewFunctionalUnitsDlg", 2238, E::CurrentLayer, 0},
    {ecukind::ErrorMemory, 0, "CEcuViewErrorMemoryDlg", 2631, E::CurrentLayer, 0},
    {ecukind::DtcSets, 0, "CEcuViewSetOfDTCsDlg", 2666, E::CurrentLayer, 0},
    {ecukind::EnvDataDescs, 0, "CEcuViewSetOfEnvdatadescsDlg", 2668, E::CurrentLayer, 0},
    {ecukind::EnvDataObjects, 0, "CEcuViewEnvdataObjectsDlg", 2668, E::CurrentLayer, 0},
    {ecukind::TableGroup, 0, "CEcuViewTGSDlg", 2720, E::DataDictionary, eOmxClass_DiagDataDictionarySpec},
    {1, eOmxClass_FunctClass, "CEcuViewFunctionalUnitDialog", 2621, E::RecordObject, eOmxClass_FunctClass},
    {1, eOmxClass_DiagService, "CEcuViewDiagServiceDialog", 2629, E::RecordObject, eOmxClass_DiagService},
    {1, eOmxClass_DtcDop, "CEcuViewDtcGroupDlg", 2633, E::RecordObject, eOmxClass_DtcDop},
    {1, eOmxClass_EnvDataDesc, "CEcuViewEnvDataDescDlg", 2650, E::RecordObject, eOmxClass_EnvDataDesc},
    {1, eOmxClass_EnvData, "CEcuViewEnvDataDlg", 2665, E::RecordObject, eOmxClass_EnvData},
    {1, eOmxClass_Dtc, "CEcuViewDtcDialog", 2627, E::RecordObject, eOmxClass_Dtc},
    {1, eOmxClass_Table, "CEcuViewTableDlg", 2720, E::RecordObject, eOmxClass_Table},
};

// Stands outside kRows because it is matched with isA, after the exact class comparisons have
// failed.
const EcuViewPageRow kFallback = {1, eOmxClass_NamedObject, "CEcuViewSnLnDescDialog", 2241, E::RecordObject, eOmxClass_NamedObject};

// The map is a function-local static, so it is constructed on first use even when a page registers
// during static initialization.
std::map<std::string, EcuViewPageFactory>& factories() {
    static std::map<std::string, EcuViewPageFactory> map;
    return map;
}

}  // namespace

const EcuViewPageRow* ecuViewPageRow(const CItemInfo& record) {
    ODBObject* object = record.getObject();
    DbObjectClass childClass = 0;
    // Kind 1 alone is not enough: the record must also hold an object and report no child class.
    const bool element = record.kind == 1 && object && !record.getChildClassId(childClass);
    for (const EcuViewPageRow& r : kRows) {
        if (r.cls == 0 && static_cast<int>(record.kind) == r.kind) return &r;
        if (r.cls != 0 && element && object->getClassId() == r.cls) return &r;
    }
    if (element && object->isA(eOmxClass_NamedObject)) return &kFallback;
    return nullptr;
}

const EcuViewPageRow& ecuViewFallbackPageRow() { return kFallback; }

void registerEcuViewPage(const char* pageClass, EcuViewPageFactory factory) {
    factories()[pageClass] = std::move(factory);
}

void unregisterEcuViewPage(const char* pageClass) { factories().erase(pageClass); }

// The pointer leads into the map, so it must not be kept past the unregistering of that page
// class.
const EcuViewPageFactory* findEcuViewPage(const char* pageClass) {
    auto it = factories().find(pageClass ? pageClass : "");
    return it == factories().end() ? nullptr : &it->second;
}
