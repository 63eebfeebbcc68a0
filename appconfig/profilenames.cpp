#include "appconfig/profilenames.h"

#include "platform/mfc/afxdisp.h"
#include "platform/mfc/afxstr.h"

namespace {
// {8BD37F6D-6E0D-43EF-A2E3-FCF43DAAB403}; constant, so that it is there before any dynamic initialisation.
constexpr CLSID kAppClassId{0x8BD37F6D, 0x6E0D, 0x43EF, {0xA2, 0xE3, 0xFC, 0xF4, 0x3D, 0xAA, 0xB4, 0x03}};

CString appProgID() {
  CString id;
  id.Format(u"%s.%02d.%02d", kelmot::names::AppProgIDName, kelmot::names::AppProgIDMajor, kelmot::names::AppProgIDMinor);
  return id;
}

// One object so that the order of construction is the order written here.
struct EarlyObjects {
  UINT addLineMessage = RegisterWindowMessage(u"COutputView::addLineMessage");
  DWORD uiThread = GetCurrentThreadId();
  COleObjectFactory appFactory{kAppClassId, nullptr, TRUE, appProgID()};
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
COleObjectFactory& appClassFactory() { return earlyObjects().appFactory; }
const GUID& appClassId() { return kAppClassId; }
CString& recentlyUsedMacro() { return earlyObjects().recentMacro; }
std::map<UINT, int>& elementIconIds() { return earlyObjects().iconIds; }
}  // namespace kelmot::early
