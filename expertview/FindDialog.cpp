/*
 * Lets the user enter either a text or a number to search for and hands both back as one string,
 * searchText. The options travel from the settings through the constructor and the data exchange
 * to the check boxes, and back to the settings on OK. The text takes another path: it is read from
 * the controls while the window is being destroyed, and the history is rewritten there too.
 * Focusing one of the two fields empties the other, so normally only one of them holds input. The
 * placement rules are collected once in OnInitDialog and applied again on every resize.
 */
#include "expertview/FindDialog.h"

#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "platform/mfc/afxres.h"
#include "platform/pavlet/jqvvalue.h"
#include "platform/win32/wtext.h"

#include <algorithm>

// These positions are dialog units and hold only until OnInitDialog applies its pixel rules. A
// control added here needs rules there too if it is to follow the resizable window.
AFX_RESOURCES(find_dialog_resources) {
    static const AFX_DLGITEM items[] = {
        RcLText(u"String or", IDC_FIND_STRING_LABEL, 8, 9, 33, 12, SS_CENTERIMAGE),
        RcComboBox(IDC_FIND_STRING, 50, 9, 264, 267, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP),
        RcLText(u"Value", IDC_FIND_VALUE_LABEL, 8, 28, 31, 12, SS_CENTERIMAGE),
        RcEditText(IDC_FIND_VALUE, 50, 28, 264, 12, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
        RcAutoCheckBox(u"Match case", IDC_FIND_MATCH_CASE, 8, 51, 105, 10),
        RcAutoCheckBox(u"Match whole word only", IDC_FIND_WHOLE_WORD, 8, 64, 118, 10),
        RcAutoCheckBox(u"Search whole database", IDC_FIND_WHOLE_DATABASE, 8, 77, 118, 10),
        RcDefPushButton(u"OK", IDOK, 195, 87, 50, 14),
        RcPushButton(u"Cancel", IDCANCEL, 264, 87, 50, 14),
    };
    AfxRegisterDialogTemplate({IDD_FIND_DIALOG, u"Find", 0, 0, 322, 106,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, u"MS Sans Serif", 8, items,
                               AFX_DIALOG_ITEMS_COUNT(items)});
}

BEGIN_MESSAGE_MAP(FindDialog, CDialog)
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_CBN_SETFOCUS(IDC_FIND_STRING, OnSetfocusStringCombo)
    ON_EN_SETFOCUS(IDC_FIND_VALUE, OnSetfocusValueEdit)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

FindDialog::FindDialog(CWnd* parent) : CDialog(IDD_FIND_DIALOG, parent) {
    // Set before the window exists, because the first data exchange copies these members into the
    // check boxes.
    matchCase = getSearchMatchCase();
    matchWholeWord = getSearchMatchWholeWord();
    searchWholeDatabase = getSearchInWholeDB();
}

FindDialog::~FindDialog() = default;

// Runs in both directions. The first run also attaches valueEdit and stringCombo to their windows,
// so neither can be used before CDialog::OnInitDialog has returned.
void FindDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_FIND_VALUE, valueEdit);
    DDX_Control(dx, IDC_FIND_STRING, stringCombo);
    DDX_Check(dx, IDC_FIND_MATCH_CASE, matchCase);
    DDX_Check(dx, IDC_FIND_WHOLE_WORD, matchWholeWord);
    DDX_Check(dx, IDC_FIND_WHOLE_DATABASE, searchWholeDatabase);
}

BOOL FindDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // Both fields end 8 pixels before the right edge; the buttons keep to the bottom right corner.
    layout.AddItem(IDC_FIND_STRING_LABEL, 0, AlignKind::LeftAtLeft, 8, 0, 0, 0);
    layout.AddItem(IDC_FIND_STRING_LABEL, 0, AlignKind::TopAtTop, 16, 0, 0, 0);
    layout.AddItem(IDC_FIND_STRING, IDC_FIND_STRING_LABEL, AlignKind::LeftAtRight, 8, 0, 0, 0);
    layout.AddItem(IDC_FIND_STRING, IDC_FIND_STRING_LABEL, AlignKind::TopAtTop, 0, 0, 0, 0);
    layout.AddItem(IDC_FIND_STRING, IDC_FIND_STRING_LABEL, AlignKind::HeightOf, 0, 0, 0, 0);
    layout.AddItem(IDC_FIND_STRING, 0, AlignKind::RightAtRight, -8, 0, 0, 0);
    layout.AddItem(IDC_FIND_VALUE_LABEL, IDC_FIND_STRING_LABEL, AlignKind::LeftAtLeft, 0, 0, 0, 0);
    layout.AddItem(IDC_FIND_VALUE_LABEL, IDC_FIND_STRING_LABEL, AlignKind::TopAtBottom, 8, 0, 0, 0);
    layout.AddItem(IDC_FIND_VALUE_LABEL, IDC_FIND_STRING_LABEL, AlignKind::WidthOf, 0, 0, 0, 0);
    layout.AddItem(IDC_FIND_VALUE, IDC_FIND_VALUE_LABEL, AlignKind::LeftAtRight, 8, 0, 0, 0);
    layout.AddItem(IDC_FIND_VALUE, IDC_FIND_VALUE_LABEL, AlignKind::TopAtTop, 0, 0, 0, 0);
    layout.AddItem(IDC_FIND_VALUE, IDC_FIND_VALUE_LABEL, AlignKind::HeightOf, 0, 0, 0, 0);
    layout.AddItem(IDC_FIND_VALUE, 0, AlignKind::RightAtRight, -8, 0, 0, 0);
    layout.AddItem(IDC_FIND_MATCH_CASE, IDC_FIND_VALUE_LABEL, AlignKind::LeftAtLeft, 0, 0, 0, 0);
    layout.AddItem(IDC_FIND_MATCH_CASE, IDC_FIND_VALUE_LABEL, AlignKind::TopAtBottom, 16, 0, 0, 0);
    // Each box hangs on the one above it, so moving the first check box moves all three.
    for (const auto& [box, above] : {std::pair{IDC_FIND_WHOLE_WORD, IDC_FIND_MATCH_CASE},
                                     std::pair{IDC_FIND_WHOLE_DATABASE, IDC_FIND_WHOLE_WORD}}) {
        layout.AddItem(box, above, AlignKind::LeftAtLeft, 0, 0, 0, 0);
        layout.AddItem(box, above, AlignKind::TopAtBottom, 8, 0, 0, 0);
        layout.AddItem(box, above, AlignKind::WidthOf, 0, 0, 0, 0);
    }
    layout.AddItem(IDOK, IDCANCEL, AlignKind::TopAtTop, 0, 0, 0, 0);
    if (CWnd* cancel = GetDlgItem(IDCANCEL)) {
        CRect r;
        cancel->GetWindowRect(&r);
        // Only the size of the rectangle is used, so its screen coordinates do not matter. The
        // button's top lies its own height plus 8 above the bottom edge: a height of 23 gives -31,
        // which leaves 8 pixels below it.
        layout.AddItem(IDCANCEL, 0, AlignKind::TopAtBottom, -r.Height() - 8, 0, 0, 0);
        layout.AddItem(IDCANCEL, 0, AlignKind::LeftAtRight, -r.Width() - 8, 0, 0, 0);
        if (CWnd* ok = GetDlgItem(IDOK)) {
            ok->GetWindowRect(&r);
            // Measured from Cancel's left edge: an OK button 75 wide gets -91, which leaves a gap
            // of 16 between the two.
            layout.AddItem(IDOK, IDCANCEL, AlignKind::LeftAtLeft, -r.Width() - 16, 0, 0, 0);
        }
    }
    // Empty slots are skipped. The combo box is not sorted, so the list keeps the order of the
    // keys, with the latest text first.
    for (int n = 0; n < kHistorySize; ++n) {
        CString key;
        key.Format(u"String%d", n);
        const CString text = getRecentSearchString(key);
        if (!text.IsEmpty()) stringCombo.AddString(text);
    }
    // Offers the latest text at once. With an empty history there is nothing to select and the
    // field stays empty.
    stringCombo.SetCurSel(0);
    valueEdit.SetPresentationHandling(true, e_JQVHex);
    alignControls();
    return TRUE;
}

// The options are stored only on OK; Cancel leaves the settings as they were. The text is not
// touched here, as OnDestroy reads it.
void FindDialog::OnOK() {
    UpdateData(TRUE);
    setSearchMatchCase(matchCase);
    setSearchMatchWholeWord(matchWholeWord);
    setSearchInWholeDB(searchWholeDatabase);
    CDialog::OnOK();
}

// The child controls still exist while the parent handles WM_DESTROY, so their texts can be read.
// This runs for Cancel too, so the caller has to go by the result of DoModal and not by searchText
// being filled.
void FindDialog::OnDestroy() {
    CDialog::OnDestroy();
    stringCombo.GetWindowText(searchText);
    if (!searchText.IsEmpty()) {
        // The text searched for leads; an older entry equal to it is dropped.
        setRecentSearchString(u"String0", searchText);
        int n = 1;
        // With A, B, C in the list and B searched for, String0 becomes B, String1 A and String2 C.
        // If twenty entries are listed and the text is new, the oldest moves to String20, which
        // OnInitDialog does not load.
        for (int i = 0; i < stringCombo.GetCount(); ++i) {
            CString entry;
            stringCombo.GetLBText(i, entry);
            if (entry == searchText) continue;
            CString key;
            key.Format(u"String%d", n++);
            setRecentSearchString(key, entry);
        }
        return;
    }
    // The value counts only when the text field is empty.
    CString value;
    valueEdit.GetWindowText(value);
    if (value.IsEmpty()) return;
    const int presentation = valueEdit.GetValuePresentation();
    if (presentation == e_JQVHex || presentation == e_JQVBin) {
        // Hexadecimal and binary input is turned into decimal digits: 1F becomes 31, and binary
        // 101 becomes 5. Other presentations are passed on as typed.
        const uint32_t number = wcstoul(value.GetString(), nullptr, presentation == e_JQVHex ? 16 : 2);
        searchText.Format(u"%u", number);
    } else {
        searchText = value;
    }
}

// Enforces a minimum of 400 by 200: a window of 350 by 250 becomes 400 by 250. MoveWindow brings
// this handler in again, but by then the size fits and the comparison ends the recursion.
void FindDialog::OnSize(UINT type, int cx, int cy) {
    CRect r;
    GetWindowRect(&r);
    const int width = std::max(static_cast<int>(r.Width()), std::max(cx, 400));
    const int height = std::max(static_cast<int>(r.Height()), std::max(cy, 200));
    if (width != r.Width() || height != r.Height()) MoveWindow(r.left, r.top, width, height);
    alignControls();
    CDialog::OnSize(type, cx, cy);
}

void FindDialog::alignControls() {
    // OK takes its row from Cancel before Cancel's own rules move it: the second pass settles it.
    layout.AlignItems(this);
    layout.AlignItems(this);
}

// Emptying the value here, and the text in the handler below, keeps OnDestroy from having to
// choose between two inputs.
void FindDialog::OnSetfocusStringCombo() { valueEdit.SetWindowText(u""); }

void FindDialog::OnSetfocusValueEdit() { stringCombo.SetWindowText(u""); }

BOOL FindDialog::OnHelpInfo(HELPINFO* info) {
    // The help callback is optional, and the base class gets the request either way.
    if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(CString(kHelpTopic));
    return CDialog::OnHelpInfo(info);
}

// Handles the clipboard keys before the usual dialog translation sees them. The letters are
// virtual key codes, so Shift and Caps Lock make no difference. Ctrl+Tab goes to the main window,
// whose answer is returned as it is.
BOOL FindDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && GetKeyState(VK_CONTROL) < 0) {
        UINT clipboardMessage = 0;
        switch (msg->wParam) {
        case 'V': clipboardMessage = WM_PASTE; break;
        case 'C': clipboardMessage = WM_COPY; break;
        case 'X': clipboardMessage = WM_CUT; break;
        case VK_TAB: {
            CWnd* main = AfxGetMainWnd();
            return main ? main->PreTranslateMessage(msg) : FALSE;
        }
        default: break;
        }
        if (clipboardMessage) {
            // The combo box's edit is a child of the combo box.
            CWnd* focus = GetFocus();
            CWnd* parent = focus ? focus->GetParent() : nullptr;
            auto holds = [&](const CWnd& field) {
                // The handle is tested first so that a field not yet attached, whose handle is
                // null, can never match.
                return field.m_hWnd && ((focus && focus->m_hWnd == field.m_hWnd) ||
                                        (parent && parent->m_hWnd == field.m_hWnd));
            };
            CWnd* target = holds(stringCombo) ? static_cast<CWnd*>(&stringCombo)
                           : holds(valueEdit) ? static_cast<CWnd*>(&valueEdit)
                                              : nullptr;
            if (target) {
                target->SendMessage(clipboardMessage, 0, 0);
                // Reports the key as handled, so that the edit does not carry out the same action
                // a second time. With the focus elsewhere, the key takes the normal way below.
                return TRUE;
            }
        }
    }
    return CDialog::PreTranslateMessage(msg);
}
