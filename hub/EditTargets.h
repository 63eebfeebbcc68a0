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
    // False: Copy and Cut stay disabled while the tree has the focus.
    virtual bool isClipboardEnabled() const { return true; }
    // The Delete command: the tree's selection goes.
    virtual void deleteSelection() {}
};

// The value tree of the comparam value panel (CBaseValueTreeList).
class ValueTreeOps {
public:
    virtual ~ValueTreeOps() = default;
    virtual bool canAddComplexValueStructure() const = 0;
    virtual bool canAddValue() const = 0;
    // Adds a complex value structure under the selected value and rebuilds.
    virtual void addComplexValueStructure() = 0;
    // "Set complex default value" on the selected row; nothing without one.
    virtual void setComplexDefaultValue() = 0;
    // The first selected row has a node record.
    virtual bool hasSelectedRecord() const = 0;
    // The row at a client point becomes the selection mark; false beside the rows.
    virtual bool markRowAt(int x, int y) = 0;
};

// The DIAG-COMM properties panel (CDiagCommPropsDialog): the go-to of its reference tree.
class DiagCommPropsOps {
public:
    virtual ~DiagCommPropsOps() = default;
    // The focus is in the reference tree on an item below its two roots.
    virtual bool canGoToReference() const = 0;
    virtual void goToReferencedItem() = 0;
    virtual void goToOrigin() = 0;
};

// Whether the window's run-time class is the named class or derives from it.
bool isWindowOfClass(const CWnd* window, const char* className);
// The window with the keyboard focus is a comparam tree.
bool isFocusInComparamTree();
