#include "dialogs/admin/SdgHolders.h"

#include "platform/orvadb/meta.h"
#include "platform/orvadb/omx.h"

#include <iterator>

namespace {

// In the order the first match is taken.
constexpr DbObjectClass kSdgHolders[] = {
    112, 111, 152, 100, 20, 120, 157, 14, 15, 9, 187, 364, 366, 374, 197, 381, 12, 331, 373, 52,
    1, 23, 164, 362, 109, 124, 50, 380, 55, 372, 167, 57, 33, 16, 56, 6, 7, 160, 161, 51, 34,
};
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
  if (!sdgHolderClass(parent) || sdg->getOwnerMember() != sdgMember(parent)) return false;
  return orvadb::removeObject(sdg);
}
