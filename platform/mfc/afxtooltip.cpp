/*
 * Keeps one text for a window and shows it through the tool tip of the Qt widget behind it.
 * AddTool, DelTool and Activate change the list or the flag and then go through apply, which looks
 * the window up again by its handle. Create has to succeed before AddTool, which refuses tools
 * while there is no parent.
 */
#include "platform/mfc/afxtooltip.h"

#include <algorithm>

#include <QWidget>

#include "platform/mfc/afximpl.h"

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD) {
  m_parent = parent ? parent->GetSafeHwnd() : nullptr;
  return m_parent != nullptr;
}

void CToolTipCtrl::apply(const Tool& tool) const {
  // A tool destroyed since it was added has no window left to show a text on.
  CWnd* wnd = CWnd::FromHandlePermanent(tool.window);
  QWidget* w = wnd ? wnd->GetQWidget() : nullptr;
  if (w) w->setToolTip(m_active ? afx::qs(tool.text) : QString());
}

BOOL CToolTipCtrl::AddTool(CWnd* tool, LPCTSTR text) {
  if (!m_parent || !tool || !tool->GetSafeHwnd()) return FALSE;
  HWND window = tool->GetSafeHwnd();
  auto it = std::find_if(m_tools.begin(), m_tools.end(), [window](const Tool& t) { return t.window == window; });
  // Adding a window a second time replaces its text, so a handle has at most one entry.
  if (it == m_tools.end()) it = m_tools.insert(m_tools.end(), Tool{window, CString()});
  it->text = text ? CString(text) : CString();
  apply(*it);
  return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* tool) {
  HWND window = tool ? tool->GetSafeHwnd() : nullptr;
  auto it = std::find_if(m_tools.begin(), m_tools.end(), [window](const Tool& t) { return t.window == window; });
  if (it == m_tools.end()) return;
  // The handle is copied out before erase makes the iterator invalid; the empty text then clears
  // the widget's tip.
  Tool gone{it->window, CString()};
  m_tools.erase(it);
  const bool active = m_active;
  m_active = false;
  apply(gone);
  m_active = active;
}

void CToolTipCtrl::Activate(BOOL activate) {
  m_active = activate != FALSE;
  // Tools whose windows are gone are forgotten here, so the list does not grow with every editor.
  m_tools.erase(std::remove_if(m_tools.begin(), m_tools.end(),
                               [](const Tool& t) { return CWnd::FromHandlePermanent(t.window) == nullptr; }),
                m_tools.end());
  for (const Tool& t : m_tools) apply(t);
}

CString CToolTipCtrl::GetText(CWnd* tool) const {
  HWND window = tool ? tool->GetSafeHwnd() : nullptr;
  for (const Tool& t : m_tools)
    if (t.window == window) return t.text;
  return CString();
}
