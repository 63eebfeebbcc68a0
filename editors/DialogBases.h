// The dialog bases of element pages and embedded panels, and the frame that hosts a panel.
#pragma once

#include "hub/DbView.h"
#include "platform/mfc/afxwin.h"
#include "platform/pavlet/dlgalign.h"

// Element pages and panels: the system's colours.
class CColDialog : public CDialog {
    DECLARE_DYNAMIC(CColDialog)
public:
    CColDialog() = default;
    explicit CColDialog(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}

protected:
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()
};

// An embedded panel: a modeless child dialog that is a view of the document's DbManager.
class CSubDialog : public CColDialog, public DbView {
    DECLARE_DYNAMIC(CSubDialog)
public:
    CSubDialog() = default;
    ~CSubDialog() override;

    // 1 enables the panel's fields, buttons and lists with their labels; other values disable.
    virtual void enableControls(int enable) = 0;

    BOOL OnInitDialog() override;
    // The panel never closes: Enter and Escape go to the dialog it stands in, if any.
    void OnOK() override {}
    void OnCancel() override {}

    CDlgAlign layout;
    bool readOnly = false;
    bool firstInit = true;
    bool frameWasEnabled = false;

protected:
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()
};

// The placeholder item of a host page that creates, sizes, enables and owns one panel.
class CSubDlgFrame : public CStatic {
    DECLARE_DYNAMIC(CSubDlgFrame)
public:
    CSubDlgFrame() = default;
    ~CSubDlgFrame() override;

    // Takes ownership of dialog and creates its window inside the frame, filling it.
    void createSubDialog(CSubDialog* dialog, UINT templateId, bool readOnly);
    BOOL enableSubDialog(int enable);
    CSubDialog* getSubDialog() const { return subDialog; }
    // Places the panel again, as after a change of the frame's title.
    void fitSubDialog();

    CSubDialog* subDialog = nullptr;
    bool readOnly = false;

protected:
    void deleteSubDialog();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

// The height of a frame's title, which its panel leaves showing (0 without one).
int frameTitleHeight(CWnd* frame);
// What a titled frame's panel keeps clear of its left, right and bottom edges: the frame's lines.
constexpr int kFrameLines = 2;
// Grows the page by what item lacks of height pixels, so that a pane scrolls rather than cut it
// (call it with the page's layout applied; the page's own layout then gives item the growth).
void growPageToHold(CWnd* page, CWnd* item, int height);
// The height a panel's controls take from its top, with the margin of its first one below them
// (0 without a panel).
int contentHeight(CWnd* panel);

void disableControl(CWnd* control);
void enableControl(CWnd* control);
void hideControl(CWnd* control);
void showControl(CWnd* control);
