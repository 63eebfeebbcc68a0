// CScrollView: the window's own scroll bars, shown while the total size exceeds the client area,
// and scrolling that moves the view's child windows, as Windows scrolls a form.
#include <algorithm>
#include <climits>
#include <mutex>

#include "platform/mfc/afxdocview.h"
#include "platform/mfc/afximpl.h"

namespace {

using afx::KWindow;

// The view's widget: a plain window with two bars along its right and bottom edges, kept above
// the children as Windows keeps its bars outside the client area they clip.
class ScrollViewWidget : public afx::LayerWidget<QWidget> {
 public:
  // The loop index serves as bar number throughout: SB_HORZ is 0 and SB_VERT is 1, also in
  // kw->scroll. Each bar is the context object of its own connections, so they end with it.
  explicit ScrollViewWidget(QWidget* parent) : afx::LayerWidget<QWidget>(parent) {
    setMouseTracking(true);
    for (int i = 0; i < 2; ++i) {
      bars[i] = new QScrollBar(i == SB_HORZ ? Qt::Horizontal : Qt::Vertical, this);
      bars[i]->hide();
      QObject::connect(bars[i], &QAbstractSlider::actionTriggered, bars[i], [this, i](int action) { act(i, action); });
      QObject::connect(bars[i], &QAbstractSlider::sliderReleased, bars[i], [this, i]() { send(i, SB_ENDSCROLL, 0); });
    }
    corner = new QWidget(this);
    corner->setAutoFillBackground(true);
    corner->hide();
  }

  // isVisibleTo asks whether a bar would show once the view does, so the margins are already right
  // while the view itself is still hidden.
  QMargins clientMargins() const override {
    return QMargins(0, 0, bars[SB_VERT]->isVisibleTo(this) ? extent() : 0,
                    bars[SB_HORZ]->isVisibleTo(this) ? extent() : 0);
  }

  static int extent() { return GetSystemMetrics(SM_CXVSCROLL); }

  // Shows the bars that are needed and sets their range and position from the window's state.
  void place(bool showH, bool showV) {
    bars[SB_HORZ]->setVisible(showH);
    bars[SB_VERT]->setVisible(showV);
    layoutBars();
  }

  // scroll[i] holds minimum, maximum, page and position in that order. Windows counts the last
  // page into the maximum and Qt does not, so page - 1 comes off: 0 to 499 with a page of 100
  // gives a bar from 0 to 400.
  void sync() {
    if (!kw) return;
    for (int i = 0; i < 2; ++i) {
      const int* s = kw->scroll[i];
      const int page = std::max(0, s[2]);
      QSignalBlocker block(bars[i]);
      bars[i]->setRange(s[0], std::max(s[0], s[1] - std::max(0, page - 1)));
      bars[i]->setPageStep(std::max(1, page));
      bars[i]->setValue(s[3]);
    }
  }

  // A window of the program's own class shows a bar while its range can scroll, as Windows
  // shows a window's standard bars; true when the client area changed with it.
  bool followState() {
    if (!kw) return false;
    bool show[2];
    for (int i = 0; i < 2; ++i) {
      const int* s = kw->scroll[i];
      // With a range of 0 to 99, a page of 100 leaves 99 - 99 = 0 and no bar; a page of 50 leaves
      // 50 and shows it.
      show[i] = s[1] - std::max(0, s[2] - 1) > s[0];
    }
    const QMargins had = clientMargins();
    place(show[SB_HORZ], show[SB_VERT]);
    sync();
    return clientMargins() != had;
  }

  void setLineSteps(int h, int v) {
    bars[SB_HORZ]->setSingleStep(std::max(1, h));
    bars[SB_VERT]->setSingleStep(std::max(1, v));
  }

  QScrollBar* bars[2] = {nullptr, nullptr};
  QWidget* corner = nullptr;
  // Set by makeWindowWithBars. The bars of a CScrollView are placed by UpdateBars instead, and
  // followScrollState passes them by.
  bool followsState = false;

 protected:
  bool event(QEvent* e) override {
    // A new child is stacked above its siblings, so the bars must be raised again.
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::Resize) layoutBars();
    return afx::LayerWidget<QWidget>::event(e);
  }

 private:
  void layoutBars() {
    if (!bars[SB_HORZ] || !bars[SB_VERT] || !corner) return;   // still being built
    const int x = extent();
    const bool h = bars[SB_HORZ]->isVisibleTo(this), v = bars[SB_VERT]->isVisibleTo(this);
    bars[SB_HORZ]->setGeometry(0, height() - x, std::max(0, width() - (v ? x : 0)), x);
    bars[SB_VERT]->setGeometry(width() - x, 0, x, std::max(0, height() - (h ? x : 0)));
    corner->setGeometry(width() - x, height() - x, x, x);
    corner->setVisible(h && v);
    bars[SB_HORZ]->raise();
    bars[SB_VERT]->raise();
    corner->raise();
  }

  void act(int bar, int action) {
    // The end of a drag is sent from sliderReleased, not from here.
    const UINT code = afx::scrollCodeOf(action);
    if (code == SB_ENDSCROLL) return;
    // Qt emits actionTriggered when sliderPosition has the wanted place but value does not yet. It
    // takes sliderPosition over afterwards, so writing the window's own position there lets the
    // window limit or refuse the move.
    send(bar, code, bars[bar]->sliderPosition());
    // The window decides where the bar stands.
    if (kw && afx::fromHandle(afx::toHandle(kw))) bars[bar]->setSliderPosition(kw->scroll[bar][3]);
  }

  void send(int bar, UINT code, int pos) {
    if (!kw) return;
    // The message has 16 bits for the position. The zero lParam marks the window's own bar rather
    // than a scroll bar control.
    afx::callWndProc(kw, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL,
                     MAKEWPARAM(code, static_cast<WORD>(std::clamp(pos, 0, 0xFFFF))), 0);
  }
};

QWidget* makeScrollView(DWORD, QWidget* parent) { return new ScrollViewWidget(parent); }
afx::NativeClass* scrollViewNative() { return new afx::NativeClass; }

ScrollViewWidget* barsOf(const CWnd* w) {
  KWindow* k = afx::fromHandle(w->GetSafeHwnd());
  return k ? dynamic_cast<ScrollViewWidget*>(k->widget) : nullptr;
}

}  // namespace

// The bars show once the window gives them a range that can scroll.
QWidget* afx::makeWindowWithBars(DWORD, QWidget* parent) {
  auto* w = new ScrollViewWidget(parent);
  w->followsState = true;
  return w;
}

// CWnd's scroll setters call this after a change. The window hears of it only if the bars changed
// the client area, and not during creation, since CreateEx reports the geometry itself at the end.
void afx::followScrollState(KWindow* k) {
  auto* w = k ? dynamic_cast<ScrollViewWidget*>(k->widget) : nullptr;
  if (w && w->followsState && w->followState() && !k->creating) notifyGeometry(k);
}

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

LPCTSTR CScrollView::ViewWindowClass() const {
  static std::once_flag once;
  std::call_once(once, []() { afx::registerClass(u"AfxScrollView", {afx::Kind::Generic, &makeScrollView, &scrollViewNative}); });
  return u"AfxScrollView";
}

// Zero page or line sizes are derived: a total of 1000 gives a page of 100 and a line of 10.
// Without a window the sizes are just kept, and a later OnSize applies them.
void CScrollView::SetScrollSizes(int mode, SIZE total, const SIZE& page, const SIZE& line) {
  m_nMapMode = mode;
  m_totalLog = total;
  // Every mapping mode but text is taken at one device unit per logical unit.
  m_totalDev = CSize(std::max<LONG>(0, total.cx), std::max<LONG>(0, total.cy));
  m_pageDev = CSize(page.cx ? page.cx : m_totalDev.cx / 10, page.cy ? page.cy : m_totalDev.cy / 10);
  m_lineDev = CSize(line.cx ? line.cx : m_pageDev.cx / 10, line.cy ? line.cy : m_pageDev.cy / 10);
  if (GetSafeHwnd()) UpdateBars();
}

CPoint CScrollView::GetScrollPosition() const { return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT)); }

void CScrollView::ScrollToPosition(POINT pt) { ScrollToDevicePosition(pt); }

BOOL CScrollView::IsScrollBarVisible(int bar) const {
  ScrollViewWidget* w = barsOf(this);
  return w && bar >= 0 && bar <= 1 && w->bars[bar]->isVisibleTo(w);
}

void CScrollView::ScrollToDevicePosition(POINT pt) {
  if (!GetSafeHwnd()) return;
  const int x0 = GetScrollPos(SB_HORZ), y0 = GetScrollPos(SB_VERT);
  SetScrollPos(SB_HORZ, pt.x);
  SetScrollPos(SB_VERT, pt.y);
  // SetScrollPos clamps, so the positions are read back and the children move by what was really
  // gained: from 50, a wish for 500 with a limit of 400 moves them by -350.
  const int x = GetScrollPos(SB_HORZ), y = GetScrollPos(SB_VERT);
  if (ScrollViewWidget* w = barsOf(this)) w->sync();
  ScrollWindow(x0 - x, y0 - y);
}

void CScrollView::UpdateBars() {
  ScrollViewWidget* w = barsOf(this);
  if (!w || m_bInsideUpdate) return;
  m_bInsideUpdate = TRUE;
  const int sb = ScrollViewWidget::extent();
  // The client area without the bars that show now.
  CRect rc;
  GetClientRect(&rc);
  const QMargins had = w->clientMargins();
  // Adding back the bars shown now makes the decision below independent of the present state.
  CSize client(rc.Width() + had.right(), rc.Height() + had.bottom());
  CPoint pos = GetScrollPosition();
  bool needH = false, needV = false;
  if (client.cx > sb && client.cy > sb) {
    // One bar takes room from the other direction. Total 290 x 500 in 300 x 400 with bars of 16:
    // the height needs a vertical bar, which turns range.cx from -10 into 6, so the horizontal one
    // is needed too and range.cy grows to 116.
    CSize range(m_totalDev.cx - client.cx, m_totalDev.cy - client.cy);
    needH = range.cx > 0;
    if (needH) range.cy += sb;
    needV = range.cy > 0;
    if (needV) range.cx += sb;
    if (needV && !needH && range.cx > 0) {
      needH = true;
      range.cy += sb;
    }
    pos.x = needH ? std::min<LONG>(pos.x, range.cx) : 0;
    pos.y = needV ? std::min<LONG>(pos.y, range.cy) : 0;
    if (needH) client.cy -= sb;
    if (needV) client.cx -= sb;
  } else {
    pos = CPoint(0, 0);
  }
  w->place(needH, needV);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_PAGE | SIF_RANGE;
  info.nMin = 0;
  // With the last unit as maximum and the client size as page, the limit comes out as total less
  // client, the same as range above.
  info.nMax = needH ? m_totalDev.cx - 1 : 0;
  info.nPage = needH ? static_cast<UINT>(client.cx) : 0;
  SetScrollInfo(SB_HORZ, &info, TRUE);
  info.nMax = needV ? m_totalDev.cy - 1 : 0;
  info.nPage = needV ? static_cast<UINT>(client.cy) : 0;
  SetScrollInfo(SB_VERT, &info, TRUE);
  // Only after the new ranges are set, as the position is clamped to them.
  ScrollToDevicePosition(pos);
  w->setLineSteps(m_lineDev.cx, m_lineDev.cy);
  w->sync();
  m_bInsideUpdate = FALSE;
  // Bars that came or went change the client area: the view hears of it as Windows tells it.
  if (w->clientMargins() != had && m_nSizeDepth < 3) {
    // The WM_SIZE comes back through OnSize into UpdateBars. The depth ends a run in which bars
    // come and go with each size.
    ++m_nSizeDepth;
    afx::notifyGeometry(afx::fromHandle(GetSafeHwnd()));
    --m_nSizeDepth;
  }
}

void CScrollView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  // Until SetScrollSizes has set a mode there are no sizes to work from.
  if (m_nMapMode) UpdateBars();
}

void CScrollView::OnScroll(int bar, UINT code, UINT pos) {
  const int page = bar == SB_HORZ ? m_pageDev.cx : m_pageDev.cy;
  const int line = bar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy;
  const int cur = GetScrollPos(bar);
  int next = cur;
  switch (code) {
    case SB_TOP: next = 0; break;
    case SB_BOTTOM: next = INT_MAX; break;
    case SB_LINEUP: next -= std::max(1, line); break;
    case SB_LINEDOWN: next += std::max(1, line); break;
    case SB_PAGEUP: next -= std::max(1, page); break;
    case SB_PAGEDOWN: next += std::max(1, page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: next = static_cast<int>(pos); break;
    default: return;
  }
  // This also brings INT_MAX from SB_BOTTOM down to the real limit.
  next = std::clamp(next, 0, GetScrollLimit(bar));
  OnScrollBy(bar == SB_HORZ ? CSize(next - cur, 0) : CSize(0, next - cur), TRUE);
}

// Without a visible bar the only position allowed in that direction is 0. FALSE means nothing
// would move; with doScroll FALSE the call only asks.
BOOL CScrollView::OnScrollBy(CSize size, BOOL doScroll) {
  const int x0 = GetScrollPos(SB_HORZ), y0 = GetScrollPos(SB_VERT);
  const int x = std::clamp<int>(x0 + size.cx, 0, IsScrollBarVisible(SB_HORZ) ? GetScrollLimit(SB_HORZ) : 0);
  const int y = std::clamp<int>(y0 + size.cy, 0, IsScrollBarVisible(SB_VERT) ? GetScrollLimit(SB_VERT) : 0);
  if (x == x0 && y == y0) return FALSE;
  if (doScroll) ScrollToDevicePosition(CPoint(x, y));
  return TRUE;
}

void CScrollView::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  // A non-null bar is a scroll bar control, not the window's own bar.
  if (bar) {
    CView::OnHScroll(code, pos, bar);
    return;
  }
  OnScroll(SB_HORZ, code, pos);
}

void CScrollView::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (bar) {
    CView::OnVScroll(code, pos, bar);
    return;
  }
  OnScroll(SB_VERT, code, pos);
}

BOOL CScrollView::OnMouseWheel(UINT, short delta, CPoint) {
  const int bar = IsScrollBarVisible(SB_VERT) ? SB_VERT : IsScrollBarVisible(SB_HORZ) ? SB_HORZ : -1;
  if (bar < 0) return FALSE;
  const int line = std::max<int>(1, bar == SB_VERT ? m_lineDev.cy : m_lineDev.cx);
  // Three lines a notch: a delta of 120 with a line of 10 gives -30, so turning the wheel away
  // scrolls up.
  const int step = -delta * 3 * line / WHEEL_DELTA;
  return OnScrollBy(bar == SB_VERT ? CSize(0, step) : CSize(step, 0), TRUE);
}
