/*
 * Carries the behaviour element pages share: set-up, the remembered tab, New and Delete on the
 * focused list, moving rows, and one panel that follows a list's row. The page-specific parts come
 * from hooks such as initPage, pageLists, newInList and makeRowPanel; the code here decides when
 * they run and when a step is committed. m_rowObject and m_rowKind record what the row panel
 * shows, and the notices of change, deletion and reload use them to rebuild or drop it. While
 * initPage runs, no row panel is built.
 */
#include "panels/ElementPage.h"

#include <exception>

#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "panels/PanelListColumns.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/history.h"
#include "platform/orvadb/odb.h"

IMPLEMENT_DYNAMIC(CElementPage, CDialog)

BEGIN_MESSAGE_MAP(CElementPage, CDialog)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

void showPageHelp(const char16_t* topic) {
    // A null topic opens the general page, and without a help service the call does nothing.
    if (auto& help = dbHubServices().showHelpTopic) help(CString(topic ? topic : u"Kelmot.chm::/Html/Kelmot.html"));
}

CElementPage::CElementPage(ODBObject* element, DbObjectClass cls, DbManager* manager, bool readOnly, CKelEdiXDoc* doc,
                           const char16_t* tabKey, const char16_t* helpTopic)
    : m_element(element ? element->cast(cls) : nullptr),
      m_manager(manager),
      m_readOnly(readOnly),
      m_doc(doc),
      m_tabKey(tabKey),
      m_helpTopic(helpTopic) {
    // Without a tab key the page neither reads nor stores its last tab.
    if (m_tabKey) m_currentTab = getTabPage(m_tabKey);
    if (m_manager) m_layer = m_manager->getCurrentDiagLayer();
}

CElementPage::~CElementPage() {
    if (m_tabKey) setTabPage(m_tabKey, m_currentTab);
    // The row panel went with its frame (a member of the page).
    destroyView();
}

bool CElementPage::isWritable() const {
    DbManager* manager = getDbManager() ? getDbManager() : m_manager;
    return !m_readOnly && !(manager && (manager->isReadOnly() || manager->isEditBlocked()));
}

namespace {

// The template's naming frame holds every row of the naming panel; a page shows fewer
// (namingFrameHeight). What stands below the template's frame moves up by the rows it lacks, and
// what reaches down to the page's bottom keeps its bottom, so that no blank band is left under
// the last name row.
void closeBandBelowNamingFrame(CDialog& page) {
    CWnd* frame = page.GetDlgItem(IDC_SNLNDESC_FRAME);
    if (!frame) return;
    CRect templateFrame, client, margin(0, 0, 0, 16);
    frame->GetWindowRect(&templateFrame);
    page.ScreenToClient(&templateFrame);
    // The band is the height the template has to spare: a frame of 120 whose naming rows need 90
    // gives 30, and a control at 130 to 150 moves to 100 to 120. Zero or less leaves nothing to
    // close.
    const int band = templateFrame.Height() - namingFrameHeight(page);
    if (band <= 0) return;
    page.GetClientRect(&client);
    // This turns 16 vertical dialog units into pixels for the page's font. A control whose bottom
    // is within that distance of the page's bottom counts as reaching down to it.
    page.MapDialogRect(&margin);
    for (CWnd* child = page.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (child == frame) continue;
        CRect r;
        child->GetWindowRect(&r);
        page.ScreenToClient(&r);
        if (r.top < templateFrame.bottom) continue;
        r.top -= band;
        // The top has already moved up, so a control that keeps its bottom grows by the band
        // instead of moving.
        if (client.bottom - r.bottom > margin.Height()) r.bottom -= band;
        child->MoveWindow(&r, FALSE);
    }
}

}  // namespace

BOOL CElementPage::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_attachFirst) attachToDbManager(this);
    // The constructor's manager is set only when the page has none by now.
    if (!getDbManager() && m_manager) setDbManager(m_manager);
    // Before the page's own layout, so that what it places and grows follows.
    closeBandBelowNamingFrame(*this);
    // A fill may report its current row (the plain comparam list does): the first row's panel
    // is shown once, below.
    m_initialising = true;
    initPage();
    m_initialising = false;
    // The first row is reported by hand, now that m_initialising no longer holds showRowPanel
    // back. An empty list leaves the frame without a panel.
    if (CEditListControl* list = rowPanelList(); list && list->GetItemCount() > 0) {
        list->setCurrentRow(0);
        onListSelection(list->getRowObject(0).get());
    }
    layout.InitItems(this);
    alignItems();
    return TRUE;
}

void CElementPage::alignItems() {
    layout.AlignItems(this);
    afterAlign();
}

bool CElementPage::selectSubElementByPath(LPCTSTR) { return false; }

CSubDialog* CElementPage::rowPanel() const {
    // The cast is needed because rowPanelFrame is not const; nothing is changed through it.
    auto* self = const_cast<CElementPage*>(this);
    CSubDlgFrame* frame = self->rowPanelFrame();
    return frame ? frame->getSubDialog() : nullptr;
}

// ---------------------------------------------------------------- tabs

void CElementPage::insertTabs(std::initializer_list<const char16_t*> captions) {
    int i = 0;
    for (const char16_t* caption : captions) m_tabs.InsertItem(i++, caption);
    // m_currentTab still holds the tab stored by an earlier page with the same key, so the page
    // reopens there.
    m_tabs.SetCurSel(m_currentTab);
    showCurrentTab();
}

void CElementPage::showCurrentTab() {
    if (!m_tabs.GetSafeHwnd()) return;
    int tab = m_tabs.GetCurSel();
    // The control reports -1 when no tab is selected; the first one is taken then.
    if (tab < 0) {
        tab = 0;
        m_tabs.SetCurSel(0);
    }
    // The destructor stores this member and does not ask the control, so it has to follow each
    // change of tab.
    m_currentTab = tab;
    showTabControls(tab);
}

void CElementPage::OnSelchangeTab(NMHDR*, LRESULT* result) {
    showCurrentTab();
    if (result) *result = 0;
}

// ---------------------------------------------------------------- commands

void CElementPage::endEditing() {
    for (CEditListControl* list : pageLists())
        if (list && list->GetSafeHwnd()) list->endEdit(true);
}

CEditListControl* CElementPage::focusedList() {
    // Null entries and lists without a window are passed over.
    for (CEditListControl* list : pageLists())
        if (list && list->GetSafeHwnd() && listHasFocus(*list)) return list;
    return nullptr;
}

void CElementPage::commitStep() {
    DbManager* manager = getDbManager() ? getDbManager() : m_manager;
    if (ODB* db = manager ? manager->getDatabase() : nullptr) db->commit(true);
}

bool CElementPage::runModelOperation(const std::function<void()>& operation) {
    // The leading :: is needed, because the member of the same name hides the free function.
    return ::runModelOperation(getDbManager() ? getDbManager() : m_manager, operation);
}

void CElementPage::onNewCommand() {
    if (!isWritable()) return;
    endEditing();
    CEditListControl* list = focusedList();
    if (!list) return;
    // A New that fails is not committed.
    if (runModelOperation([&] { newInList(*list); })) commitStep();
}

void CElementPage::onDeleteCommand() {
    if (!isWritable()) return;
    endEditing();
    CEditListControl* list = focusedList();
    if (!list) {
        deleteWithoutList();
        return;
    }
    // The objects first: each removal drops its row and moves the rows below it. One step: a
    // removal that fails takes the others back with it.
    const std::vector<ODBObjectPtr> objects = selectedRowObjects(*list);
    if (!runModelOperation([&] {
            for (const ODBObjectPtr& object : objects) removeRowObject(*list, object.get());
        }))
        return;
    // This runs before the commit, so any model change it makes belongs to the same step as the
    // removals.
    afterDelete(*list);
    commitStep();
}

LRESULT CElementPage::moveRows(CEditListControl& list, int step, const MoveOperation& moveUp, const MoveOperation& moveDown) {
    // The selection count is compared here: with two or more rows selected nothing moves.
    if (!isWritable() || list.hasSelection() > 1) return 0;
    // The scope lasts until the return, so it spans the end of the edit, the move and the commit.
    DbManager::CommandScope command(getDbManager() ? getDbManager() : m_manager);
    list.endEdit(true);
    moveSelectedRows(list, step == 1 ? 1 : -1, moveUp, moveDown);
    commitStep();
    return 0;
}

// ---------------------------------------------------------------- row panel

void CElementPage::dropRowPanel() {
    CSubDlgFrame* frame = rowPanelFrame();
    // The record is cleared first, even when there is no frame or panel. A deletion notice that
    // arrives while the panel is being destroyed then finds no row object and returns.
    m_rowObject = ODBObjectPtr();
    m_rowKind = -1;
    if (!frame) return;
    CSubDialog* old = frame->getSubDialog();
    if (!old) return;
    beforePanelDropped(old);
    // The frame lets go of the panel before it is deleted here, so that no pointer to it is left
    // behind.
    frame->subDialog = nullptr;
    if (old->GetSafeHwnd()) old->DestroyWindow();
    delete old;
}

void CElementPage::showRowPanel(ODBObject* object) {
    CSubDlgFrame* frame = rowPanelFrame();
    if (m_initialising || !frame || !frame->GetSafeHwnd()) return;
    // The old panel goes even when the same row is shown again. With a null object, or when
    // makeRowPanel gives none, the frame stays empty and m_rowObject null.
    dropRowPanel();
    if (!object) return;
    CSubDialog* panel = makeRowPanel(object);
    if (!panel) return;
    m_rowObject = ODBObjectPtr(object);
    m_rowKind = rowPanelKind(object);
    frame->createSubDialog(panel, rowPanelTemplate(), m_readOnly);
    ++m_rowPanelsBuilt;
    alignItems();
}

void CElementPage::onListSelection(ODBObject* object) {
    if (object && isPanelRow(object)) showRowPanel(object);
}

void CElementPage::onObjectChanged(ODBObject* object) {
    if (!isWritable() || !object || !m_rowObject || object != m_rowObject.get()) return;
    // As long as the kind stays the same the panel stays too, so an edit made in it does not tear
    // down the controls in use.
    if (rowPanelKind(object) != m_rowKind) showRowPanel(object);
}

void CElementPage::onObjectDeleted(ODBObject* object) {
    // Also on read-only pages: a panel must not outlive what it shows.
    if (!m_rowObject || !object) return;
    bool gone = !m_rowObject->isAttached();
    // The deletion of an ancestor counts as well: if the row object's parent is deleted, the walk
    // upwards reaches it and the panel goes.
    for (ODBObject* o = m_rowObject.get(); o && !gone; o = o->getParent()) gone = o == object;
    if (!gone) return;
    dropRowPanel();
    alignItems();
}

void CElementPage::onReload() {
    // After a reload the panel stays if its row object is still attached.
    if (m_rowObject && !m_rowObject->isAttached()) dropRowPanel();
}

// ---------------------------------------------------------------- navigation, help, size

namespace {
// The row whose element is the path's or holds it: a path names its element by the concrete class
// ("<ParamValue::P>"), which no marker of a base class spells.
int rowHoldingPath(CEditListControl& list, const std::u16string_view path) {
    for (int r = 0; r < list.GetItemCount(); ++r) {
        ODBObjectPtr object = list.getRowObject(r);
        if (!object) continue;
        const MString own = object->getPath();
        // The row's path must be a prefix that ends where an element ends: a row "<ParamValue::P>"
        // holds "<ParamValue::P><Text::T>", because "<" follows the prefix. An empty path would be
        // a prefix of every path, so it is skipped.
        if (own.empty() || path.substr(0, own.size()) != own) continue;
        if (path.size() == own.size() || path[own.size()] == u'<') return r;
    }
    return -1;
}
}  // namespace

bool CElementPage::selectRowByPath(LPCTSTR path, const char16_t* marker, CEditListControl& list, int tab) {
    if (!path) return false;
    const CString name = nameAfterPathMarker(path, marker, 2, false);
    // The name after the marker is tried first; if it is missing or no row carries it, the whole
    // path decides.
    int row = name.IsEmpty() ? -1 : list.findRowByName(name);
    if (row < 0) row = rowHoldingPath(list, std::u16string_view(path));
    if (row < 0) return false;
    // The tab comes to the front before the list takes the focus, as a hidden window is no place
    // for it. A negative tab leaves the tabs alone.
    if (tab >= 0 && m_tabs.GetSafeHwnd()) {
        m_tabs.SetCurSel(tab);
        showCurrentTab();
    }
    list.setCurrentRow(row);
    if (isPanelRow(list.getRowObject(row).get())) showRowPanel(list.getRowObject(row).get());
    list.SetFocus();
    return true;
}

void CElementPage::hostPanel(CSubDlgFrame& frame, UINT frameId, CSubDialog* panel, UINT templateId) {
    frame.SubclassDlgItem(frameId, this);
    // With a null panel the frame is attached but stays empty.
    if (panel) frame.createSubDialog(panel, templateId, m_readOnly);
}

BOOL CElementPage::OnHelpInfo(HELPINFO* info) {
    showPageHelp(m_helpTopic);
    return CDialog::OnHelpInfo(info);
}

void CElementPage::OnSize(UINT type, int cx, int cy) {
    // Default passes the message on with the parameters it came with; the controls are aligned to
    // the new size after that.
    Default();
    alignItems();
}
