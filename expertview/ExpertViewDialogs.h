// The dialogs the Expert-View's commands open that belong to the element dialogs: each is
// installed by its owner (tests install doubles); while one is missing its command does nothing
// and answers IDCANCEL.
#pragma once

#include <functional>

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/omx.h"
#include "platform/win32/windef.h"

class CWnd;
class DbManager;

struct ExpertViewDialogs {
    // Modal CMultipleEcuJobSpecDialog (spec, manager, parent): edits the spec in place.
    std::function<INT_PTR(OmxMultipleEcuJobSpecPtr spec, DbManager* manager, CWnd* parent)> editMultipleEcuJobSpec;
    // Modal CPreselectLocationDlg (manager, preset layer class or 0, preset container name, parent):
    // IDOK with the chosen class id and container.
    std::function<INT_PTR(DbManager* manager, DbObjectClass presetClass, const CString& presetContainer, CWnd* parent,
                          DbObjectClass& chosenClass, OmxDiagLayerContainerPtr& chosenContainer)>
        preselectLocation;
};
ExpertViewDialogs& expertViewDialogs();
