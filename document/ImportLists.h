// Lists of files handed to the imports.
#pragma once

#include "platform/mfc/afxstr.h"

#include <climits>
#include <vector>

// Splits text at each separator, at most maximum - 1 times; the rest after the last split is
// kept when it is not empty, or when the result would be empty otherwise ("a;b;" gives a and b,
// "" one empty text).
std::vector<CString> splitFileList(const CString& text, const CString& separator, int maximum = INT_MAX);
