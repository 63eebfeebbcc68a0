/*
 * Shows one property page at a time for the element reported as selected, as a child dialog that
 * is replaced whole at each selection. The old page goes first, then a row is chosen for the
 * element's class, a factory builds the page and the pane sizes it; with no element, the record
 * selected in the item tree chooses the page instead. The minimum size settled on that way is kept
 * for later resizes, where the base class scrolls if the pane is smaller. Old pages leave through
 * the base class, so one whose command is still running outlives its replacement.
 */
#include "navigators/EmptyDialog.h"

#include <algorithm>

#include "hub/DbManager.h"
#include "document/KelEdiXDoc.h"
#include "hub/ItemInfo.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "hub/NavigatorTrees.h"
#include "navigators/PropertyPages.h"
#include "platform/mfc/afxframe.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"

constexpr UINT IDD_EMPTY_DIALOG = 150;

IMPLEMENT_DYNCREATE(CEmptyDialog, CFramedFormView)

BEGIN_MESSAGE_MAP(CEmptyDialog, CFramedFormView)
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_KEYDOWN()
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CEmptyDialog::CEmptyDialog() : CFramedFormView(IDD_EMPTY_DIALOG) {}

// deletePage may only queue the page while a command runs, so the queue is emptied directly after
// it.
CEmptyDialog::~CEmptyDialog() {
    deletePage();
    deleteRetiredPages();
    destroyView();
}

void CEmptyDialog::deletePage() {
    // Destroying the page unregisters every view inside it before the next view is called.
    CDialog* page = currentDialog;
    // Both fields are cleared before the page goes, so that code reached from its destruction,
    // such as OnSize, finds no current page instead of a dying one.
    currentDialog = nullptr;
    m_dialogClass = nullptr;
    retirePage(page);
}

// The answer is the same for whichever page is asked about: while the manager runs a command, a
// page replaced from inside its own handler is kept until the message loop turns again. Without a
// manager the page is deleted at once.
bool CEmptyDialog::isPageBusy(CDialog*) const {
    DbManager* manager = getDbManager();
    return manager && manager->isCommandRunning();
}

// Without a manager the answer is read-only. The database-wide locks come before the layer state,
// which is looked up for layer content alone; a null element in an editable database gives false.
bool CEmptyDialog::isReadOnlyFor(ODBObject* element) const {
    DbManager* manager = getDbManager();
    if (!manager) return true;
    if (manager->isReadOnly() || manager->isEditBlocked()) return true;
    // Comparam references are layer content too, though not of the layer element class: an inherited
    // one's value belongs to the parent layer.
    const bool layerContent = element && (element->isA(eOmxClass_LayerElement) || (element->isA(eOmxClass_ComparamRef) && element->getParent() &&
                                                               element->getParent()->isA(eOmxClass_DiagLayer)));
    if (layerContent) {
        OmxDiagLayerPtr layer = manager->getCurrentDiagLayer();
        const int state = orvadb::getLayerState(element, layer.get());
        // State 3, an override made in the current layer, stays editable, as does state 1.
        if (state == 2 || state == 4 || state == 5 || state == 6) return true;
    }
    return false;
}

// Leaves currentDialog null when the row's dialog has no factory or the factory makes nothing,
// which onElementSelected tests for. The page is recorded as current before Create, so handlers
// that run while its window is made already find it.
void CEmptyDialog::createPage(const PropertyPageRow& row, ODBObject* element, bool readOnly) {
    const PropertyPageFactory* factory = findPropertyPage(row.dialog);
    if (!factory) return;
    DbManager* manager = getDbManager();
    PropertyPageArgs args;
    args.element = element;
    args.manager = manager;
    // args takes these objects as bare pointers; the locals hold them while the factory and Create
    // run.
    OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    OmxComparamSubsetPtr subset = manager ? manager->getCurrentComparamSubset() : OmxComparamSubsetPtr();
    OmxComparamSpecPtr spec = manager ? manager->getCurrentComparamSpec() : OmxComparamSpecPtr();
    args.layer = layer.get();
    args.subset = subset.get();
    args.spec = spec.get();
    args.readOnly = readOnly;
    args.doc = dynamic_cast<CKelEdiXDoc*>(GetDocument());
    CDialog* page = (*factory)(args);
    if (!page) return;
    currentDialog = page;
    m_dialogClass = row.dialog;
    page->Create(row.templateId, this);
    // A page whose template is larger than its row's minimum is never squeezed below the template:
    // the pane scrolls rather than cut its controls.
    if (page->GetSafeHwnd()) {
        CRect made;
        page->GetWindowRect(&made);
        // The minimum can only grow here: the default 750 by 400 and a template made 900 by 380
        // pixels give 900 by 400.
        minPageWidth = std::max(minPageWidth, static_cast<int>(made.Width()));
        minPageHeight = std::max(minPageHeight, static_cast<int>(made.Height()));
    }
}

void CEmptyDialog::onElementSelected(ODBObject* element) {
    // Start again from the defaults, since createPage only raises the minimum and one large page
    // would otherwise keep later small ones scrolling.
    minPageWidth = kMinWidth;
    minPageHeight = kMinHeight;
    CWnd* focus = CWnd::GetFocus();
    CWnd* navigator = nullptr;
    // Looks from the focused window up through its parents for a navigator tree. The new page may
    // take the focus; the last line gives it back, so browsing by keyboard goes on.
    for (CWnd* w = focus; w && !navigator; w = w->GetParent())
        if (dynamic_cast<CLocationTree*>(w) || dynamic_cast<CItemTree*>(w)) navigator = w;
    deletePage();
    ODBObjectPtr keep(element);
    const bool readOnly = isReadOnlyFor(element);
    DbManager* manager = getDbManager();
    ODB* db = manager ? manager->getDatabase() : nullptr;
    if (!element) {
        if (db) db->setShownElement(u"");
        showCategoryPage();
    } else {
        const PropertyPageRow* row = propertyPageRow(navClassOf(element));
        // A comparam reference gets its page by what it points to, simple or complex. With no
        // target, or one of another class, row becomes null and the pane stays empty.
        if (navClassOf(element) == eOmxClass_ComparamRef) {
            ODBObjectPtr target = static_cast<OmxComparamRef*>(element)->getTargetTarget();
            row = target && target->isA(eOmxClass_Comparam)   ? &comparamValuePageRow(false)
                  : target && target->isA(eOmxClass_ComplexComparam) ? &comparamValuePageRow(true)
                                               : nullptr;
        }
        if (row && findPropertyPage(row->dialog)) {
            // A row without a minWidth keeps both defaults, whatever its minHeight says.
            if (row->minWidth) {
                minPageWidth = row->minWidth;
                minPageHeight = row->minHeight;
            }
            createPage(*row, element->cast(row->castTo) ? element->cast(row->castTo) : element, readOnly);
        }
        if (db) {
            CString id;
            id.Format(u"%u", element->getId());
            db->setShownElement(MString(id.GetString()));
        }
    }
    if (currentDialog) {
        CRect client;
        GetClientRect(&client);
        // OnSize applies the minimum size and the scroll bars to the current page, so it has to
        // run before the page is shown.
        if (currentDialog->GetSafeHwnd()) {
            currentDialog->MoveWindow(0, 0, client.Width(), client.Height(), TRUE);
            OnSize(SIZE_RESTORED, client.Width(), client.Height());
            currentDialog->ShowWindow(SW_SHOW);
        }
    }
    if (navigator && navigator->GetSafeHwnd()) navigator->SetFocus();
}

// The record comes from the item tree of the manager's navigator frame or, when there is none, of
// the nearest child frame around this pane. A record whose kind has no category page leaves the
// pane empty.
void CEmptyDialog::showCategoryPage() {
    DbManager* manager = getDbManager();
    if (!manager) return;
    CChildFrame* frame = manager->getNavigatorFrame();
    if (!frame) {
        for (CWnd* w = GetParent(); w && !frame; w = w->GetParent()) frame = dynamic_cast<CChildFrame*>(w);
    }
    ItemTreeOps* tree = frame ? frame->getItemTree() : nullptr;
    CItemInfo* record = tree ? tree->getSelectedRecord() : nullptr;
    if (!record) return;
    const PropertyPageRow* row = categoryPageRow(static_cast<int>(record->kind));
    if (!row) return;
    const bool readOnly = manager->isReadOnly() || manager->isEditBlocked();
    ODBObject* element = nullptr;
    OmxDiagLayerPtr layer = manager->getCurrentDiagLayer();
    ODBObjectPtr dynSpec;
    // The one category that brings an element with it: the layer's first DynDefinedSpec. Layers
    // other than base and ECU variants get no page; a variant without that child gets the page
    // with a null element.
    if (record->kind == navkind::DynDefinedSpec) {
        if (!layer || (navClassOf(layer.get()) != eOmxClass_BaseVariant && navClassOf(layer.get()) != eOmxClass_EcuVariant)) return;
        dynSpec = ODBObjectPtr(childOfClass(layer.get(), eOmxClass_DynDefinedSpec));
        element = dynSpec.get();
    }
    createPage(*row, element, readOnly);
}

void CEmptyDialog::OnSize(UINT type, int cx, int cy) {
    CFramedFormView::OnSize(type, cx, cy);
    // With no page the scroll range is set to zero and the base runs a second time, so the bars of
    // the last page go; the erase then wipes what that page left on the screen.
    if (!currentDialog) {
        SetScrollSizes(MM_TEXT, SIZE{0, 0});
        CFramedFormView::OnSize(type, cx, cy);
        CClientDC dc(this);
        SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        return;
    }
    placePage(currentDialog, type, cx, cy, minPageWidth, minPageHeight);
}

// A page still busy here is queued on a window that is going away; the destructor empties that
// queue even if the posted message is not delivered.
void CEmptyDialog::OnDestroy() {
    CFramedFormView::OnDestroy();
    deletePage();
}

void CEmptyDialog::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (forwardF4ToOutput(getDbManager(), nChar, nRepCnt, nFlags)) return;
    CFramedFormView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CEmptyDialog::OnContextMenu(CWnd*, CPoint point) {
    DbManager* manager = getDbManager();
    if (CChildFrame* frame = manager ? manager->getNavigatorFrame() : nullptr) frame->showContextMenu(point);
}

// True means that the class of the page handles sub-elements, not that the path was found in it.
bool CEmptyDialog::selectSubElementByPath(LPCTSTR path) {
    if (!currentDialog || !pageSelectsSubElements(m_dialogClass)) return false;
    if (auto* nav = dynamic_cast<PropertyPageNavigation*>(currentDialog)) nav->selectSubElementByPath(path);
    return true;
}
