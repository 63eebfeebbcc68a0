// The start page: while no database is open, the MDI client shows eight large buttons for the
// ways to begin work.
#pragma once

#include "platform/mfc/afxwin.h"
#include "platform/pavlet/dlgalign.h"

class CStartPage : public CDialog {
 public:
  CStartPage();
  ~CStartPage() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnCancel() override {}
  void OnOK() override {}
  // Disabled with an empty recent-file list, else the most recent path is its tool tip.
  void refreshMostRecentButton();
  // Centres the column of controls in the page (at least 51 pixels from the edges).
  void layoutControls();
  bool m_visible = false;

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnNewDb();
  afx_msg void OnFromTemplate();
  afx_msg void OnImport();
  afx_msg void OnOpen();
  afx_msg void OnMostRecent();
  afx_msg void OnQuorvex();
  afx_msg void OnExample();
  afx_msg void OnKelmot201();
  afx_msg void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  CFont m_headingFont, m_buttonFont;
  CBrush m_background;
  CBitmap m_picture;  // the picture control shows it, the page owns it
  CDlgAlign m_align;
  bool m_showKelmot201 = false;
};

// The start actions: the buttons' handlers, shared with the command line's "START".
namespace startaction {
void newDatabase();
void fromTemplate();
void importOdx();
void openDatabase();
void mostRecent();
// False when Quorvex could not be started (the message was shown).
bool quorvex();
void openExample();
// False when the ODX 2.0.1 program could not be started.
bool kelmot201();
void run(int action);
}  // namespace startaction

class CStartPageMDIClient : public CWnd {
 public:
  BOOL createStartPage();
  void showStartPage();
  void hideStartPage();
  bool isStartPageVisible() const { return m_page.m_visible; }
  CStartPage& page() { return m_page; }

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  CStartPage m_page;
};
