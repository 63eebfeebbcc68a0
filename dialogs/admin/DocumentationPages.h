// What the admin data and company data pages share: the ODX documents that decide their
// arrangement, the rows a Delete takes and the rule that makes a list fill its group.
#pragma once

#include <vector>

#include "lists/EditListControl.h"
#include "platform/orvadb/types.h"
#include "platform/pavlet/dlgalign.h"

// Whether the object or one of its owners is an ODX document (or a PDX catalog).
bool liesInOdxDocument(const ODBObject* object);
// The objects of the selected rows (the current row included), ascending.
std::vector<ODBObjectPtr> selectedObjectsAscending(CEditListControl& list);
// The item 8 in from the group's sides, 20 below its top and 10 above its bottom.
void addFillGroupRules(CDlgAlign& layout, int item, int group);
// "%Y-%m-%dT%H:%M:%S" of the current local time; empty when it cannot be formatted.
CString localTimeStamp();
