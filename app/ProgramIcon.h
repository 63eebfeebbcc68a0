// The program's icon (icon 99) in the caption of the shell's dialogs.
#pragma once

#include "app/resources/resource.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxwin.h"

inline void setProgramIcon(CWnd* window) {
  if (HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kelmot::res::IDI_MAINFRAME))) {
    window->SetIcon(icon, TRUE);
    window->SetIcon(icon, FALSE);
  }
}
