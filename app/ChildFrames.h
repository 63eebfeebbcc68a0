// The MDI child frames of the two views of a database: the Expert-View frame with the navigator
// splitter (Category Navigator above the Data Navigator) beside the property pane, and the
// ECU-View frame (its tree comes with the ECU view itself; until then the frame is bare).
#pragma once

#include "hub/NavigatorTrees.h"
#include "platform/mfc/afxdocview.h"
#include "platform/mfc/afxframe.h"

class CKelEdiXDoc;
class CLocationTree;
class CItemTree;

class CExpertViewFrame : public CMDIChildWnd, public CChildFrame {
  DECLARE_DYNCREATE(CExpertViewFrame)
 public:
  CExpertViewFrame();
  ~CExpertViewFrame() override;

  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  // Fills the navigators once the document holds its database.
  void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) override;

  ItemTreeOps* getItemTree() override;
  LocationTreeOps* getLocationTree() override;
  void selectInPropertyPage(const CString& path) override;
  void bringToFront() override;
  CWnd* propertyPane() const { return m_pane; }

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void forgetDocument();
  CSplitterWnd m_outer, m_navigators;
  CLocationTree* m_locations = nullptr;
  CItemTree* m_items = nullptr;
  CWnd* m_pane = nullptr;
  CKelEdiXDoc* m_document = nullptr;
};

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
  DECLARE_MESSAGE_MAP()

 private:
  void forgetDocument();
  CKelEdiXDoc* m_document = nullptr;
};

// The ECU-View's view until the ECU view brings its own.
class CEcuViewEmptyView : public CView {
  DECLARE_DYNCREATE(CEcuViewEmptyView)
};
