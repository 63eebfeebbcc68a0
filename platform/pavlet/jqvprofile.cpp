/*
 * Reads and writes text values in the registry below a root key that the application can change.
 * Both access functions build the path through keyPath, open the key for that one call and close
 * it again. A new root therefore counts from the next call on, and values under the former root
 * are not moved.
 */
#include "platform/pavlet/jqvprofile.h"

#include <mutex>

#include "platform/win32/winreg.h"

namespace {

std::mutex g_lock;
CString& root() {
  static CString r(u"Software\\Corvane\\JQV9\\JQV Kelmot");
  return r;
}

// JqvGetProfileRoot takes g_lock itself and std::mutex is not recursive, so this must not be
// called with the lock held. A null or empty section means the root key itself.
CString keyPath(LPCTSTR section) {
  CString path = JqvGetProfileRoot();
  if (section && *section) path += CString(u"\\") + section;
  return path;
}

}  // namespace

void JqvSetProfileRoot(LPCTSTR registryKey) {
  std::lock_guard<std::mutex> guard(g_lock);
  root() = registryKey;
}

CString JqvGetProfileRoot() {
  std::lock_guard<std::mutex> guard(g_lock);
  return root();
}

CString JqvGetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue) {
  const CString fallback(defaultValue);
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath(section), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return fallback;
  DWORD type = 0, size = 0;
  CString value = fallback;
  // This first query asks only for the type and the size in bytes. Variables in a REG_EXPAND_SZ
  // text are returned unexpanded.
  if (RegQueryValueEx(key, entry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    CString text;
    const int chars = static_cast<int>(size / sizeof(TCHAR));
    // The extra character leaves room for a zero, since a stored text need not end in one. "AB"
    // with its zero takes 6 bytes: chars is 3, buf[3] becomes 0, and ReleaseBuffer cuts the text
    // at the first zero, to length 2.
    LPTSTR buf = text.GetBuffer(chars + 1);
    if (RegQueryValueEx(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) ==
        ERROR_SUCCESS) {
      buf[size / sizeof(TCHAR) < static_cast<DWORD>(chars + 1) ? size / sizeof(TCHAR) : chars] = 0;
      text.ReleaseBuffer();
      value = text;
    } else {
      text.ReleaseBuffer(0);
    }
  }
  RegCloseKey(key);
  return value;
}

BOOL JqvWriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, keyPath(section), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                     nullptr) != ERROR_SUCCESS)
    return FALSE;
  const CString text(value);
  // The size is in bytes and includes the closing zero.
  const LONG r = RegSetValueEx(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                               static_cast<DWORD>((text.GetLength() + 1) * sizeof(TCHAR)));
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}
