/*
 * Decides which elements can own special data groups, and adds or removes groups there. A fixed
 * class list is the gate; the class metadata then yields the member that stores the groups, and
 * creation and removal at an element both depend on that member, so no element class needs code of
 * its own here.
 */
#include "dialogs/admin/SdgHolders.h"

#include "platform/orvadb/meta.h"
#include "platform/orvadb/omx.h"

#include <iterator>

namespace {

// In the order the first match is taken.
constexpr DbObjectClass kSdgHolders[] = {
    eOmxClass_Datablock, eOmxClass_Session, eOmxClass_SessionDesc, eOmxClass_Dtc, eOmxClass_DopBase, eOmxClass_CompanyDocInfo, eOmxClass_CompanySpecificInfo, eOmxClass_DiagService, eOmxClass_SingleEcuJob, eOmxClass_DiagComm, eOmxClass_MultipleEcuJob, eOmxClass_ConfigData, eOmxClass_ConfigRecord, eOmxClass_DataRecord, eOmxClass_Ablock, eOmxClass_BaseFunctionNode, eOmxClass_ComparamSpec, eOmxClass_ComparamSubset, eOmxClass_EcuConfigElement, eOmxClass_DiagDataDictionarySpec,
    eOmxClass_DiagLayer, eOmxClass_DiagLayerContainer, eOmxClass_DiagVariable, eOmxClass_EcuConfig, eOmxClass_EcuMem, eOmxClass_EcuMemConnector, eOmxClass_Flash, eOmxClass_FunctionDictionary, eOmxClass_GlobalNegResponse, eOmxClass_ItemValue, eOmxClass_MultipleEcuJobSpec, eOmxClass_NegResponse, eOmxClass_OdxCategory, eOmxClass_Param, eOmxClass_PosResponse, eOmxClass_Request, eOmxClass_Response, eOmxClass_Table, eOmxClass_TableRow, eOmxClass_UnitSpec, eOmxClass_VehicleInfoSpec,
};
// Ties the count to the list: adding or dropping a class fails the build until this number is
// changed too.
static_assert(std::size(kSdgHolders) == 41);

// The element's own member that holds its SDGs (a list, or a single child).
const orvadb::MemberMeta* sdgMember(const ODBObject* element) {
  const orvadb::ClassMeta* sdg = orvadb::classMeta(eOmxClass_Sdg);
  for (const orvadb::MemberMeta* m : element->getClassMeta()->objectMembers)
    if (m->itemClass == sdg) return m;
  return nullptr;
}

}  // namespace

DbObjectClass sdgHolderClass(const ODBObject* element) {
  if (!element) return 0;
  for (DbObjectClass c : kSdgHolders)
    if (element->isA(c)) return c;
  return 0;
}

OmxSdgPtr appendSdgToHolder(ODBObject* element) {
  // This is also the null check: a null element has holder class 0 and returns here, before
  // sdgMember would dereference it.
  if (!sdgHolderClass(element)) return {};
  const orvadb::MemberMeta* m = sdgMember(element);
  if (!m) return {};
  // a single child would be replaced, and its content lost
  if (m->kind == orvadb::MemberKind::Child && orvadb::getChildObject(element, m)) return {};
  return OmxSdgPtr(orvadb::createObject(element, m, eOmxClass_Sdg));
}

bool removeSdgFromParent(ODBObject* sdg) {
  if (!sdg || !sdg->isA(eOmxClass_Sdg)) return false;
  ODBObject* parent = sdg->getParent();
  if (!parent) return false;
  if (parent->isA(eOmxClass_Sdg)) return OmxSdgPtr(parent)->removeSpecialDatas(sdg);
  // Only a group stored in the member that appendSdgToHolder fills is removed; one that the parent
  // owns through another member stays, and the caller gets false.
  if (!sdgHolderClass(parent) || sdg->getOwnerMember() != sdgMember(parent)) return false;
  return orvadb::removeObject(sdg);
}
