#include <unistd.h>
#include <sys/syscall.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/win32/winbase.h"
#include "platform/win32/winuser.h"
#include "platform/win32/wtext.h"

ULONGLONG GetTickCount64() {
  using namespace std::chrono;
  return static_cast<ULONGLONG>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

void Sleep(DWORD milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (!name || !*name) return 0;
  // Function-local so that static initialisers of other files may register early.
  static std::mutex lock;
  static std::unordered_map<std::u16string, UINT> ids;
  static UINT next = 0xC000;
  std::u16string key(name);
  for (auto& c : key) c = towupper16(c);  // atom names compare without case
  std::lock_guard<std::mutex> guard(lock);
  auto it = ids.find(key);
  if (it != ids.end()) return it->second;
  if (next > 0xFFFF) return 0;
  ids.emplace(std::move(key), next);
  return next++;
}

UINT RegisterWindowMessage(LPCTSTR name) { return RegisterWindowMessageW(name); }
