// The six pages of the Options dialog. Each reads its settings when it is made and holds
// them while the dialog is open; only the dialog's OK writes them back.
#pragma once

#include "editors/DialogBases.h"
#include "platform/mfc/afxcmn.h"

// A page bound to no database. Enter and Escape in it act on the Options dialog around it.
class COptionSubDialog : public CSubDialog {
 public:
  void enableControls(int) override {}
  void OnOK() override { forward(IDOK); }
  void OnCancel() override { forward(IDCANCEL); }

 private:
  void forward(int command) {
    CWnd* frame = GetParent();
    if (CWnd* dialog = frame ? frame->GetParent() : nullptr) dialog->SendMessage(WM_COMMAND, static_cast<WPARAM>(command));
  }
};

class COptionCommonSubDialog : public COptionSubDialog {
 public:
  void readSettings();
  void writeSettings() const;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  int m_hideInheritedItems = 0;
  int m_jarChecksumGeneration = 0;
  int m_forceProject = 0;
  CString m_csvSeparator;
  CString m_csvTextSeparator;
};

class COptionExpertviewSubDialog : public COptionSubDialog {
 public:
  void readSettings();
  void writeSettings() const;
  void DoDataExchange(CDataExchange* pDX) override;

  int m_hideDLCs = 0;
};

class COptionEcuviewSubDialog : public COptionSubDialog {
 public:
  void readSettings();
  void writeSettings() const;
  void DoDataExchange(CDataExchange* pDX) override;

  int m_showSwitchDlgAlways = 0;
  int m_hideInheritedTables = 0;
};

class COptionCheckerSubDialog : public COptionSubDialog {
 public:
  void readSettings();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // "<none>", then the rule sets whose folder exists; the stored one selected, else "<none>".
  void fillRuleSetList();
  // The number of the selected entry's rule set; 0 for "<none>".
  int getSelectedRuleSet() const;
  // "Check OEM rules" belongs to the rule sets that bring OEM rules of their own.
  static bool hasOemRules(int ruleSet) { return ruleSet >= 2 && ruleSet <= 4; }

  int m_checkOemRules = 0;
  int m_checkOdxRS = 0;

 protected:
  afx_msg void OnSelChangeRuleSet();
  DECLARE_MESSAGE_MAP()

 private:
  void showOemRulesCheck();
  CComboBox m_ruleSets;
};

class COptionSaveSubDialog : public COptionSubDialog {
 public:
  void readSettings();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The minutes clamped to what autosave takes.
  int minutes() const;

  int m_autoSaveMinutes = 0;

 protected:
  afx_msg void OnDeltaPosSpin(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()
};

class COptionUserinfoSubDialog : public COptionSubDialog {
 public:
  void readSettings();
  void writeSettings() const;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  int m_userInfoAsDefault = 0;
  int m_companyAsDefault = 0;
  CString m_userName, m_userShortName, m_department, m_address, m_zip, m_city, m_phone, m_fax, m_email, m_homepage;
  CString m_companyName, m_companyShortName;
  // 0 "Administrator", otherwise "ECU developer".
  int m_userClass = 1;

 private:
  CComboBox m_userClasses;
};
