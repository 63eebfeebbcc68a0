#include "navigators/PropertyPages.h"

#include <cstring>
#include <map>
#include <string>

namespace {

const PropertyPageRow kRows[] = {
    {6, 6, "CRequestDialog", 1873, 750, 700},
    {8, 8, "CFunctClassDialog", 132, 0, 0},
    {14, 14, "CDiagServiceDialog", 153, 750, 700},
    {15, 15, "CSingleECUJobDialog", 1953, 0, 0},
    {18, 18, "CUnitDialog", 177, 0, 0},
    {21, 21, "CDtcDopDialog", 1951, 750, 500},
    {36, 36, "CVehicleInfoDialog", 1967, 0, 0},
    {37, 37, "CVehicleConnectorDialog", 1970, 0, 0},
    {39, 39, "CPhysVehicleLinkDialog", 1972, 0, 0},
    {40, 40, "CLogicalLinkDialog", 1974, 0, 0},
    {41, 41, "CPhysicalDimensionDialog", 1869, 0, 0},
    {42, 42, "CUnitGroupDialog", 1865, 0, 0},
    {44, 44, "CDataObjectDialog", 291, 750, 700},
    {53, 53, "CInfoComponentDlg", 1966, 0, 0},
    {55, 7, "CResponseDialog", 1935, 750, 625},
    {56, 7, "CResponseDialog", 1935, 750, 625},
    {57, 7, "CResponseDialog", 1935, 750, 625},
    {59, 59, "CMuxDialog", 1940, 0, 0},
    {61, 61, "CEnvDataDescDialog", 316, 850, 850},
    {62, 65, "CFieldDialog", 1942, 0, 0},
    {63, 65, "CFieldDialog", 1942, 0, 0},
    {64, 65, "CFieldDialog", 1942, 0, 0},
    {66, 65, "CFieldDialog", 1942, 0, 0},
    {67, 67, "CStructureDialog", 1938, 750, 700},
    {85, 85, "CEnvDataDialog", 315, 750, 700},
    {93, 93, "CParentRefDialog", 2944, 0, 0},
    {109, 109, "CEcuMemDialog", 1979, 0, 0},
    {111, 111, "CSessionDialog", 1981, 0, 0},
    {112, 112, "CDatablockDialog", 1983, 0, 0},
    {113, 113, "CFlashdataDialog", 1985, 0, 0},
    {124, 124, "CEcuMemConnectorDialog", 1991, 910, 400},
    {127, 127, "CPhysMemDialog", 1987, 0, 0},
    {160, 160, "CTableDialog", 317, 0, 0},
    {164, 164, "CDiagVariableDialog", 2042, 750, 500},
    {165, 165, "CVariableGroupDialog", 2038, 0, 0},
    {173, 173, "CECUGroupDialog", 1976, 0, 0},
    {187, 187, "CMultipleECUJobDlg", 2072, 0, 0},
    {197, 197, "CABlockDialog", 2058, 0, 0},
    {322, 322, "CAdditionalAudienceDialog", 2827, 0, 0},
    {325, 325, "CComplexComparameterDialog", 2724, 0, 0},
    {328, 328, "CProtStackDialog", 2945, 0, 0},
    {332, 332, "CComparameterDialog", 1918, 0, 0},
    {333, 333, "CStateChartDialog", 2826, 0, 0},
    {334, 334, "CSubComponentDialog", 418, 0, 0},
    {335, 335, "CLibraryDialog", 2828, 0, 0},
    {364, 364, "CConfigDataDialog", 402, 0, 0},
    {366, 366, "CConfigRecordDialog", 403, 800, 400},
    {382, 381, "CBaseFunctionNodeDialog", 416, 0, 0},
    {383, 381, "CBaseFunctionNodeDialog", 416, 0, 0},
    {384, 384, "CFunctionOutParamDialog", 417, 0, 0},
    {385, 385, "CFunctionInParamDialog", 2829, 0, 0},
};

const PropertyPageRow kComparamValue = {35, 35, "CComparamValueDialog", 176, 0, 0};
const PropertyPageRow kComplexComparamValue = {35, 35, "CComplexComparamValueDialog", 398, 0, 0};

const PropertyPageRow kCategoryRows[] = {
    {331, 0, "CBaseVarPatternDlg", 2946, 0, 0},
    {332, 0, "CVarPatternDlg", 2015, 0, 0},
    {334, 0, "CDynDefinedSpecDialog", 2040, 0, 0},
};

std::map<std::string, PropertyPageFactory>& factories() {
    static std::map<std::string, PropertyPageFactory> map;
    return map;
}

}  // namespace

const PropertyPageRow* propertyPageRow(DbObjectClass cls) {
    for (const PropertyPageRow& r : kRows)
        if (r.cls == cls) return &r;
    return nullptr;
}

const PropertyPageRow* categoryPageRow(int kind) {
    for (const PropertyPageRow& r : kCategoryRows)
        if (r.cls == kind) return &r;
    return nullptr;
}

const PropertyPageRow& comparamValuePageRow(bool complex) { return complex ? kComplexComparamValue : kComparamValue; }

void registerPropertyPage(const char* dialog, PropertyPageFactory factory) { factories()[dialog] = std::move(factory); }
void unregisterPropertyPage(const char* dialog) { factories().erase(dialog); }

const PropertyPageFactory* findPropertyPage(const char* dialog) {
    auto it = factories().find(dialog);
    return it == factories().end() ? nullptr : &it->second;
}

bool pageSelectsSubElements(const char* dialog) {
    static const char* const names[] = {"CRequestDialog", "CResponseDialog", "CDataObjectDialog", "CDiagServiceDialog",
                                        "CMultipleECUJobDlg", "CSingleECUJobDialog", "CDtcDopDialog",
                                        "CEnvDataDescDialog", "CEcuMemConnectorDialog", "CSessionDialog",
                                        "CDatablockDialog", "CMuxDialog", "CTableDialog", "CPhysMemDialog"};
    for (const char* n : names)
        if (dialog && std::strcmp(n, dialog) == 0) return true;
    return false;
}
