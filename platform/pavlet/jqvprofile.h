// Profile values of the library's dialogs, kept in the registry under the application's key.
#pragma once

#include "platform/mfc/afxstr.h"

// The application's registry key below HKEY_CURRENT_USER; "Software\Corvane\JQV9\JQV Kelmot"
// unless the application sets another one.
void JqvSetProfileRoot(LPCTSTR registryKey);
CString JqvGetProfileRoot();
CString JqvGetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr);
BOOL JqvWriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
