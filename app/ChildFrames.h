// The MDI child frames of the two views of a database: the Expert-View frame (expertview/) and
// the ECU-View frame (its tree comes with the ECU view itself; until then the frame is bare).
#pragma once

#include "expertview/ExpertViewFrame.h"
#include "hub/NavigatorTrees.h"
#include "platform/mfc/afxdocview.h"
#include "platform/mfc/afxframe.h"

class CKelEdiXDoc;
class CLocationTree;
class CItemTree;

// The ECU-View frame; its run-time class is named "CECUViewFrame", by which the second view's
// template recognises it.
class CEcuViewChildFrame : public CMDIChildWnd, public CECUViewFrame {
  DECLARE_DYNCREATE(CEcuViewChildFrame)
 public:
  ~CEcuViewChildFrame() override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  CECUViewTree* getTree() override { return nullptr; }
  CKelEdiXDoc* getDocument() const { return m_document; }

 protected:
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnSetFocus(CWnd* oldWnd);
  DECLARE_MESSAGE_MAP()

 private:
  void forgetDocument();
  CKelEdiXDoc* m_document = nullptr;
};

// The ECU-View's view until the ECU view brings its own.
class CEcuViewEmptyView : public CView {
  DECLARE_DYNCREATE(CEcuViewEmptyView)
};
