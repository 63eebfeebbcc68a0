/*
 * Lays out the items of a resizable window by running an ordered list of rules against its current
 * client area. AlignItems reads the live rectangles, lets Compute change them in a map, then moves
 * only the windows whose rectangle changed. The first positions and first client size are the
 * baseline for the rules that keep a distance. Compute itself touches no window, so it can run on
 * plain rectangles.
 */
#include "platform/pavlet/dlgalign.h"

#include "platform/mfc/afxwin.h"

// A rule added after the first positions were taken has none of its own: they are taken again, all
// at one moment, at the next alignment (else its distances would be measured from where the last
// alignment left it, and grow with every resize).
void CDlgAlign::AddItem(int id, int referenceId, AlignKind kind, int a, int b, int, int) {
  m_rules.push_back(Rule{id, referenceId, kind, a, b});
  m_initialised = false;
}

void CDlgAlign::DeleteAllItems() {
  m_rules.clear();
  m_first.clear();
  m_initialised = false;
}

// Reads the rectangle of each item a rule names, as item or as reference, in client coordinates.
// An id the window lacks gets no entry, which Compute takes as a reason to skip the rule.
bool CDlgAlign::capture(CWnd* window, std::map<int, RECT>& rects, RECT& client) const {
  if (!window || !window->GetSafeHwnd()) return false;
  window->GetClientRect(&client);
  for (const Rule& r : m_rules) {
    for (int id : {r.id, r.ref}) {
      // Id 0 means the client area, which is returned separately. An id used by several rules is
      // read once.
      if (id == 0 || rects.count(id)) continue;
      CWnd* item = window->GetDlgItem(id);
      if (!item || !item->GetSafeHwnd()) continue;
      RECT rc;
      item->GetWindowRect(&rc);
      window->ScreenToClient(&rc);
      rects[id] = rc;
    }
  }
  return true;
}

void CDlgAlign::InitItems(CWnd* window) {
  m_first.clear();
  // Stays false when the window has no handle yet, so the next AlignItems takes the baseline
  // again.
  m_initialised = capture(window, m_first, m_firstClient);
}

void CDlgAlign::AlignItems(CWnd* window) {
  if (!m_initialised) InitItems(window);
  std::map<int, RECT> rects;
  RECT client;
  if (!capture(window, rects, client)) return;
  // Compute works in place, so the old rectangles are needed to find what changed. It adds no ids,
  // so before.at() below finds every one.
  const std::map<int, RECT> before = rects;
  Compute(client, rects, m_first, m_firstClient);
  for (const auto& [id, rc] : rects) {
    const RECT& old = before.at(id);
    if (rc.left == old.left && rc.top == old.top && rc.right == old.right && rc.bottom == old.bottom)
      continue;
    if (CWnd* item = window->GetDlgItem(id))
      item->MoveWindow(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
  }
}

void CDlgAlign::Compute(const RECT& client, std::map<int, RECT>& rects,
                        const std::map<int, RECT>& first, const RECT& firstClient) const {
  for (const Rule& r : m_rules) {
    auto it = rects.find(r.id);
    if (it == rects.end()) continue;  // an item the window does not have
    RECT ref;
    RECT firstRef;
    if (r.ref == 0) {
      ref = client;
      firstRef = firstClient;
    } else {
      auto rit = rects.find(r.ref);
      if (rit == rects.end()) continue;
      ref = rit->second;
      auto fit = first.find(r.ref);
      // With neither first rectangle known, the distance is the present one and the edge shifts
      // only by a.
      firstRef = fit != first.end() ? fit->second : ref;
    }
    RECT& rc = it->second;
    auto fit = first.find(r.id);
    const RECT firstRc = fit != first.end() ? fit->second : rc;
    const LONG w = rc.right - rc.left, h = rc.bottom - rc.top;
    const LONG refW = ref.right - ref.left, refH = ref.bottom - ref.top;
    switch (r.kind) {
      case AlignKind::LeftAtLeft: rc.left = ref.left + r.a; rc.right = rc.left + w; break;
      case AlignKind::LeftAtRight: rc.left = ref.right + r.a; rc.right = rc.left + w; break;
      case AlignKind::TopAtTop: rc.top = ref.top + r.a; rc.bottom = rc.top + h; break;
      case AlignKind::TopAtBottom: rc.top = ref.bottom + r.a; rc.bottom = rc.top + h; break;
      case AlignKind::MoveKeepRight:
        // Example with a = 0: first client right 300 and item right 290 keep a distance of 10, so
        // at client right 400 the item's right becomes 390.
        rc.right = ref.right - (firstRef.right - firstRc.right) + r.a;
        rc.left = rc.right - w;
        break;
      case AlignKind::MoveKeepBottom:
        rc.bottom = ref.bottom - (firstRef.bottom - firstRc.bottom) + r.a;
        rc.top = rc.bottom - h;
        break;
      case AlignKind::WidthOf: rc.right = rc.left + refW + r.a; break;
      case AlignKind::HeightOf: rc.bottom = rc.top + refH + r.a; break;
      // Only the right edge moves here. A left rule added later would shift the whole item, this
      // edge included, so the left rule belongs first.
      case AlignKind::RightAtRight: rc.right = ref.right + r.a; break;
      // Whole-number division drops the fraction: 50 percent of 333 gives 166, then b is added.
      case AlignKind::WidthPercent: rc.right = rc.left + refW * r.a / 100 + r.b; break;
      case AlignKind::HeightFixed: rc.bottom = rc.top + r.b; break;
      case AlignKind::StretchKeepRight: rc.right = ref.right - (firstRef.right - firstRc.right) + r.a; break;
      case AlignKind::StretchKeepBottom: rc.bottom = ref.bottom - (firstRef.bottom - firstRc.bottom) + r.a; break;
      case AlignKind::BottomAtBottom: rc.bottom = ref.bottom + r.a; break;
      case AlignKind::HeightPercent: rc.bottom = rc.top + refH * r.a / 100 + r.b; break;
    }
    // A window shrunk too far gives an item zero size, not a negative one.
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
  }
}
