/*
 * Pairs each switch with the plain parameter right after it in a string map, and turns a start
 * action's name into its index.
 */
#include "app/KelmixCommandLineInfo.h"

CKelmixCommandLineInfo::CKelmixCommandLineInfo() = default;

void CKelmixCommandLineInfo::ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast) {
  if (bFlag) {
    m_switches.SetAt(pszParam, u"TRUE");
    m_pendingSwitch = pszParam;
  } else if (!m_pendingSwitch.IsEmpty()) {
    m_switches.SetAt(m_pendingSwitch, pszParam);
    // Clearing it lets a switch take one value: after a switch A, parameters x and y store x, and
    // y goes only to the framework.
    m_pendingSwitch.Empty();
  }
  CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
}

bool CKelmixCommandLineInfo::Lookup(LPCTSTR name, CString& value) const {
  return m_switches.Lookup(name, value) != FALSE;
}

int parseStartAction(LPCTSTR text) {
  static const char16_t* const names[] = {u"NewDb",      u"TemplateSelection", u"ImportOdx",    u"ExistingDb",
                                          u"MostRecent", u"OpenExample",       u"OpenKelmot201"};
  CString t(text ? text : u"");
  for (int i = 0; i < 7; ++i)
    if (t == names[i]) return i;
  return -1;
}
