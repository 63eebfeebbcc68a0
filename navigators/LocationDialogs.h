// The editing dialogs the Category Navigator opens for a layer: the layer dialog ("%s
// Properties", template 1955) and the short-name / long-name / description dialog (1960).
// The dialogs belong to the layer and sub-panel dialogs, which install them here; until then
// neither is offered.
#pragma once

#include <functional>

#include "platform/mfc/afxstr.h"
#include "platform/win32/windef.h"

class CWnd;
class DbManager;
class ODBObject;

struct LocationDialogs {
    // Modal CLocationDialog (layer or container, DbManager, read-only flag, parent); the DoModal result.
    std::function<INT_PTR(ODBObject* layer, DbManager* manager, bool readOnly, CWnd* parent)> editLayer;
    // Modal CSnLnDescDlg (object, title, flag, DbManager, parent); the DoModal result.
    std::function<INT_PTR(ODBObject* object, const CString& title, int flag, DbManager* manager, CWnd* parent)>
        editSnLnDesc;
};
LocationDialogs& locationDialogs();
