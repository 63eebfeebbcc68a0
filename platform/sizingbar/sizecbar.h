// Resizable docking bars: a control bar with a caption, a gripper and sizes of its own for the
// horizontal, vertical and floating states, kept in the profile. A docked bar is sized by a drag on
// its edge that faces the frame's client area and moved only by its gripper.
#pragma once

#include "platform/mfc/afxbars.h"

constexpr DWORD SCBS_EDGELEFT = 0x00000001, SCBS_EDGERIGHT = 0x00000002, SCBS_EDGETOP = 0x00000004,
                SCBS_EDGEBOTTOM = 0x00000008, SCBS_EDGEALL = 0x0000000F, SCBS_SHOWEDGES = 0x00000010,
                SCBS_SIZECHILD = 0x00000020;

class CSizingControlBar : public CControlBar {
  DECLARE_DYNAMIC(CSizingControlBar)
 public:
  CSizingControlBar();
  ~CSizingControlBar() override;

  virtual BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, CSize sizeDefault, BOOL bHasGripper,
                      UINT nID, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP);
  virtual BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, UINT nID,
                      DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP);
  // Sizes under "Bars\<profile>-SCBar-<id>": sizeHorzCX/CY, sizeVertCX/CY, sizeFloatCX/CY. A loaded
  // size is never smaller than the bar's minimum.
  virtual void LoadState(LPCTSTR lpszProfileName);
  virtual void SaveState(LPCTSTR lpszProfileName);
  static void GlobalLoadState(CFrameWnd* pFrame, LPCTSTR lpszProfileName);
  static void GlobalSaveState(CFrameWnd* pFrame, LPCTSTR lpszProfileName);
  void SetSCBStyle(DWORD dwSCBStyle) { m_dwSCBStyle = dwSCBStyle & ~SCBS_EDGEALL; }
  DWORD GetSCBStyle() const { return m_dwSCBStyle; }
  BOOL IsHorzDocked() const;
  BOOL IsVertDocked() const;
  // The size the bar shows now, from the state it is in.
  CSize GetCurrentSize() const;
  void AttachToFrame(CFrameWnd* pFrame, UINT nDockBarID) override;
  void SetFloating(BOOL bFloat) override;

  CSize m_szHorz;
  CSize m_szVert;
  CSize m_szFloat;
  CSize m_szMinHorz{33, 32};
  CSize m_szMinVert{33, 32};
  CSize m_szMinFloat{37, 32};
  BOOL m_bHasGripper = TRUE;

 protected:
  void applySize();
  // Each place keeps the size the bar last had there.
  void dockingChanged(UINT from, UINT to) override;
  void barResized() override;
  DWORD m_dwSCBStyle = 0;
  CSize m_szHere;  // the size it has where it is now, once shown there
  bool m_bHasHere = false;
};

class CSizingControlBarG : public CSizingControlBar {
  DECLARE_DYNAMIC(CSizingControlBarG)
 public:
  CSizingControlBarG();
};

typedef CSizingControlBarG baseCMyBar;
