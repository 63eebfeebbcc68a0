// The Options dialog: six pages of persisted options behind a tab control. Nothing is written
// until OK, which checks the CSV separators, writes every page in a fixed order and, when the
// authoring rule set changed, moves the checker and the saved list layouts to the new one.
#pragma once

#include <array>
#include <vector>

#include "app/OptionPages.h"
#include "platform/pavlet/dlgalign.h"

class CMainFrame;

class COptionDlg : public CDialog {
 public:
  static constexpr int kPageCount = 6;

  explicit COptionDlg(CMainFrame* frame);

  // Shows the frame of the selected tab and hides the others.
  void showCurrentPage();
  int selectedTab() const { return m_selectedTab; }
  // The help topic of a tab; an index outside 0 to 5 gives the general options page.
  static CString helpTopicOf(int tab);
  // The lists whose saved columns are emptied when the rule set changes.
  static const std::vector<LPCTSTR>& ruleSetLayoutLists();

  COptionCommonSubDialog* commonPage() const { return m_common; }
  COptionExpertviewSubDialog* expertViewPage() const { return m_expertView; }
  COptionEcuviewSubDialog* ecuViewPage() const { return m_ecuView; }
  COptionCheckerSubDialog* rulesPage() const { return m_rules; }
  COptionSaveSubDialog* savePage() const { return m_save; }
  COptionUserinfoSubDialog* userInfoPage() const { return m_userInfo; }
  CTabCtrl& tabControl() { return m_tab; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSelChangeTab(NMHDR* header, LRESULT* result);
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  // The dialogs of the active document go, the layouts are emptied, the dialogs come back.
  void changeRuleSet(int ruleSet);
  template <class Page>
  Page* makePage(int index);

  CMainFrame* m_frame;
  int m_selectedTab = 0;
  CTabCtrl m_tab;
  CDlgAlign m_align;
  std::array<CSubDlgFrame, kPageCount> m_frames;
  COptionCommonSubDialog* m_common = nullptr;
  COptionExpertviewSubDialog* m_expertView = nullptr;
  COptionEcuviewSubDialog* m_ecuView = nullptr;
  COptionCheckerSubDialog* m_rules = nullptr;
  COptionSaveSubDialog* m_save = nullptr;
  COptionUserinfoSubDialog* m_userInfo = nullptr;
};
