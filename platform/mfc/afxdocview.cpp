// Documents, templates, the document manager and the views.
#include "platform/mfc/afxdocview.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "platform/mfc/afxautomation.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afximpl.h"

// ================================================================ CDocument
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
END_MESSAGE_MAP()

CDocument::CDocument() = default;
// The call is virtual up to the template, so a template that keeps a list drops this document
// before its memory is gone.
CDocument::~CDocument() {
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR title) {
  m_strTitle = title ? title : u"";
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* v = GetNextView(pos);
    if (CFrameWnd* f = v->GetParentFrame()) f->OnUpdateFrameTitle(TRUE);
  }
}

// The title becomes the bare file name with its extension: "/data/plan.txt" gives "plan.txt". An
// empty path is not added to the recent files.
void CDocument::SetPathName(LPCTSTR path, BOOL addToMRU) {
  m_strPathName = path ? path : u"";
  QFileInfo fi(afx::qs(m_strPathName));
  SetTitle(afx::cs(fi.fileName()));
  if (addToMRU && !m_strPathName.IsEmpty()) {
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
  }
}

CView* CDocument::GetNextView(POSITION& pos) const {
  return static_cast<CView*>(m_viewList.GetNext(pos));
}

void CDocument::AddView(CView* v) {
  m_viewList.AddTail(v);
  v->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* v) {
  POSITION p = m_viewList.Find(v);
  if (!p) return;
  m_viewList.RemoveAt(p);
  // The back pointer is cleared before the notification, because losing the last view can delete
  // this document, and ~CView must not call into it afterwards.
  v->m_pDocument = nullptr;
  OnChangedViewList();
}

void CDocument::OnChangedViewList() {
  // The last view gone: the document goes too.
  if (m_viewList.IsEmpty() && m_bAutoDelete) {
    OnCloseDocument();
    // The document may be deleted at this point, so no member may be touched after the call.
    return;
  }
  UpdateFrameCounts();
}

// Numbers the frames that show this document, counting a frame once however many of its views are
// listed. Two frames get 1 and 2; when one of them goes, the other gets 0, which stands for a
// single frame. Views without a window are passed over, and only frames whose number changed
// redraw their title.
void CDocument::UpdateFrameCounts() {
  std::vector<CFrameWnd*> frames;
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* v = GetNextView(pos);
    CFrameWnd* f = v->GetSafeHwnd() ? v->GetParentFrame() : nullptr;
    if (f && f->GetSafeHwnd() && std::find(frames.begin(), frames.end(), f) == frames.end()) frames.push_back(f);
  }
  for (size_t i = 0; i < frames.size(); ++i) {
    int n = frames.size() == 1 ? 0 : static_cast<int>(i) + 1;
    if (frames[i]->m_nWindow == n) continue;
    frames[i]->m_nWindow = n;
    frames[i]->OnUpdateFrameTitle(TRUE);
  }
}

// The sender is left out because it already shows its own change; a null sender updates all views.
void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* pHint) {
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* v = GetNextView(pos);
    if (v != sender) v->OnUpdate(sender, hint, pHint);
  }
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

// The base class does not look at the path. The template stores it with SetPathName only after
// this has returned TRUE, so an override must use its argument and not GetPathName.
BOOL CDocument::OnOpenDocument(LPCTSTR) {
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR) {
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  // Destroying the frames removes the views; keep the document alive until that is done.
  BOOL autoDelete = m_bAutoDelete;
  // With the flag still set, removing the last view would enter OnCloseDocument again through
  // OnChangedViewList and delete the document inside this loop.
  m_bAutoDelete = FALSE;
  // Each round has to shorten the list. Destroying a frame deletes its views, and ~CView takes
  // them off, so a frame with three views can clear three entries in one round; a view without a
  // live frame is only detached.
  while (!m_viewList.IsEmpty()) {
    CView* v = static_cast<CView*>(m_viewList.GetHead());
    CFrameWnd* f = v->GetParentFrame();
    if (f && f->GetSafeHwnd()) {
      PreCloseFrame(f);
      f->DestroyWindow();
    } else {
      RemoveView(v);
    }
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  // A document that is not auto-deleted survives, emptied and without views, and remains in its
  // template's list.
  if (!m_bAutoDelete) return;
  // Automation clients may still hold the document; the last of them frees it.
  if (auto* automation = dynamic_cast<CCmdTargetAutomation*>(this)) automation->releaseFromOwner();
  else delete this;
}

// With the document in two frames, closing the first asks nothing and closing the second calls
// SaveModified, whose FALSE keeps that frame open.
BOOL CDocument::CanCloseFrame(CFrameWnd* frame) {
  // Other frames still show the document: this one may go.
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* v = GetNextView(pos);
    if (v->GetParentFrame() != frame) return TRUE;
  }
  return SaveModified();
}

BOOL CDocument::SaveModified() { return TRUE; }

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

void CDocument::OnFileSave() {
  if (!m_strPathName.IsEmpty()) OnSaveDocument(m_strPathName);
}

// Commands travel from the view to its document and on to the document's template, and stop at the
// first one that handles them.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ================================================================ templates
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT id, CRuntimeClass* doc, CRuntimeClass* frame, CRuntimeClass* view)
    : m_nIDResource(id), m_pDocClass(doc), m_pFrameClass(frame), m_pViewClass(view) {
  LoadTemplate();
}

CDocTemplate::~CDocTemplate() {
  if (m_hMenuShared) ::DestroyMenu(m_hMenuShared);
}

// The strings are read again on each call, while the menu is loaded once. Detach takes the handle
// away from the local CMenu, whose destructor would destroy it; ~CDocTemplate does that instead.
void CDocTemplate::LoadTemplate() {
  if (LPCTSTR s = AfxFindStringResource(m_nIDResource)) m_strDocStrings = s;
  if (!m_hMenuShared) {
    CMenu m;
    if (m.LoadMenu(m_nIDResource)) m_hMenuShared = m.Detach();
  }
}

// The resource string is a list separated by line feeds, indexed from 0. With "A\nB\n\nD", index 1
// gives "B", while index 2 (an empty part) and index 4 (past the end) both return FALSE and leave
// the output empty.
BOOL CDocTemplate::GetDocString(CString& out, DocStringIndex index) const {
  out.Empty();
  QStringList parts = afx::qs(m_strDocStrings).split(QLatin1Char('\n'));
  if (index < 0 || index >= parts.size()) return FALSE;
  out = afx::cs(parts[index]);
  return !out.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* doc) { doc->m_pDocTemplate = this; }
void CDocTemplate::RemoveDocument(CDocument* doc) { doc->m_pDocTemplate = nullptr; }

// An open document with the same path, compared without case, beats an extension match, and
// anything else is still yesAttemptForeign. This version never answers noAttempt, so a lone
// template is offered files of any extension.
CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR path, CDocument*& match) {
  match = nullptr;
  CString p(path ? path : u"");
  POSITION pos = GetFirstDocPosition();
  while (pos) {
    CDocument* d = GetNextDoc(pos);
    if (!d->GetPathName().IsEmpty() && d->GetPathName().CompareNoCase(p) == 0) {
      match = d;
      return yesAlreadyOpen;
    }
  }
  CString ext;
  if (GetDocString(ext, filterExt)) {
    // The filter may list several extensions separated by ';'.
    QString file = afx::qs(p).toLower();
    for (const QString& e : afx::qs(ext).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      QString x = e.trimmed().toLower();
      // Reduces a pattern to a plain suffix: "*.TXT" becomes ".txt" and matches "Notes.txt". A
      // bare "*" becomes empty and is skipped, so it does not count as a native match.
      if (x.startsWith(QLatin1Char('*'))) x = x.mid(1);
      if (!x.isEmpty() && file.endsWith(x)) return yesAttemptNative;
    }
  }
  return yesAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CObject* o = m_pDocClass->CreateObject();
  auto* doc = dynamic_cast<CDocument*>(o);
  if (!doc) {
    delete o;
    return nullptr;
  }
  AddDocument(doc);
  return doc;
}

// The context carries the document and the view class through window creation; CView::OnCreate
// finds it in the creation parameters and attaches the view. It lives on this stack frame, so
// nobody may keep a pointer to it after LoadFrame returns.
CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
  if (!m_pFrameClass) return nullptr;
  CCreateContext ctx;
  ctx.m_pCurrentFrame = other;
  ctx.m_pCurrentDoc = doc;
  ctx.m_pNewViewClass = m_pViewClass;
  ctx.m_pNewDocTemplate = this;
  CObject* o = m_pFrameClass->CreateObject();
  auto* frame = dynamic_cast<CFrameWnd*>(o);
  if (!frame) {
    delete o;
    return nullptr;
  }
  // The watch has to exist before LoadFrame, since a failing frame can delete itself during that
  // call and the pointer alone would not tell.
  CFrameWnd::DeletionWatch watch(frame);
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx)) {
    // A frame whose window existed deleted itself on the way out; one that never had a window is ours.
    if (!watch.deleted()) {
      watch.release();
      if (!frame->GetSafeHwnd()) delete frame;
    }
    return nullptr;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL visible) {
  frame->InitialUpdateFrame(doc, visible);
}

// The first refusal ends the round, and documents after it are not asked.
BOOL CDocTemplate::SaveAllModified() {
  POSITION pos = GetFirstDocPosition();
  while (pos)
    if (!GetNextDoc(pos)->SaveModified()) return FALSE;
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  // The position is fetched anew each time, because closing a document normally deletes it and
  // takes its list entry along.
  while (POSITION pos = GetFirstDocPosition()) {
    CDocument* d = GetNextDoc(pos);
    d->OnCloseDocument();
    // A document that is not auto-deleted stays listed; do not loop on it.
    POSITION again = GetFirstDocPosition();
    // The document may be freed by now, so its address is only compared and is used as an object
    // only when the list still holds it. Taking a survivor off the list lets the loop move on.
    if (again && GetNextDoc(again) == d) RemoveDocument(d);
  }
}

CMultiDocTemplate::CMultiDocTemplate(UINT id, CRuntimeClass* doc, CRuntimeClass* frame, CRuntimeClass* view)
    : CDocTemplate(id, doc, frame, view) {}

CMultiDocTemplate::~CMultiDocTemplate() {
  // Documents can outlive their template; clearing the pointer keeps ~CDocument from calling into
  // a destroyed one.
  while (!m_docList.IsEmpty()) {
    auto* d = static_cast<CDocument*>(m_docList.RemoveHead());
    d->m_pDocTemplate = nullptr;
  }
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& pos) const {
  return static_cast<CDocument*>(m_docList.GetNext(pos));
}

void CMultiDocTemplate::AddDocument(CDocument* doc) {
  CDocTemplate::AddDocument(doc);
  m_docList.AddTail(doc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* doc) {
  CDocTemplate::RemoveDocument(doc);
  if (POSITION p = m_docList.Find(doc)) m_docList.RemoveAt(p);
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* doc) {
  CString name;
  if (!GetDocString(name, fileNewName)) name = u"Untitled";
  CString t;
  // The counter belongs to the template and is never set back: with the name "Sheet" the titles
  // run "Sheet1", "Sheet2" and so on, even after earlier documents are closed.
  t.Format(u"%s%d", static_cast<LPCTSTR>(name), ++m_nUntitledCount);
  doc->SetTitle(t);
}

// The order is document, frame with its views, contents, then the initial update, so
// OnInitialUpdate runs with the data already loaded. A null path makes a new document with a
// numbered title; a path opens the file and enters it in the recent files only on success.
CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR path, BOOL visible) {
  CDocument* doc = CreateNewDocument();
  if (!doc) return nullptr;
  BOOL autoDelete = doc->m_bAutoDelete;
  doc->m_bAutoDelete = FALSE;  // a failing frame must not take the document with it
  CFrameWnd* frame = CreateNewFrame(doc, nullptr);
  doc->m_bAutoDelete = autoDelete;
  if (!frame) {
    // No frame is left to do the cleanup, so the document is deleted directly; its destructor
    // takes it off the template's list.
    delete doc;
    return nullptr;
  }
  if (!path) {
    SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) {
      frame->DestroyWindow();
      return nullptr;
    }


  } else {
    if (!doc->OnOpenDocument(path)) {
      // The frame holds the document's only views: destroying it deletes the document.
      frame->DestroyWindow();
      return nullptr;
    }
    doc->SetPathName(path, TRUE);
  }
  InitialUpdateFrame(frame, doc, visible);
  return doc;
}

// ================================================================ document manager
CDocManager::~CDocManager() {
  while (!m_templateList.IsEmpty()) delete static_cast<CDocTemplate*>(m_templateList.RemoveHead());
}

// The manager owns its templates and deletes them at the end, so a second entry for the same one
// would delete it twice.
void CDocManager::AddDocTemplate(CDocTemplate* t) {
  if (t && !m_templateList.Find(t)) m_templateList.AddTail(t);
}

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const {
  return static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
}

CDocument* CDocManager::OpenDocumentFile(LPCTSTR name) {
  if (!name || !*name) return nullptr;
  CDocTemplate* best = nullptr;
  CDocTemplate::Confidence bestConf = CDocTemplate::noAttempt;
  CDocument* open = nullptr;
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    CDocument* match = nullptr;
    CDocTemplate::Confidence c = t->MatchDocType(name, match);
    // The comparison is strict, so among equals the template added first wins: with foreign,
    // native, native the second one opens the file. An already open document ends the search.
    if (c > bestConf) {
      bestConf = c;
      best = t;
      open = match;
    }
    if (c == CDocTemplate::yesAlreadyOpen) break;
  }
  if (!best) return nullptr;
  // An open document is not read again; the frame of its first view comes to the front and the
  // same document is returned.
  if (open) {
    POSITION vp = open->GetFirstViewPosition();
    if (vp) {
      CView* v = open->GetNextView(vp);
      if (CFrameWnd* f = v->GetParentFrame()) f->ActivateFrame();
    }
    return open;
  }
  return best->OpenDocumentFile(name);
}

BOOL CDocManager::SaveAllModified() {
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos)
    if (!GetNextDocTemplate(pos)->SaveAllModified()) return FALSE;
  return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL end) {
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) GetNextDocTemplate(pos)->CloseAllDocuments(end);
}

int CDocManager::GetOpenDocumentCount() {
  int n = 0;
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    POSITION d = t->GetFirstDocPosition();
    while (d) {
      // Called only to advance the position.
      t->GetNextDoc(d);
      ++n;
    }
  }
  return n;
}

// ================================================================ views
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CFormView, CScrollView)
IMPLEMENT_DYNAMIC(CTreeView, CView)

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CView::CView() = default;
// Removing the last view of an auto-deleted document closes and deletes that document too.
CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::Create(LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT id, void* ctx) {
  LPCTSTR c = cls ? cls : ViewWindowClass();
  return CWnd::CreateEx(0, c, name, style, rect, parent, id, ctx);
}

// The search starts at the parent and returns the nearest enclosing frame, so a view nested in
// other windows still finds it.
CFrameWnd* CView::GetParentFrame() const {
  for (CWnd* p = GetParent(); p; p = p->GetParent())
    if (auto* f = DYNAMIC_DOWNCAST(CFrameWnd, p)) return f;
  return nullptr;
}

int CView::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  auto* ctx = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
  // Attached only after the base class has accepted the window, so a creation that fails there
  // leaves no entry in the document.
  if (ctx && ctx->m_pCurrentDoc) ctx->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  // Done while the window still has its parent chain, since the frame is found through it;
  // otherwise the frame would keep a pointer to a view that is about to be deleted.
  if (CFrameWnd* f = GetParentFrame(); f && f->GetActiveView() == this) f->SetActiveView(nullptr, FALSE);
  CWnd::OnDestroy();
}

// The view deletes itself once its window is gone, so views must be allocated with new, and ~CView
// then detaches them from the document.
void CView::PostNcDestroy() { delete this; }

void CView::OnPaint() {
  CPaintDC dc(this);
  OnDraw(&dc);
}

void CView::OnSetFocus(CWnd* old) {
  CWnd::OnSetFocus(old);
  // The check stops a loop: activating the view can set the focus, which arrives here again.
  if (CFrameWnd* f = GetParentFrame(); f && f->GetActiveView() != this) f->SetActiveView(this, TRUE);
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }
void CView::OnActivateView(BOOL activate, CView*, CView*) {
  // A child control that has the focus keeps it when its view is activated.
  if (activate && GetSafeHwnd() && !IsChild(CWnd::GetFocus()) && CWnd::GetFocus() != this) {
    // The focus follows the active view only inside the active frame.
    CFrameWnd* f = GetParentFrame();
    if (f && f->IsWindowVisible()) SetFocus();
  }
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

CFormView::CFormView(UINT id) : m_nIDHelp(id), m_nIDTemplate(id) {}

// The class name argument is ignored in favour of the view's own class. A missing dialog template
// still counts as success and leaves the view without controls.
BOOL CFormView::Create(LPCTSTR, LPCTSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT id, void* ctx) {
  if (!CView::Create(nullptr, name, style, rect, parent, id, ctx)) return FALSE;
  // The template's items become the view's children, laid out as in the dialog.
  const AFX_DLGTEMPLATE* t = AfxFindDialogTemplate(m_nIDTemplate);
  if (!t) return TRUE;
  afx::KWindow* k = afx::fromHandle(m_hWnd);
  QSize base = afx::dialogBaseUnits(afx::dialogFont(t->fontName, t->fontSize ? t->fontSize : 8));
  for (int i = 0; i < t->count; ++i) {
    const AFX_DLGITEM& it = t->items[i];
    // Dialog units are quarters of the base width and eighths of the base height. With a base of 8
    // by 16 pixels, an item at 10, 10 lands at pixel 10 * 8 / 4 = 20 and 10 * 16 / 8 = 20.
    QRect r(it.x * base.width() / 4, it.y * base.height() / 8, it.cx * base.width() / 4, it.cy * base.height() / 8);
    afx::KWindow* c = afx::createWindow(nullptr, it.className, it.text, it.style | WS_CHILD, it.exStyle, r, k, it.id);
    if (c && (it.style & WS_VISIBLE)) c->widget->show();
  }
  // The scroll area is the template's full size in the same scaling as the items, so the controls
  // stay reachable in a smaller frame.
  SetScrollSizes(MM_TEXT, SIZE{t->cx * base.width() / 4, t->cy * base.height() / 8});
  return TRUE;
}

void CFormView::OnInitialUpdate() {
  // Members are copied to the controls first, so an OnUpdate override finds them filled.
  UpdateData(FALSE);
  CView::OnInitialUpdate();
}

BOOL CTreeView::PreCreateWindow(CREATESTRUCT& cs) {
  // Replaces whatever class the caller asked for, and does so before the base class sees the
  // structure.
  cs.lpszClass = u"SysTreeView32";
  return CView::PreCreateWindow(cs);
}
