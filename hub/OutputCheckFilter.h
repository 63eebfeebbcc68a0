// The consistency filter's dialog: the checker rules that found something in the last check,
// with a check box each. After OK it holds one pattern per ticked rule, the text under which
// that rule's messages appear in the Consistency channel.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxcoll.h"
#include "platform/pavlet/dlgalign.h"

// What the filter reads of one rule of the object database's checker configuration.
struct CheckerRuleInfo {
    uint32_t code = 0;       // low 28 bits: the rule number
    int kind = 0;            // 0 ODX-Schema, 1 ASAM, 3 Pellow, 4 Corvane, 5 ODX RS
    int severity = 0;        // current severity 0 to 3
    uint32_t count = 0;      // findings of the last check
};
// The rules of the process-wide checker configuration, in its order; installed at start-up
// once the object database provides the configuration. Unset: no rules.
std::function<std::vector<CheckerRuleInfo>()>& checkerRuleSource();

class COutputCheckFilter : public CDialog {
public:
    COutputCheckFilter();

    // Texts of a rule as the list and the patterns show them.
    static CString ruleNumberText(const CheckerRuleInfo& rule);
    static CString ruleKindText(int kind);
    static CString severityText(int severity);
    static CString patternOf(const CheckerRuleInfo& rule);

    CListCtrl m_list;
    CStringArray m_patterns;   // after OK: one per ticked rule, in list order
    CString m_filterText;      // the ticked rule numbers, each followed by a blank

    void checkAll(bool check);
    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
    afx_msg void OnRightClick(NMHDR* header, LRESULT* result);
    afx_msg void OnCustomDraw(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    static int CALLBACK compareRows(LPARAM a, LPARAM b, LPARAM self);
    bool isTicked(const CString& number) const;

    CDlgAlign m_align;
    std::vector<CheckerRuleInfo> m_rules;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    bool m_propagating = false;
};
