/*
 * Stateless helpers for dialog pages: a walk up the ownership chain, a reordering of selected
 * rows, four alignment rules and a local time stamp.
 */
#include "dialogs/admin/DocumentationPages.h"

#include <algorithm>
#include <ctime>

#include "panels/PanelFunctions.h"
#include "platform/orvadb/odb.h"

bool liesInOdxDocument(const ODBObject* object) {
  // The walk starts with the object itself, so a document answers true for itself; a null object
  // skips the loop and gives false.
  for (const ODBObject* o = object; o; o = o->getParent())
    for (DbObjectClass c : {eOmxClass_ComparamSpec, eOmxClass_DiagLayerContainer, eOmxClass_VehicleInfoSpec, eOmxClass_Flash, eOmxClass_MultipleEcuJobSpec, eOmxClass_Catalog, eOmxClass_ComparamSubset, eOmxClass_EcuConfig, eOmxClass_FunctionDictionary})
      if (o->getClassId() == c) return true;
  return false;
}

std::vector<ODBObjectPtr> selectedObjectsAscending(CEditListControl& list) {
  std::vector<ODBObjectPtr> objects = selectedRowObjects(list);
  std::reverse(objects.begin(), objects.end());
  return objects;
}

void addFillGroupRules(CDlgAlign& layout, int item, int group) {
  layout.AddItem(item, group, AlignKind::LeftAtLeft, 8);
  layout.AddItem(item, group, AlignKind::TopAtTop, 20);
  layout.AddItem(item, group, AlignKind::RightAtRight, -8);
  layout.AddItem(item, group, AlignKind::BottomAtBottom, -10);
}

CString localTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return CString();
  char buffer[128] = {};
  // strftime returns 0 when the text and its terminator do not fit, and the buffer content is then
  // unspecified, so it is not used.
  if (std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local) == 0) return CString();
  return CString(buffer);
}
