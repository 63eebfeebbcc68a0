#include "app/ChildFrames.h"

#include "hub/DbManager.h"
#include "document/KelEdiXDoc.h"
#include "navigators/ElementImages.h"
#include "navigators/EmptyDialog.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"

// ---------------------------------------------------------------- Expert-View

IMPLEMENT_DYNCREATE(CExpertViewFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CExpertViewFrame, CMDIChildWnd)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CExpertViewFrame::CExpertViewFrame() = default;

CExpertViewFrame::~CExpertViewFrame() { forgetDocument(); }

BOOL CExpertViewFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) {
  if (!m_outer.CreateStatic(this, 1, 2)) return FALSE;
  if (!m_navigators.CreateStatic(&m_outer, 2, 1, WS_CHILD | WS_VISIBLE, m_outer.IdFromRowCol(0, 0))) return FALSE;
  if (!m_navigators.CreateView(0, 0, RUNTIME_CLASS(CLocationTree), CSize(260, 220), ctx)) return FALSE;
  if (!m_navigators.CreateView(1, 0, RUNTIME_CLASS(CItemTree), CSize(260, 320), ctx)) return FALSE;
  CRuntimeClass* paneClass = ctx && ctx->m_pNewViewClass ? ctx->m_pNewViewClass : RUNTIME_CLASS(CEmptyDialog);
  if (!m_outer.CreateView(0, 1, paneClass, CSize(520, 540), ctx)) return FALSE;
  m_outer.PlacePane(&m_navigators, 0, 0);
  m_outer.SetColumnInfo(0, 260, 50);
  m_outer.RecalcLayout();
  m_locations = static_cast<CLocationTree*>(m_navigators.GetPane(0, 0));
  m_items = static_cast<CItemTree*>(m_navigators.GetPane(1, 0));
  m_pane = m_outer.GetPane(0, 1);
  m_document = ctx ? dynamic_cast<CKelEdiXDoc*>(ctx->m_pCurrentDoc) : nullptr;
  if (m_document) {
    DbManager* manager = m_document->getDbManager();
    m_document->setExpertViewFrame(this);
    m_locations->setDbManager(manager);
    m_items->setDbManager(manager);
    if (auto* view = dynamic_cast<DbView*>(m_pane)) view->setDbManager(manager);
    if (manager) manager->setNavigatorFrame(this);
  }
  // Without buttons and lines at the root the fixed folders could not be opened.
  m_locations->ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
  m_locations->GetTreeCtrl().SetImageList(getElementImageList(), TVSIL_NORMAL);
  m_locations->GetTreeCtrl().SetImageList(getElementStateImageList(), TVSIL_STATE);
  // Once, before the document opens its database: the open fills the tree below these nodes.
  m_locations->buildRootItems();
  m_items->initTreeStyleAndImages();
  SetActiveView(m_locations);
  return TRUE;
}

void CExpertViewFrame::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  CMDIChildWnd::InitialUpdateFrame(pDoc, bMakeVisible);
  // A frame made for a database that is open already (a new window of the document) has not
  // been told of the open; one that has keeps its tree.
  DbManager* manager = m_document ? m_document->getDbManager() : nullptr;
  if (manager && manager->getDatabase() && m_locations) m_locations->onDatabaseOpened();
}

void CExpertViewFrame::forgetDocument() {
  if (!m_document) return;
  if (m_document->getExpertViewFrame() == this) m_document->setExpertViewFrame(nullptr);
  if (DbManager* manager = m_document->getDbManager(); manager && manager->getNavigatorFrame() == this)
    manager->setNavigatorFrame(nullptr);
  m_document = nullptr;
}

void CExpertViewFrame::OnDestroy() {
  forgetDocument();
  CMDIChildWnd::OnDestroy();
}

ItemTreeOps* CExpertViewFrame::getItemTree() { return m_items; }
LocationTreeOps* CExpertViewFrame::getLocationTree() { return m_locations; }

void CExpertViewFrame::selectInPropertyPage(const CString& path) {
  if (auto* pane = dynamic_cast<CEmptyDialog*>(m_pane)) pane->selectSubElementByPath(path);
}

void CExpertViewFrame::bringToFront() {
  BOOL maximized = FALSE;
  if (CMDIFrameWnd* main = GetMDIFrame()) {
    main->MDIGetActive(&maximized);
    main->MDIActivate(this);
    if (maximized) main->MDIMaximize(this);
  }
}

// ---------------------------------------------------------------- ECU-View

CObject* CEcuViewChildFrame::CreateObject() { return new CEcuViewChildFrame; }
const CRuntimeClass CEcuViewChildFrame::classCEcuViewChildFrame = {
    "CECUViewFrame", static_cast<int>(sizeof(CEcuViewChildFrame)), 0xFFFF, CEcuViewChildFrame::CreateObject,
    RUNTIME_CLASS(CMDIChildWnd), nullptr};
static AFX_CLASSINIT kelmot_classinit_CEcuViewChildFrame(RUNTIME_CLASS(CEcuViewChildFrame));
CRuntimeClass* CEcuViewChildFrame::GetRuntimeClass() const { return RUNTIME_CLASS(CEcuViewChildFrame); }

BEGIN_MESSAGE_MAP(CEcuViewChildFrame, CMDIChildWnd)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CEcuViewChildFrame::~CEcuViewChildFrame() { forgetDocument(); }

BOOL CEcuViewChildFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* ctx) {
  if (!CMDIChildWnd::OnCreateClient(lpcs, ctx)) return FALSE;
  m_document = ctx ? dynamic_cast<CKelEdiXDoc*>(ctx->m_pCurrentDoc) : nullptr;
  if (m_document) m_document->setEcuViewFrame(this);
  return TRUE;
}

void CEcuViewChildFrame::forgetDocument() {
  if (m_document && m_document->getEcuViewFrame() == this) m_document->setEcuViewFrame(nullptr);
  m_document = nullptr;
}

void CEcuViewChildFrame::OnDestroy() {
  forgetDocument();
  CMDIChildWnd::OnDestroy();
}

IMPLEMENT_DYNCREATE(CEcuViewEmptyView, CView)
