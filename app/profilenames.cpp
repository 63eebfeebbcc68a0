#include "app/profilenames.h"

#include "platform/mfc/afxstr.h"

namespace {
// One object so that the order of construction is the order written here.
struct EarlyObjects {
  UINT addLineMessage = RegisterWindowMessage(u"COutputView::addLineMessage");
  DWORD uiThread = GetCurrentThreadId();
  CString recentMacro;
  std::map<UINT, int> iconIds;
};
EarlyObjects& earlyObjects() {
  static EarlyObjects objects;
  return objects;
}
// Built during the file-scope initialisation, not at first use: the thread id must be that of
// the thread that runs the program's start.
[[maybe_unused]] EarlyObjects& g_early = earlyObjects();
}  // namespace

namespace kelmot::early {
UINT outputAddLineMessage() { return earlyObjects().addLineMessage; }
DWORD uiThreadId() { return earlyObjects().uiThread; }
CString& recentlyUsedMacro() { return earlyObjects().recentMacro; }
std::map<UINT, int>& elementIconIds() { return earlyObjects().iconIds; }
}  // namespace kelmot::early
