// "Customize checker rules": the severity of each rule of the checker configuration, edited in
// place. Edits stay pending until "Apply without save" or "Save to file"; then every rule that
// differs from its default is shown in a warning before the dialog closes.
#pragma once

#include "platform/mfc/afxcoll.h"
#include "platform/pavlet/dlgalign.h"
#include "platform/pavlet/listctrledit.h"

class CheckerRuleConfig;
class DatabaseCheckConfig;

// A severity 0 to 3 as the pending changes keep it.
using CheckState = int;

// The pending changes are keyed by the rule's address.
template <>
inline UINT HashKey<CheckerRuleConfig*>(CheckerRuleConfig* key) {
  return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
}

class CCustomCheckerDlg : public CDialog, public ListCtrlEditEventListener {
 public:
  // The configuration defaults to the checker's own.
  explicit CCustomCheckerDlg(CWnd* parent = nullptr, DatabaseCheckConfig* config = nullptr);

  // "Ignore", "Warning", "No runtime", "Error"; empty for other values.
  static CString severityText(int severity);
  // The severity a text names; -1 for any other text.
  static int severityOf(const CString& text);
  // Text and background of a severity cell.
  static void severityColors(int severity, COLORREF& text, COLORREF& background);
  // Orders two rules by a sort key (its absolute value the attribute, its sign the direction);
  // negative, zero or positive.
  static int compareRules(const CheckerRuleConfig& a, const CheckerRuleConfig& b, int key);
  // A line "%8X changed from %s to %s\r\n" for every rule whose severity is not its default.
  static CString customizedRuleLines(DatabaseCheckConfig* config);
  // Writes the configuration to its file; a failed write is said. False when it failed.
  static bool saveOrSay(DatabaseCheckConfig* config);
  // Whether a severity differs from what the configuration's file holds.
  static bool hasUnsavedSeverities(DatabaseCheckConfig* config);

  // Fills the list with the rules of the rule set and the ODX RS switch, then sorts it.
  void fillCheckerRuleList();
  // The warning: shows the changed rules; "&Use Defaults" may reset them (then saves).
  void confirmCustomizedRules();
  // Sorts by this key, as a click on column key - 1 does when it is not the current one.
  void sortBy(int key);
  int sortKey() const { return m_sortKey; }
  ListCtrlEdit& ruleList() { return m_list; }
  INT_PTR pendingChangeCount() const { return m_pendingChanges.GetCount(); }
  // The rule a row shows.
  CheckerRuleConfig* ruleAt(int row) const;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  CellEditor onBeginCellEdit(ListCtrlEdit* list, int item, int subItem, CStringArray& choices) override;
  bool onEndCellEdit(ListCtrlEdit* list, int item, int subItem, const CString& text) override;

 protected:
  afx_msg void OnSaveToFile();
  afx_msg void OnResetToDefault();
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnCustomDraw(NMHDR* header, LRESULT* result);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  // Applies the pending changes, then the warning.
  void applyChanges();
  void saveConfiguration();
  static int CALLBACK compareRows(LPARAM a, LPARAM b, LPARAM key);

  ListCtrlEdit m_list;
  CImageList m_images;
  CDlgAlign m_align;
  DatabaseCheckConfig* m_config;
  int m_sortKey = 0;
  bool m_enlarging = false;
  CMap<CheckerRuleConfig*, CheckerRuleConfig*, CheckState, CheckState> m_pendingChanges;
};
