/*
 * Shows scrollable lines of text that it does not store: painting and copying ask getLineData for
 * one line at a time, while a map keyed by channel number keeps counts, selection and scroll
 * position. Scrolling goes through scrollTo or scrollColumnTo, which clamp the position, refresh
 * the scroll bars and repaint. The tabbed view puts a strip on top and switches the current
 * channel when the strip reports a new tab. Line geometry comes from the virtual linesRect, so the
 * space taken by the strip is accounted for in painting, paging and hit testing.
 */
#include "platform/pavlet/fastview.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CFastView, CWnd)
IMPLEMENT_DYNAMIC(CFastTabStrip, CWnd)
IMPLEMENT_DYNAMIC(CFastTabbedView, CFastView)

BEGIN_MESSAGE_MAP(CFastView, CWnd)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_KEYDOWN()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CFastTabStrip, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CFastTabbedView, CFastView)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
constexpr COLORREF kSelectionBack = RGB(0, 120, 215);
constexpr COLORREF kSelectionText = RGB(255, 255, 255);
constexpr int kTabStripId = 0xE801;
}  // namespace

// ---------------------------------------------------------------- CFastView

CFastView::CFastView() = default;
CFastView::~CFastView() = default;

// A class of the program's own, as MFC's views have: such a window draws its scroll bars.
BOOL CFastView::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS), u"", dwStyle | WS_VSCROLL | WS_HSCROLL, rect, pParentWnd, nID);
}

// Does not return null: an unknown channel is created with default state. Adding further channels
// leaves earlier pointers valid, because std::map does not move its elements.
CFastViewChannel* CFastView::GetChannel(int channel) {
  if (channel < 0) channel = m_current;
  auto it = m_channels.find(channel);
  if (it == m_channels.end()) {
    it = m_channels.emplace(channel, CFastViewChannel{}).first;
    it->second.number = channel;
  }
  return &it->second;
}

void CFastView::SetCurrentChannel(int channel) {
  if (channel < 0) return;
  // Must come before UpdateVScroll, which ignores a channel that is not the current one.
  m_current = channel;
  GetChannel(channel);
  UpdateVScroll(channel);
  if (GetSafeHwnd()) Invalidate();
}

// Flags, line limit and line length survive; only the count, selection and scroll position are
// reset. The channel need not be the current one.
void CFastView::Clear(int channel) {
  CFastViewChannel* ch = GetChannel(channel);
  ch->lineCount = 0;
  ch->selLine = -1;
  ch->topLine = 0;
  ch->leftColumn = 0;
  UpdateVScroll(ch->number);
  if (GetSafeHwnd()) Invalidate();
}

// Counts whole lines only: a height of 100 with 17-pixel lines gives 5, though a sixth is partly
// painted. The minimum of 1 keeps paging moving in a tiny or uncreated window.
int CFastView::GetVisibleLineCount() const {
  const RECT r = linesRect();
  return std::max(1, static_cast<int>((r.bottom - r.top) / m_lineHeight));
}

void CFastView::EnsureVisible(int line) {
  CFastViewChannel* ch = GetChannel();
  const int visible = GetVisibleLineCount();
  if (line < ch->topLine)
    scrollTo(line);
  else if (line >= ch->topLine + visible)
    scrollTo(line - visible + 1);
}

void CFastView::ChangeSelLine(int line, bool scroll) {
  CFastViewChannel* ch = GetChannel();
  // Lines beyond lineLimit count as absent here, as they do in painting and scrolling. A line out
  // of range leaves the old selection alone.
  const int count = std::min(ch->lineCount, ch->lineLimit);
  if (line < 0 || line >= count) return;
  ch->selLine = line;
  if (scroll || (ch->flags & CFastViewChannel::FollowSelection)) EnsureVisible(line);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CFastView::DeSelLine() {
  GetChannel()->selLine = -1;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Looks in the map directly, since GetChannel may insert and this method is const.
int CFastView::GetSelLine() const {
  auto it = m_channels.find(m_current);
  return it == m_channels.end() ? -1 : it->second.selLine;
}

CString CFastView::GetSelLineText() {
  CFastViewLineData data;
  const int sel = GetSelLine();
  // The owner may have dropped the line since it was selected, so a refusal from getLineData gives
  // an empty string.
  if (sel < 0 || !getLineData(sel, data, m_current) || !data.valid) return CString();
  return data.text;
}

// Callers may pass any line number. With 20 lines and 5 visible, the top is held between 0 and 15,
// so the last page stays full.
void CFastView::scrollTo(int topLine) {
  CFastViewChannel* ch = GetChannel();
  const int count = std::min(ch->lineCount, ch->lineLimit);
  const int maxTop = std::max(0, count - GetVisibleLineCount());
  ch->topLine = std::clamp(topLine, 0, maxTop);
  UpdateVScroll(ch->number);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Refreshes both scroll bars, the horizontal one too. The bars belong to the current channel, so a
// call for another channel does nothing; that channel's values are set when it becomes current.
void CFastView::UpdateVScroll(int channel) {
  if (channel >= 0 && channel != m_current) return;
  if (!GetSafeHwnd()) return;
  CFastViewChannel* ch = GetChannel();
  const int count = std::min(ch->lineCount, ch->lineLimit);
  SCROLLINFO si;
  std::memset(&si, 0, sizeof si);
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // The range is inclusive. With 20 lines and a page of 5, the bar stops at 19 - 5 + 1 = 15, the
  // same limit scrollTo applies.
  si.nMax = std::max(0, count - 1);
  si.nPage = static_cast<UINT>(GetVisibleLineCount());
  si.nPos = ch->topLine;
  SetScrollInfo(SB_VERT, &si, TRUE);
  // Columns: the channel's longest line in characters.
  si.nMax = std::max(0, std::min(ch->lineLength, 32767) - 1);
  si.nPage = static_cast<UINT>(visibleColumns());
  si.nPos = ch->leftColumn;
  SetScrollInfo(SB_HORZ, &si, TRUE);
}

int CFastView::visibleColumns() const {
  const RECT r = linesRect();
  return std::max(1, static_cast<int>((r.right - r.left) / m_charWidth));
}

void CFastView::scrollColumnTo(int column) {
  CFastViewChannel* ch = GetChannel();
  // Uses the same 32767 cap as the horizontal range, so bar and text stop together. A line length
  // of 2048 with 100 visible columns allows columns 0 to 1948.
  const int maxColumn = std::max(0, std::min(ch->lineLength, 32767) - visibleColumns());
  ch->leftColumn = std::clamp(column, 0, maxColumn);
  UpdateVScroll(ch->number);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CFastView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
  CFastViewChannel* ch = GetChannel();
  const int page = visibleColumns();
  switch (nSBCode) {
    case SB_LINELEFT: scrollColumnTo(ch->leftColumn - 1); break;
    case SB_LINERIGHT: scrollColumnTo(ch->leftColumn + 1); break;
    case SB_PAGELEFT: scrollColumnTo(ch->leftColumn - page); break;
    case SB_PAGERIGHT: scrollColumnTo(ch->leftColumn + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: scrollColumnTo(static_cast<int>(nPos)); break;
    case SB_LEFT: scrollColumnTo(0); break;
    // Past the last allowed column on purpose; scrollColumnTo clamps it.
    case SB_RIGHT: scrollColumnTo(ch->lineLength); break;
    default: break;
  }
}

void CFastView::UpdateLayout() {
  // Scrolling to the present top clamps it again for a new height or line count. With 20 lines and
  // top 15, growing from 5 to 8 visible lines pulls the top back to 12.
  scrollTo(GetChannel()->topLine);
}

RECT CFastView::linesRect() const {
  RECT r{0, 0, 0, 0};
  if (GetSafeHwnd()) GetClientRect(&r);
  return r;
}

int CFastView::LineFromMousePosition(int y) const {
  const RECT r = linesRect();
  if (y < r.top || y >= r.bottom) return -1;
  auto it = m_channels.find(m_current);
  if (it == m_channels.end()) return -1;
  const int line = it->second.topLine + (y - r.top) / m_lineHeight;
  return line < std::min(it->second.lineCount, it->second.lineLimit) ? line : -1;
}

// The base view has no lines, so every row stays blank until a derived class overrides this.
bool CFastView::getLineData(int, CFastViewLineData&, int) { return false; }

void CFastView::OnEditCopy() {
  const CString text = GetSelLineText();
  if (text.IsEmpty() || !OpenClipboard(GetSafeHwnd())) return;
  EmptyClipboard();
  // CF_UNICODETEXT needs the terminating null, which GetLength does not count.
  const SIZE_T bytes = static_cast<SIZE_T>(text.GetLength() + 1) * sizeof(TCHAR);
  if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::memcpy(GlobalLock(mem), text.GetString(), bytes);
    GlobalUnlock(mem);
    // Once this succeeds the system owns the block, so it must not be freed here.
    SetClipboardData(CF_UNICODETEXT, mem);
  }
  CloseClipboard();
}

void CFastView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  CFastViewChannel* ch = GetChannel();
  const int count = std::min(ch->lineCount, ch->lineLimit);
  const int page = GetVisibleLineCount();
  const int sel = ch->selLine;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  int target = -2;
  switch (nChar) {
    // With nothing selected, Up starts at the last line and the other movement keys at the first.
    case VK_UP: target = sel < 0 ? count - 1 : sel - 1; break;
    case VK_DOWN: target = sel < 0 ? 0 : sel + 1; break;
    case VK_PRIOR: target = sel < 0 ? 0 : sel - page; break;
    case VK_NEXT: target = sel < 0 ? 0 : sel + page; break;
    case VK_HOME: if (ctrl) target = 0; break;
    case VK_END: if (ctrl) target = count - 1; break;
    default: break;
  }
  if (target == -2 || count == 0) {
    Default();
    return;
  }
  // Paging past an end lands on it: selection 18 plus a page of 5 in 20 lines gives 23, clamped to
  // 19.
  ChangeSelLine(std::clamp(target, 0, count - 1), true);
}

BOOL CFastView::OnEraseBkgnd(CDC*) { return TRUE; }  // the paint fills everything

void CFastView::OnPaint() {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  const RECT area = linesRect();
  dc.FillSolidRect(&area, RGB(255, 255, 255));
  CFastViewChannel* ch = GetChannel();
  const int count = std::min(ch->lineCount, ch->lineLimit);
  dc.SetBkMode(TRANSPARENT);
  for (int row = 0;; ++row) {
    const int line = ch->topLine + row;
    const int y = area.top + row * m_lineHeight;
    // Tests where the row starts, so a row cut off by the lower edge is still drawn.
    if (line >= count || y >= area.bottom) break;
    CFastViewLineData data;
    // A line the owner cannot supply leaves a white gap; the rows after it keep their places.
    if (!getLineData(line, data, m_current) || !data.valid) continue;
    const bool selected = line == ch->selLine;
    const RECT rowRect{area.left, y, area.right, y + m_lineHeight};
    dc.FillSolidRect(&rowRect, selected ? kSelectionBack : data.backColor);
    dc.SetTextColor(selected ? kSelectionText : data.textColor);
    // Horizontal scrolling moves the start of the text left of the area: column 10 at 7 pixels
    // each starts at 2 - 70 = -68.
    dc.TextOut(area.left + 2 - ch->leftColumn * m_charWidth, y + 1, data.text);
  }
}

void CFastView::OnSize(UINT nType, int cx, int cy) {
  Default();
  UpdateLayout();
}

void CFastView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
  CFastViewChannel* ch = GetChannel();
  const int page = GetVisibleLineCount();
  switch (nSBCode) {
    case SB_LINEUP: scrollTo(ch->topLine - 1); break;
    case SB_LINEDOWN: scrollTo(ch->topLine + 1); break;
    case SB_PAGEUP: scrollTo(ch->topLine - page); break;
    case SB_PAGEDOWN: scrollTo(ch->topLine + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: scrollTo(static_cast<int>(nPos)); break;
    case SB_TOP: scrollTo(0); break;
    // One past the last line; scrollTo brings it back to the last full page.
    case SB_BOTTOM: scrollTo(ch->lineCount); break;
    default: break;
  }
}

BOOL CFastView::OnMouseWheel(UINT, short zDelta, CPoint) {
  scrollTo(GetChannel()->topLine - zDelta / WHEEL_DELTA * 3);
  return TRUE;
}

// ---------------------------------------------------------------- tab strip

int CFastTabStrip::AddTab(LPCTSTR text) {
  m_texts.emplace_back(text);
  // The first tab becomes the selected one without any notification; -1 remains only while there
  // are no tabs.
  if (m_cur < 0) m_cur = 0;
  if (GetSafeHwnd()) Invalidate();
  return GetItemCount() - 1;
}

// Returns the previous tab, or -1 for a tab that does not exist. The parent is not told, so code
// calling this must switch the channel itself.
int CFastTabStrip::SetCurSel(int tab) {
  const int old = m_cur;
  if (tab < 0 || tab >= GetItemCount()) return -1;
  m_cur = tab;
  if (GetSafeHwnd()) Invalidate();
  return old;
}

CString CFastTabStrip::GetItemText(int tab) const {
  return tab >= 0 && tab < GetItemCount() ? m_texts[static_cast<size_t>(tab)] : CString();
}

// Painting and hit testing both use this, so they agree. Width comes from the text length, not
// from measuring: three characters give 16 + 21 = 37, so a first tab spans 2 to 39 and the next
// starts at 39.
RECT CFastTabStrip::GetItemRect(int tab) const {
  RECT r{0, 0, 0, 0};
  if (GetSafeHwnd()) GetClientRect(&r);
  LONG x = 2;
  for (int i = 0; i < GetItemCount(); ++i) {
    const LONG w = 16 + 7 * m_texts[static_cast<size_t>(i)].GetLength();
    if (i == tab) return RECT{x, r.top + 2, x + w, r.bottom};
    x += w;
  }
  return RECT{0, 0, 0, 0};
}

LRESULT CFastTabStrip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TCM_GETCURSEL: return m_cur;
    case TCM_SETCURSEL: return SetCurSel(static_cast<int>(wParam));
    case TCM_GETITEMCOUNT: return GetItemCount();
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}

void CFastTabStrip::OnPaint() {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(240, 240, 240));
  dc.SetBkMode(TRANSPARENT);
  for (int i = 0; i < GetItemCount(); ++i) {
    RECT r = GetItemRect(i);
    const bool current = i == m_cur;
    // Draws the current tab two pixels taller; the clickable area stays that of GetItemRect.
    if (current) r.top -= 2;
    dc.FillSolidRect(&r, current ? RGB(255, 255, 255) : RGB(225, 225, 225));
    CPen edge(PS_SOLID, 1, RGB(160, 160, 160));
    CPen* old = dc.SelectObject(&edge);
    dc.MoveTo(r.left, r.bottom);
    dc.LineTo(r.left, r.top);
    dc.LineTo(r.right, r.top);
    dc.LineTo(r.right, r.bottom);
    // The pen must leave the device context before it is destroyed at the end of this pass.
    dc.SelectObject(old);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.DrawText(m_texts[static_cast<size_t>(i)], &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

void CFastTabStrip::OnLButtonDown(UINT, CPoint point) {
  for (int i = 0; i < GetItemCount(); ++i) {
    const RECT r = GetItemRect(i);
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
      if (i == m_cur) return;
      NMHDR hdr{GetSafeHwnd(), static_cast<UINT_PTR>(GetDlgCtrlID()), TCN_SELCHANGING};
      if (CWnd* parent = GetParent()) {
        // A nonzero answer to TCN_SELCHANGING refuses the change, and the old tab stays.
        if (parent->SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr))) return;
        // Comes before TCN_SELCHANGE because the parent's handler reads the new tab with
        // GetCurSel.
        SetCurSel(i);
        hdr.code = TCN_SELCHANGE;
        parent->SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
      } else {
        SetCurSel(i);
      }
      return;
    }
  }
}

// ---------------------------------------------------------------- tabbed view

CFastTabbedView::CFastTabbedView() = default;

int CFastTabbedView::AddTab(LPCTSTR text, int channel) {
  const int tab = m_tabs.AddTab(text);
  // m_tabChannels runs parallel to the strip's texts. A tab added straight through GetTabCtrl
  // would put the two out of step.
  m_tabChannels.push_back(channel < 0 ? tab : channel);
  GetChannel(m_tabChannels.back());
  // The strip has already selected its first tab, so the current channel follows it here.
  if (tab == 0) m_current = m_tabChannels.back();
  return tab;
}

int CFastTabbedView::GetTabChannel(int tab) const {
  return tab >= 0 && tab < static_cast<int>(m_tabChannels.size()) ? m_tabChannels[static_cast<size_t>(tab)]
                                                                    : -1;
}

void CFastTabbedView::SetCurrentTab(int tab) {
  if (tab < 0 || tab >= GetTabCount()) return;
  // SetCurSel sends no notification, so OnNotify does not run and the next line must switch the
  // channel.
  m_tabs.SetCurSel(tab);
  SetCurrentChannel(GetTabChannel(tab));
}

RECT CFastTabbedView::linesRect() const {
  RECT r = CFastView::linesRect();
  // A window lower than the strip gives an empty area instead of an inverted one.
  r.top = std::min(r.bottom, r.top + m_tabHeight);
  return r;
}

BOOL CFastTabbedView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->hwndFrom == m_tabs.GetSafeHwnd() && hdr->code == TCN_SELCHANGE) {
    SetCurrentChannel(GetTabChannel(m_tabs.GetCurSel()));
    if (pResult) *pResult = 0;
    return TRUE;
  }
  return CFastView::OnNotify(wParam, lParam, pResult);
}

void CFastTabbedView::createTabs() {
  // Guards against creating the strip twice.
  if (m_tabs.GetSafeHwnd()) return;
  RECT client{0, 0, 0, 0};
  GetClientRect(&client);
  const RECT r{0, 0, client.right, m_tabHeight};
  m_tabs.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, r, this, kTabStripId);
}

int CFastTabbedView::OnCreate(LPCREATESTRUCT) {
  const int result = static_cast<int>(Default());
  // -1 means the window is being refused, so no child is created in it.
  if (result != -1) createTabs();
  return result;
}

void CFastTabbedView::OnSize(UINT nType, int cx, int cy) {
  CFastView::OnSize(nType, cx, cy);
  // A size message can arrive before OnCreate has made the strip.
  if (m_tabs.GetSafeHwnd()) m_tabs.MoveWindow(0, 0, cx, m_tabHeight, TRUE);
}
