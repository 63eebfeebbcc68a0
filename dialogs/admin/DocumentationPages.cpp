#include "dialogs/admin/DocumentationPages.h"

#include <algorithm>
#include <ctime>

#include "panels/PanelFunctions.h"
#include "platform/orvadb/odb.h"

bool liesInOdxDocument(const ODBObject* object) {
  for (const ODBObject* o = object; o; o = o->getParent())
    for (DbObjectClass c : {12, 23, 34, 50, 167, 196, 331, 362, 380})
      if (o->getClassId() == c) return true;
  return false;
}

std::vector<ODBObjectPtr> selectedObjectsAscending(CEditListControl& list) {
  std::vector<ODBObjectPtr> objects = selectedRowObjects(list);
  std::reverse(objects.begin(), objects.end());
  return objects;
}

void addFillGroupRules(CDlgAlign& layout, int item, int group) {
  layout.AddItem(item, group, 0, 8);
  layout.AddItem(item, group, 2, 20);
  layout.AddItem(item, group, 8, -8);
  layout.AddItem(item, group, 13, -10);
}

CString localTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return CString();
  char buffer[128] = {};
  if (std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local) == 0) return CString();
  return CString(buffer);
}
