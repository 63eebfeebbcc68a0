// The labels of the ECU view's tree items and the name of an element in the ECU view.
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/types.h"

// The long name's text when the element has a long name (also an empty one), else the short
// name followed by " (SN!)"; empty for an object without names.
CString ecuViewElementName(ODBObject* element);
// The label of an object by its class; "<Unnamed Object>" where a name, cast or reference is
// missing.
CString formatEcuTreeItemText(ODBObject* object);
