/*
 * Lists the checker rules that have findings, lets the user tick some and turns the ticks into
 * search texts for the consistency output. The constructor copies the rules from the installed
 * source, and each row carries its rule's index in that copy, by which sorting, drawing and OK get
 * back to the rule. OK builds the patterns and writes the ticked numbers to the settings, from
 * which the next dialog sets its ticks.
 */
#include "hub/OutputCheckFilter.h"

#include "appconfig/profilenames.h"
#include "appconfig/settings.h"
#include "hub/resources/resource.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxmenu.h"

namespace names = kelmot::names;

// Returns a reference, so the source is installed by assigning to the result.
std::function<std::vector<CheckerRuleInfo>()>& checkerRuleSource() {
    static std::function<std::vector<CheckerRuleInfo>()> source;
    return source;
}

BEGIN_MESSAGE_MAP(COutputCheckFilter, CDialog)
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_OUTPUT_CHECK_FILTER_LIST, OnItemChanged)
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_OUTPUT_CHECK_FILTER_LIST, OnColumnClick)
    ON_NOTIFY(NM_RCLICK, IDC_OUTPUT_CHECK_FILTER_LIST, OnRightClick)
    ON_NOTIFY(NM_CUSTOMDRAW, IDC_OUTPUT_CHECK_FILTER_LIST, OnCustomDraw)
END_MESSAGE_MAP()

COutputCheckFilter::COutputCheckFilter() : CDialog(IDD_OUTPUT_CHECK_FILTER, nullptr) {
    linkHubResources();
    // Rows refer to this copy by index, so it must keep its order while the dialog is open.
    if (auto& source = checkerRuleSource()) m_rules = source();
}

// The mask drops the top four bits: code 0x10000007 gives 7, shown as "0007" for kind 3 and as "7"
// for the others. The saved ticks hold this text, so another format would lose them.
CString COutputCheckFilter::ruleNumberText(const CheckerRuleInfo& rule) {
    CString s;
    s.Format(rule.kind == 3 ? u"%04d" : u"%d", static_cast<int>(rule.code & 0x0FFFFFFF));
    return s;
}

CString COutputCheckFilter::ruleKindText(int kind) {
    switch (kind) {
    case 0: return names::RuleKindOdxSchema;
    case 1: return names::RuleKindAsam;
    case 3: return names::RuleKindPellow;
    case 4: return names::RuleKindCorvane;
    case 5: return names::RuleKindOdxRS;
    default: return CString();
    }
}

CString COutputCheckFilter::severityText(int severity) {
    switch (severity) {
    case 1: return u"Warning";
    case 2: return u"Error (E1)";
    case 3: return u"Error (E2)";
    default: return CString();
    }
}

CString COutputCheckFilter::patternOf(const CheckerRuleInfo& rule) {
    // "Error (E2)" of Pellow rule 7 reads "Error QNT.0007 (E2):" in the consistency output.
    const CString severity = severityText(rule.severity);
    // The rule number goes between the word and the level, hence the split at the last blank.
    // "Warning" has none and its tail stays empty: kind 5 with number 12 gives "Warning
    // ODX-RS-GE-12:".
    const int blank = severity.ReverseFind(u' ');
    const CString head = blank < 0 ? severity : severity.Left(blank);
    const CString tail = blank < 0 ? CString() : severity.Mid(blank);
    const CString prefix = rule.kind == 3 ? CString(u"QNT.") : rule.kind == 5 ? CString(u"ODX-RS-GE-") : CString(u" ");
    return head + u" " + prefix + ruleNumberText(rule) + tail + u":";
}

// Matches whole numbers only. With "12 0007 " saved, "12" is ticked, but "2" and "7" are not, as
// neither stands at the start or after a blank.
bool COutputCheckFilter::isTicked(const CString& number) const {
    const CString key = number + u" ";
    return m_filterText.Find(key) == 0 || m_filterText.Find(CString(u" ") + key) >= 0;
}

BOOL COutputCheckFilter::OnInitDialog() {
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_OUTPUT_CHECK_FILTER_LIST, this);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, u"", LVCFMT_LEFT, 20);
    m_list.InsertColumn(1, u"Rule no.", LVCFMT_RIGHT, 60);
    m_list.InsertColumn(2, u"Rule type", LVCFMT_LEFT, 90);
    m_list.InsertColumn(3, u"Severity", LVCFMT_LEFT, 90);
    m_list.InsertColumn(4, u"Count", LVCFMT_RIGHT, 50);

    m_align.AddItem(IDC_OUTPUT_CHECK_FILTER_LIST, 0, AlignKind::StretchKeepRight, 0);
    m_align.AddItem(IDC_OUTPUT_CHECK_FILTER_LIST, 0, AlignKind::StretchKeepBottom, 0);
    m_align.AddItem(IDOK, IDC_OUTPUT_CHECK_FILTER_LIST, AlignKind::LeftAtRight, 6);
    m_align.AddItem(IDCANCEL, IDC_OUTPUT_CHECK_FILTER_LIST, AlignKind::LeftAtRight, 6);
    m_align.InitItems(this);

    if (getDialogInt(names::OutputErrorFilters, names::SaveWindowPosition)) {
        const CRect r = getDialogPosRect(names::OutputErrorFilters);
        MoveWindow(r.left, r.top, r.Width(), r.Height(), TRUE);
    }
    m_filterText = getDialogString(names::OutputErrorFilters, names::ErrorFilters);

    m_propagating = true;   // the fill is no user's tick
    for (size_t i = 0; i < m_rules.size(); ++i) {
        const CheckerRuleInfo& rule = m_rules[i];
        if (rule.count == 0) continue;
        const int row = m_list.InsertItem(m_list.GetItemCount(), u"");
        // The row number would not do as the link to the rule: rules without findings get no row,
        // and sorting moves rows.
        m_list.SetItemData(row, static_cast<DWORD_PTR>(i));
        const CString number = ruleNumberText(rule);
        m_list.SetItemText(row, 1, number);
        m_list.SetItemText(row, 2, ruleKindText(rule.kind));
        m_list.SetItemText(row, 3, severityText(rule.severity));
        CString count;
        count.Format(u"%d", static_cast<int>(rule.count));
        m_list.SetItemText(row, 4, count);
        m_list.SetCheck(row, isTicked(number));
    }
    m_propagating = false;
    m_list.SetColumnWidth(0, LVSCW_AUTOSIZE);
    return TRUE;
}

void COutputCheckFilter::checkAll(bool check) {
    for (int i = 0, n = m_list.GetItemCount(); i < n; ++i) m_list.SetCheck(i, check);
}

// Patterns follow the current row order, so sorting the list also changes the order in which the
// filter applies them. Cancel does not come here and keeps the saved ticks.
void COutputCheckFilter::OnOK() {
    m_filterText.Empty();
    m_patterns.RemoveAll();
    for (int i = 0, n = m_list.GetItemCount(); i < n; ++i) {
        if (!m_list.GetCheck(i)) continue;
        const CheckerRuleInfo& rule = m_rules[static_cast<size_t>(m_list.GetItemData(i))];
        m_patterns.Add(patternOf(rule));
        m_filterText += ruleNumberText(rule) + u" ";
    }
    setDialogString(names::OutputErrorFilters, names::ErrorFilters, m_filterText);
    CDialog::OnOK();
}

// Runs after Cancel too. rcNormalPosition is the restored rectangle, so a maximised dialog is not
// saved at its maximised size.
void COutputCheckFilter::OnDestroy() {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(wp);
    if (GetWindowPlacement(&wp)) {
        setDialogInt(names::OutputErrorFilters, names::SaveWindowPosition, 1);
        setDialogPosRect(names::OutputErrorFilters, wp.rcNormalPosition);
    }
    CDialog::OnDestroy();
}

void COutputCheckFilter::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // Size messages can arrive during creation, before OnInitDialog has attached the list and
    // registered the controls.
    if (m_list.GetSafeHwnd()) m_align.AlignItems(this);
}

void COutputCheckFilter::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize.x = 450;
    info->ptMinTrackSize.y = 260;
}

void COutputCheckFilter::OnItemChanged(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
    if (m_propagating || !(nm->uChanged & LVIF_STATE) || nm->iItem < 0) return;
    // The check box is kept in the state image bits; a change of selection or focus alone leaves
    // them equal and ends here.
    if (!((nm->uOldState ^ nm->uNewState) & LVIS_STATEIMAGEMASK)) return;
    if (!(m_list.GetItemState(nm->iItem, LVIS_SELECTED) & LVIS_SELECTED)) return;
    // A tick on one selected row ticks every selected row alike.
    const BOOL check = m_list.GetCheck(nm->iItem);
    // SetCheck sends this same notification before it returns; without the flag each row set below
    // would start the loop again.
    m_propagating = true;
    for (int i = m_list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_list.GetNextItem(i, LVNI_SELECTED))
        if (i != nm->iItem) m_list.SetCheck(i, check);
    m_propagating = false;
}

// a and b are the item data of two rows, so indexes into m_rules; self is the dialog given to
// SortItems. Column 0 compares equal.
int CALLBACK COutputCheckFilter::compareRows(LPARAM a, LPARAM b, LPARAM self) {
    auto* dlg = reinterpret_cast<COutputCheckFilter*>(self);
    const CheckerRuleInfo& x = dlg->m_rules[static_cast<size_t>(a)];
    const CheckerRuleInfo& y = dlg->m_rules[static_cast<size_t>(b)];
    int order = 0;
    switch (dlg->m_sortColumn) {
    case 1: {
        // Compared by value, since as text "12" would come before "7".
        const uint32_t nx = x.code & 0x0FFFFFFF, ny = y.code & 0x0FFFFFFF;
        order = nx < ny ? -1 : nx > ny ? 1 : 0;
        break;
    }
    case 2: order = ruleKindText(x.kind).CompareNoCase(ruleKindText(y.kind)); break;
    case 3: order = severityText(x.severity).CompareNoCase(severityText(y.severity)); break;
    case 4: order = x.count < y.count ? -1 : x.count > y.count ? 1 : 0; break;
    default: break;
    }
    return dlg->m_sortDescending ? -order : order;
}

void COutputCheckFilter::OnColumnClick(NMHDR* header, LRESULT* result) {
    *result = 0;
    const int column = reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem;
    // Evaluated before m_sortColumn changes: a click on another column sorts ascending, one on the
    // column sorted last descending.
    m_sortDescending = column == m_sortColumn;
    m_sortColumn = column;
    m_list.SortItems(&COutputCheckFilter::compareRows, reinterpret_cast<DWORD_PTR>(this));
}

void COutputCheckFilter::OnRightClick(NMHDR*, LRESULT* result) {
    *result = 0;
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    menu.AppendMenu(MF_STRING, ID_CHECK_FILTER_CHECK_ALL, u"CheckAll");
    menu.AppendMenu(MF_STRING, ID_CHECK_FILTER_UNCHECK_ALL, u"UncheckAll");
    CPoint at;
    GetCursorPos(&at);
    // TPM_RETURNCMD returns the chosen id instead of sending a command; a dismissed menu gives 0,
    // which matches neither id.
    const UINT chosen = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, at.x, at.y, this));
    if (chosen == ID_CHECK_FILTER_CHECK_ALL) checkAll(true);
    else if (chosen == ID_CHECK_FILTER_UNCHECK_ALL) checkAll(false);
}

// The first two answers ask the list for a call per item and then per cell; without them the stage
// that colours the severity is not reached.
void COutputCheckFilter::OnCustomDraw(NMHDR* header, LRESULT* result) {
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: *result = CDRF_NOTIFYITEMDRAW; return;
    case CDDS_ITEMPREPAINT: *result = CDRF_NOTIFYSUBITEMDRAW; return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        // Every cell sets its colours: the list keeps a cell's colours for the cells after it.
        COLORREF text = RGB(0, 0, 0);
        const size_t rule = static_cast<size_t>(cd->nmcd.lItemlParam);
        if (cd->iSubItem == 3 && rule < m_rules.size()) {
            switch (m_rules[rule].severity) {
            case 0: text = RGB(128, 128, 128); break;
            case 1: text = RGB(0, 192, 0); break;
            case 2:
            case 3: text = RGB(255, 0, 0); break;
            default: break;
            }
        }
        cd->clrText = text;
        cd->clrTextBk = RGB(255, 255, 255);
        *result = CDRF_DODEFAULT;
        return;
    }
    default: *result = CDRF_DODEFAULT; return;
    }
}
