// The STATE of a pre-condition state reference (by link) or of a transition's source or target
// and a chart's start state (by short name): every state of every chart of the visible layers.
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"

class DbManager;

bool selectState(ODBObjectPtr context, OmxStatePtr& target, CString& text, DbManager* dbManager);
