// The library's toolbar: a framework toolbar with flat buttons, grey disabled images and
// drop-down arrows where the owner asks for them.
#pragma once

#include "platform/mfc/afxbars.h"

class CToolbarVC10 : public CToolBar {
  DECLARE_DYNAMIC(CToolbarVC10)
 public:
  CToolbarVC10() = default;
};

// Icon helpers of the library's image button.
class CButtonST {
 public:
  // A new icon: the same picture in grey scale, alpha kept (null for a null icon).
  static HICON CreateGrayscaleIcon(HICON hIcon);
};
