#include "dialogs/layers/LinkComparamRefsPage.h"

#include "appconfig/settings.h"
#include "dialogs/layers/BaseValueDialog.h"
#include "dialogs/layers/BaseValueHost.h"
#include "dialogs/layers/ReferenceRows.h"
#include "dialogs/layers/resources/resource.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/text/NameFamilies.h"
#include "editors/typed/TypedValue.h"
#include "hub/SuspendedNotifications.h"
#include "panels/PanelListColumns.h"
#include "panels/PanelSelectors.h"
#include "platform/orvadb/comparam_values.h"

IMPLEMENT_DYNAMIC(CLinkComparamRefsPage, CElementPage)

namespace {
constexpr DbObjectClass kLinkComparamRef = eOmxClass_LinkComparamRef, kComplexComparam = eOmxClass_ComplexComparam;
}  // namespace

ODBObjectPtr linkComparamRefCell(ODBObject* row, int column, bool create) {
    auto* ref = omxCast<OmxLinkComparamRef>(row);
    if (!ref) return ODBObjectPtr(row);
    switch (column) {
    case 0: return ref->getTargetTarget();
    case 1:
    case 2: {
        OmxNamedObjectPtr comparam(ref->getTargetTarget().get());
        return comparam ? ODBObjectPtr(comparam->getLongName()) : ODBObjectPtr();
    }
    case 3: return create ? ODBObjectPtr(ref->getOrCreateDescription()) : ODBObjectPtr(ref->getDescription());
    default: return ODBObjectPtr(row);
    }
}

void addLinkComparamRefColumns(CEditListControl& list, bool complex, bool readOnly, DbManager* manager,
                               const char16_t* tiHeader) {
    const COLORREF grey = kReferenceListBack;
    CWnd* shortName = complex ? static_cast<CWnd*>(new CShortNameStringEdit<OmxComplexComparam>)
                              : static_cast<CWnd*>(new CShortNameStringEdit<OmxComparam>);
    addEditorColumn(list, u"ShortName", shortName, kColSupplied, true, false, grey);
    addEditorColumn(list, u"LongName", new CContentStringEdit<OmxText>, kColSupplied, true, false, grey);
    addEditorColumn(list, tiHeader, new CTiStringEdit<OmxText>, kColSupplied, true,
                    isRavelleRuleSet(), grey);
    addEditorColumn(list, u"Description", new CDescriptionEditDlg(&list, 3, readOnly, manager));
    if (!complex) addEditorColumn(list, u"Value", new CValueAnyValueEdit<OmxLinkComparamRef>);
}

CBaseValueDialog* CLinkComparamRefsPage::valuePanel() const {
    CSubDlgFrame* frame = const_cast<CLinkComparamRefsPage*>(this)->rowPanelFrame();
    return frame ? dynamic_cast<CBaseValueDialog*>(frame->getSubDialog()) : nullptr;
}

UINT CLinkComparamRefsPage::rowPanelTemplate() const { return IDD_BASE_VALUE; }

void CLinkComparamRefsPage::setupComparamRefsList(CEditListControl& list, const char16_t* name, bool complex,
                                                  const std::function<void()>& fill) {
    DbManager* manager = getDbManager();
    list.init(manager, name, kLinkComparamRef);
    addLinkComparamRefColumns(list, complex, m_readOnly, manager, complex ? complexTiHeader() : u"TI (LongName)");
    // Rows in the link's order of references.
    list.setSortDisabled(true);
    list.finishColumnSetup();
    fill();
    list.setReadOnly(!isWritable());
}

bool CLinkComparamRefsPage::isPanelRow(ODBObject* object) {
    auto* ref = omxCast<OmxLinkComparamRef>(object);
    if (!ref || object->getParent() != m_element.get()) return false;
    ODBObjectPtr target = ref->getTargetTarget();
    return target && target->isA(kComplexComparam);
}

CSubDialog* CLinkComparamRefsPage::makeRowPanel(ODBObject* reference) {
    return newReferenceValuePanel(reference, getDbManager(), m_readOnly);
}

void CLinkComparamRefsPage::onListSelection(ODBObject* object) {
    if (!omxCast<OmxLinkComparamRef>(object) || object->getParent() != m_element.get()) return;
    if (isPanelRow(object)) {
        showRowPanel(object);
        return;
    }
    // Another reference: the value of the first complex one stays in view.
    CEditListControl& complex = complexRefsList();
    if (complex.GetSafeHwnd() && complex.GetItemCount() > 0) {
        complex.setCurrentRow(0);
        ODBObjectPtr first = complex.getRowObject(0);
        if (isPanelRow(first.get())) showRowPanel(first.get());
    }
}

void CLinkComparamRefsPage::onObjectDeleted(ODBObject* object) {
    // The value panel goes with its reference whatever has the focus (undo, another window), also
    // on a read-only page: it must not show what is gone.
    const bool shown = rowPanelObject() != nullptr;
    CElementPage::onObjectDeleted(object);
    if (shown && !rowPanelObject()) emptyValueFrame();
}

void CLinkComparamRefsPage::emptyValueFrame() {
    dropRowPanel();
    layout.AlignItems(this);
    Invalidate();
    UpdateWindow();
    showCurrentTab();
}

void CLinkComparamRefsPage::newComparamReference(CEditListControl& list) {
    DbManager* manager = getDbManager();
    if (&list == &simpleRefsList()) {
        OmxComparamPtr chosen;
        if (!callSelectComparam(chosen, m_element.get(), manager) || !chosen) return;
        OmxLinkComparamRefPtr ref;
        {
            // Announced once, complete: the grids refill once, with the target set.
            SuspendedNotifications quiet(manager);
            ref = appendLinkComparamRef();
            if (ref) ref->setTargetTarget(chosen.object());
        }
        if (!ref) return;
        if (manager) manager->objectInserted(ref.object());
        if (list.GetItemCount() > 0) list.setCurrentRow(list.GetItemCount() - 1);
        return;
    }
    if (&list != &complexRefsList()) return;
    OmxComplexComparamPtr chosen;
    if (!callSelectComplexComparam(chosen, m_element.get(), manager) || !chosen) return;
    OmxLinkComparamRefPtr ref = appendLinkComparamRef();
    if (!ref) return;
    ref->setTargetTarget(chosen.object());
    // The insertion refilled the grids while the target was not set yet.
    if (rowOfObject(list, ref.object()) < 0) list.setRowForObject(ref.object(), 1);
    list.setCurrentRow(list.GetItemCount() - 1);
    dropRowPanel();
    // The new reference starts with the comparam's default values, all in one complex value;
    // without defaults the value panel makes the structure on the first input.
    orvadb::flattenDefaultComplexValues(ref.object(), chosen.object());
    showRowPanel(ref.object());
}

void CLinkComparamRefsPage::removeComparamReference(ODBObject* object) {
    // The grids drop the row on the deletion event.
    if (object && object->isA(kLinkComparamRef) && object->getParent() == m_element.get())
        removeLinkComparamRef(object);
}

void CLinkComparamRefsPage::afterDelete(CEditListControl& list) {
    // Deleting complex references empties the value frame, also where the grid made another row
    // current on the way.
    if (&list == &complexRefsList()) emptyValueFrame();
}
