#include "ecuview/EcuViewPages.h"

#include <cstring>
#include <map>
#include <string>

#include "hub/ItemInfo.h"
#include "platform/orvadb/orvadb.h"

namespace {

using E = EcuViewPageElement;

// One row a line: kind, class, page class, template, element, cast.
const EcuViewPageRow kRows[] = {
    {344, 0, "CEcuViewVariantDlg", 2228, E::RecordObject, 1},
    {345, 0, "CEcuViewVariantDlg", 2228, E::RecordObject, 1},
    {346, 0, "CEcuViewFunctionalUnitsDlg", 2238, E::CurrentLayer, 0},
    {347, 0, "CEcuViewErrorMemoryDlg", 2631, E::CurrentLayer, 0},
    {348, 0, "CEcuViewSetOfDTCsDlg", 2666, E::CurrentLayer, 0},
    {350, 0, "CEcuViewSetOfEnvdatadescsDlg", 2668, E::CurrentLayer, 0},
    {351, 0, "CEcuViewEnvdataObjectsDlg", 2668, E::CurrentLayer, 0},
    {366, 0, "CEcuViewTGSDlg", 2720, E::DataDictionary, 52},
    {1, 8, "CEcuViewFunctionalUnitDialog", 2621, E::RecordObject, 8},
    {1, 14, "CEcuViewDiagServiceDialog", 2629, E::RecordObject, 14},
    {1, 21, "CEcuViewDtcGroupDlg", 2633, E::RecordObject, 21},
    {1, 61, "CEcuViewEnvDataDescDlg", 2650, E::RecordObject, 61},
    {1, 85, "CEcuViewEnvDataDlg", 2665, E::RecordObject, 85},
    {1, 100, "CEcuViewDtcDialog", 2627, E::RecordObject, 100},
    {1, 160, "CEcuViewTableDlg", 2720, E::RecordObject, 160},
};

const EcuViewPageRow kFallback = {1, 3, "CEcuViewSnLnDescDialog", 2241, E::RecordObject, 3};

std::map<std::string, EcuViewPageFactory>& factories() {
    static std::map<std::string, EcuViewPageFactory> map;
    return map;
}

}  // namespace

const EcuViewPageRow* ecuViewPageRow(const CItemInfo& record) {
    ODBObject* object = record.getObject();
    DbObjectClass childClass = 0;
    const bool element = record.kind == 1 && object && !record.getChildClassId(childClass);
    for (const EcuViewPageRow& r : kRows) {
        if (r.cls == 0 && static_cast<int>(record.kind) == r.kind) return &r;
        if (r.cls != 0 && element && object->getClassId() == r.cls) return &r;
    }
    if (element && object->isA(3)) return &kFallback;
    return nullptr;
}

const EcuViewPageRow& ecuViewFallbackPageRow() { return kFallback; }

void registerEcuViewPage(const char* pageClass, EcuViewPageFactory factory) {
    factories()[pageClass] = std::move(factory);
}

void unregisterEcuViewPage(const char* pageClass) { factories().erase(pageClass); }

const EcuViewPageFactory* findEcuViewPage(const char* pageClass) {
    auto it = factories().find(pageClass ? pageClass : "");
    return it == factories().end() ? nullptr : &it->second;
}
