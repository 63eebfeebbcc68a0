/*
 * Writes a combo box's choice to the model on each pick or edit, and commits the database when the
 * field loses the focus.
 */
#include "editors/DbComboBox.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDbComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CDbComboBox, CComboBox)
    ON_CONTROL_REFLECT_EX(CBN_EDITCHANGE, OnCommitReflect)
    ON_CONTROL_REFLECT_EX(CBN_SELENDOK, OnCommitReflect)
    ON_CONTROL_REFLECT_EX(CBN_KILLFOCUS, OnKillFocusReflect)
END_MESSAGE_MAP()

CDbComboBox::~CDbComboBox() { destroyView(); }

void CDbComboBox::getDisplayText(CString& text) {
    text.Empty();
    const int at = GetCurSel();
    if (at >= 0) GetLBText(at, text);
}

BOOL CDbComboBox::OnCommitReflect() {
    if (!refreshing) commit();
    return TRUE;
}

BOOL CDbComboBox::OnKillFocusReflect() {
    // FALSE lets the parent window see the notification too.
    commitDatabase();
    return FALSE;
}

// A missing text gives -1, and SetCurSel(-1) clears the selection.
void CDbComboBox::selectText(const CString& text) { SetCurSel(FindStringExact(-1, text)); }

void CDbComboBox::adjustComboDropWidth() {
    CRect r;
    GetWindowRect(&r);
    int width = r.Width();
    CDC* dc = GetDC();
    CFont* old = dc->SelectObject(GetFont());
    for (int i = 0; i < GetCount(); ++i) {
        CString t;
        GetLBText(i, t);
        width = std::max(width, static_cast<int>(dc->GetTextExtent(t).cx));
    }
    dc->SelectObject(old);
    ReleaseDC(dc);
    // A widest text of 200 pixels, in a narrower control, gives 190; one of 500 gives 340.
    SetDroppedWidth(static_cast<UINT>(std::min(width, 350) - 10));
}
