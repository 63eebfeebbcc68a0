/*
 * Maps database object classes and category node kinds to the property page that shows them, and
 * keeps the factories registered for those pages. The dialog name joins the two halves: a row
 * supplies it, and findPropertyPage looks up the factory under the same name. The tables are
 * constant, while the factory map changes as pages are registered and unregistered, so a row can
 * exist whose page has no factory at the moment.
 */
#include "navigators/PropertyPages.h"
#include "navigators/NodeKinds.h"
#include "platform/orvadb/classes.h"

#include <cstring>
#include <map>
#include <string>

namespace {

// Each object class appears at most once in the first column, because the lookup returns the first
// match. The second column differs where several classes share a page: the three response classes
// all give eOmxClass_Response and the same dialog, as do the four field classes with
// eOmxClass_Field and the two function node classes with eOmxClass_BaseFunctionNode.
const PropertyPageRow kRows[] = {
    {eOmxClass_Request, eOmxClass_Request, "CRequestDialog", 1873, 750, 700},
    {eOmxClass_FunctClass, eOmxClass_FunctClass, "CFunctClassDialog", 132, 0, 0},
    {eOmxClass_DiagService, eOmxClass_DiagService, "CDiagServiceDialog", 153, 750, 700},
    {eOmxClass_SingleEcuJob, eOmxClass_SingleEcuJob, "CSingleECUJobDialog", 1953, 0, 0},
    {eOmxClass_Unit, eOmxClass_Unit, "CUnitDialog", 177, 0, 0},
    {eOmxClass_DtcDop, eOmxClass_DtcDop, "CDtcDopDialog", 1951, 750, 500},
    {eOmxClass_VehicleInformation, eOmxClass_VehicleInformation, "CVehicleInfoDialog", 1967, 0, 0},
    {eOmxClass_VehicleConnector, eOmxClass_VehicleConnector, "CVehicleConnectorDialog", 1970, 0, 0},
    {eOmxClass_PhysicalVehicleLink, eOmxClass_PhysicalVehicleLink, "CPhysVehicleLinkDialog", 1972, 0, 0},
    {eOmxClass_LogicalLink, eOmxClass_LogicalLink, "CLogicalLinkDialog", 1974, 0, 0},
    {eOmxClass_PhysicalDimension, eOmxClass_PhysicalDimension, "CPhysicalDimensionDialog", 1869, 0, 0},
    {eOmxClass_UnitGroup, eOmxClass_UnitGroup, "CUnitGroupDialog", 1865, 0, 0},
    {eOmxClass_DataObjectProp, eOmxClass_DataObjectProp, "CDataObjectDialog", 291, 750, 700},
    {eOmxClass_InfoComponent, eOmxClass_InfoComponent, "CInfoComponentDlg", 1966, 0, 0},
    {eOmxClass_GlobalNegResponse, eOmxClass_Response, "CResponseDialog", 1935, 750, 625},
    {eOmxClass_PosResponse, eOmxClass_Response, "CResponseDialog", 1935, 750, 625},
    {eOmxClass_NegResponse, eOmxClass_Response, "CResponseDialog", 1935, 750, 625},
    {eOmxClass_Mux, eOmxClass_Mux, "CMuxDialog", 1940, 0, 0},
    {eOmxClass_EnvDataDesc, eOmxClass_EnvDataDesc, "CEnvDataDescDialog", 316, 850, 850},
    {eOmxClass_StaticField, eOmxClass_Field, "CFieldDialog", 1942, 0, 0},
    {eOmxClass_DynamicEndmarkerField, eOmxClass_Field, "CFieldDialog", 1942, 0, 0},
    {eOmxClass_DynamicLengthField, eOmxClass_Field, "CFieldDialog", 1942, 0, 0},
    {eOmxClass_EndOfPduField, eOmxClass_Field, "CFieldDialog", 1942, 0, 0},
    {eOmxClass_Structure, eOmxClass_Structure, "CStructureDialog", 1938, 750, 700},
    {eOmxClass_EnvData, eOmxClass_EnvData, "CEnvDataDialog", 315, 750, 700},
    {eOmxClass_ParentRef, eOmxClass_ParentRef, "CParentRefDialog", 2944, 0, 0},
    {eOmxClass_EcuMem, eOmxClass_EcuMem, "CEcuMemDialog", 1979, 0, 0},
    {eOmxClass_Session, eOmxClass_Session, "CSessionDialog", 1981, 0, 0},
    {eOmxClass_Datablock, eOmxClass_Datablock, "CDatablockDialog", 1983, 0, 0},
    {eOmxClass_Flashdata, eOmxClass_Flashdata, "CFlashdataDialog", 1985, 0, 0},
    {eOmxClass_EcuMemConnector, eOmxClass_EcuMemConnector, "CEcuMemConnectorDialog", 1991, 0, 0},
    {eOmxClass_PhysMem, eOmxClass_PhysMem, "CPhysMemDialog", 1987, 0, 0},
    {eOmxClass_Table, eOmxClass_Table, "CTableDialog", 317, 0, 0},
    {eOmxClass_DiagVariable, eOmxClass_DiagVariable, "CDiagVariableDialog", 2042, 750, 500},
    {eOmxClass_VariableGroup, eOmxClass_VariableGroup, "CVariableGroupDialog", 2038, 0, 0},
    {eOmxClass_EcuGroup, eOmxClass_EcuGroup, "CECUGroupDialog", 1976, 0, 0},
    {eOmxClass_MultipleEcuJob, eOmxClass_MultipleEcuJob, "CMultipleECUJobDlg", 2072, 0, 0},
    {eOmxClass_Ablock, eOmxClass_Ablock, "CABlockDialog", 2058, 0, 0},
    {eOmxClass_AdditionalAudience, eOmxClass_AdditionalAudience, "CAdditionalAudienceDialog", 2827, 0, 0},
    {eOmxClass_ComplexComparam, eOmxClass_ComplexComparam, "CComplexComparameterDialog", 2724, 0, 0},
    {eOmxClass_ProtStack, eOmxClass_ProtStack, "CProtStackDialog", 2945, 0, 0},
    {eOmxClass_Comparam, eOmxClass_Comparam, "CComparameterDialog", 1918, 0, 0},
    {eOmxClass_StateChart, eOmxClass_StateChart, "CStateChartDialog", 2826, 0, 0},
    {eOmxClass_SubComponent, eOmxClass_SubComponent, "CSubComponentDialog", 418, 0, 0},
    {eOmxClass_Library, eOmxClass_Library, "CLibraryDialog", 2828, 0, 0},
    {eOmxClass_ConfigData, eOmxClass_ConfigData, "CConfigDataDialog", 402, 0, 0},
    {eOmxClass_ConfigRecord, eOmxClass_ConfigRecord, "CConfigRecordDialog", 403, 0, 0},
    {eOmxClass_FunctionNode, eOmxClass_BaseFunctionNode, "CBaseFunctionNodeDialog", 416, 0, 0},
    {eOmxClass_FunctionNodeGroup, eOmxClass_BaseFunctionNode, "CBaseFunctionNodeDialog", 416, 0, 0},
    {eOmxClass_FunctionOutParam, eOmxClass_FunctionOutParam, "CFunctionOutParamDialog", 417, 0, 0},
    {eOmxClass_FunctionInParam, eOmxClass_FunctionInParam, "CFunctionInParamDialog", 2829, 0, 0},
};

// eOmxClass_ComparamRef has two possible pages, so the class alone cannot decide. Both rows stay
// out of kRows, and propertyPageRow returns null for that class; the choice is made in
// comparamValuePageRow.
const PropertyPageRow kComparamValue = {eOmxClass_ComparamRef, eOmxClass_ComparamRef, "CComparamValueDialog", 176, 0, 0};
const PropertyPageRow kComplexComparamValue = {eOmxClass_ComparamRef, eOmxClass_ComparamRef, "CComplexComparamValueDialog", 398, 0, 0};

// Here the first column holds a navkind number instead of an object class. The table is separate
// so that a node kind is never compared with the class numbers of kRows.
const PropertyPageRow kCategoryRows[] = {
    {navkind::BaseVariantPatterns, 0, "CBaseVarPatternDlg", 2946, 0, 0},
    {navkind::EcuVariantPatterns, 0, "CVarPatternDlg", 2015, 0, 0},
    {navkind::DynDefinedSpec, 0, "CDynDefinedSpecDialog", 2040, 0, 0},
};

// The map is created on the first call, so a page can be registered from a static initialiser in
// any source file, whatever order those run in.
std::map<std::string, PropertyPageFactory>& factories() {
    static std::map<std::string, PropertyPageFactory> map;
    return map;
}

}  // namespace

// Null when the class has no page of its own, which the caller must expect. A row that is found
// stays valid for the whole run, as the table is static.
const PropertyPageRow* propertyPageRow(DbObjectClass cls) {
    for (const PropertyPageRow& r : kRows)
        if (r.cls == cls) return &r;
    return nullptr;
}

// Takes a node kind, not an object class. Kind 332 passes the row for 331 and returns
// "CVarPatternDlg"; a kind without a row, such as 271, gives null.
const PropertyPageRow* categoryPageRow(int kind) {
    for (const PropertyPageRow& r : kCategoryRows)
        if (r.cls == kind) return &r;
    return nullptr;
}

// Returns a reference since there is a row for either answer; the caller must already know whether
// the parameter is a complex one.
const PropertyPageRow& comparamValuePageRow(bool complex) { return complex ? kComplexComparamValue : kComparamValue; }

// Registering a name again replaces its factory. The name is copied into the map key, so the
// caller's buffer need not outlive the call, but it must not be null.
void registerPropertyPage(const char* dialog, PropertyPageFactory factory) { factories()[dialog] = std::move(factory); }
// A name that was never registered is ignored.
void unregisterPropertyPage(const char* dialog) { factories().erase(dialog); }

// Null when no factory is registered under the name. The pointer leads into the map: registering
// other pages does not move it, but it dangles once this name is unregistered, so fetch it anew
// rather than keep it. The name must not be null.
const PropertyPageFactory* findPropertyPage(const char* dialog) {
    auto it = factories().find(dialog);
    return it == factories().end() ? nullptr : &it->second;
}

// Answers by exact, case-sensitive dialog name, so an entry here must be spelled as in the tables
// above: "CMuxDialog" gives true, "CFieldDialog" false. A new page counts as not selecting
// sub-elements until its name is added. Unlike the registry functions this one accepts null and
// returns false.
bool pageSelectsSubElements(const char* dialog) {
    static const char* const names[] = {"CRequestDialog", "CResponseDialog", "CDataObjectDialog", "CDiagServiceDialog",
                                        "CMultipleECUJobDlg", "CSingleECUJobDialog", "CDtcDopDialog",
                                        "CEnvDataDescDialog", "CEcuMemConnectorDialog", "CSessionDialog",
                                        "CDatablockDialog", "CMuxDialog", "CTableDialog", "CPhysMemDialog"};
    for (const char* n : names)
        if (dialog && std::strcmp(n, dialog) == 0) return true;
    return false;
}
