// What the document's Copy and Paste call of the windows that can hold the keyboard focus:
// the element lists, the ECU-variant pattern dialog and the comparam trees implement these;
// the document knows only these and the run-time class names of the other windows.
#pragma once

#include "platform/mfc/afxstr.h"

class CItemInfo;
class CWnd;

// An element list (CEditListControl): copies and pastes rows itself.
class ListEditOps {
public:
    virtual ~ListEditOps() = default;
    virtual void OnEditCopy() = 0;
    virtual void OnEditPaste() = 0;
};

// The ECU-variant pattern dialog (CVarPatternDlg): pattern sets as text on the system clipboard.
class VarPatternDlgOps {
public:
    virtual ~VarPatternDlgOps() = default;
    virtual void copyToClipboard() = 0;
    virtual void pasteFromClipboard() = 0;
};

// A comparam tree (CBaseComparamTree).
class ComparamTreeOps {
public:
    virtual ~ComparamTreeOps() = default;
    // The selected item's text and node record (null when none).
    virtual CString getSelectedItemText() const = 0;
    virtual CItemInfo* getSelectedRecord() const = 0;
};

// Whether the window's run-time class is the named class or derives from it.
bool isWindowOfClass(const CWnd* window, const char* className);
// The window with the keyboard focus is a comparam tree.
bool isFocusInComparamTree();
