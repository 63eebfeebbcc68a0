/*
 * Shows the details of one table row on four tabs: functional classes in a tree, state transitions
 * and preconditions in two lists, and the audience in a sub-dialog. OnInitDialog puts them in one
 * place and showTabPage makes one of them visible. New and Delete act on the control that has the
 * focus, change m_row and end in commitStep. The tree is a picture of the row's class references:
 * it is rebuilt after such a change, while m_records owns the data behind its items and
 * m_unresolved keeps the references that have no target.
 */
#include "dialogs/dataobjects/TableRowPropsDialog.h"
#include "editors/reference/RefEdit.h"
#include "lists/ReferenceLists.h"
#include "hub/ModelOperation.h"

#include "appconfig/settings.h"
#include "dialogs/dataobjects/resources/table_unit_resource.h"
#include "editors/reference/RefFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "hub/DbManager.h"
#include "hub/ItemInfo.h"
#include "navigators/ElementImages.h"
#include "panels/AudienceDialog.h"
#include "panels/FunctClassTreeKeys.h"
#include "panels/PanelFunctions.h"
#include "panels/PanelListColumns.h"
#include "panels/PanelSelectors.h"
#include "panels/resources/audience_resource.h"
#include "platform/orvadb/odb.h"

IMPLEMENT_DYNAMIC(CTableRowPropsDialog, CSubDialog)

BEGIN_MESSAGE_MAP(CTableRowPropsDialog, CSubDialog)
    ON_NOTIFY(TCN_SELCHANGE, IDC_ROW_TABS, OnSelchangeTab)
    ON_NOTIFY(TVN_KEYDOWN, IDC_ROW_FUNCT_CLASSES, OnKeydownTree)
END_MESSAGE_MAP()

namespace tablerowpanel {
constexpr DbObjectClass kFunctClass = eOmxClass_FunctClass;
constexpr const char16_t* kTabKey = u"TableRowProps";
}  // namespace tablerowpanel

CTableRowPropsDialog::CTableRowPropsDialog(ODBObject* row, DbManager* manager, bool readOnly, bool referencedRow)
    : m_row(row), m_manager(manager), m_referencedRow(referencedRow) {
    linkTableUnitResources();
    // The parameter hides the member of the same name, hence this->.
    this->readOnly = readOnly;
    // The destructor stores the tab under the same key, so a new panel opens where the last one
    // was left.
    m_currentTab = getTabPage(tablerowpanel::kTabKey);
}

// The tree items hold plain pointers to the objects in m_records. The items therefore go first,
// the root with DeleteAllItems, and the records after them.
CTableRowPropsDialog::~CTableRowPropsDialog() {
    setTabPage(tablerowpanel::kTabKey, m_currentTab);
    clearFunctClassTree();
    if (m_tree.GetSafeHwnd()) m_tree.DeleteAllItems();
    m_records.clear();
    destroyView();
}

// The audience frame is missing here because OnInitDialog attaches it itself.
void CTableRowPropsDialog::DoDataExchange(CDataExchange* dx) {
    CSubDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ROW_FUNCT_CLASSES, m_tree);
    DDX_Control(dx, IDC_ROW_TABS, m_tabs);
    DDX_Control(dx, IDC_ROW_STATE_TRANSITIONS, m_stateTransitions);
    DDX_Control(dx, IDC_ROW_PRECONDITIONS, m_preConditions);
}

// Asked anew for each command, so a database that becomes read-only while the panel is open is
// respected. Without a manager, the answer rests on the lock and on having a row.
bool CTableRowPropsDialog::writable() const {
    DbManager* manager = getDbManager() ? getDbManager() : m_manager;
    return !isLocked() && m_row && !(manager && (manager->isReadOnly() || manager->isEditBlocked()));
}

void CTableRowPropsDialog::commitStep() {
    DbManager* manager = getDbManager() ? getDbManager() : m_manager;
    // Without a manager or a database nothing is committed.
    if (ODB* db = manager ? manager->getDatabase() : nullptr) db->commit(true);
}

BOOL CTableRowPropsDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    // The manager is set before the lists are initialised, since they take it from getDbManager.
    if (!getDbManager() && m_manager) setDbManager(m_manager);
    layout.AddItem(IDC_ROW_TABS, 0, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_ROW_TABS, 0, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_ROW_TABS, 0, AlignKind::RightAtRight, 0);
    layout.AddItem(IDC_ROW_FUNCT_CLASSES, IDC_ROW_TABS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_ROW_FUNCT_CLASSES, IDC_ROW_TABS, AlignKind::TopAtBottom, 0);
    layout.AddItem(IDC_ROW_FUNCT_CLASSES, 0, AlignKind::RightAtRight, 0);
    layout.AddItem(IDC_ROW_FUNCT_CLASSES, 0, AlignKind::BottomAtBottom, 0);
    // The other three follow the tree in position and size, so its rules alone fix the area they
    // share.
    for (unsigned id : {IDC_ROW_STATE_TRANSITIONS, IDC_ROW_PRECONDITIONS, IDC_ROW_AUDIENCE}) {
        layout.AddItem(id, IDC_ROW_FUNCT_CLASSES, AlignKind::LeftAtLeft, 0);
        layout.AddItem(id, IDC_ROW_FUNCT_CLASSES, AlignKind::TopAtTop, 0);
        layout.AddItem(id, IDC_ROW_FUNCT_CLASSES, AlignKind::WidthOf, 0);
        layout.AddItem(id, IDC_ROW_FUNCT_CLASSES, AlignKind::HeightOf, 0);
    }

    const bool locked = isLocked();
    m_audienceFrame.SubclassDlgItem(IDC_ROW_AUDIENCE, this);
    // Without a row or an audience the sub-dialog is made with a null object.
    OmxAudiencePtr audience = m_row ? m_row->getAudience() : OmxAudiencePtr();
    m_audienceFrame.createSubDialog(new CAudienceDialog(audience.object(), locked), IDD_AUDIENCE, locked);

    m_tree.SetImageList(getElementImageList(), TVSIL_NORMAL);
    // The root is inserted once and stays; clearFunctClassTree removes just its children.
    m_root = insertItem(nullptr, u"Functional classes", CItemInfo::kNew | CItemInfo::kNotDeletable, nullptr);
    fillFunctClassTree();

    DbManager* manager = getDbManager();
    // Both lists have the same three columns and differ in name, row class and editors. The rows
    // are filled in afterwards, when the columns are finished.
    auto setup = [&](CEditListControl& list, const char16_t* name, DbObjectClass rowClass, const char16_t* refCaption,
                     CWnd* refEditor, CWnd* paramEditor, CWnd* valueEditor) {
        list.init(manager, name, rowClass);
        addEditorColumn(list, refCaption, refEditor);
        addEditorColumn(list, u"InParamIf", paramEditor);
        addEditorColumn(list, u"Value", valueEditor);
        list.finishColumnSetup();
        list.m_allowCopy = list.m_allowCut = list.m_allowPaste = false;
    };
    setup(m_stateTransitions, u"IDC_LIST_STATETRANSITIONREFS", 346, u"StateTransitionRef",
          new CStateTransitionRefRefCtrl<OmxStateTransitionRef>, new CInParamIfRefRefCtrl<OmxStateTransitionRef>,
          new CValueStringEdit<OmxStateTransitionRef>);
    m_stateTransitions.fillFromParent(m_row);
    m_stateTransitions.setReadOnly(locked);
    setup(m_preConditions, u"IDC_LIST_PRECONDITIONSTATEREFS", 345, u"StateRef",
          new CStateRefRefCtrl<OmxPreConditionStateRef>, new CInParamIfRefRefCtrl<OmxPreConditionStateRef>,
          new CValueStringEdit<OmxPreConditionStateRef>);
    m_preConditions.fillFromParent(m_row);
    m_preConditions.setReadOnly(locked);

    int i = 0;
    // The captions have to keep the order of the control ids in showTabPage, which pairs them by
    // index.
    for (const char16_t* caption : {u"Functional classes", u"StateTransitionRefs", u"PreConditionStateRefs", u"Audience"})
        m_tabs.InsertItem(i++, caption);
    m_tabs.SetCurSel(m_currentTab);
    showTabPage();
    layout.InitItems(this);
    layout.AlignItems(this);
    return TRUE;
}

HTREEITEM CTableRowPropsDialog::insertItem(HTREEITEM parent, const CString& text, uint32_t flags, ODBObject* functClass) {
    const int image = getElementImageIndex(tablerowpanel::kFunctClass);
    HTREEITEM item = parent ? m_tree.InsertItem(text, image, image, parent) : m_tree.InsertItem(text, image, image);
    // The record stays at its address when its unique_ptr moves into the map, so the pointer
    // stored in the item remains valid until the entry is erased.
    auto info = std::make_unique<CItemInfo>(parent ? 1 : 2, text, functClass);
    info->flags = flags;
    m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(info.get()));
    m_records[item] = std::move(info);
    return item;
}

// Null for an item without a record.
CItemInfo* CTableRowPropsDialog::itemRecord(HTREEITEM item) const {
    auto it = m_records.find(item);
    return it == m_records.end() ? nullptr : it->second.get();
}

void CTableRowPropsDialog::clearFunctClassTree() {
    if (!m_root || !m_tree.GetSafeHwnd()) return;
    // The first child is taken until none is left. The item is deleted before its record, so no
    // item points to freed data; afterwards the handle serves only as a key for the two maps.
    while (HTREEITEM child = m_tree.GetChildItem(m_root)) {
        m_tree.DeleteItem(child);
        m_records.erase(child);
        m_unresolved.erase(child);
    }
}

void CTableRowPropsDialog::fillFunctClassTree() {
    clearFunctClassTree();
    // Without a row the tree shows the root alone.
    for (uint32_t i = 0; m_row && i < m_row->getFunctClassRefsCount(); ++i) {
        OmxFunctClassPtr fc(m_row->getFunctClassRefsTarget(i));
        if (!fc) {
            // Shown as a reference field shows it, so that it can be deleted.
            ODBReferencePtr ref = m_row->getFunctClassRefs(i);
            // The item has no object; its entry in m_unresolved is what Enter and Delete use to
            // reach the reference. A reference without a target in another state gets no item.
            if (ref && ref->getState() == ODBReference::Unresolved)
                m_unresolved[insertItem(m_root, CRefEdit::fieldText(ref.get()), CItemInfo::kNew, nullptr)] = ref;
            continue;
        }
        OmxDiagLayerPtr layer(fc->getParent());
        CString text;
        // A class Door in the layer Body reads "Door  [Body]"; without a layer the brackets stay
        // empty.
        text.Format(u"%s  [%s]", CString(fc->getShortName().c_str()).GetString(),
                    layer ? CString(layer->getShortName().c_str()).GetString() : u"");
        insertItem(m_root, text, CItemInfo::kNew, fc.object());
    }
    m_tree.Expand(m_root, TVE_EXPAND);
    // A disabled tree takes no keyboard input, so neither Enter nor Delete starts from it.
    if (isLocked()) m_tree.EnableWindow(FALSE);
}

void CTableRowPropsDialog::showTabPage() {
    if (!m_tabs.GetSafeHwnd()) return;
    int tab = m_tabs.GetCurSel();
    // With no tab selected, for example after a stored index that does not fit, the first one is
    // taken.
    if (tab < 0) {
        tab = 0;
        m_tabs.SetCurSel(0);
    }
    // Kept for the destructor, which stores it.
    m_currentTab = tab;
    const unsigned shared[] = {IDC_ROW_FUNCT_CLASSES, IDC_ROW_STATE_TRANSITIONS, IDC_ROW_PRECONDITIONS, IDC_ROW_AUDIENCE};
    for (int i = 0; i < 4; ++i)
        if (CWnd* w = GetDlgItem(shared[i])) w->ShowWindow(i == tab ? SW_SHOW : SW_HIDE);
}

void CTableRowPropsDialog::OnSelchangeTab(NMHDR*, LRESULT* result) {
    showTabPage();
    if (result) *result = 0;
}

void CTableRowPropsDialog::OnKeydownTree(NMHDR* header, LRESULT* result) {
    // onDeleteCommand makes its own checks for write access, focus and selected item.
    if (isDeleteKeyDown(header)) onDeleteCommand();
    if (result) *result = 0;
}

BOOL CTableRowPropsDialog::PreTranslateMessage(MSG* msg) {
    // Enter on an unresolved class lets the user choose its target again; on other items it takes
    // the usual way through the base class.
    if (isEnterIn(msg, m_tree)) {
        HTREEITEM item = m_tree.GetSelectedItem();
        auto unresolved = item ? m_unresolved.find(item) : m_unresolved.end();
        if (unresolved != m_unresolved.end()) {
            if (writable()) {
                // Held by value, because rebuilding the tree erases the entry that the iterator
                // points to.
                const ODBReferencePtr holder = unresolved->second;
                // Committed only if the choice succeeded, while the tree is rebuilt in both cases.
                if (chooseFunctClassAgain(m_row.object(), holder.get(), m_manager)) commitStep();
                fillFunctClassTree();
            }
            // The key is used up even if the row is not writable, so it does not reach the
            // dialog's default handling.
            return TRUE;
        }
    }
    return CSubDialog::PreTranslateMessage(msg);
}

// CTableDialog calls this just before it drops the panel. The window checks allow for controls
// that were not created.
void CTableRowPropsDialog::hideControls() {
    for (CWnd* w : {static_cast<CWnd*>(&m_tree), static_cast<CWnd*>(&m_tabs), static_cast<CWnd*>(&m_stateTransitions),
                    static_cast<CWnd*>(&m_preConditions), static_cast<CWnd*>(&m_audienceFrame)})
        if (w->GetSafeHwnd()) w->ShowWindow(SW_HIDE);
}

bool CTableRowPropsDialog::treeHasFocus() const {
    CWnd* focus = CWnd::GetFocus();
    // Window handles are compared, so the result does not depend on which CWnd object GetFocus
    // returns.
    return focus && m_tree.GetSafeHwnd() && focus->GetSafeHwnd() == m_tree.GetSafeHwnd();
}

void CTableRowPropsDialog::onNewCommand() {
    if (!writable()) return;
    if (listHasFocus(m_stateTransitions)) {
        // An open cell editor is finished before the list gets a new row.
        m_stateTransitions.endEdit(true);
        m_row->appendStateTransitionRefs();
    } else if (listHasFocus(m_preConditions)) {
        m_preConditions.endEdit(true);
        m_row->appendPreConditionStateRefs();
    } else if (treeHasFocus()) {
        HTREEITEM item = m_tree.GetSelectedItem();
        // New works on the root or on a class directly below it, and does nothing without a
        // selection.
        if (!item || (item != m_root && m_tree.GetParentItem(item) != m_root)) return;
        OmxFunctClassPtr fc;
        // A cancelled choice returns before the row is changed and before the commit.
        if (!callSelectFunctClass(m_row.object(), fc, getDbManager()) || !fc) return;
        m_row->addFunctClassRefs(fc.object());
        fillFunctClassTree();
    } else {
        // With the focus elsewhere nothing was changed, so the commit below is skipped.
        return;
    }
    commitStep();
}

void CTableRowPropsDialog::onDeleteCommand() {
    if (!writable()) return;
    // The loop runs over the selected objects instead of row numbers, which shift as rows are
    // removed.
    auto removeRows = [](CEditListControl& list, auto&& remove) {
        list.endEdit(true);
        for (const ODBObjectPtr& o : selectedRowObjects(list)) remove(o.get());
    };
    if (listHasFocus(m_stateTransitions)) {
        removeRows(m_stateTransitions, [this](ODBObject* o) { m_row->removeStateTransitionRefs(o); });
    } else if (listHasFocus(m_preConditions)) {
        removeRows(m_preConditions, [this](ODBObject* o) { m_row->removePreConditionStateRefs(o); });
    } else if (treeHasFocus()) {
        // Only with the tree focused: a Delete meant for one of the page's grids removes no class.
        HTREEITEM item = m_tree.GetSelectedItem();
        // The root stands for the whole group and cannot be deleted.
        if (!item || item == m_root || m_tree.GetParentItem(item) != m_root) return;
        CItemInfo* record = itemRecord(item);
        ODBObject* fc = record ? record->getObject() : nullptr;
        auto unresolved = m_unresolved.find(item);
        // Without a target there is no class to compare by, so the reference itself is taken out
        // of its list. If that operation fails, the tree stays as it is and nothing is committed.
        if (!fc && unresolved != m_unresolved.end()) {
            if (!runModelOperation(m_manager, [&] { requireWritten(m_manager, removeFromReferenceList(unresolved->second.get())); }))
                return;
            fillFunctClassTree();
            commitStep();
            return;
        }
        if (!fc) return;
        // The class is removed by its index in the row. With the references A, B, B, deleting
        // either B finds index 1 first and removes that one; the break leaves the other B in
        // place.
        for (uint32_t i = 0; i < m_row->getFunctClassRefsCount(); ++i)
            if (m_row->getFunctClassRefsTarget(i).get() == fc) {
                m_row->removeFunctClassRefs(i);
                break;
            }
        // Rebuilt from the row, so the tree shows the references that are left.
        fillFunctClassTree();
    } else {
        return;
    }
    commitStep();
}
