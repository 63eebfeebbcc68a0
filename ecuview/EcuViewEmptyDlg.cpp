/*
 * Keeps at most one page in the pane. A selected record leads to a page row, the row to a factory,
 * and the dialog it makes is given a window, measured and placed. ShowPage drives these steps and
 * first retires the page shown before; m_page, m_pageClass and m_pageSize describe the current
 * page and are shared with the sizing and closing handlers. Read-only state is settled before a
 * page is made, because the page takes it as a constructor argument.
 */
#include "ecuview/EcuViewEmptyDlg.h"

#include "document/KelEdiXDoc.h"
#include "ecuview/EcuViewPages.h"
#include "ecuview/pages/EcuViewBaseDlg.h"
#include "ecuview/pages/EcuViewSnLnDescDialog.h"
#include "ecuview/resources/resource.h"
#include "hub/DbManager.h"
#include "platform/orvadb/odb.h"
#include "hub/ItemInfo.h"
#include "hub/NavigatorTrees.h"
#include "navigators/LocationTree.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/omx.h"

using namespace kelmot::ecu;

IMPLEMENT_DYNCREATE(CECUViewEmptyDlg, CFramedFormView)

BEGIN_MESSAGE_MAP(CECUViewEmptyDlg, CFramedFormView)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
    ON_WM_KEYDOWN()
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CECUViewEmptyDlg::CECUViewEmptyDlg() : CFramedFormView(IDD_ECUVIEW_EMPTY) { linkEcuViewResources(); }

// The current page is handed over before the retired ones are deleted, so that it is not left
// behind.
CECUViewEmptyDlg::~CECUViewEmptyDlg() {
    deletePage();
    deleteRetiredPages();
    destroyView();
}

// The members are cleared first, so a message arriving while the page is retired finds no page.
void CECUViewEmptyDlg::deletePage() {
    CEcuViewBaseDlg* page = m_page;
    m_page = nullptr;
    m_pageClass = nullptr;
    retirePage(page);
}

// The cast holds because makePage, the only source of pages here, returns CEcuViewBaseDlg objects.
bool CECUViewEmptyDlg::isPageBusy(CDialog* page) const {
    DbManager* manager = getDbManager();
    return static_cast<CEcuViewBaseDlg*>(page)->isHandlingMessage() || (manager && manager->isCommandRunning());
}

// Starts from the record's kWizard flag; each later test can only turn the answer to read-only,
// never back. Without a manager it is read-only.
bool CECUViewEmptyDlg::isReadOnlyFor(const CItemInfo& record) const {
    DbManager* manager = getDbManager();
    bool readOnly = (record.flags & CItemInfo::kWizard) == 0;
    ODBObject* object = record.getObject();
    OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    if (object && object->isA(eOmxClass_LayerElement)) {
        const int state = orvadb::getLayerState(object, layer.get());
        if (state == 2 || state == 4 || state == 5) readOnly = true;
    }
    if (object && object->getClassId() == eOmxClass_Dtc) {
        // A DTC is as writable as the DTC-DOP that holds its list.
        ODBObject* list = object->getParent();
        ODBObject* dtcDop = list ? list->getParent() : nullptr;
        if (dtcDop && dtcDop->isA(eOmxClass_LayerElement)) {
            const int state = orvadb::getLayerState(dtcDop, layer.get());
            // Stricter than the test above: state 0 would leave a layer element as its flag says,
            // but locks a DTC.
            if (state != 1 && state != 3) readOnly = true;
        }
    }
    if (!manager || manager->isReadOnly()) readOnly = true;
    return readOnly;
}

// The caption points into the record, so the record must live through the factory call. The page
// returned has no window yet; ShowPage creates it.
CEcuViewBaseDlg* CECUViewEmptyDlg::makePage(const EcuViewPageRow& row, const CItemInfo& record, bool readOnly) {
    DbManager* manager = getDbManager();
    EcuViewPageArgs args;
    args.caption = &record.text;
    args.manager = manager;
    args.readOnly = readOnly;
    OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    ODBObject* object = record.getObject();
    switch (row.element) {
    case EcuViewPageElement::CurrentLayer:
        args.element = layer.get();
        break;
    case EcuViewPageElement::RecordObject:
    case EcuViewPageElement::DataDictionary:
        args.element = object && row.castTo ? object->cast(row.castTo) : object;
        break;
    }
    if (const EcuViewPageFactory* factory = findEcuViewPage(row.pageClass)) return (*factory)(args);
    // An element whose page is not there (yet) shows its names.
    if (row.kind != 1 || !object || !object->isA(eOmxClass_NamedObject)) return nullptr;
    return new CEcuViewSnLnDescDialog(object, readOnly, nullptr);
}

void CECUViewEmptyDlg::ShowPage(CItemInfo* record) {
    CWnd* focus = CWnd::GetFocus();
    CWnd* tree = nullptr;
    // The focus may sit in a child of the tree, so its parents are searched too. This happens
    // before the page changes, as that can move the focus.
    for (CWnd* w = focus; w && !tree; w = w->GetParent())
        if (dynamic_cast<CECUViewTree*>(w)) tree = w;
    deletePage();
    if (auto* doc = dynamic_cast<CKelEdiXDoc*>(GetDocument()); doc && !isReadOnlyView()) doc->commitDatabase();
    const EcuViewPageRow* row = record ? ecuViewPageRow(*record) : nullptr;
    if (row) {
        CEcuViewBaseDlg* page = makePage(*row, *record, isReadOnlyFor(*record));
        if (page) {
            const bool own = findEcuViewPage(row->pageClass) != nullptr;
            // Set before Create, so the host knows its page during creation. If no window results,
            // the handle test below skips placing.
            m_page = page;
            m_pageClass = own ? row->pageClass : ecuViewFallbackPageRow().pageClass;
            page->Create(own ? row->templateId : ecuViewFallbackPageRow().templateId, this);
        }
    }
    if (m_page && m_page->GetSafeHwnd()) {
        // The page never gets less room than its template gives it: the host scrolls instead.
        CRect made, client;
        m_page->GetWindowRect(&made);
        m_pageSize = made.Size();
        GetClientRect(&client);
        placePage(m_page, SIZE_RESTORED, client.Width(), client.Height(), m_pageSize.cx, m_pageSize.cy);
        m_page->ShowWindow(SW_SHOW);
    }
    if (tree && tree->GetSafeHwnd()) tree->SetFocus();
}

void CECUViewEmptyDlg::OnSize(UINT type, int cx, int cy) {
    CFramedFormView::OnSize(type, cx, cy);
    if (m_page && m_page->GetSafeHwnd()) {
        placePage(m_page, type, cx, cy, m_pageSize.cx, m_pageSize.cy);
        return;
    }
    SetScrollSizes(MM_TEXT, SIZE{0, 0});
    // Without a page the background is erased at once, not at the next paint.
    CClientDC dc(this);
    SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
}

BOOL CECUViewEmptyDlg::OnEraseBkgnd(CDC* dc) { return CFramedFormView::OnEraseBkgnd(dc); }

// WM_DESTROY reaches a parent before its children, so the page's window still exists here.
void CECUViewEmptyDlg::OnDestroy() {
    CFramedFormView::OnDestroy();
    deletePage();
}

void CECUViewEmptyDlg::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (forwardF4ToOutput(getDbManager(), nChar, nRepCnt, nFlags)) return;
    CFramedFormView::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Left empty so that a right click does not travel on to the frame, which would open the tree's
// menu.
void CECUViewEmptyDlg::OnContextMenu(CWnd*, CPoint) {}
