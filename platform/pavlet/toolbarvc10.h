// The library's toolbar: a framework toolbar with flat buttons, grey disabled images and
// drop-down arrows where the owner asks for them.
#pragma once

#include "platform/mfc/afxbars.h"

class CToolbarVC10 : public CToolBar {
  DECLARE_DYNAMIC(CToolbarVC10)
 public:
  CToolbarVC10() = default;
};

// The library's image button: an icon with a tooltip, flat or raised, its text suppressed on
// request and sized to its picture.
class CButtonST : public CButton {
  DECLARE_DYNAMIC(CButtonST)
 public:
  enum { BTNST_COLOR_BK_IN = 0, BTNST_COLOR_FG_IN, BTNST_COLOR_BK_OUT, BTNST_COLOR_FG_OUT, BTNST_MAX_COLORS };
  CButtonST() = default;
  ~CButtonST() override;

  // The icon shown (the button keeps it and destroys it), at cx x cy; null removes it.
  void SetIcon(HICON icon, int cx = 16, int cy = 16);
  HICON GetButtonIcon() const { return m_icon; }
  void SetTooltipText(LPCTSTR text);
  CString GetTooltipText() const { return m_tooltip; }
  void SetFlat(bool flat = true);
  bool IsFlat() const { return m_flat; }
  // Shifts one of the button's colours by offset (-255 to 255) from its default.
  void OffsetColor(int index, int offset);
  int GetColorOffset(int index) const { return index >= 0 && index < BTNST_MAX_COLORS ? m_offsets[index] : 0; }
  // Shows the icon only; the window text stays for the tooltip and accessibility.
  void SetAlwaysTrack(bool) {}
  void DrawTextSuppressed(bool suppress = true);
  bool IsTextSuppressed() const { return m_noText; }
  // The button's size becomes that of its picture with a small border.
  void SizeToContent();

  // A new icon: the same picture in grey scale, alpha kept (null for a null icon).
  static HICON CreateGrayscaleIcon(HICON hIcon);

 private:
  void apply();
  HICON m_icon = nullptr;
  int m_cx = 16, m_cy = 16;
  CString m_tooltip;
  bool m_flat = false;
  bool m_noText = false;
  int m_offsets[BTNST_MAX_COLORS] = {};
};
