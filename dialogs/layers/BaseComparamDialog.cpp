/*
 * Edits the structure of a complex comparam by pairing a tree with a property panel that is
 * rebuilt for the selected item. The constructor stores its arguments, and OnInitDialog then
 * attaches the controls, records the layout and fills the tree from the borrowed child array.
 * After that, tree selection messages drive showPanelForSelection, which removes the old panel and
 * creates one according to the object's class. The tree's filling flag mutes those messages during
 * bulk changes. Teardown empties the tree before removing the panels, and may run from both
 * OnDestroy and the destructor.
 */
#include "dialogs/layers/BaseComparamDialog.h"

#include "dialogs/layers/ComparameterDialog.h"
#include "dialogs/layers/CplxComparamSubDialog.h"
#include "dialogs/layers/TreeItems.h"
#include "dialogs/layers/resources/resource.h"
#include "hub/DbManager.h"
#include "hub/ItemInfo.h"

namespace {
constexpr DbObjectClass kComplex = eOmxClass_ComplexComparam, kComparam = eOmxClass_Comparam, kSubset = eOmxClass_ComparamSubset;
}  // namespace

IMPLEMENT_DYNAMIC(CBaseComparamDialog, CSubDialog)

BEGIN_MESSAGE_MAP(CBaseComparamDialog, CSubDialog)
    ON_NOTIFY(UDN_DELTAPOS, IDC_BASE_COMPARAM_SPIN, onSpinDelta)
    ON_NOTIFY(TVN_SELCHANGED, IDC_BASE_COMPARAM_TREE, onTreeSelChanged)
    ON_WM_HELPINFO()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CBaseComparamDialog::CBaseComparamDialog(CArray<OmxBaseComparamPtr, OmxBaseComparamPtr>* children,
                                         ODBObjectPtr complexComparam, DbManager* manager, bool readOnly)
    : m_readOnlyFlag(readOnly), m_panelManager(manager), m_element(std::move(complexComparam)), m_children(children) {
    linkLayerResources();
    // The parameter hides the inherited member of the same name, so without this-> the line would
    // assign the parameter to itself. The base class and this class each keep their own flag.
    this->readOnly = readOnly;
}

CBaseComparamDialog::~CBaseComparamDialog() {
    if (m_tree.GetSafeHwnd()) {
        // The flag has to be set before the selection is cleared: otherwise the resulting
        // selection message would make onTreeSelChanged rebuild a panel during teardown.
        m_tree.setFilling(true);
        m_tree.SelectItem(nullptr);
        m_tree.clearAll();
    }
    m_tree.destroyView();
    destroyView();
    destroyPanels();
    m_element = nullptr;
}

void CBaseComparamDialog::DoDataExchange(CDataExchange* dx) {
    CSubDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_BASE_COMPARAM_TREE, m_tree);
    DDX_Control(dx, IDC_BASE_COMPARAM_SPIN, m_spin);
}

BOOL CBaseComparamDialog::OnInitDialog() {
    // The base call runs DoDataExchange, which attaches m_tree and m_spin to their windows; the
    // filling below depends on that.
    CSubDialog::OnInitDialog();
    // Has to come before fillTree, because the tree and the later panels obtain their manager
    // through getDbManager().
    if (m_panelManager && getDbManager() != m_panelManager) setDbManager(m_panelManager);
    layout.AddItem(IDC_BASE_COMPARAM_SPIN, 0, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_BASE_COMPARAM_SPIN, 0, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_BASE_COMPARAM_SPIN, 0, AlignKind::BottomAtBottom, 0);
    layout.AddItem(IDC_BASE_COMPARAM_TREE, IDC_BASE_COMPARAM_SPIN, AlignKind::LeftAtRight, 0);
    layout.AddItem(IDC_BASE_COMPARAM_TREE, IDC_BASE_COMPARAM_SPIN, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_BASE_COMPARAM_TREE, 0, AlignKind::BottomAtBottom, 0);
    layout.AddItem(IDC_BASE_COMPARAM_TREE, 0, AlignKind::WidthPercent, 25, 0);
    // Both frames get the same place, the area right of the tree, since at most one of them holds
    // a panel at a time.
    for (UINT frame : {IDC_BASE_COMPARAM_COMPLEX_FRAME, IDC_BASE_COMPARAM_SIMPLE_FRAME}) {
        layout.AddItem(frame, IDC_BASE_COMPARAM_TREE, AlignKind::LeftAtRight, 0);
        layout.AddItem(frame, IDC_BASE_COMPARAM_SPIN, AlignKind::TopAtTop, 0);
        layout.AddItem(frame, 0, AlignKind::RightAtRight, 0);
        layout.AddItem(frame, 0, AlignKind::BottomAtBottom, 0);
    }
    // The frames must be attached before a selection can be handled, as showPanelForSelection sets
    // their text and creates panels in them.
    m_complexFrame.SubclassDlgItem(IDC_BASE_COMPARAM_COMPLEX_FRAME, this);
    m_comparamFrame.SubclassDlgItem(IDC_BASE_COMPARAM_SIMPLE_FRAME, this);
    fillTree();
    layout.InitItems(this);
    layout.AlignItems(this);
    return TRUE;
}

void CBaseComparamDialog::fillTree() {
    m_tree.setup(nullptr, m_element, getDbManager(), m_readOnlyFlag);
    m_tree.insertRootItem();
    m_tree.setFilling(true);
    if (m_children) fillFromChildren(*m_children);
    // The array belongs to the caller and is valid only during creation, so the pointer is dropped
    // after use. A second fillTree would find no children to add here.
    m_children = nullptr;
    if (m_tree.rootItem()) m_tree.Expand(m_tree.rootItem(), TVE_EXPAND);
    m_tree.setFilling(false);
    m_tree.setOwner(this);
    m_tree.SetFocus();
    if (m_readOnlyFlag) m_tree.SetBkColor(::GetSysColor(COLOR_BTNFACE));
}

// Tries each child as a complex comparam first and then as a simple one; a child that is neither
// is passed over. A complex child also gets its own children inserted beneath it.
void CBaseComparamDialog::fillFromChildren(const CArray<OmxBaseComparamPtr, OmxBaseComparamPtr>& children) {
    for (INT_PTR i = 0; i < children.GetSize(); ++i) {
        const OmxBaseComparamPtr& child = children[i];
        if (OmxComplexComparamPtr complex{child.object()}) {
            m_tree.insertComplexComparamItem(complex, nullptr);
            m_tree.insertChildren(complex);
        } else if (OmxComparamPtr simple{child.object()}) {
            m_tree.insertComparamItem(simple, nullptr);
        }
    }
}

ODBObject* CBaseComparamDialog::complexPanelObject() const {
    return m_complexPanel ? m_complexPanel->complexComparam() : nullptr;
}

ODBObject* CBaseComparamDialog::comparamPanelObject() const {
    return m_comparamPanel ? m_comparamPanel->comparam() : nullptr;
}

// Deletes a panel only while its frame still points to it. The frame's pointer is cleared before
// the window is destroyed, so that the frame cannot delete the same panel again. Both members end
// up null, which makes repeated calls do nothing.
void CBaseComparamDialog::destroyPanels() {
    // A frame that was destroyed has deleted its panel already.
    if (m_complexPanel && m_complexFrame.subDialog == m_complexPanel) {
        if (m_complexPanel->GetSafeHwnd()) m_complexPanel->hideFields();
        m_complexFrame.subDialog = nullptr;
        if (m_complexPanel->GetSafeHwnd()) m_complexPanel->DestroyWindow();
        delete m_complexPanel;
    }
    m_complexPanel = nullptr;
    if (m_comparamPanel && m_comparamFrame.subDialog == m_comparamPanel) {
        if (m_comparamPanel->GetSafeHwnd()) m_comparamPanel->hideFields();
        m_comparamFrame.subDialog = nullptr;
        if (m_comparamPanel->GetSafeHwnd()) m_comparamPanel->DestroyWindow();
        delete m_comparamPanel;
    }
    m_comparamPanel = nullptr;
}

// A parent receives WM_DESTROY before its child windows do, so the tree and the panel still have
// their windows here and can be taken down in order.
void CBaseComparamDialog::OnDestroy() {
    if (m_tree.GetSafeHwnd()) {
        m_tree.setFilling(true);
        m_tree.SelectItem(nullptr);
        m_tree.clearAll();
    }
    destroyPanels();
    CSubDialog::OnDestroy();
}

void CBaseComparamDialog::showPanelForSelection() {
    m_tree.elementSelected = false;
    // Must be read before destroyPanels, which sets both pointers to null.
    const bool hadPanel = m_complexPanel || m_comparamPanel;
    destroyPanels();
    if (hadPanel) {
        Invalidate();
        // Repaints the page at once, so that remains of the old panel do not stay visible while
        // the next one is built.
        if (CWnd* page = GetParent() ? GetParent()->GetParent() : nullptr) page->UpdateWindow();
    }
    m_complexFrame.SetWindowText(u"");
    m_comparamFrame.SetWindowText(u"");
    HTREEITEM item = m_tree.GetSelectedItem();
    CItemInfo* record = m_tree.recordOf(item);
    if (!record) return;
    ODBObject* object = record->getObject();
    if (!object) m_spin.EnableWindow(FALSE);
    if (object && m_tree.itemOf(object)) {
        m_spin.EnableWindow(TRUE);
        DbManager* manager = getDbManager();
        if (object->getClassId() == kComplex) {
            m_complexPanel = new CCplxComparamSubDialog(object, manager, m_readOnlyFlag);
            m_complexFrame.createSubDialog(m_complexPanel, IDD_CPLX_COMPARAM_SUB, m_readOnlyFlag);
        } else if (object->getClassId() == kComparam) {
            // The parent is handed over only if it is a comparam subset; for a comparam nested in
            // a complex one, the panel gets null.
            ODBObject* owner = object->getParent();
            m_comparamPanel = new CComparameterDialog(object, owner && owner->isA(kSubset) ? owner : nullptr, manager,
                                                      m_readOnlyFlag);
            m_comparamFrame.createSubDialog(m_comparamPanel, IDD_COMPARAMETER, m_readOnlyFlag);
        } else {
            layout.AlignItems(this);
            m_tree.SetFocus();
            return;
        }
        m_tree.elementSelected = true;
    } else {
        m_spin.EnableWindow(FALSE);
    }
    // Runs the layout again now that the new panel exists; the focus then returns to the tree so
    // that arrow keys keep moving through it.
    layout.AlignItems(this);
    m_tree.SetFocus();
}

void CBaseComparamDialog::onTreeSelChanged(NMHDR*, LRESULT* result) {
    *result = 0;
    if (!m_tree.isFilling()) showPanelForSelection();
}

// A delta of 1 moves the selected element down and any other value, such as -1, moves it up. In
// read-only mode the click is accepted but changes nothing.
void CBaseComparamDialog::onSpinDelta(NMHDR* header, LRESULT* result) {
    *result = 0;
    if (m_readOnlyFlag) return;
    auto* delta = reinterpret_cast<NMUPDOWN*>(header);
    if (delta->iDelta == 1)
        m_tree.moveSelectedDown();
    else
        m_tree.moveSelectedUp();
}

BOOL CBaseComparamDialog::OnHelpInfo(HELPINFO*) {
    // The help service is an optional hook and is tested before the call; the message counts as
    // handled either way.
    if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(CString(CBaseComparamTree::kHelpTopic));
    return TRUE;
}
