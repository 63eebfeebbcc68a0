/*
 * Ties an ECU-View window to its database document. OnCreateClient records the frame in the
 * document, OnSetFocus points the element-properties window at that document's manager, and
 * OnDestroy or the destructor takes the record back through forgetDocument.
 */
#include "app/ChildFrames.h"

#include "hub/DbManager.h"
#include "document/KelEdiXDoc.h"

// ---------------------------------------------------------------- ECU-View

CObject* CEcuViewChildFrame::CreateObject() { return new CEcuViewChildFrame; }
// IMPLEMENT_DYNCREATE would use the C++ class name here. CDynamicMultiDocTemplate compares this
// string to choose its way of opening, so the two must change together.
const CRuntimeClass CEcuViewChildFrame::classCEcuViewChildFrame = {
    "CECUViewFrame", static_cast<int>(sizeof(CEcuViewChildFrame)), 0xFFFF, CEcuViewChildFrame::CreateObject,
    RUNTIME_CLASS(CMDIChildWnd), nullptr};
static AFX_CLASSINIT kelmot_classinit_CEcuViewChildFrame(RUNTIME_CLASS(CEcuViewChildFrame));
CRuntimeClass* CEcuViewChildFrame::GetRuntimeClass() const { return RUNTIME_CLASS(CEcuViewChildFrame); }

BEGIN_MESSAGE_MAP(CEcuViewChildFrame, CMDIChildWnd)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CEcuViewChildFrame::~CEcuViewChildFrame() { forgetDocument(); }

BOOL CEcuViewChildFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* ctx) {
  if (!CMDIChildWnd::OnCreateClient(lpcs, ctx)) return FALSE;
  m_document = ctx ? dynamic_cast<CKelEdiXDoc*>(ctx->m_pCurrentDoc) : nullptr;
  if (m_document) m_document->setEcuViewFrame(this);
  return TRUE;
}

void CEcuViewChildFrame::forgetDocument() {
  // Another frame may have taken this place in the document since, and its entry must stay. A
  // second call finds m_document null and does nothing.
  if (m_document && m_document->getEcuViewFrame() == this) m_document->setEcuViewFrame(nullptr);
  m_document = nullptr;
}

void CEcuViewChildFrame::OnClose() {
  closeViewFrame([this] { CMDIChildWnd::OnClose(); });
}

// The element-properties window follows the document whose frame takes the focus, as the
// Expert-View frame's does.
void CEcuViewChildFrame::OnSetFocus(CWnd* oldWnd) {
  CMDIChildWnd::OnSetFocus(oldWnd);
  DbManager* manager = m_document ? m_document->getDbManager() : nullptr;
  if (manager && dbHubServices().switchElementProperties) dbHubServices().switchElementProperties(manager);
}

void CEcuViewChildFrame::OnDestroy() {
  if (auto& detach = dbHubServices().detachElementProperties) detach();
  forgetDocument();
  CMDIChildWnd::OnDestroy();
}

IMPLEMENT_DYNCREATE(CEcuViewEmptyView, CView)
