// The colour and font dialogs, through the prompter (a test scripts their answers).
#pragma once

#include "platform/mfc/afxprompt.h"

constexpr DWORD CC_RGBINIT = 0x1, CC_FULLOPEN = 0x2, CC_ANYCOLOR = 0x100;
constexpr DWORD CF_SCREENFONTS = 0x1, CF_INITTOLOGFONTSTRUCT = 0x40, CF_EFFECTS = 0x100;

class CColorDialog : public CCmdTarget {
 public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  virtual INT_PTR DoModal();
  COLORREF GetColor() const { return m_color; }
  struct {
    DWORD Flags;
    COLORREF rgbResult;
    COLORREF* lpCustColors;  // 16 colours the dialog shows and keeps
  } m_cc{};

 private:
  COLORREF m_color = 0;
};

class CFontDialog : public CCmdTarget {
 public:
  explicit CFontDialog(const LOGFONT* lplfInitial = nullptr, DWORD dwFlags = CF_SCREENFONTS, CWnd* pParentWnd = nullptr);
  virtual INT_PTR DoModal();
  void GetCurrentFont(LOGFONT* lplf) const { *lplf = m_lf; }
  LOGFONT m_lf{};
  struct {
    DWORD Flags;
  } m_cf{};
};
