/*
 * Gives the window tests readable logs: notification codes become names, and logged entries become
 * one string to compare. A LogFrame stands as the top-level parent. When a command reaches it,
 * CWnd dispatches first, and only what comes back unhandled is noted as name and id. The text then
 * waits in the frame's log until take joins and empties it.
 */
#include "tests/platform/mfc/mfc_test_util.h"

namespace mfctest {

// BN_CLICKED is 0, so a menu command, whose code is also 0, reads as BN_CLICKED too.
std::string codeName(UINT code) {
  switch (code) {
    case EN_CHANGE: return "EN_CHANGE";
    case EN_UPDATE: return "EN_UPDATE";
    case EN_KILLFOCUS: return "EN_KILLFOCUS";
    case EN_SETFOCUS: return "EN_SETFOCUS";
    case BN_CLICKED: return "BN_CLICKED";
    case CBN_SELCHANGE: return "CBN_SELCHANGE";
    case CBN_SELENDOK: return "CBN_SELENDOK";
    case CBN_EDITCHANGE: return "CBN_EDITCHANGE";
    case CBN_EDITUPDATE: return "CBN_EDITUPDATE";
    case CBN_KILLFOCUS: return "CBN_KILLFOCUS";
    case CBN_SETFOCUS: return "CBN_SETFOCUS";
    case CBN_DROPDOWN: return "CBN_DROPDOWN";
    case CBN_CLOSEUP: return "CBN_CLOSEUP";
    default: return "code" + std::to_string(static_cast<int>(code));
  }
}

std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) {
    if (!s.empty()) s += ' ';
    s += x;
  }
  return s;
}

BEGIN_MESSAGE_MAP(LogFrame, CWnd)
END_MESSAGE_MAP()

BOOL LogFrame::CreateTop(int w, int h) {
  return CreateEx(0, nullptr, u"test", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, w, h), nullptr, 0);
}
void LogFrame::OnAnyCommand(UINT) {}
BOOL LogFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The frame's own part comes after the child had its reflected turn.
  BOOL handled = CWnd::OnCommand(wParam, lParam);
  // The high word holds the code and the low word the id: EN_CHANGE from control 5 logs
  // "EN_CHANGE:5".
  if (!handled) note(codeName(HIWORD(wParam)) + ":" + std::to_string(LOWORD(wParam)));
  return handled;
}
BOOL LogFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  BOOL handled = CWnd::OnNotify(wParam, lParam, pResult);
  return handled;
}

}  // namespace mfctest
