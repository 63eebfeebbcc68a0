// The filter strings of the common file dialog as MFC writes them: "Text|*.a;*.b|All|*.*||".
#pragma once

#include <vector>

#include "platform/mfc/afxstr.h"

struct AfxFileFilterEntry {
  CString label;                  // the text the type list shows
  std::vector<CString> patterns;  // "*.a", "*.b": the ";"-separated patterns, blanks trimmed
};

// Every entry of the filter, in order; the list ends at "||", at an empty text or at the end.
std::vector<AfxFileFilterEntry> AfxParseFileFilter(const CString& filter);
// The patterns of a file name that holds wildcards ("*.a; *.b"), which the dialog takes as a
// filter and not as a name; empty for an ordinary name.
std::vector<CString> AfxFilePatternsOfName(const CString& name);
