// The keys a tree of functional class references takes as the reference lists take them: Del
// deletes the selected entry, Enter on one that resolves to nothing chooses its class again.
#pragma once

#include "platform/mfc/afxwin.h"
#include "platform/orvadb/types.h"

class DbManager;

// Del pressed in the tree (its TVN_KEYDOWN notification).
bool isDeleteKeyDown(const NMHDR* header);
// Enter pressed in the tree, before the dialog takes it for its default button.
bool isEnterIn(const MSG* msg, const CWnd& tree);
// The class the author chooses for element becomes the target of ref, one model operation; true
// when it was written (the caller commits the step and refills its tree).
bool chooseFunctClassAgain(ODBObject* element, ODBReference* ref, DbManager* manager);
