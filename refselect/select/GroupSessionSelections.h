// The variable group of a diagnostic variable, the state transition of a diag-comm, the session
// of a session description (by short name) and the caption a new SDG is to refer to.
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"

class DbManager;

bool selectVariableGroup(ODBObjectPtr context, OmxVariableGroupPtr& target, DbManager* dbManager);
bool selectStateTransition(ODBObjectPtr context, OmxStateTransitionPtr& target, DbManager* dbManager);
// target: null after OK (the reference is a short name); text: in (preselects), out.
bool selectSession(ODBObjectPtr context, OmxSessionPtr& target, CString& text, DbManager* dbManager);
// True only when a caption was chosen.
bool selectSdgCaption(ODBObjectPtr context, OmxSdgCaptionPtr& caption, DbManager* dbManager);
