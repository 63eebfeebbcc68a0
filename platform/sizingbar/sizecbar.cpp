#include "platform/sizingbar/sizecbar.h"

#include <QDockWidget>
#include <QMainWindow>

IMPLEMENT_DYNAMIC(CSizingControlBar, CControlBar)
IMPLEMENT_DYNAMIC(CSizingControlBarG, CSizingControlBar)

namespace {
// The program's settings keep every bar's sizes in a sub-section of "Bars".
CString barStateSection(LPCTSTR profile, int id) {
  CString sec;
  sec.Format(u"Bars\\%s-SCBar-%d", profile, id);
  return sec;
}
QDockWidget* dockOf(const CWnd* w) { return qobject_cast<QDockWidget*>(w ? w->GetQWidget() : nullptr); }
CSize atLeast(CSize s, CSize min) { return CSize(std::max(s.cx, min.cx), std::max(s.cy, min.cy)); }
}  // namespace

CSizingControlBar::CSizingControlBar() : m_szHorz(200, 200), m_szVert(200, 200), m_szFloat(200, 200) {}
CSizingControlBar::~CSizingControlBar() = default;
CSizingControlBarG::CSizingControlBarG() = default;

BOOL CSizingControlBar::Create(LPCTSTR name, CWnd* parent, CSize size, BOOL gripper, UINT id, DWORD style) {
  m_szHorz = m_szVert = m_szFloat = size;
  m_bHasGripper = gripper;
  return Create(name, parent, id, style);
}

BOOL CSizingControlBar::Create(LPCTSTR name, CWnd* parent, UINT id, DWORD style) {
  m_dwStyle = style;
  if (!CWnd::CreateEx(0, u"AfxDockBar", name, (style & WS_VISIBLE) | WS_CHILD,
                      CRect(0, 0, m_szHorz.cx, m_szHorz.cy), parent, id))
    return FALSE;
  if (QDockWidget* d = dockOf(this)) {
    d->setWindowTitle(QString::fromUtf16(name ? name : u""));
    d->setObjectName(QStringLiteral("SCBar-%1").arg(id));
  }
  if (auto* f = DYNAMIC_DOWNCAST(CFrameWnd, parent)) {
    // Known to the frame (for its bar list and idle updates) before it is docked anywhere.
    if (!f->m_listControlBars.Find(this)) f->m_listControlBars.AddTail(this);
    m_pDockSite = f;
  }
  followDocking();
  return TRUE;
}

BOOL CSizingControlBar::IsHorzDocked() const {
  UINT id = GetDockBarID();
  return id == AFX_IDW_DOCKBAR_TOP || id == AFX_IDW_DOCKBAR_BOTTOM;
}
BOOL CSizingControlBar::IsVertDocked() const {
  UINT id = GetDockBarID();
  return id == AFX_IDW_DOCKBAR_LEFT || id == AFX_IDW_DOCKBAR_RIGHT;
}

CSize CSizingControlBar::GetCurrentSize() const {
  QDockWidget* d = dockOf(this);
  if (!d) return CSize();
  return CSize(d->width(), d->height());
}

void CSizingControlBar::applySize() {
  QDockWidget* d = dockOf(this);
  if (!d) return;
  CSize s = IsFloating() ? atLeast(m_szFloat, m_szMinFloat) : IsVertDocked() ? atLeast(m_szVert, m_szMinVert)
                                                                              : atLeast(m_szHorz, m_szMinHorz);
  if (IsFloating()) {
    d->resize(s.cx, s.cy);
  } else if (auto* mw = qobject_cast<QMainWindow*>(d->parentWidget()); mw && mw->dockWidgetArea(d) != Qt::NoDockWidgetArea) {
    if (IsVertDocked()) mw->resizeDocks({d}, {static_cast<int>(s.cx)}, Qt::Horizontal);
    else mw->resizeDocks({d}, {static_cast<int>(s.cy)}, Qt::Vertical);
  }
}

void CSizingControlBar::AttachToFrame(CFrameWnd* frame, UINT dockBarId) {
  CControlBar::AttachToFrame(frame, dockBarId);
  applySize();
}

void CSizingControlBar::SetFloating(BOOL f) {
  CControlBar::SetFloating(f);
  applySize();
}

void CSizingControlBar::barResized() {
  if (QDockWidget* d = dockOf(this); d && d->isVisible()) {
    m_szHere = GetCurrentSize();
    m_bHasHere = true;
  }
}

void CSizingControlBar::dockingChanged(UINT from, UINT) {
  if (m_bHasHere) {
    if (from == AFX_IDW_DOCKBAR_FLOAT) m_szFloat = m_szHere;
    else if (from == AFX_IDW_DOCKBAR_LEFT || from == AFX_IDW_DOCKBAR_RIGHT) m_szVert = m_szHere;
    else if (from) m_szHorz = m_szHere;
  }
  m_bHasHere = false;
  applySize();
}

void CSizingControlBar::LoadState(LPCTSTR profile) {
  CWinApp* app = AfxGetApp();
  if (!app || !profile) return;
  CString sec = barStateSection(profile, GetDlgCtrlID());
  auto get = [&](LPCTSTR key, LONG def) { return static_cast<LONG>(static_cast<int>(app->GetProfileInt(sec, key, def))); };
  m_szHorz = atLeast(CSize(get(u"sizeHorzCX", m_szHorz.cx), get(u"sizeHorzCY", m_szHorz.cy)), m_szMinHorz);
  m_szVert = atLeast(CSize(get(u"sizeVertCX", m_szVert.cx), get(u"sizeVertCY", m_szVert.cy)), m_szMinVert);
  m_szFloat = atLeast(CSize(get(u"sizeFloatCX", m_szFloat.cx), get(u"sizeFloatCY", m_szFloat.cy)), m_szMinFloat);
  if (m_pDockSite) applySize();
}

void CSizingControlBar::SaveState(LPCTSTR profile) {
  CWinApp* app = AfxGetApp();
  if (!app || !profile) return;
  // The state the bar is in now keeps its current size.
  if (GetSafeHwnd() && IsVisible()) {
    CSize cur = GetCurrentSize();
    if (IsFloating()) m_szFloat = cur;
    else if (IsVertDocked()) m_szVert = cur;
    else if (m_pDockSite) m_szHorz = cur;
  }
  CString sec = barStateSection(profile, GetDlgCtrlID());
  app->WriteProfileInt(sec, u"sizeHorzCX", m_szHorz.cx);
  app->WriteProfileInt(sec, u"sizeHorzCY", m_szHorz.cy);
  app->WriteProfileInt(sec, u"sizeVertCX", m_szVert.cx);
  app->WriteProfileInt(sec, u"sizeVertCY", m_szVert.cy);
  app->WriteProfileInt(sec, u"sizeFloatCX", m_szFloat.cx);
  app->WriteProfileInt(sec, u"sizeFloatCY", m_szFloat.cy);
}

void CSizingControlBar::GlobalLoadState(CFrameWnd* frame, LPCTSTR profile) {
  if (!frame) return;
  POSITION pos = frame->m_listControlBars.GetHeadPosition();
  while (pos)
    if (auto* b = DYNAMIC_DOWNCAST(CSizingControlBar, static_cast<CObject*>(frame->m_listControlBars.GetNext(pos))))
      b->LoadState(profile);
}

void CSizingControlBar::GlobalSaveState(CFrameWnd* frame, LPCTSTR profile) {
  if (!frame) return;
  POSITION pos = frame->m_listControlBars.GetHeadPosition();
  while (pos)
    if (auto* b = DYNAMIC_DOWNCAST(CSizingControlBar, static_cast<CObject*>(frame->m_listControlBars.GetNext(pos))))
      b->SaveState(profile);
}
