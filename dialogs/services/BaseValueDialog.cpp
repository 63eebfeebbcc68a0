/*
 * Builds the panel for a list of base values. An installed factory gets the first try; the plain
 * panel is made when none is installed or when the factory returns null. The template is checked
 * after that, so one registered while the factory ran takes precedence.
 */
#include "dialogs/services/BaseValueDialog.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

IMPLEMENT_DYNAMIC(CBaseValuePanel, CSubDialog)

namespace {
// The stand-in's template, registered only where the real panel brought none.
void ensureTemplate() {
    if (AfxFindDialogTemplate(IDD_BASE_VALUE)) return;
    static const AFX_DLGITEM items[] = {
        RcControl(u"", IDC_BASE_VALUE_SPIN, u"msctls_updown32", UDS_ARROWKEYS | WS_TABSTOP, 2, 2, 10, 14),
    };
    AfxRegisterDialogTemplate({IDD_BASE_VALUE, u"", 0, 0, 300, 120, DS_SETFONT | DS_CONTROL | WS_CHILD, WS_EX_CONTROLPARENT,
                               u"MS Sans Serif", 8, items, AFX_DIALOG_ITEMS_COUNT(items)});
}
}  // namespace

CBaseValuePanel::CBaseValuePanel(BaseValueArray* values, ODBObjectPtr* owner, DbManager* manager, bool readOnly)
    : m_owner(owner ? *owner : ODBObjectPtr()), m_manager(manager) {
    this->readOnly = readOnly;
    // The entries are copied into the panel's own vector; a null array leaves it empty.
    if (values)
        for (INT_PTR i = 0; i < values->GetSize(); ++i) m_values.push_back(values->GetAt(i));
}

CBaseValuePanel::~CBaseValuePanel() = default;

BaseValueDialogFactory& baseValueDialogFactory() {
    // A function-local static is constructed on first use, so code that installs a maker during
    // static initialisation finds it ready.
    static BaseValueDialogFactory factory;
    return factory;
}

CBaseValuePanel* createBaseValueDialog(BaseValueArray* values, ODBObjectPtr* owner, DbManager* manager, bool readOnly) {
    CBaseValuePanel* panel = nullptr;
    if (auto& make = baseValueDialogFactory()) panel = make(values, owner, manager, readOnly);
    if (!panel) panel = new CBaseValuePanel(values, owner, manager, readOnly);
    ensureTemplate();
    return panel;
}
