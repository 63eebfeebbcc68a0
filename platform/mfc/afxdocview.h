// Documents, templates and views: CDocument, CDocTemplate, CMultiDocTemplate, CDocManager,
// CView, CScrollView, CFormView, CTreeView.
#pragma once

#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxcmn.h"

class CFrameWnd;
class CView;

// What a template hands to the frame it builds and the frame to its views.
struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

// ---------------------------------------------------------------- documents
class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
 public:
  CDocument();
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCTSTR lpszTitle);
  const CString& GetPathName() const { return m_strPathName; }
  // The title becomes the file's name; bAddToMRU also puts the path on the recent-file list.
  virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

  POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
  CView* GetNextView(POSITION& rPosition) const;
  virtual void AddView(CView* pView);
  virtual void RemoveView(CView* pView);
  void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
  virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
  // Destroys the document's frames and, with m_bAutoDelete, the document.
  virtual void OnCloseDocument();
  virtual void DeleteContents() {}
  virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
  virtual BOOL SaveModified();
  virtual void PreCloseFrame(CFrameWnd*) {}
  virtual void OnChangedViewList();
  // Numbers the frames that show the document (m_nWindow) and updates their titles.
  virtual void UpdateFrameCounts();
  virtual void OnIdle() {}
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  void EnableAutomation() {}

  afx_msg void OnFileClose();
  afx_msg void OnFileSave();

  BOOL m_bAutoDelete = TRUE;
  BOOL m_bEmbedded = FALSE;
  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  CPtrList m_viewList;
  BOOL m_bModified = FALSE;

 protected:
  DECLARE_MESSAGE_MAP()
};

// ---------------------------------------------------------------- templates
class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
 public:
  // The document string (resource nIDResource) holds "\n"-separated fields.
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
  enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign, yesAttemptNative, yesAlreadyOpen };

  CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
               CRuntimeClass* pViewClass);
  ~CDocTemplate() override;

  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;
  // The shared menu of the template's frames (loaded from nIDResource when it exists).
  HMENU m_hMenuShared = nullptr;
  HACCEL m_hAccelTable = nullptr;

  virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;
  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
  virtual void AddDocument(CDocument* pDoc);
  virtual void RemoveDocument(CDocument* pDoc);
  virtual Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch);
  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
  virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
  virtual void SetDefaultTitle(CDocument* pDocument) = 0;
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL bEndSession);
  virtual void LoadTemplate();
};

class CMultiDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CMultiDocTemplate)
 public:
  CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                    CRuntimeClass* pViewClass);
  ~CMultiDocTemplate() override;
  POSITION GetFirstDocPosition() const override { return m_docList.GetHeadPosition(); }
  CDocument* GetNextDoc(POSITION& rPos) const override;
  void AddDocument(CDocument* pDoc) override;
  void RemoveDocument(CDocument* pDoc) override;
  // Null path: a new untitled document. A failed open destroys the frame and the document.
  CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
  void SetDefaultTitle(CDocument* pDocument) override;

  CPtrList m_docList;
  UINT m_nUntitledCount = 0;
};

class CDocManager : public CObject {
 public:
  ~CDocManager() override;
  void AddDocTemplate(CDocTemplate* pTemplate);
  POSITION GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  // The first template that knows the file's extension opens it; a document already open on
  // that path is activated instead.
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
  BOOL SaveAllModified();
  void CloseAllDocuments(BOOL bEndSession);
  int GetOpenDocumentCount();
  CPtrList m_templateList;
};

// ---------------------------------------------------------------- views
class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  CView();
  ~CView() override;
  CDocument* GetDocument() const { return m_pDocument; }
  CFrameWnd* GetParentFrame() const;

  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
              CWnd* pParentWnd, UINT nID, void* pContext = nullptr) override;
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
  virtual void OnActivateFrame(UINT, CFrameWnd*) {}
  virtual void OnDraw(CDC*) {}
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  void PostNcDestroy() override;

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnSetFocus(CWnd* pOldWnd);

  CDocument* m_pDocument = nullptr;

 protected:
  // The window class the view's widget is made of (a plain window by default).
  virtual LPCTSTR ViewWindowClass() const { return nullptr; }

  DECLARE_MESSAGE_MAP()
};

// A view larger than its window: the window's scroll bars show while the total size exceeds the
// client area, and scrolling moves the view's child windows (scrollview.cpp).
class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)
 public:
  // Page and line sizes of 0 take a tenth of the total and of the page.
  void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = SIZE{0, 0},
                      const SIZE& sizeLine = SIZE{0, 0});
  CSize GetTotalSize() const { return m_totalLog; }
  CPoint GetScrollPosition() const;
  void ScrollToPosition(POINT pt);
  // Shows, hides and sets the bars for the total size and the client area.
  void UpdateBars();
  BOOL IsScrollBarVisible(int nBar) const;

 protected:
  LPCTSTR ViewWindowClass() const override;
  virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()

  CSize m_totalLog;
  CSize m_totalDev;
  CSize m_pageDev;
  CSize m_lineDev;
  int m_nMapMode = 0;
  BOOL m_bInsideUpdate = FALSE;
  int m_nSizeDepth = 0;

 private:
  void OnScroll(int nBar, UINT nSBCode, UINT nPos);
  void ScrollToDevicePosition(POINT pt);
};

// A view built from a dialog template; its items are child windows as in a dialog. The template's
// size is its first scroll size.
class CFormView : public CScrollView {
  DECLARE_DYNAMIC(CFormView)
 public:
  explicit CFormView(UINT nIDTemplate);
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
              CWnd* pParentWnd, UINT nID, void* pContext = nullptr) override;
  void OnInitialUpdate() override;
  UINT m_nIDHelp;

 protected:
  UINT m_nIDTemplate;
};

class CTreeView : public CView {
  DECLARE_DYNAMIC(CTreeView)
 public:
  // The view is no CTreeCtrl: the control is an object of its own on the view's window. The window's
  // object stays the view, which gets its messages; the control only borrows the handle.
  CTreeCtrl& GetTreeCtrl() const {
    m_treeCtrl.m_hWnd = GetSafeHwnd();
    return m_treeCtrl;
  }
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  LPCTSTR ViewWindowClass() const override { return u"SysTreeView32"; }

 private:
  mutable CTreeCtrl m_treeCtrl;
};
