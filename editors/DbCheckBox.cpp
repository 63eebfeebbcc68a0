#include "editors/DbCheckBox.h"

IMPLEMENT_DYNAMIC(CDbCheckBox, CButton)

BEGIN_MESSAGE_MAP(CDbCheckBox, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClickedReflect)
END_MESSAGE_MAP()

CDbCheckBox::~CDbCheckBox() { destroyView(); }

BOOL CDbCheckBox::OnClickedReflect() {
    if (refreshing) return TRUE;
    commit();
    if (!hasElement()) {
        // Nothing was written: the box must not claim a state the model does not hold.
        CFlagGuard guard(refreshing);
        SetCheck(GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    }
    return TRUE;
}
