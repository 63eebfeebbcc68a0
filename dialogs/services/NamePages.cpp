/*
 * Shows an element's names in one embedded panel that takes up the page. CNameOnlyPage does the
 * work, and the derived classes only pass it a class id, a help topic and the choice whether a
 * blocked manager makes the page read-only.
 */
#include "dialogs/services/NamePages.h"

#include "dialogs/services/resources/page_resource.h"
#include "hub/DbManager.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"

IMPLEMENT_DYNAMIC(CNameOnlyPage, CElementPage)
IMPLEMENT_DYNAMIC(CVariableGroupDialog, CNameOnlyPage)
IMPLEMENT_DYNAMIC(CFunctClassDialog, CNameOnlyPage)

CNameOnlyPage::CNameOnlyPage(const PropertyPageArgs& args, DbObjectClass cls, const char16_t* helpTopic,
                             bool blockedIsReadOnly)
    : CElementPage(args.element, cls, args.manager, args.readOnly, args.doc, nullptr, helpTopic),
      m_blockedIsReadOnly(blockedIsReadOnly) {
    linkServicePageResources();
    // These pages take the layer from the pane, the manager from their parents.
    m_layer = OmxDiagLayerPtr(args.layer);
    m_attachFirst = true;
}

// Null when the frame has no sub-dialog or one of another type, so callers must check.
CSnLnDescSubDlg* CNameOnlyPage::namePanel() const { return dynamic_cast<CSnLnDescSubDlg*>(m_nameFrame.getSubDialog()); }

void CNameOnlyPage::initPage() {
    m_nameFrame.SubclassDlgItem(IDC_NAME_FRAME, this);
    // Settled before the panel is created, because the panel and its frame both receive the flag
    // then. It is only ever raised here: a page opened read-only stays so.
    if (DbManager* manager = getDbManager(); m_blockedIsReadOnly && manager)
        if (manager->isReadOnly() || manager->isEditBlocked()) m_readOnly = true;
    m_nameFrame.createSubDialog(new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), false, false, false),
                                IDD_SNLNDESC_SUBDLG, m_readOnly);
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::StretchKeepBottom, 0);
}

// With false, initPage does not consult the manager's read-only and blocked states.
CVariableGroupDialog::CVariableGroupDialog(const PropertyPageArgs& args)
    : CNameOnlyPage(args, eOmxClass_VariableGroup, u"Kelmot.chm::/Html/2726C279AF5B5D45937E283D5D20B161.html", false) {}

CFunctClassDialog::CFunctClassDialog(const PropertyPageArgs& args)
    : CNameOnlyPage(args, eOmxClass_FunctClass, u"Kelmot.chm::/Html/0B82EF64A8FF6A4BB66B21E23F9ABE47.html", true) {}
