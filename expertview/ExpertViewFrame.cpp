#include "expertview/ExpertViewFrame.h"
#include "expertview/FramePlacement.h"
#include "expertview/PaneSplits.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "appconfig/profilenames.h"
#include "appconfig/settings.h"
#include "document/KelEdiXDoc.h"
#include "editors/reference/RefEdit.h"
#include "expertview/resources/resource.h"
#include "hub/DbManager.h"
#include "hub/EditTargets.h"
#include "hub/ItemInfo.h"
#include "hub/OutputView.h"
#include "navigators/DescriptionView.h"
#include "navigators/ElementImages.h"
#include "navigators/EmptyDialog.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "panels/CommunicationServiceDialog.h"
#include "platform/orvadb/odb.h"

using namespace kelmot::ev;
namespace names = kelmot::names;

CObject* CExpertViewFrame::CreateObject() { return new CExpertViewFrame; }
const CRuntimeClass CExpertViewFrame::classCExpertViewFrame = {
    "CChildFrame", static_cast<int>(sizeof(CExpertViewFrame)), 0xFFFF, CExpertViewFrame::CreateObject,
    RUNTIME_CLASS(CMDIChildWnd), nullptr};
static AFX_CLASSINIT kelmot_classinit_CExpertViewFrame(RUNTIME_CLASS(CExpertViewFrame));
CRuntimeClass* CExpertViewFrame::GetRuntimeClass() const { return RUNTIME_CLASS(CExpertViewFrame); }

BEGIN_MESSAGE_MAP(CExpertViewFrame, CMDIChildWnd)
    ON_WM_MDIACTIVATE()
    ON_WM_SETFOCUS()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_INITMENU()
    ON_WM_SIZE()
    ON_WM_CONTEXTMENU()
    ON_COMMAND(ID_ACTIVATE_CATEGORY_NAVIGATOR, OnActivateCategoryNavigator)
    ON_COMMAND(ID_ACTIVATE_DATA_NAVIGATOR, OnActivateDataNavigator)
    ON_COMMAND(ID_ACTIVATE_PROPERTIES_WINDOW, OnActivatePropertiesWindow)
    ON_COMMAND(ID_ACTIVATE_OUTPUT_AREA, OnActivateOutputArea)
    ON_COMMAND(ID_NEXT_ERROR_LINE, OnNextErrorLine)
    ON_COMMAND(ID_GO_BACK, OnGoBack)
    ON_COMMAND(ID_GO_FORWARD, OnGoForward)
    ON_UPDATE_COMMAND_UI(ID_GO_BACK, OnUpdateGoBack)
    ON_UPDATE_COMMAND_UI(ID_GO_FORWARD, OnUpdateGoForward)
    ON_COMMAND(ID_GO_TO, OnGoToReferencedItem)
    ON_COMMAND(ID_GO_TO_ORIGIN, OnGoToOriginReferencedItem)
    ON_UPDATE_COMMAND_UI(ID_GO_TO, OnUpdateGoToReferencedItem)
    ON_UPDATE_COMMAND_UI(ID_GO_TO_ORIGIN, OnUpdateGoToReferencedItem)
    ON_COMMAND(ID_NEW, OnNew)
    ON_COMMAND(ID_TOGGLE_ELIMINATION, OnToggleElimination)
    ON_UPDATE_COMMAND_UI(ID_TOGGLE_ELIMINATION, OnUpdateToggleElimination)
    ON_COMMAND(ID_HIDE_DLCS, OnHideDiagLayerContainers)
    ON_UPDATE_COMMAND_UI(ID_HIDE_DLCS, OnUpdateHideDiagLayerContainers)
    ON_COMMAND(ID_DELETE, OnDelete)
    ON_COMMAND(ID_EDIT_CUT_CMD, OnEditCut)
    ON_COMMAND(ID_REMOVE_DLC, OnRemoveDiagLayerContainer)
    ON_COMMAND(ID_REMOVE_LAYER, OnRemoveContainer)
    ON_COMMAND(ID_REMOVE_VEHICLE_INFO_SPEC, OnRemoveContainer)
    ON_COMMAND(ID_REMOVE_FLASH_SPEC, OnRemoveContainer)
    ON_COMMAND(ID_REMOVE_PDX, OnRemoveContainer)
    ON_COMMAND(ID_REMOVE_MEJ_SPEC, OnRemoveContainer)
    ON_COMMAND(ID_REMOVE_ECU_CONFIG, OnRemoveContainer)
    ON_COMMAND(ID_REMOVE_FUNCTION_DICTIONARY, OnRemoveContainer)
    ON_COMMAND(ID_EDIT_DLC, OnEditDiagLayerContainer)
    ON_COMMAND(ID_EDIT_LAYER, OnEditDiagLayer)
    ON_COMMAND(ID_EDIT_VEHICLE_INFO_SPEC, OnEditVehicleInfoSpec)
    ON_COMMAND(ID_EDIT_FLASH_SPEC, OnEditFlashSpec)
    ON_COMMAND(ID_EDIT_ECU_CONFIG, OnEditEcuConfig)
    ON_COMMAND(ID_EDIT_FUNCTION_DICTIONARY, OnEditFunctionDictionary)
    ON_COMMAND(ID_EDIT_MEJ_SPEC, OnEditMultipleEcuJobSpec)
    ON_COMMAND(ID_ADD_COMPLEX_VALUE_STRUCTURE, OnAddComplexValueStructure)
    ON_COMMAND(ID_SET_COMPLEX_DEFAULT_VALUE, OnSetComplexDefaultValue)
    // Find, the PDX catalogs, object compare and the wizards.
    ON_COMMAND(ID_EDIT_FIND, OnEditFind)
    ON_UPDATE_COMMAND_UI(ID_EDIT_FIND, enableCommandUI)
    ON_COMMAND(ID_CREATE_PDX_OF_ALL_DATA, OnCreatePdxOfAllData)
    ON_COMMAND(ID_NEW_PDX_CATALOG, OnNewPdxCatalog)
    ON_COMMAND(ID_NEW_PDX_WITH_WIZARD, OnNewPdxCatalogWithWizard)
    ON_COMMAND(ID_CHANGE_PDX_CATALOG_NAME, OnChangePdxCatalogName)
    ON_COMMAND(ID_EDIT_PDX_WITH_WIZARD, OnEditPdxWithWizard)
    ON_COMMAND(ID_SELECT_LEFT_SIDE_TO_COMPARE, OnSelectLeftSideToCompare)
    ON_COMMAND(ID_COMPARE_TO_SELECTED, OnSelectObjectToCompareTo)
    ON_UPDATE_COMMAND_UI(ID_SELECT_LEFT_SIDE_TO_COMPARE, OnUpdateSelectLeftSideToCompare)
    ON_UPDATE_COMMAND_UI(ID_COMPARE_TO_SELECTED, OnUpdateSelectObjectToCompareTo)
    ON_COMMAND_EX(ID_NEW_SERVICE, OnWizardCommand)
    ON_COMMAND_EX(ID_COPY_SERVICE, OnWizardCommand)
    ON_COMMAND_EX(ID_COPY_SERVICE_AND_REQUEST, OnWizardCommand)
    ON_COMMAND_EX(ID_NEW_REQUEST, OnWizardCommand)
    ON_COMMAND_EX(ID_COPY_REQUEST, OnWizardCommand)
    ON_COMMAND_EX(ID_NEW_RESPONSE, OnWizardCommand)
    ON_COMMAND_EX(ID_COPY_RESPONSE, OnWizardCommand)
    ON_COMMAND_EX(ID_NEW_DOP, OnWizardCommand)
    ON_COMMAND_EX(ID_NEW_DOP_IDENTICAL, OnWizardCommand)
    ON_COMMAND_EX(ID_NEW_DOP_LINEAR, OnWizardCommand)
    ON_COMMAND_EX(ID_NEW_DOP_TEXTTABLE, OnWizardCommand)
    ON_COMMAND_EX(ID_NEW_DOP_STRUCTURE, OnWizardCommand)
    ON_COMMAND_EX(ID_COPY_DOP, OnWizardCommand)
    ON_COMMAND_EX(ID_NEW_UNIT, OnWizardCommand)
    ON_COMMAND_EX(ID_COPY_UNIT, OnWizardCommand)
    ON_COMMAND_EX(ID_NEW_ERROR_MEMORY, OnWizardCommand)
    ON_COMMAND_EX(ID_INSERT_BASE_VARIANT, OnWizardCommand)
    ON_COMMAND_EX(ID_INSERT_ECU_VARIANT, OnWizardCommand)
    ON_COMMAND_EX(ID_ECU_VARIANT_FROM_EXISTING, OnWizardCommand)
    ON_COMMAND_EX(ID_INSERT_VEHICLE_INFO_SPEC, OnWizardCommand)
    ON_COMMAND_EX(33233, OnNewContainer)
    ON_COMMAND_EX(33510, OnNewContainer)
    ON_COMMAND_EX(33221, OnNewContainer)
    ON_COMMAND_EX(33515, OnNewContainer)
    ON_COMMAND_EX(33523, OnNewContainer)
    ON_COMMAND_EX(33215, OnNewContainer)
    ON_COMMAND_EX(33212, OnNewContainer)
    ON_COMMAND_EX(33230, OnNewContainer)
    ON_COMMAND(ID_NEW_DATA, OnCreateNewData)
    ON_UPDATE_COMMAND_UI(ID_NEW_DATA, OnUpdateCreateNewData)
    ON_COMMAND(ID_OVERWRITE_DATA, OnOverwriteData)
    ON_UPDATE_COMMAND_UI(ID_OVERWRITE_DATA, OnUpdateOverwriteData)
    ON_COMMAND_EX(32779, OnNewLayerCommand)
    ON_COMMAND_EX(33242, OnNewLayerCommand)
    ON_COMMAND_EX(33246, OnNewLayerCommand)
    ON_COMMAND_EX(33241, OnNewLayerCommand)
    ON_COMMAND_EX(33244, OnNewLayerCommand)
    ON_COMMAND_EX(33245, OnNewLayerCommand)
END_MESSAGE_MAP()

CExpertViewFrame::CExpertViewFrame() : m_hideDLCs(::getHideDLCs() != 0) {}

CExpertViewFrame::~CExpertViewFrame() { forgetDocument(); }

DbManager* CExpertViewFrame::getDbManager() const { return m_document ? m_document->getDbManager() : nullptr; }

namespace {

// The path text of the current location: one container, the comparam spec only when no other.
CString currentLocationPath(DbManager* manager) {
    const ODBObject* candidates[] = {
        manager->getCurrentComparamSubset().get(), manager->getCurrentDiagLayer().get(),
        manager->getCurrentVehicleInfoSpec().get(), manager->getCurrentFlash().get(),
        manager->getCurrentMultipleEcuJobSpec().get(), manager->getCurrentPdx().get(),
        manager->getCurrentEcuConfig().get(), manager->getCurrentFunctionDictionary().get(),
        manager->getCurrentComparamSpec().get()};
    for (const ODBObject* location : candidates)
        if (location) return CString(location->getPath());
    return CString();
}

}  // namespace

BOOL CExpertViewFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) {
    // The document and this frame know each other.
    m_document = ctx ? dynamic_cast<CKelEdiXDoc*>(ctx->m_pCurrentDoc) : nullptr;
    if (m_document) m_document->setExpertViewFrame(this);
    // Navigators on the left, one above the other; the property pane on the right.
    if (!m_outer.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
    if (!m_navigators.CreateStatic(&m_outer, 2, 1, WS_CHILD | WS_VISIBLE, m_outer.IdFromRowCol(0, 0))) return FALSE;
    // Ideal sizes and minimums.
    m_outer.SetColumnInfo(0, kDefaultPaneSize, kMinPaneSize);
    m_navigators.SetRowInfo(0, kDefaultPaneSize, kMinPaneSize);
    m_navigators.SetRowInfo(1, kDefaultPaneSize, kMinPaneSize);
    // The three views.
    m_navigators.CreateView(0, 0, RUNTIME_CLASS(CLocationTree), CSize(200, 250), ctx);
    m_navigators.CreateView(1, 0, RUNTIME_CLASS(CItemTree), CSize(200, 200), ctx);
    CRuntimeClass* paneClass = ctx && ctx->m_pNewViewClass ? ctx->m_pNewViewClass : RUNTIME_CLASS(CEmptyDialog);
    m_outer.CreateView(0, 1, paneClass, CSize(50, 50), ctx);
    m_outer.PlacePane(&m_navigators, 0, 0);
    m_locations = dynamic_cast<CLocationTree*>(m_navigators.GetPane(0, 0));
    m_items = dynamic_cast<CItemTree*>(m_navigators.GetPane(1, 0));
    m_pane = m_outer.GetPane(0, 1);
    if (!m_locations || !m_items) return FALSE;
    m_locations->hideDLCs = m_hideDLCs;
    // The views report to the document's database.
    DbManager* manager = getDbManager();
    if (manager) {
        m_locations->setDbManager(manager);
        m_items->setDbManager(manager);
        if (auto* view = dynamic_cast<DbView*>(m_pane)) view->setDbManager(manager);
    }
    // The pane sizes of the last frame: the navigators' width, and the heights of the two
    // navigators as their shares of the column.
    m_leftWidthStored = getDialogPosWidth(names::LeftSplit, -1) != -1;
    m_leftWidth = std::max(kMinPaneSize, getDialogPosWidth(names::LeftSplit, kDefaultPaneSize));
    m_leftWidthOfProfile = m_leftWidthStored;
    const int locationHeight = std::max(kMinPaneSize, getDialogPosHeight(names::Location, kDefaultPaneSize));
    const int atomsHeight = std::max(kMinPaneSize, getDialogPosHeight(names::Atoms, kDefaultPaneSize));
    // Stored heights of another screen leave each navigator a tenth of the column at least.
    m_locationShare = std::clamp(static_cast<double>(locationHeight) / (locationHeight + atomsHeight), 0.1, 0.9);
    m_outer.SetColumnInfo(0, m_leftWidth, kMinPaneSize);
    m_navigators.SetRowInfo(0, locationHeight, kMinPaneSize);
    m_navigators.SetRowInfo(1, atomsHeight, kMinPaneSize);
    m_outer.RecalcLayout();
    m_navigators.RecalcLayout();
    // The manager shows its elements through this frame's navigators.
    if (manager) manager->setNavigatorFrame(this);
    // Without buttons and lines at the root the fixed folders could not be opened.
    m_locations->ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    m_locations->GetTreeCtrl().SetImageList(getElementImageList(), TVSIL_NORMAL);
    m_locations->GetTreeCtrl().SetImageList(getElementStateImageList(), TVSIL_STATE);
    m_locations->buildRootItems();
    // Empty until a location is chosen.
    m_items->initTreeStyleAndImages();
    m_items->fillForLocation(nullptr);
    // Enabled when a database is opened into them.
    m_locations->EnableWindow(FALSE);
    m_items->EnableWindow(FALSE);
    SetActiveView(m_locations);
    return TRUE;
}

void CExpertViewFrame::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
    CMDIChildWnd::InitialUpdateFrame(pDoc, bMakeVisible);
    // A frame made for a database that is open already (a new window of the document) has not
    // been told of the open; one that has keeps its tree.
    DbManager* manager = getDbManager();
    if (manager && manager->getDatabase() && m_locations) m_locations->onDatabaseOpened();
}

void CExpertViewFrame::ActivateFrame(int nCmdShow) {
    BOOL maximized = FALSE;
    CMDIFrameWnd* main = GetMDIFrame();
    CMDIChildWnd* active = main ? main->MDIGetActive(&maximized) : nullptr;
    // No placement of an earlier frame: the window's default place, maximised only beside a
    // maximised child, as the MDI area keeps its children.
    const bool placed = m_document && restoreFramePlacement(this, names::ExpertViewWindow, nCmdShow, false);
    if (m_document && !placed && nCmdShow == -1 && active && active != this && maximized) nCmdShow = SW_SHOWMAXIMIZED;
    CMDIChildWnd::ActivateFrame(nCmdShow);
    // The default size is a screen's, not the area's.
    if (m_document && !placed) keepFrameInMdiArea(this);
    layoutPanes();
}

void CExpertViewFrame::forgetDocument() {
    if (!m_document) return;
    if (m_document->getExpertViewFrame() == this) m_document->setExpertViewFrame(nullptr);
    if (DbManager* manager = m_document->getDbManager(); manager && manager->getNavigatorFrame() == this)
        manager->setNavigatorFrame(nullptr);
    m_document = nullptr;
}

void CExpertViewFrame::savePlacement() {
    WINDOWPLACEMENT wp{};
    wp.length = 44;
    if (!GetWindowPlacement(&wp)) return;
    storeFramePlacement(this, names::ExpertViewWindow);
    // The navigators' width as the next frame sets it (the platform's splitter drew its border
    // inside the pane, hence its "client width minus 4"; here they are the same width): the one
    // the author gave them, a drag since the last layout included. A frame that goes is laid out
    // small first, and a width the frame chose for itself is not stored as the author's.
    if (takeMovedWidth(m_outer, m_panesLaidOut, m_placedColumns, kMinPaneSize, m_leftWidth)) m_leftWidthStored = true;
    if (m_leftWidthStored) setDialogPosWidth(names::LeftSplit, m_leftWidth);
    int minimum = 0;
    // The rows as the next frame sets them (a tree's client area loses its scroll bars).
    int height = 0;
    m_navigators.GetRowInfo(0, height, minimum);
    setDialogPosHeight(names::Location, height);
    m_navigators.GetRowInfo(1, height, minimum);
    setDialogPosHeight(names::Atoms, height);
}

void CExpertViewFrame::OnDestroy() {
    if (!isApplicationRunningHidden()) savePlacement();
    if (auto& detach = dbHubServices().detachElementProperties) detach();
    forgetDocument();
    CMDIChildWnd::OnDestroy();
}

void closeViewFrame(const std::function<void()>& baseClose) {
    DbHubServices& hub = dbHubServices();
    if (hub.closeInterpretationTest) hub.closeInterpretationTest();
    if (baseClose) baseClose();
    // Only the Expert-View's documents keep the start page away: the first template's.
    if (!hasOpenDocuments() && hub.showStartPage) hub.showStartPage();
}

void CExpertViewFrame::OnClose() {
    closeViewFrame([this] { CMDIChildWnd::OnClose(); });
}

void CExpertViewFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) {
    CMDIChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    DbManager* manager = getDbManager();
    COutputView* output = manager ? manager->getOutputView() : nullptr;
    if (!output) return;
    if (bActivate && m_document) output->showResultsOfDocument(m_document->GetPathName());
    output->clearChannel(kOutputInfo, false);
    CMDIFrameWnd* main = GetMDIFrame();
    CMDIChildWnd* active = main ? main->MDIGetActive() : nullptr;
    CDocument* doc = active ? active->GetActiveDocument() : nullptr;
    output->addLine(doc ? doc->GetPathName() : CString(), kOutputInfo);
    if (manager->hasCurrentElement()) {
        ODBObjectPtr element;
        element = ODBObjectPtr(manager->getCurrentElement(), false);
        CString line;
        line.Format(u"References to %s", CString(element->getPath()).GetString());
        output->addLine(line, kOutputInfo);
    }
}

void CExpertViewFrame::OnSetFocus(CWnd* pOldWnd) {
    CMDIChildWnd::OnSetFocus(pOldWnd);
    DbManager* manager = getDbManager();
    if (!manager) return;
    DbHubServices& hub = dbHubServices();
    if (hub.switchElementProperties) hub.switchElementProperties(manager);
    if (auto* description = dynamic_cast<CDescriptionView*>(hub.descriptionView ? hub.descriptionView() : nullptr))
        description->followDatabase(manager);
    if (COutputView* output = hub.outputView ? hub.outputView() : nullptr) {
        output->setActiveChildFrame(this);
        manager->setOutputView(output);
        if (m_document) output->showResultsOfDocument(m_document->GetPathName());
    }
    if (hub.updateConsistencyPane) hub.updateConsistencyPane(manager);
}

void CExpertViewFrame::OnInitMenu(CMenu* pMenu) { CMDIChildWnd::OnInitMenu(pMenu); }

void CExpertViewFrame::OnSize(UINT nType, int cx, int cy) {
    CMDIChildWnd::OnSize(nType, cx, cy);
    if (cx > 0 && cy > 0) layoutPanes();
}

void CExpertViewFrame::layoutPanes() {
    // A frame not shown yet has no size of its own. Its own flag counts, not the main window's: a
    // database opened at start-up gets its frame before the main window shows, and no size change
    // follows to lay the panes out then.
    if (!m_outer.GetSafeHwnd() || !m_navigators.GetSafeHwnd() || !(GetStyle() & WS_VISIBLE)) return;
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0) return;
    // The splitter follows the client area through the frame's layout, which waits while the main
    // window is hidden; the panes are measured against the splitter, so it takes the size now.
    m_outer.MoveWindow(&client, FALSE);
    if (takeMovedWidth(m_outer, m_panesLaidOut, m_placedColumns, kMinPaneSize, m_leftWidth)) {
        m_leftWidthStored = true;
        m_leftWidthOfProfile = false;
    }
    if (m_panesLaidOut) {
        double before = 0;
        const std::pair<int, int> rows = paneSizes(m_navigators, false);
        if (splitMovedByUser(rows, m_placedRows, kMinPaneSize, before))
            m_locationShare = static_cast<double>(rows.first) / (rows.first + rows.second);
    }
    // Until the author sets a width, each layout gives it anew: a database opened at start-up is
    // laid out first in a frame smaller than the one the author then sees.
    if (!m_leftWidthStored)
        m_leftWidth = unsetTreeWidth(client.Width(), kDefaultPaneSize, kMinPaneSize,
                                     m_locations ? treeNamesWidth(m_locations->GetTreeCtrl()) : 0);
    m_panesLaidOut = true;
    // The navigators keep their width and the Category Navigator its share of their column.
    // A stored width of a wider screen leaves the property pane half of the frame at least; kept
    // as it was read, it comes back whole once the frame is large enough (a frame is laid out at
    // a small size before it is maximized).
    placeSplit(m_outer, true,
               [this](int room) { return m_leftWidthOfProfile ? std::min(m_leftWidth, std::max(kMinPaneSize, room / 2)) : m_leftWidth; },
               client.Width(), kMinPaneSize);
    // The pixel left over goes to the smaller navigator, so that neither falls below its share.
    placeSplit(m_navigators, false,
               [this](int room) {
                   const double wanted = m_locationShare * room;
                   return static_cast<int>(m_locationShare < 0.5 ? std::ceil(wanted) : std::floor(wanted));
               },
               client.Height(), kMinPaneSize);
    m_placedColumns = paneSizes(m_outer, true);
    m_placedRows = paneSizes(m_navigators, false);
}

void CExpertViewFrame::OnContextMenu(CWnd*, CPoint point) { showContextMenu(point); }

ItemTreeOps* CExpertViewFrame::getItemTree() { return m_items; }
LocationTreeOps* CExpertViewFrame::getLocationTree() { return m_locations; }

bool CExpertViewFrame::selectInPropertyPage(const CString& path) {
    auto* pane = dynamic_cast<CEmptyDialog*>(m_outer.GetPane(0, 1));
    return pane && pane->selectSubElementByPath(path);
}

void CExpertViewFrame::bringToFront() {
    BOOL maximized = FALSE;
    if (CMDIFrameWnd* main = GetMDIFrame()) main->MDIGetActive(&maximized);
    CMDIChildWnd::ActivateFrame(maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

// ---------------------------------------------------------------- pane focus

void CExpertViewFrame::OnActivateCategoryNavigator() {
    if (CWnd* pane = m_navigators.GetPane(0, 0)) pane->SetFocus();
}
void CExpertViewFrame::OnActivateDataNavigator() {
    if (CWnd* pane = m_navigators.GetPane(1, 0)) pane->SetFocus();
}
void CExpertViewFrame::OnActivatePropertiesWindow() {
    if (CWnd* pane = m_outer.GetPane(0, 1)) pane->SetFocus();
}
void CExpertViewFrame::OnActivateOutputArea() {
    DbManager* manager = getDbManager();
    if (COutputView* output = manager ? manager->getOutputView() : nullptr) output->SetFocus();
}

void CExpertViewFrame::OnNextErrorLine() {
    DbManager* manager = getDbManager();
    if (COutputView* output = manager ? manager->getOutputView() : nullptr) output->OnKeyDown(VK_F4, 0, 0);
}

// ---------------------------------------------------------------- history

void CExpertViewFrame::recordNavigationHistory(bool byText) {
    DbManager* manager = getDbManager();
    if (m_history.isNavigating() || !manager) return;
    tagBACK_FORWARD_STRUCT entry;
    entry.locationPath = currentLocationPath(manager);
    if (entry.locationPath.IsEmpty()) return;
    ODBObjectPtr element;
    if (manager->hasCurrentElement()) element = ODBObjectPtr(manager->getCurrentElement(), false);
    if (!element || byText) {
        entry.byText = true;
        if (m_items)
            if (HTREEITEM item = m_items->GetTreeCtrl().GetSelectedItem())
                entry.itemText = m_items->GetTreeCtrl().GetItemText(item);
    } else {
        entry.itemText = CString(element->getPath());
        entry.objectId = element->getId();
    }
    m_history.record(entry);
}

namespace {

NavigationHistory::Navigators treeNavigators(CLocationTree* locations, CItemTree* items) {
    NavigationHistory::Navigators n;
    n.selectLocation = [locations](const CString& path) {
        if (!locations) return false;
        HTREEITEM item = locations->findItemByPath(path, nullptr);
        if (!item) return false;
        locations->GetTreeCtrl().SelectItem(item);
        return true;
    };
    n.selectNode = [items](const tagBACK_FORWARD_STRUCT& entry) {
        if (!items) return false;
        HTREEITEM item = entry.byText ? items->findItemByText(entry.itemText) : items->findItemByObjectId(entry.objectId);
        if (!item) return false;
        items->GetTreeCtrl().SelectItem(item);
        return true;
    };
    return n;
}

}  // namespace

void CExpertViewFrame::OnGoBack() { m_history.goBack(treeNavigators(m_locations, m_items)); }
void CExpertViewFrame::OnGoForward() { m_history.goForward(treeNavigators(m_locations, m_items)); }
void CExpertViewFrame::OnUpdateGoBack(CCmdUI* pCmdUI) { pCmdUI->Enable(m_history.canGoBack()); }
void CExpertViewFrame::OnUpdateGoForward(CCmdUI* pCmdUI) { pCmdUI->Enable(m_history.canGoForward()); }

// ---------------------------------------------------------------- go to

namespace {

// What the focus offers to go to: a reference field, the message tree of a service panel or
// the reference tree of a DIAG-COMM panel.
struct GoToTarget {
    CRefEdit* field = nullptr;
    CCommunicationServiceDialog* service = nullptr;
    DiagCommPropsOps* diagComm = nullptr;
};

GoToTarget goToTargetOfFocus() {
    GoToTarget target;
    CWnd* focus = CWnd::GetFocus();
    if (!focus) return target;
    if (focus->IsKindOf(RUNTIME_CLASS(CRefEdit))) {
        target.field = static_cast<CRefEdit*>(focus);
        return target;
    }
    CWnd* owner = focus->GetOwner();
    if (!owner) return target;
    if (owner->IsKindOf(RUNTIME_CLASS(CCommunicationServiceDialog)))
        target.service = static_cast<CCommunicationServiceDialog*>(owner);
    else
        target.diagComm = dynamic_cast<DiagCommPropsOps*>(owner);
    return target;
}

}  // namespace

void CExpertViewFrame::goToReference(bool origin) {
    GoToTarget target = goToTargetOfFocus();
    if (target.field) {
        origin ? target.field->goToOrigin() : target.field->goToReference();
    } else if (target.service) {
        origin ? target.service->goToOriginReferencedItem() : target.service->goToReferencedItem();
    } else if (target.diagComm) {
        origin ? target.diagComm->goToOrigin() : target.diagComm->goToReferencedItem();
    }
}

void CExpertViewFrame::OnGoToReferencedItem() { goToReference(false); }
void CExpertViewFrame::OnGoToOriginReferencedItem() { goToReference(true); }

void CExpertViewFrame::OnUpdateGoToReferencedItem(CCmdUI* pCmdUI) {
    GoToTarget target = goToTargetOfFocus();
    bool enable = false;
    if (target.field) {
        enable = target.field->canGoTo();
    } else if (target.service) {
        enable = target.service->canGoToReferencedItem();
    } else if (target.diagComm) {
        enable = target.diagComm->canGoToReference();
    }
    pCmdUI->Enable(enable);
}
