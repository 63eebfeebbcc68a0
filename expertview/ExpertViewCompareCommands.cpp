// Object compare: the left side kept in the frame, compared with the element selected now in the
// external compare tool. The left side goes after every compare.
#include "document/CompareTool.h"
#include "expertview/ExpertViewFrame.h"
#include "hub/DbManager.h"
#include "lists/EditListControl.h"
#include "platform/mfc/afxmenu.h"

bool CExpertViewFrame::hasCompareLeftSide() const {
    // Deleted or taken back by Undo: nothing the tool could find any more.
    return m_compareLeftSide && m_compareLeftSide->isAttached();
}

void CExpertViewFrame::OnSelectLeftSideToCompare() {
    DbManager* manager = getDbManager();
    setCompareLeftSide(manager ? manager->getDescriptionObject().get() : nullptr);
}

void CExpertViewFrame::OnSelectObjectToCompareTo() {
    DbManager* manager = getDbManager();
    ODBObjectPtr right = manager ? manager->getDescriptionObject() : ODBObjectPtr();
    if (right && hasCompareLeftSide())
        compareObjectsExternally(manager, CString(m_compareLeftSide->getPath()), CString(right->getPath()));
    setCompareLeftSide(nullptr);
}

namespace {

// The focused edit list decides instead of the selected element.
CEditListControl* focusedEditList() { return dynamic_cast<CEditListControl*>(CWnd::GetFocus()); }

}  // namespace

void CExpertViewFrame::OnUpdateSelectLeftSideToCompare(CCmdUI* cmdUI) {
    DbManager* manager = getDbManager();
    if (CEditListControl* list = focusedEditList()) cmdUI->Enable(list->hasSelection() != 0);
    else cmdUI->Enable(manager && manager->getDescriptionObject());
}

void CExpertViewFrame::OnUpdateSelectObjectToCompareTo(CCmdUI* cmdUI) {
    DbManager* manager = getDbManager();
    bool enable = hasCompareLeftSide();
    if (CEditListControl* list = focusedEditList()) enable = enable && list->hasSelection();
    else enable = enable && manager && manager->getDescriptionObject();
    cmdUI->Enable(enable);
    if (!enable) {
        // A menu shows no compare item without a left side.
        if (CMenu* menu = cmdUI->m_pMenu; menu && menu->DeleteMenu(cmdUI->m_nID, MF_BYCOMMAND)) {
            --cmdUI->m_nIndex;
            cmdUI->m_nIndexMax = menu->GetMenuItemCount();
        }
        return;
    }
    if (OmxNamedObjectPtr named = m_compareLeftSide) {
        CString text;
        text.Format(u"Compare to \"%s\"", CString(named->getShortName()).GetString());
        cmdUI->SetText(text);
    }
}
