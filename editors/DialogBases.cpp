/*
 * Embeds a modeless dialog in a static control of a host page and keeps the two in step. The frame
 * creates the panel as its child window, owns it through one pointer, fits it again when sized and
 * deletes it when its own window or object goes. The panel realigns its controls when sized and
 * attaches to the DbManager when its dialog initialises. Free helpers measure titles and contents
 * so that a page can grow to hold them.
 */
#include "editors/DialogBases.h"

#include <algorithm>
#include <climits>

IMPLEMENT_DYNAMIC(CColDialog, CDialog)
IMPLEMENT_DYNAMIC(CSubDialog, CColDialog)
IMPLEMENT_DYNAMIC(CSubDlgFrame, CStatic)

BEGIN_MESSAGE_MAP(CColDialog, CDialog)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CSubDialog, CColDialog)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CSubDlgFrame, CStatic)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

HBRUSH CColDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) { return CWnd::OnCtlColor(dc, wnd, ctlColor); }

CSubDialog::~CSubDialog() {
    layout.DeleteAllItems();
    destroyView();
}

BOOL CSubDialog::OnInitDialog() {
    CColDialog::OnInitDialog();
    if (firstInit) {
        // A child of a disabled window gets no mouse or keyboard input, so the frame is enabled
        // here; its former state is kept first because OnEraseBkgnd chooses by it.
        if (CWnd* frame = GetParent()) {
            frameWasEnabled = frame->IsWindowEnabled() != FALSE;
            frame->EnableWindow(TRUE);
        }
        firstInit = false;
    }
    attachToDbManager(this);
    return TRUE;
}

void CSubDialog::OnSize(UINT type, int cx, int cy) {
    CColDialog::OnSize(type, cx, cy);
    layout.AlignItems(this);
}

BOOL CSubDialog::OnEraseBkgnd(CDC* dc) {
    if (frameWasEnabled) return TRUE;
    return CColDialog::OnEraseBkgnd(dc);
}

CSubDlgFrame::~CSubDlgFrame() { deleteSubDialog(); }

void CSubDlgFrame::deleteSubDialog() {
    CSubDialog* panel = subDialog;
    // Cleared before the window goes, so that fitSubDialog finds no panel meanwhile and the
    // destructor's call after OnDestroy's does nothing.
    subDialog = nullptr;
    if (!panel) return;
    if (panel->GetSafeHwnd()) panel->DestroyWindow();
    delete panel;
}

int frameTitleHeight(CWnd* frame) {
    CString title;
    if (frame) frame->GetWindowText(title);
    if (title.IsEmpty()) return 0;
    CClientDC dc(frame);
    CFont* old = dc.SelectObject(frame->GetFont());
    const int height = dc.GetTextExtent(title).cy;
    dc.SelectObject(old);
    return height;
}

void growPageToHold(CWnd* page, CWnd* item, int height) {
    if (!page || !item || !page->GetSafeHwnd() || !item->GetSafeHwnd()) return;
    CRect itemRect, pageRect;
    item->GetWindowRect(&itemRect);
    page->GetWindowRect(&pageRect);
    // With height 120 and an item 90 high, the page grows by 30, say from 200 to 230; a negative
    // lack changes nothing.
    const int lack = height - itemRect.Height();
    if (lack > 0) page->SetWindowPos(nullptr, 0, 0, pageRect.Width(), pageRect.Height() + lack, SWP_NOMOVE | SWP_NOZORDER);
}

int contentHeight(CWnd* panel) {
    if (!panel || !panel->GetSafeHwnd()) return 0;
    CRect client;
    panel->GetClientRect(&client);
    panel->ClientToScreen(&client);
    LONG top = LONG_MAX, bottom = 0;
    for (CWnd* child = panel->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        child->GetWindowRect(&r);
        top = std::min(top, r.top - client.top);
        bottom = std::max(bottom, r.bottom - client.top);
    }
    // The first control's top serves as the bottom margin, held within 0 to 8: controls from 5 to
    // 100 give 105, from 20 to 100 give 108. Without children bottom stays 0 and so does the
    // result.
    return bottom ? static_cast<int>(bottom + std::max<LONG>(0, std::min<LONG>(top, 8))) : 0;
}

// The frame keeps the place its template gave it; the panel fills the frame below the frame's
// title, which labels the panel, and inside the lines a titled frame draws.
void CSubDlgFrame::fitSubDialog() {
    if (!subDialog || !subDialog->GetSafeHwnd()) return;
    CRect client;
    GetClientRect(&client);
    // In a 200 by 100 client area with a title 13 high, the panel stands at (2, 13) and measures
    // 196 by 85; without a title it fills the whole area.
    const int top = frameTitleHeight(this), lines = top ? kFrameLines : 0;
    subDialog->MoveWindow(lines, top, std::max(0, client.Width() - 2 * lines), std::max(0, client.Height() - top - lines), TRUE);
}

void CSubDlgFrame::createSubDialog(CSubDialog* dialog, UINT templateId, bool newReadOnly) {
    // Lets the host dialog's Tab navigation step into the panel's controls, which are not direct
    // children of the page.
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    subDialog = dialog;
    dialog->Create(templateId, this);
    fitSubDialog();
    dialog->ShowWindow(SW_SHOW);
    readOnly = newReadOnly;
}

BOOL CSubDlgFrame::enableSubDialog(int enable) {
    if (subDialog) subDialog->enableControls(enable);
    return TRUE;
}

void CSubDlgFrame::OnSize(UINT type, int cx, int cy) {
    CStatic::OnSize(type, cx, cy);
    fitSubDialog();
}

void CSubDlgFrame::OnDestroy() {
    deleteSubDialog();
    CStatic::OnDestroy();
}

void disableControl(CWnd* control) { control->EnableWindow(FALSE); }
void enableControl(CWnd* control) { control->EnableWindow(TRUE); }
void hideControl(CWnd* control) {
    control->ShowWindow(SW_HIDE);
    control->Invalidate(TRUE);
}
void showControl(CWnd* control) { control->ShowWindow(SW_SHOW); }
