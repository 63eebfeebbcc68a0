/*
 * Lets the user edit a list's column settings on working copies and writes them back only on OK.
 * OnInitDialog copies each column into a record and a row; the colour and move handlers then
 * change the records, and the ticks stay in the list control. Row i, m_records[i] and m_order[i]
 * describe the same column throughout, so whatever moves one must move all three. Changing rows
 * from code raises the same notification as a click, so m_filling mutes OnItemChanged meanwhile.
 */
#include "lists/EditLCtrlPropertiesDlg.h"

#include "hub/DbManager.h"
#include "lists/resources/resource.h"
#include "platform/mfc/afxcommdlg.h"
#include "platform/mfc/afxmsg.h"

IMPLEMENT_DYNAMIC(CEditLCtrlPropertiesDlg, CDialog)

BEGIN_MESSAGE_MAP(CEditLCtrlPropertiesDlg, CDialog)
    ON_BN_CLICKED(IDC_PROPERTIES_UP, OnUp)
    ON_BN_CLICKED(IDC_PROPERTIES_DOWN, OnDown)
    ON_BN_CLICKED(IDC_PROPERTIES_TEXT_COLOR, OnTextColour)
    ON_BN_CLICKED(IDC_PROPERTIES_BACK_COLOR, OnBackColour)
    ON_BN_CLICKED(IDC_PROPERTIES_FONT, OnFont)
    ON_BN_CLICKED(IDC_PROPERTIES_OK, OnOK)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_PROPERTIES_COLUMNS, OnItemChanged)
    ON_WM_CTLCOLOR()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

COLORREF CEditLCtrlPropertiesDlg::customColours[16] = {};

// The list must not be null and must outlive the dialog, since the records point into its column
// data.
CEditLCtrlPropertiesDlg::CEditLCtrlPropertiesDlg(CEditListControl* list, CWnd* parent)
    : CDialog(IDD_EDITLIST_PROPERTIES, parent), m_list(list) {}

CEditLCtrlPropertiesDlg::~CEditLCtrlPropertiesDlg() = default;

BOOL CEditLCtrlPropertiesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow(GetOwner());
    m_up.SubclassDlgItem(IDC_PROPERTIES_UP, this);
    m_down.SubclassDlgItem(IDC_PROPERTIES_DOWN, this);
    m_textColourButton.SubclassDlgItem(IDC_PROPERTIES_TEXT_COLOR, this);
    m_backColourButton.SubclassDlgItem(IDC_PROPERTIES_BACK_COLOR, this);
    m_colourTest.SubclassDlgItem(IDC_PROPERTIES_COLOR_TEST, this);
    m_columnList.SubclassDlgItem(IDC_PROPERTIES_COLUMNS, this);
    m_columnName.SubclassDlgItem(IDC_PROPERTIES_COLUMN_NAME, this);
    m_columnList.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    m_columnList.InsertColumn(0, u"Show Column", LVCFMT_LEFT, 290);
    m_columnList.InsertColumn(1, u"Info", LVCFMT_LEFT, 230);

    CArray<ColumnRegistryData> saved;
    m_list->loadColumnLayout(saved);
    m_headerCount = m_list->getColumnCount();
    // A saved layout is matched by position, so it counts only if it has as many entries as the
    // list has columns. With 5 saved entries and 6 columns, every tick comes from the column's own
    // hidden flag.
    const bool savedFits = saved.GetSize() == m_headerCount;
    // Inserting and ticking rows sends LVN_ITEMCHANGED at once, while rows and records are still
    // incomplete.
    m_filling = true;
    for (int i = 0; i < m_headerCount; ++i) {
        CColumnItemData* column = m_list->getColumnData(i);
        m_order.push_back(i);
        PropertiesDlgColData record;
        record.name = column->title;
        record.backColour = column->backColour;
        record.textColour = column->textColour;
        record.index = column->index;
        record.canHide = column->canHide;
        record.movable = column->movable;
        record.column = column;
        m_records.push_back(record);
        m_columnList.InsertItem(i, record.name);
        CString info;
        if (!column->canHide) info += u"/ Hide not possible  ";
        if (!column->movable) info += u"/ Fixed position  ";
        if (column->readOnly) info += u"/ Disabled  ";
        m_columnList.SetItemText(i, 1, info);
        const bool hidden = savedFits ? saved[i].hidden : column->hidden;
        // A column that cannot be hidden is ticked even if the saved layout marks it hidden.
        m_columnList.SetCheck(i, !hidden || !column->canHide);
    }
    m_filling = false;
    m_columnList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_oldFont = m_list->getListFont();
    if (m_oldFont) m_oldFont->GetLogFont(&m_logFont);
    updateButtons();
    drawColourTest();
    return TRUE;
}

// Gives -1 when no row is selected, so callers check the range before indexing the records.
int CEditLCtrlPropertiesDlg::selectedItem() const { return m_columnList.GetNextItem(-1, LVNI_SELECTED); }

void CEditLCtrlPropertiesDlg::updateButtons() {
    const int item = selectedItem();
    const bool movable = item >= 0 && item < static_cast<int>(m_records.size()) && m_records[static_cast<size_t>(item)].movable;
    m_up.EnableWindow(movable);
    m_down.EnableWindow(movable);
}

void CEditLCtrlPropertiesDlg::drawColourTest() {
    const int item = selectedItem();
    if (item < 0 || item >= static_cast<int>(m_records.size())) return;
    const PropertiesDlgColData& record = m_records[static_cast<size_t>(item)];
    m_columnName.SetWindowText(record.name);
    // The brush object must let go of its old handle before it can create another.
    m_testBrush.DeleteObject();
    m_testBrush.CreateSolidBrush(record.backColour);
    m_colourTest.SetWindowText(u"Color test");
    m_colourTest.Invalidate();
}

// Colours the test field from the selected record. The returned brush paints the field's
// background after this handler has ended, so it is kept in a member, and the text background gets
// the same colour to match.
HBRUSH CEditLCtrlPropertiesDlg::OnCtlColor(CDC* dc, CWnd* window, UINT type) {
    const int item = selectedItem();
    if (window && window->GetDlgCtrlID() == static_cast<int>(IDC_PROPERTIES_COLOR_TEST) && item >= 0 &&
        item < static_cast<int>(m_records.size()) && m_testBrush.GetSafeHandle()) {
        dc->SetTextColor(m_records[static_cast<size_t>(item)].textColour);
        dc->SetBkColor(m_records[static_cast<size_t>(item)].backColour);
        return static_cast<HBRUSH>(m_testBrush.GetSafeHandle());
    }
    return CDialog::OnCtlColor(dc, window, type);
}

void CEditLCtrlPropertiesDlg::OnItemChanged(NMHDR*, LRESULT* result) {
    *result = 0;
    // Selection changes arrive here as well as ticks, which is how the buttons and the colour test
    // follow the selected row.
    if (m_filling) return;
    // A column that cannot be hidden keeps its tick.
    for (size_t i = 0; i < m_records.size(); ++i)
        if (!m_records[i].canHide && !m_columnList.GetCheck(static_cast<int>(i))) {
            // SetCheck would call this handler again from inside the loop.
            m_filling = true;
            m_columnList.SetCheck(static_cast<int>(i), TRUE);
            m_filling = false;
        }
    updateButtons();
    drawColourTest();
}

void CEditLCtrlPropertiesDlg::chooseColour(bool background) {
    const int item = selectedItem();
    if (item < 0 || item >= static_cast<int>(m_records.size())) return;
    PropertiesDlgColData& record = m_records[static_cast<size_t>(item)];
    CColorDialog dialog(background ? record.backColour : record.textColour, CC_FULLOPEN | CC_RGBINIT, this);
    // The dialog reads and writes 16 colours through this pointer; the static array keeps them for
    // the next choice, even in a later dialog.
    dialog.m_cc.lpCustColors = customColours;
    if (dialog.DoModal() != IDOK) return;
    (background ? record.backColour : record.textColour) = dialog.GetColor();
    drawColourTest();
}

// The chosen font is only stored in m_logFont; the list gets it in OnOK.
void CEditLCtrlPropertiesDlg::OnFont() {
    if (CFont* font = m_list->getListFont()) font->GetLogFont(&m_logFont);
    CFontDialog dialog(&m_logFont, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT, this);
    if (dialog.DoModal() == IDOK) dialog.GetCurrentFont(&m_logFont);
}

// Moves the selected record to the next movable position, jumping over fixed columns.
void CEditLCtrlPropertiesDlg::moveSelected(bool down) {
    // Whether the selected column itself may move is not tested here; updateButtons disables both
    // buttons for a fixed one.
    const int item = selectedItem();
    const int count = static_cast<int>(m_records.size());
    if (item < 0 || (down && item >= count - 1) || (!down && item == 0)) return;
    int target = item;
    // With rows movable, fixed, movable, moving row 0 down passes row 1 and stops at row 2.
    // Swapping the two ends, instead of shifting the rows between, leaves the fixed column at
    // position 1.
    do {
        target += down ? 1 : -1;
    } while (target >= 0 && target < count && !m_records[static_cast<size_t>(target)].movable);
    // No movable position lies in that direction, so nothing changes.
    if (target < 0 || target >= count) return;
    const size_t a = static_cast<size_t>(item), b = static_cast<size_t>(target);
    std::swap(m_records[a], m_records[b]);
    std::swap(m_order[a], m_order[b]);
    // The records are already swapped but the ticks are not, so OnItemChanged could force a tick
    // on the wrong column.
    m_filling = true;
    const BOOL checkA = m_columnList.GetCheck(item), checkB = m_columnList.GetCheck(target);
    for (int sub = 0; sub < 2; ++sub) {
        const CString ta = m_columnList.GetItemText(item, sub), tb = m_columnList.GetItemText(target, sub);
        m_columnList.SetItemText(item, sub, tb);
        m_columnList.SetItemText(target, sub, ta);
    }
    m_columnList.SetCheck(item, checkB);
    m_columnList.SetCheck(target, checkA);
    // The selection moves with the column, so repeated clicks carry the same one onward.
    m_columnList.SetItemState(item, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_columnList.SetItemState(target, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_filling = false;
    m_orderChanged = true;
    updateButtons();
    drawColourTest();
}

// Applies everything at once; leaving by Cancel skips this, so the list keeps its settings.
void CEditLCtrlPropertiesDlg::OnOK() {
    CArray<int32_t>& order = m_list->getColumnOrder();
    order.SetSize(static_cast<INT_PTR>(m_order.size()));
    for (size_t i = 0; i < m_order.size(); ++i) {
        order[static_cast<INT_PTR>(i)] = m_order[i];
        PropertiesDlgColData& record = m_records[i];
        record.column->backColour = record.backColour;
        record.column->textColour = record.textColour;
        // The tick is read by row but applied by column index. If column 0 of three was moved down
        // once, m_order is 1, 0, 2 and the tick of row 0 decides about column 1.
        m_list->setColumnHidden(m_order[i], !m_columnList.GetCheck(static_cast<int>(i)));
    }
    m_list->replaceFont(m_logFont);
    EndDialog(IDOK);
}

BOOL CEditLCtrlPropertiesDlg::OnHelpInfo(HELPINFO*) {
    if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(u"Kelmot.chm::/Html/Kelmot.html");
    return TRUE;
}
