/*
 * Decides which documentation an element can carry and fetches it. A static table maps class ids
 * to an interface and to three flags for company datas, SDGs and admin data. Both public functions
 * look up the element's row first, then find the matching member through the class metadata, so no
 * element class needs code of its own. collectDocumentationItems only reads, while makeAdminData
 * creates a missing admin data.
 */
#include "dialogs/admin/DocumentationCollector.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/orvadb/meta.h"
#include "platform/orvadb/omx.h"

namespace {

// One row covers a family of classes that answer alike. For example, a PosResponse is found in the
// Response row: no company datas, but SDGs and admin data.
struct DocumentedClasses {
  std::vector<DbObjectClass> ids;
  DbObjectClass readAs;   // the interface the questions go to
  bool companyDatas, sdgs, adminData;
};

const std::vector<DocumentedClasses>& documentedClasses() {
  // Built on the first call and kept for the program's life, so the row pointers given out by
  // rowOf stay valid. A new class must be listed here by its exact id, since derived classes
  // aren't matched through their base.
  static const std::vector<DocumentedClasses> table = {
      {{eOmxClass_ComparamSpec, eOmxClass_DiagLayerContainer, eOmxClass_OdxCategory, eOmxClass_VehicleInfoSpec, eOmxClass_Flash, eOmxClass_MultipleEcuJobSpec, eOmxClass_ComparamSubset, eOmxClass_EcuConfig, eOmxClass_FunctionDictionary}, eOmxClass_OdxCategory, true, true, true},
      {{eOmxClass_DiagLayer, eOmxClass_Protocol, eOmxClass_EcuSharedData, eOmxClass_BaseVariant, eOmxClass_FunctionalGroup, eOmxClass_EcuVariant}, eOmxClass_DiagLayer, true, true, true},
      {{eOmxClass_Catalog}, eOmxClass_Catalog, true, false, true},
      {{eOmxClass_Request}, eOmxClass_Request, false, true, true},
      {{eOmxClass_Response, eOmxClass_GlobalNegResponse, eOmxClass_PosResponse, eOmxClass_NegResponse}, eOmxClass_Response, false, true, true},
      {{eOmxClass_DiagComm, eOmxClass_DiagService, eOmxClass_SingleEcuJob}, eOmxClass_DiagComm, false, true, true},
      {{eOmxClass_DopBase, eOmxClass_DtcDop, eOmxClass_BasicStructure, eOmxClass_DataObjectProp, eOmxClass_Mux, eOmxClass_EnvDataDesc, eOmxClass_StaticField, eOmxClass_DynamicEndmarkerField, eOmxClass_DynamicLengthField, eOmxClass_EndOfPduField, eOmxClass_Structure, eOmxClass_EnvData}, eOmxClass_DopBase, false, true, true},
      {{eOmxClass_UnitSpec}, eOmxClass_UnitSpec, false, true, true},
      {{eOmxClass_DiagDataDictionarySpec}, eOmxClass_DiagDataDictionarySpec, false, true, true},
      {{eOmxClass_EcuMem}, eOmxClass_EcuMem, false, true, true},
      {{eOmxClass_EcuMemConnector}, eOmxClass_EcuMemConnector, false, true, true},
      {{eOmxClass_Table}, eOmxClass_Table, false, true, true},
      {{eOmxClass_TableRow}, eOmxClass_TableRow, false, true, true},
      {{eOmxClass_DiagVariable}, eOmxClass_DiagVariable, false, true, true},
      {{eOmxClass_MultipleEcuJob}, eOmxClass_MultipleEcuJob, false, true, true},
      {{eOmxClass_Ablock}, eOmxClass_Ablock, false, true, true},
      {{eOmxClass_BaseFunctionNode, eOmxClass_FunctionNode, eOmxClass_FunctionNodeGroup}, eOmxClass_BaseFunctionNode, false, true, true},
      {{eOmxClass_Param, eOmxClass_PositionableParam, eOmxClass_ParamCodedConst, eOmxClass_ParamValue, eOmxClass_ParamReserved, eOmxClass_ParamPhysConst, eOmxClass_ParamMatchingRequest, eOmxClass_ParamSystem, eOmxClass_ParamTableStruct, eOmxClass_ParamTableKey, eOmxClass_ParamLengthKey, eOmxClass_ParamTableEntry, eOmxClass_ParamDynamic, eOmxClass_ParamNrcConst}, eOmxClass_Param, false, true, false},
      {{eOmxClass_Dtc}, eOmxClass_Dtc, false, true, false},
      {{eOmxClass_Session}, eOmxClass_Session, false, true, false},
      {{eOmxClass_Datablock}, eOmxClass_Datablock, false, true, false},
      {{eOmxClass_CompanyDocInfo}, eOmxClass_CompanyDocInfo, false, true, false},
      {{eOmxClass_SessionDesc}, eOmxClass_SessionDesc, false, true, false},
      {{eOmxClass_CompanySpecificInfo}, eOmxClass_CompanySpecificInfo, false, true, false},
      {{eOmxClass_ConfigData}, eOmxClass_ConfigData, false, true, false},
      {{eOmxClass_ConfigRecord}, eOmxClass_ConfigRecord, false, true, false},
      {{eOmxClass_ItemValue, eOmxClass_EcuConfigElement}, eOmxClass_EcuConfigElement, false, true, false},
      {{eOmxClass_DataRecord}, eOmxClass_DataRecord, false, true, false},
      {{eOmxClass_FunctClass}, eOmxClass_FunctClass, false, false, true},
  };
  return table;
}

// The first row containing the id wins, so an id belongs in one row only. Null means that the
// class carries none of the documentation handled here.
const DocumentedClasses* rowOf(DbObjectClass cls) {
  for (const DocumentedClasses& row : documentedClasses())
    if (std::find(row.ids.begin(), row.ids.end(), cls) != row.ids.end()) return &row;
  return nullptr;
}

// The element's member holding objects of class item (a list, or a single child).
const orvadb::MemberMeta* memberOf(const ODBObject* element, DbObjectClass item) {
  // There is one metadata object per class to compare with, so the test is on pointers. The kind
  // isn't checked, and callers must tell a list from a single child themselves.
  const orvadb::ClassMeta* ic = orvadb::classMeta(item);
  for (const orvadb::MemberMeta* m : element->getClassMeta()->objectMembers)
    if (m->itemClass == ic) return m;
  return nullptr;
}

// Serves both shapes of member: a single child is added if present, a list is copied by index into
// an array sized beforehand. The child branch appends, so the array has to come in empty, which
// the caller sees to.
template <class Ptr>
void collect(ODBObject* element, DbObjectClass item, CArray<Ptr, Ptr>& out) {
  const orvadb::MemberMeta* m = memberOf(element, item);
  if (!m) return;
  if (m->kind == orvadb::MemberKind::Child) {
    // a single SDG: the only entry when there is one
    if (ODBObject* child = orvadb::getChildObject(element, m)) out.Add(Ptr(child));
    return;
  }
  const uint32_t n = orvadb::getItemCount(element, m);
  out.SetSize(n);
  for (uint32_t i = 0; i < n; ++i) out[i] = orvadb::getItem(element, m, i);
}

}  // namespace

bool collectDocumentationItems(ODBObject* element, OmxAdminDataPtr& adminData, CompanyDataArray& companyDatas,
                               SdgArray& sdgs, ProjectInfoArray& projectInfos) {
  // The outputs are cleared before any test, so nothing from the previous element survives, even
  // when the result is false.
  adminData = OmxAdminDataPtr();
  companyDatas.RemoveAll();
  sdgs.RemoveAll();
  projectInfos.RemoveAll();
  // No element counts as success with empty results; false is kept for an element whose class
  // isn't in the table or that refuses the row's interface.
  if (!element) return true;
  const DocumentedClasses* row = rowOf(element->getClassId());
  if (!row || !element->cast(row->readAs)) return false;
  if (row->companyDatas) collect(element, eOmxClass_CompanyData, companyDatas);
  if (row->sdgs) collect(element, eOmxClass_Sdg, sdgs);
  // Admin data is a single child, so it is fetched directly. The pointer stays empty when the
  // element has none yet.
  if (row->adminData) {
    if (const orvadb::MemberMeta* m = memberOf(element, eOmxClass_AdminData))
      adminData = orvadb::getChildObject(element, m);
  }
  return true;
}

// Gives back only an admin data that it has just created. The result is empty for a null element,
// for a class whose row excludes admin data, such as Dtc, and also when one exists already, so an
// existing one is never replaced and an empty result doesn't mean that the element has none.
OmxAdminDataPtr makeAdminData(ODBObject* element) {
  const DocumentedClasses* row = element ? rowOf(element->getClassId()) : nullptr;
  const orvadb::MemberMeta* m = row && row->adminData ? memberOf(element, eOmxClass_AdminData) : nullptr;
  if (!m || m->kind != orvadb::MemberKind::Child || orvadb::getChildObject(element, m)) return OmxAdminDataPtr();
  return OmxAdminDataPtr(orvadb::createObject(element, m, eOmxClass_AdminData));
}
