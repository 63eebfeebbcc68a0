#include "dialogs/admin/DocumentationCollector.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/orvadb/meta.h"
#include "platform/orvadb/omx.h"

namespace {

struct DocumentedClasses {
  std::vector<DbObjectClass> ids;
  DbObjectClass readAs;   // the interface the questions go to
  bool companyDatas, sdgs, adminData;
};

const std::vector<DocumentedClasses>& documentedClasses() {
  static const std::vector<DocumentedClasses> table = {
      {{12, 23, 33, 34, 50, 167, 331, 362, 380}, 33, true, true, true},
      {{1, 45, 46, 47, 48, 49}, 1, true, true, true},
      {{196}, 196, true, false, true},
      {{6}, 6, false, true, true},
      {{7, 55, 56, 57}, 7, false, true, true},
      {{9, 14, 15}, 9, false, true, true},
      {{20, 21, 22, 44, 59, 61, 62, 63, 64, 66, 67, 85}, 20, false, true, true},
      {{51}, 51, false, true, true},
      {{52}, 52, false, true, true},
      {{109}, 109, false, true, true},
      {{124}, 124, false, true, true},
      {{160}, 160, false, true, true},
      {{161}, 161, false, true, true},
      {{164}, 164, false, true, true},
      {{187}, 187, false, true, true},
      {{197}, 197, false, true, true},
      {{381, 382, 383}, 381, false, true, true},
      {{16, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 204, 356}, 16, false, true, false},
      {{100}, 100, false, true, false},
      {{111}, 111, false, true, false},
      {{112}, 112, false, true, false},
      {{120}, 120, false, true, false},
      {{152}, 152, false, true, false},
      {{157}, 157, false, true, false},
      {{364}, 364, false, true, false},
      {{366}, 366, false, true, false},
      {{372, 373}, 373, false, true, false},
      {{374}, 374, false, true, false},
      {{8}, 8, false, false, true},
  };
  return table;
}

const DocumentedClasses* rowOf(DbObjectClass cls) {
  for (const DocumentedClasses& row : documentedClasses())
    if (std::find(row.ids.begin(), row.ids.end(), cls) != row.ids.end()) return &row;
  return nullptr;
}

// The element's member holding objects of class item (a list, or a single child).
const orvadb::MemberMeta* memberOf(const ODBObject* element, DbObjectClass item) {
  const orvadb::ClassMeta* ic = orvadb::classMeta(item);
  for (const orvadb::MemberMeta* m : element->getClassMeta()->objectMembers)
    if (m->itemClass == ic) return m;
  return nullptr;
}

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
  adminData = OmxAdminDataPtr();
  companyDatas.RemoveAll();
  sdgs.RemoveAll();
  projectInfos.RemoveAll();
  if (!element) return true;
  const DocumentedClasses* row = rowOf(element->getClassId());
  if (!row || !element->cast(row->readAs)) return false;
  if (row->companyDatas) collect(element, eOmxClass_CompanyData, companyDatas);
  if (row->sdgs) collect(element, eOmxClass_Sdg, sdgs);
  if (row->adminData) {
    if (const orvadb::MemberMeta* m = memberOf(element, eOmxClass_AdminData))
      adminData = orvadb::getChildObject(element, m);
  }
  return true;
}

OmxAdminDataPtr makeAdminData(ODBObject* element) {
  const DocumentedClasses* row = element ? rowOf(element->getClassId()) : nullptr;
  const orvadb::MemberMeta* m = row && row->adminData ? memberOf(element, eOmxClass_AdminData) : nullptr;
  if (!m || m->kind != orvadb::MemberKind::Child || orvadb::getChildObject(element, m)) return OmxAdminDataPtr();
  return OmxAdminDataPtr(orvadb::createObject(element, m, eOmxClass_AdminData));
}
