#include "editors/TextEdit.h"

IMPLEMENT_DYNAMIC(CTextEdit, CEdit)

BEGIN_MESSAGE_MAP(CTextEdit, CEdit)
    ON_CONTROL_REFLECT_EX(EN_CHANGE, OnChangeReflect)
    ON_CONTROL_REFLECT_EX(EN_KILLFOCUS, OnKillFocusReflect)
END_MESSAGE_MAP()

CTextEdit::~CTextEdit() { destroyView(); }

void CTextEdit::getDisplayText(CString& text) { GetWindowText(text); }

// Ends here: the parent does not see the change.
BOOL CTextEdit::OnChangeReflect() {
    if (!refreshing) commit();
    return TRUE;
}

// Passes on to the parent.
BOOL CTextEdit::OnKillFocusReflect() {
    commitDatabase();
    SetSel(0, 0);
    SendMessage(EM_SCROLLCARET);
    return FALSE;
}
