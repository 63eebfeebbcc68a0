// The library's standard about and support boxes, and its help display.
#pragma once

#include "platform/mfc/afxwin.h"

// Dialog templates of the boxes (the library's ids).
constexpr UINT IDD_JQV_ABOUTBOX = 28003, IDD_JQV_SUPPORTBOX = 28004;
constexpr int IDC_JQV_BOX_ICON = 1010, IDC_JQV_BOX_TEXT = 1011, IDC_JQV_BOX_DETAILS = 1012;

// A modal box with the caption, the program's icon (resource id) and the text above the
// version and build of the library. Goes through the prompter.
INT_PTR StdDlgAboutBox(LPCTSTR caption, LPCTSTR text, UINT iconId, CWnd* pParent = nullptr);
// The same with the ways to reach the maker's support; extra, when given, is added below.
INT_PTR StdDlgSupportBox(LPCTSTR caption, LPCTSTR text, UINT iconId, LPCTSTR extra = nullptr,
                         CWnd* pParent = nullptr);

// Shows a help topic "X.chm::/Html/Y.html" as the page "help/X/Html/Y.html" in the program's
// folder, in the one help window (raised when inModal is true, so it stays above a dialog).
// False, and nothing shown, when the topic is malformed or the page does not exist.
bool showHelp(LPCTSTR topic, bool inModal);
// The page file a topic names ("" for a malformed topic).
CString helpPagePath(LPCTSTR topic);
