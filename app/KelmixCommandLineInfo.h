// Kelmot's command line: every switch and the value that follows it, besides the framework's
// own switches and the file to open.
#pragma once

#include "platform/mfc/afxapp.h"

class CKelmixCommandLineInfo : public CCommandLineInfo {
 public:
  CKelmixCommandLineInfo();
  // A switch maps to "TRUE" until a plain parameter follows it; the last occurrence wins.
  void ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast) override;

  // Looked up by exact name; false when the switch was not given.
  bool Lookup(LPCTSTR name, CString& value) const;

  CMapStringToString m_switches;
  CString m_pendingSwitch;
};

// The start actions of the switch "START": "NewDb" 0 ... "OpenKelmot201" 6, else -1.
int parseStartAction(LPCTSTR text);
