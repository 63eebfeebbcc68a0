// The ECU-View frame: creation with the choice of its ECU, placement, focus and closing.
#include "ecuview/EcuViewFrame.h"

#include <algorithm>

#include "appconfig/profilenames.h"
#include "appconfig/settings.h"
#include "document/KelEdiXDoc.h"
#include "ecuview/EcuViewEmptyDlg.h"
#include "ecuview/EcuViewSelectEcuDlg.h"
#include "ecuview/EcuViewTreeView.h"
#include "ecuview/resources/resource.h"
#include "expertview/ExpertViewFrame.h"
#include "expertview/FramePlacement.h"
#include "expertview/PaneSplits.h"
#include "expertview/resources/resource.h"
#include "hub/DbManager.h"
#include "platform/orvadb/odb.h"
#include "hub/ItemInfo.h"
#include "hub/OutputView.h"
#include "platform/orvadb/layers.h"
#include "navigators/DescriptionView.h"

CObject* CEcuViewChildFrame::CreateObject() { return new CEcuViewChildFrame; }
// Written out instead of using IMPLEMENT_DYNCREATE, which would register the C++ class name; a
// lookup by "CECUViewFrame" needs this string unchanged. The schema 0xFFFF marks the class as not
// serializable.
const CRuntimeClass CEcuViewChildFrame::classCEcuViewChildFrame = {
    "CECUViewFrame", static_cast<int>(sizeof(CEcuViewChildFrame)), 0xFFFF, CEcuViewChildFrame::CreateObject,
    RUNTIME_CLASS(CMDIChildWnd), nullptr};
// Links the class into the module's list at start-up, which the macro would otherwise do; a search
// by name goes through that list.
static AFX_CLASSINIT kelmot_classinit_CEcuViewChildFrame(RUNTIME_CLASS(CEcuViewChildFrame));
CRuntimeClass* CEcuViewChildFrame::GetRuntimeClass() const { return RUNTIME_CLASS(CEcuViewChildFrame); }

using namespace kelmot::ev;
namespace names = kelmot::names;

// The DTC object and error memory commands share one handler, and the commands that create
// something in a layer share one state test.
BEGIN_MESSAGE_MAP(CEcuViewChildFrame, CMDIChildWnd)
    ON_WM_SETFOCUS()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_CONTEXTMENU()
    ON_WM_SIZE()
    ON_COMMAND(ID_NEW_DATA, OnNewData)
    ON_UPDATE_COMMAND_UI(ID_NEW_DATA, OnUpdateNewData)
    ON_COMMAND(ID_NEW_SERVICE, OnCreateEmptyService)
    ON_COMMAND(kelmot::ecu::ID_NEW_DTC_OBJECT, OnNewDtcObject)
    ON_COMMAND(ID_NEW_ERROR_MEMORY, OnNewDtcObject)
    ON_COMMAND(kelmot::ecu::ID_NEW_ENV_DATA_DESC, OnNewEnvDataDesc)
    ON_UPDATE_COMMAND_UI(ID_NEW_SERVICE, OnUpdateNeedsLayer)
    ON_UPDATE_COMMAND_UI(kelmot::ecu::ID_NEW_DTC_OBJECT, OnUpdateNeedsLayer)
    ON_UPDATE_COMMAND_UI(kelmot::ecu::ID_NEW_ENV_DATA_DESC, OnUpdateNeedsLayer)
    ON_UPDATE_COMMAND_UI(ID_NEW_ERROR_MEMORY, OnUpdateNeedsLayer)
    ON_COMMAND(ID_INSERT_ECU_VARIANT, OnInsertEcuVariant)
    ON_UPDATE_COMMAND_UI(ID_INSERT_ECU_VARIANT, OnUpdateWritable)
    ON_COMMAND(ID_COPY_SERVICE_AND_REQUEST, OnCopyServiceAndRequest)
    ON_UPDATE_COMMAND_UI(ID_COPY_SERVICE_AND_REQUEST, OnUpdateCopyServiceAndRequest)
    ON_COMMAND(ID_ACTIVATE_PROPERTIES_WINDOW, OnPropertiesWindow)
    ON_COMMAND(ID_EDIT_FIND, OnEditFind)
    ON_UPDATE_COMMAND_UI(ID_EDIT_FIND, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_HIDE_DLCS, OnUpdateAlwaysDisabled)
    ON_UPDATE_COMMAND_UI(ID_REMOVE_LAYER, OnUpdateAlwaysDisabled)
END_MESSAGE_MAP()

CEcuViewChildFrame::CEcuViewChildFrame() = default;

CEcuViewChildFrame::~CEcuViewChildFrame() { forgetDocument(); }

// The document's pointer is cleared only while it still names this frame, so a newer frame that
// has registered itself is not cut off.
void CEcuViewChildFrame::forgetDocument() {
    if (m_document && m_document->getEcuViewFrame() == this) m_document->setEcuViewFrame(nullptr);
    m_document = nullptr;
}

DbManager* CEcuViewChildFrame::getDbManager() const { return m_document ? m_document->getDbManager() : nullptr; }

// Null until the splitter has a window, and also when the pane holds another class, so callers
// test the result each time.
CEcuViewTreeView* CEcuViewChildFrame::tree() const {
    return m_splitter.GetSafeHwnd() ? dynamic_cast<CEcuViewTreeView*>(m_splitter.GetPane(0, 0)) : nullptr;
}

CECUViewTree* CEcuViewChildFrame::getTree() { return tree(); }

CECUViewEmptyDlg* CEcuViewChildFrame::pageHost() const {
    return m_splitter.GetSafeHwnd() ? dynamic_cast<CECUViewEmptyDlg*>(m_splitter.GetPane(0, 1)) : nullptr;
}

// Needs an open database as well as write access; a frame without a document has no manager and
// therefore cannot edit.
bool CEcuViewChildFrame::canEdit() const {
    DbManager* manager = getDbManager();
    return manager && manager->getDatabase() && !manager->isReadOnly();
}

bool CEcuViewChildFrame::hasLayer() const {
    DbManager* manager = getDbManager();
    return manager && manager->getCurrentDiagLayer();
}

// ---------------------------------------------------------------- the ECU

namespace {

// The first base variant among the parents of an ECU variant, or the base variant itself.
OmxBaseVariantPtr baseVariantOf(const OmxDiagLayerPtr& layer) {
    if (!layer) return {};
    // A base variant answers for itself. For an ECU variant the parents are tried in order: with a
    // protocol first and a base variant second, the second is returned. Other layers give an empty
    // pointer.
    if (OmxBaseVariantPtr base{layer.get()}) return base;
    if (!layer->isA(eOmxClass_EcuVariant)) return {};
    for (const ODBObjectPtr& parent : orvadb::getParentLayers(layer.get()))
        if (OmxBaseVariantPtr base{parent.get()}) return base;
    return {};
}

}  // namespace

// Settles the ECU in up to three ways: the current layer's base variant, the only candidate, or
// the user's choice in the dialog. The raw pointer returned stays valid because m_chosenEcu holds
// a reference, so the frame must keep that member while the pointer is in use.
OmxBaseVariant* selectEcuForView(CEcuViewChildFrame* frame) {
    DbManager* manager = frame ? frame->getDbManager() : nullptr;
    OmxKelmotDbPtr root = manager ? manager->getDatabaseRoot() : OmxKelmotDbPtr();
    if (!root) return nullptr;
    std::vector<OmxBaseVariantPtr> candidates;
    for (uint32_t c = 0; c < root->getDiagLayerContainersCount(); ++c) {
        OmxDiagLayerContainerPtr container = root->getDiagLayerContainers(c);
        // The container is tested in the loop condition, so an empty one adds nothing and the
        // outer loop goes on.
        for (uint32_t b = 0; container && b < container->getBaseVariantsCount(); ++b)
            if (OmxBaseVariantPtr base = container->getBaseVariants(b)) candidates.push_back(base);
    }
    const auto& takeRequest = dbHubServices().takeSwitchEcuRequest;
    // The pending request is asked for only when the setting does not already force the dialog.
    const bool dialog = getShowSwitchDlgAlways() == 1 || (takeRequest && takeRequest());
    const OmxBaseVariantPtr current = baseVariantOf(manager->getCurrentDiagLayer());
    if (!dialog) {
        // Here the manager's layer is left alone: if an ECU variant is current, the frame shows
        // its base variant while the variant stays the current layer.
        if (current) {
            frame->m_chosenEcu = current;
            return frame->m_chosenEcu.get();
        }
        frame->m_chosenEcu = OmxBaseVariantPtr();
        if (candidates.empty()) {
            AfxMessageBox(u"No ECU in the database!", MB_OK);
            return nullptr;
        }
        // Without a current ECU the count decides: none gives a message, one is taken without
        // asking, and two or more fall through to the dialog.
        if (candidates.size() == 1) {
            frame->m_chosenEcu = candidates.front();
            manager->setCurrentDiagLayer(OmxDiagLayerPtr(candidates.front().get()));
            return frame->m_chosenEcu.get();
        }
    } else if (current) {
        // The dialog starts from the ECU shown so far.
        frame->m_chosenEcu = current;
        // Unlike the path without a forced dialog, this moves the current layer from an ECU
        // variant up to its base variant before the dialog reads it.
        manager->setCurrentDiagLayer(OmxDiagLayerPtr(current.get()));
    }
    CEcuViewSelectEcuDlg select(manager, root, candidates, nullptr);
    const INT_PTR answer = select.DoModal();
    // Cancelling returns null but does not reset m_chosenEcu or the current layer set above.
    if (answer != IDOK) return nullptr;
    if (!select.chosenBaseVariant) {
        AfxMessageBox(u"No Ecu selected!", MB_OK);
        return nullptr;
    }
    frame->m_chosenEcu = select.chosenBaseVariant;
    manager->setCurrentDiagLayer(OmxDiagLayerPtr(select.chosenBaseVariant.get()));
    return frame->m_chosenEcu.get();
}

// ---------------------------------------------------------------- creation

BOOL CEcuViewChildFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) {
    // Returning FALSE from here makes MFC give up the frame. The document learns of the frame
    // early, so the destructor's forgetDocument has to undo this on every failed path.
    m_document = ctx ? dynamic_cast<CKelEdiXDoc*>(ctx->m_pCurrentDoc) : nullptr;
    if (!m_document) return FALSE;
    m_document->setEcuViewFrame(this);
    if (!m_splitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
    if (!m_splitter.CreateView(0, 0, RUNTIME_CLASS(CEcuViewTreeView), CSize(150, 50), ctx)) return FALSE;
    if (!m_splitter.CreateView(0, 1, RUNTIME_CLASS(CECUViewEmptyDlg), CSize(0, 0), ctx)) return FALSE;
    CEcuViewTreeView* treeView = tree();
    CECUViewEmptyDlg* host = pageHost();
    if (!treeView || !host) return FALSE;
    DbManager* manager = m_document->getDbManager();
    // Both panes need the manager before the tree is filled, since filling it can already select
    // an item and ask for its page.
    treeView->setDbManager(manager);
    host->setDbManager(manager);
    // The default of -1 tells a missing entry from a stored one, which a real default such as 200
    // could not do.
    m_treeWidthStored = getDialogPosWidth(names::EcuViewTree, -1) != -1;
    // A stored width of 30 is raised to 50, the smallest pane; with nothing stored it is 200 until
    // the first layout.
    m_treeWidth = std::max(kMinPaneSize, getDialogPosWidth(names::EcuViewTree, kDefaultTreeSize));
    m_splitter.SetColumnInfo(0, m_treeWidth, kMinPaneSize);
    m_splitter.SetRowInfo(0, getDialogPosHeight(names::EcuViewTree, kDefaultTreeSize), kMinPaneSize);
    SetActiveView(host);
    treeView->initTreeStyleAndImages();
    if (OmxBaseVariant* ecu = selectEcuForView(this)) {
        // Holds a reference of its own while the tree is cleared and rebuilt, so the ECU cannot go
        // away between these calls.
        ODBObjectPtr keep(ecu);
        treeView->clearTree(true);
        treeView->buildEcuRootItems(ecu);
        treeView->buildTree(ecu);
        SetActiveView(treeView);
        if (manager) manager->setNavigatorFrame(nullptr);
        return TRUE;
    }
    // Without an ECU the frame is not made; a document that has no other view goes with it.
    if (!m_document->getExpertViewFrame() && !m_document->m_ecuSwitched) m_document->closeDatabase(true, true);
    return FALSE;
}

// The stored placement is applied before the base class shows the frame. The panes come last,
// because layoutPanes does nothing until the frame is visible.
void CEcuViewChildFrame::ActivateFrame(int nCmdShow) {
    const bool placed = m_document && restoreFramePlacement(this, names::EcuViewWindow, nCmdShow, true);
    CMDIChildWnd::ActivateFrame(nCmdShow);
    // The default size is a screen's, not the area's.
    if (m_document && !placed) keepFrameInMdiArea(this);
    layoutPanes();
}

void CEcuViewChildFrame::OnSize(UINT nType, int cx, int cy) {
    CMDIChildWnd::OnSize(nType, cx, cy);
    // An empty client area, as when the frame is minimised, must not lead to a layout that
    // squeezes the tree.
    if (cx > 0 && cy > 0) layoutPanes();
}

// The order counts: first take over a width the user dragged, then choose one if none is set, then
// place the panes and note the result for the next comparison.
void CEcuViewChildFrame::layoutPanes() {
    if (!m_splitter.GetSafeHwnd() || !(GetStyle() & WS_VISIBLE)) return;
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0) return;
    // Measured against the splitter: it takes the client size now, as the Expert-View's does.
    m_splitter.MoveWindow(&client, FALSE);
    // Must come before the panes are placed again, or the drag would be overwritten unseen. Once a
    // width is taken, the automatic choice below stays off.
    if (takeMovedWidth(m_splitter, m_panesLaidOut, m_placedColumns, kMinPaneSize, m_treeWidth)) m_treeWidthStored = true;
    if (!m_treeWidthStored) {
        CEcuViewTreeView* treeView = tree();
        m_treeWidth = unsetTreeWidth(client.Width(), kDefaultTreeSize, kMinPaneSize,
                                     treeView ? treeNamesWidth(treeView->GetTreeCtrl()) : 0);
    }
    m_panesLaidOut = true;
    // The function ignores its argument: the tree gets the same width whatever the frame's size,
    // and the page takes the rest.
    placeSplit(m_splitter, true, [this](int) { return m_treeWidth; }, client.Width(), kMinPaneSize);
    // Read back after placing, because the next takeMovedWidth compares the columns with these
    // values to notice a drag.
    m_placedColumns = paneSizes(m_splitter, true);
}

void CEcuViewChildFrame::savePlacement() {
    storeFramePlacement(this, names::EcuViewWindow);
    // The tree's width as the next frame sets it: the one the author gave it, a drag since the
    // last layout included, not one the frame chose itself (a frame that goes is laid out small
    // first), nor its client width, which would narrow it at every switch.
    if (takeMovedWidth(m_splitter, m_panesLaidOut, m_placedColumns, kMinPaneSize, m_treeWidth)) m_treeWidthStored = true;
    // A width the frame chose itself is not written, so the next frame again reads -1 and chooses
    // afresh.
    if (m_treeWidthStored) setDialogPosWidth(names::EcuViewTree, m_treeWidth);
    if (CEcuViewTreeView* t = tree(); t && t->GetSafeHwnd()) {
        CRect client;
        t->GetClientRect(&client);
        setDialogPosHeight(names::EcuViewTree, client.Height());
    }
}

// Points the panes shared by all documents at this frame's database. Each hub function may be
// unset and is tested before its call.
void CEcuViewChildFrame::OnSetFocus(CWnd* oldWnd) {
    CMDIChildWnd::OnSetFocus(oldWnd);
    DbManager* manager = getDbManager();
    if (!manager) return;
    DbHubServices& hub = dbHubServices();
    if (hub.switchElementProperties) hub.switchElementProperties(manager);
    if (auto* description = dynamic_cast<CDescriptionView*>(hub.descriptionView ? hub.descriptionView() : nullptr))
        description->followDatabase(manager);
    // The hub's output view is preferred; the manager's own is used only when the hub offers no
    // such function.
    COutputView* output = hub.outputView ? hub.outputView() : manager->getOutputView();
    if (output) {
        // The document needs no test: the manager came from it, so it exists here.
        output->setActiveEcuViewFrame(m_document->getEcuViewFrame());
        manager->setOutputView(output);
        output->showResultsOfDocument(m_document->GetPathName());
    }
    if (hub.updateConsistencyPane) hub.updateConsistencyPane(manager);
}

void CEcuViewChildFrame::OnDestroy() {
    // Runs before the base class, while the splitter and its panes still have windows to measure.
    // A hidden run leaves the stored placement as it was.
    if (!isApplicationRunningHidden()) savePlacement();
    DbHubServices& hub = dbHubServices();
    if (hub.detachElementProperties) hub.detachElementProperties();
    if (hub.closeInterpretationTest) hub.closeInterpretationTest();
    CMDIChildWnd::OnDestroy();
}

void CEcuViewChildFrame::OnClose() {
    // The default close is handed over as a callback, so closeViewFrame decides whether and when
    // the frame really closes.
    closeViewFrame([this] { CMDIChildWnd::OnClose(); });
}

// ---------------------------------------------------------------- command states

// The frame's own commands and their states are its own, before the view's and the document's.
BOOL CEcuViewChildFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    // CFrameWnd asks the active view first. Calling CCmdTarget directly searches this class's
    // message map ahead of that; the second call then gives the view, document and application
    // their turn.
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return CMDIChildWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CEcuViewChildFrame::OnUpdateNewData(CCmdUI* cmdUI) {
    CEcuViewTreeView* t = tree();
    CItemInfo* record = t ? t->getSelectionRecord() : nullptr;
    // The record itself must carry kNew; a writable database alone does not enable the command.
    cmdUI->Enable(record && (record->flags & CItemInfo::kNew) && canEdit());
}

void CEcuViewChildFrame::OnUpdateNeedsLayer(CCmdUI* cmdUI) { cmdUI->Enable(canEdit() && hasLayer()); }

void CEcuViewChildFrame::OnUpdateWritable(CCmdUI* cmdUI) { cmdUI->Enable(canEdit()); }

void CEcuViewChildFrame::OnUpdateCopyServiceAndRequest(CCmdUI* cmdUI) {
    // One Enable per pass: every change of a toolbar button's state wakes the idle loop again.
    bool enable = false;
    if (canEdit() && hasLayer()) {
        CEcuViewTreeView* t = tree();
        CItemInfo* record = t ? t->getSelectionRecord() : nullptr;
        DbObjectClass childClass = 0;
        // A record that yields a child class is refused even if its object is a service. The class
        // number it fills in is not used here.
        enable = record && !record->getChildClassId(childClass) && record->getObject() &&
                 record->getObject()->getClassId() == eOmxClass_DiagService;
    }
    cmdUI->Enable(enable);
}

void CEcuViewChildFrame::OnUpdateAlwaysEnabled(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }

// As OnCmdMsg asks the frame first, this state wins over a handler that a view or document has for
// the same command.
void CEcuViewChildFrame::OnUpdateAlwaysDisabled(CCmdUI* cmdUI) { cmdUI->Enable(FALSE); }

void CEcuViewChildFrame::OnPropertiesWindow() {
    if (CECUViewEmptyDlg* host = pageHost()) host->SetFocus();
}

void CEcuViewChildFrame::OnContextMenu(CWnd*, CPoint point) { showContextMenu(point); }
