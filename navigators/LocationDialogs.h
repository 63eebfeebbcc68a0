// The editing dialogs the Category Navigator opens for a layer: the layer dialog ("%s
// Properties", template 1955) and the short-name / long-name / description dialog (1960).
// The dialogs belong to the layer and sub-panel dialogs, which install them here; until then the
// layer dialog is a plain modal dialog of its template and the naming dialog is not offered.
#pragma once

#include <functional>

#include "platform/mfc/afxstr.h"

class DbManager;
class ODBObject;

struct LocationDialogs {
    // Modal CLocationDialog (layer, DbManager, read-only false, no parent).
    std::function<void(ODBObject* layer, DbManager* manager)> editLayer;
    // Modal CSnLnDescDlg (object, title, flag 0, DbManager, no parent).
    std::function<void(ODBObject* object, const CString& title, DbManager* manager)> editSnLnDesc;
};
LocationDialogs& locationDialogs();
