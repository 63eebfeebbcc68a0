#include "dialogs/admin/DocumentationPages.h"

#include "panels/PanelListColumns.h"
#include "platform/orvadb/odb.h"

bool liesInOdxDocument(const ODBObject* object) {
  for (const ODBObject* o = object; o; o = o->getParent())
    for (DbObjectClass c : {12, 23, 34, 50, 167, 196, 331, 362, 380})
      if (o->getClassId() == c) return true;
  return false;
}

std::vector<ODBObjectPtr> selectedRowObjects(CEditListControl& list) {
  const std::vector<int> rows = rowsFromLastToFirst(list);
  std::vector<ODBObjectPtr> objects;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (ODBObjectPtr o = list.getRowObject(*it)) objects.push_back(o);
  return objects;
}

void addFillGroupRules(CDlgAlign& layout, int item, int group) {
  layout.AddItem(item, group, 0, 8);
  layout.AddItem(item, group, 2, 20);
  layout.AddItem(item, group, 8, -8);
  layout.AddItem(item, group, 13, -10);
}
