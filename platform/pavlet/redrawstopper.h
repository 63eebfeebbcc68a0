// Stops a window's repainting while the object lives (WM_SETREDRAW). Stoppers nest: the
// window paints again, once, when the last stopper on it ends.
#pragma once

#include "platform/win32/windef.h"

class CWnd;

class RedrawStopper {
 public:
  // With invalidate, the window is repainted as a whole when the last stopper ends.
  explicit RedrawStopper(CWnd* window, bool invalidate = true);
  ~RedrawStopper();
  RedrawStopper(const RedrawStopper&) = delete;
  RedrawStopper& operator=(const RedrawStopper&) = delete;

  // How many stoppers hold the window now.
  static int Depth(CWnd* window);

 private:
  HWND m_hWnd;
  bool m_invalidate;
};
