// The elements that hold a list of special data groups, as the SDG tree's Root, New and Paste at
// the Root and Delete of a top-level SDG see them: the first class of one fixed list an element
// belongs to decides, and the element's own SDG member is the list.
#pragma once

#include "platform/orvadb/classes.h"

// The first holder class the element belongs to; 0 when it belongs to none (or is null).
DbObjectClass sdgHolderClass(const ODBObject* element);
// A new SDG in the element's SDG list; null when the element offers none. An element with room
// for a single SDG gets one only while it has none.
OmxSdgPtr appendSdgToHolder(ODBObject* element);
// Removes the SDG from the list of its holder (a holder class) or from its parent SDG.
bool removeSdgFromParent(ODBObject* sdg);
