/*
 * Counts the stoppers per window handle in one shared map and sends WM_SETREDRAW only when a count
 * leaves zero or returns to it.
 */
#include "platform/pavlet/redrawstopper.h"

#include <map>

#include "platform/mfc/afxwin.h"

namespace {
// Windows are painted on the user-interface thread only, so no lock.
std::map<HWND, int>& depths() {
  static std::map<HWND, int> d;
  return d;
}
}  // namespace

RedrawStopper::RedrawStopper(CWnd* window, bool invalidate)
    : m_hWnd(window ? window->GetSafeHwnd() : nullptr), m_invalidate(invalidate) {
  if (!m_hWnd) return;
  // A new entry starts at 0, so of two nested stoppers only the first, going from 0 to 1, sends
  // the message.
  if (depths()[m_hWnd]++ == 0) ::SendMessage(m_hWnd, WM_SETREDRAW, FALSE, 0);
}

RedrawStopper::~RedrawStopper() {
  if (!m_hWnd) return;
  auto it = depths().find(m_hWnd);
  if (it == depths().end() || --it->second > 0) return;
  depths().erase(it);
  if (!::IsWindow(m_hWnd)) return;  // destroyed while stopped
  ::SendMessage(m_hWnd, WM_SETREDRAW, TRUE, 0);
  // Only the flag of the stopper that ends last decides.
  if (m_invalidate)
    if (CWnd* w = CWnd::FromHandle(m_hWnd)) w->Invalidate();
}

int RedrawStopper::Depth(CWnd* window) {
  const HWND h = window ? window->GetSafeHwnd() : nullptr;
  auto it = depths().find(h);
  return it == depths().end() ? 0 : it->second;
}
