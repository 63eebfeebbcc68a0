// What the layer, comparam and vehicle pages install at start-up: the layer properties dialog
// behind the navigators' Edit Layer, the comparam specs its PROT-STACK field offers, and the
// property pane's factories of the pages.
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/omx.h"
#include "platform/win32/windef.h"

class CWnd;
class DbManager;

void installLayerDialogs();

// "New DiagLayer" run modally (manager, preset layer class or 0, preset container name, parent):
// on IDOK the chosen class id and container.
INT_PTR runPreselectLocationDialog(DbManager* manager, DbObjectClass presetClass, const CString& presetContainer,
                                   CWnd* parent, DbObjectClass& chosenClass, OmxDiagLayerContainerPtr& chosenContainer);
