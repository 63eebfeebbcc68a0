// The list's layout in the profile: font, column widths, visibility, colours, order and sort.
#include "appconfig/settings.h"
#include "lists/EditListControl.h"
#include "lists/ListLayout.h"
#include "lists/EditLCtrlPropertiesDlg.h"

void CEditListControl::loadFont() {
    LOGFONT lf{};
    if (CFont* current = GetSafeHwnd() ? GetFont() : nullptr) current->GetLogFont(&lf);
    const CString info = getListFontInfo(m_listName);
    if (!info.IsEmpty() && parseFontInfo(info, lf)) {
        const CString face = getListFontFace(m_listName).Left(31);
        std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0');
        std::copy_n(face.GetString(), face.GetLength(), lf.lfFaceName);
    }
    auto* font = new CFont;
    if (!font->CreateFontIndirect(&lf)) {
        delete font;
        return;
    }
    delete m_listFont;
    m_listFont = font;
    if (GetSafeHwnd()) SetFont(m_listFont, TRUE);
}

void CEditListControl::loadColumnLayout(CArray<ColumnRegistryData>& records) {
    records.RemoveAll();
    parseColumInfo(getListColumInfo(m_listName), records);
    const std::vector<int32_t> order = parseOrderArray(getListOrderArray(m_listName));
    // The saved order replaces the one of the set-up.
    if (!order.empty()) {
        m_columnOrder.RemoveAll();
        for (int32_t i : order) m_columnOrder.Add(i);
    }
    m_sortColumn = getListLastSortCol(m_listName);
}

void CEditListControl::applyColumnOrder(const CArray<int32_t>& given) {
    const int count = static_cast<int>(m_columns.GetSize());
    if (!isColumnPermutation(given, count)) return;
    const std::vector<int32_t> order(given.GetData(), given.GetData() + count);   // given may be the list's own order
    std::vector<CColumnItemData*> former(m_columns.GetData(), m_columns.GetData() + count);
    for (int i = 0; i < count; ++i) {
        m_columns[i] = former[static_cast<size_t>(order[i])];
        // The header keeps its widths per position: what the list chose there is chosen anew.
        if (m_columns[i]->fitted >= 0) m_columns[i]->fitted = -1;
        LVCOLUMN column{};
        column.mask = LVCF_TEXT;
        column.pszText = const_cast<LPTSTR>(m_columns[i]->title.GetString());
        SetColumn(i, &column);
    }
    std::vector<CString> texts(static_cast<size_t>(count));
    for (int row = 0; row < GetItemCount(); ++row) {
        for (int i = 0; i < count; ++i) texts[static_cast<size_t>(i)] = GetItemText(row, i);
        for (int i = 0; i < count; ++i) SetItemText(row, i, texts[static_cast<size_t>(order[i])]);
    }
    requestColumnFit();
}

void CEditListControl::saveLayout() {
    if (!m_listFont) return;
    LOGFONT lf{};
    m_listFont->GetLogFont(&lf);
    setListFontFace(m_listName, lf.lfFaceName);
    setListFontInfo(m_listName, formatFontInfo(lf));
    setListLastSortCol(m_listName, m_sortColumn);
    std::vector<int32_t> order;
    for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) order.push_back(m_columns[i]->index);
    setListOrderArray(m_listName, formatOrderArray(order));
    if (!GetSafeHwnd()) return;
    std::vector<ColumnRegistryData> records;
    for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) {
        const CColumnItemData* column = m_columns[i];
        ColumnRegistryData r;
        r.hidden = column->hidden;
        // A width the list chose to share its room is not the author's: the set-up's or saved one is kept.
        const int shown = GetColumnWidth(static_cast<int>(i));
        r.width = column->hidden ? 0 : (shown == column->fitted ? column->width : shown);
        if (r.width > 1000) r.width = 1000;
        if (r.width < 10) r.hidden = true;
        r.textColour = column->textColour;
        r.backColour = column->backColour;
        r.ascending = column->ascending;
        records.push_back(r);
    }
    setListColumInfo(m_listName, formatColumInfo(records));
}

INT_PTR CEditListControl::openPropertiesDialog() {
    // Opening re-reads the saved layout into the order and sort column; Cancel changes nothing.
    const std::vector<int32_t> order(m_columnOrder.GetData(), m_columnOrder.GetData() + m_columnOrder.GetSize());
    const int sortColumn = m_sortColumn;
    m_propertiesOpen = true;
    CEditLCtrlPropertiesDlg dialog(this, GetParent());
    const INT_PTR result = dialog.DoModal();
    if (result == IDOK) {
        if (dialog.isOrderChanged()) applyColumnOrder(m_columnOrder);
    } else {
        m_columnOrder.RemoveAll();
        for (int32_t i : order) m_columnOrder.Add(i);
        m_sortColumn = sortColumn;
    }
    m_propertiesOpen = false;
    selectFirstEditableCell();
    RedrawWindow();
    refreshCurrentCell(false, true, true);
    return result;
}

void CEditListControl::replaceFont(const LOGFONT& lf) {
    auto* font = new CFont;
    if (!font->CreateFontIndirect(&lf)) {
        delete font;
        return;
    }
    CFont* old = m_listFont;
    m_listFont = font;
    SetFont(m_listFont, TRUE);
    for (INT_PTR i = 0; i < m_columns.GetSize(); ++i)
        if (CWnd* editor = m_columns[i]->editor; editor && editor->GetSafeHwnd()) editor->SetFont(m_listFont, TRUE);
    delete old;
}

// ---------------------------------------------------------------- columns sharing the width

int CEditListControl::cellWidth(const CColumnItemData& column, int row, int position) const {
    const CString value = GetItemText(row, position);
    if (value.IsEmpty()) return 0;
    int width = GetStringWidth(cellMark(&column, value) + value) + 6 + 2;
    if (column.showStateIcon) width += (m_lastRowRect.Height() < 10000 ? m_lastRowRect.Height() : 16) + 3;
    return width;
}

// Each column the list sizes gets what its title and its widest text need, and the room left is
// spread over them in proportion; a column whose width the author or the program set keeps it.
void CEditListControl::fitColumns() {
    if (!GetSafeHwnd() || m_destroying || m_propertiesOpen || !m_columnsFinished) return;
    // An open editor sits over its cell: the next change fits the columns.
    if (m_editing) return;
    CRect client;
    GetClientRect(&client);
    int room = client.Width();
    // Rows beyond a page bring the vertical scroll bar, which Qt may not have shown yet.
    if (GetItemCount() > GetCountPerPage()) {
        CRect window;
        GetWindowRect(&window);
        room = std::min(room, window.Width() - 4 - GetSystemMetrics(SM_CXVSCROLL));
    }
    const int count = static_cast<int>(m_columns.GetSize());
    if (room <= 0 || count == 0) return;
    std::vector<int> widths(static_cast<size_t>(count), 0);
    std::vector<bool> flexible(static_cast<size_t>(count), false);
    int used = 0, shared = 0;
    for (int i = 0; i < count; ++i) {
        CColumnItemData* column = m_columns[i];
        if (column->hidden) continue;
        const int shown = GetColumnWidth(i);
        if (column->fitted >= 0 && shown != column->fitted) {
            column->width = shown;
            column->fitted = -2;
        }
        if (column->fitted == -2) {
            widths[static_cast<size_t>(i)] = shown;
            used += shown;
            continue;
        }
        // A long text takes half the list at most, so that the other columns stay in sight.
        m_fitTextLimit = room / 2;
        int need = std::max(column->width, titleWidth(*column));
        for (int row = 0; row < GetItemCount(); ++row) need = std::max(need, std::min(m_fitTextLimit, cellWidth(*column, row, i)));
        widths[static_cast<size_t>(i)] = need;
        flexible[static_cast<size_t>(i)] = true;
        used += need;
        shared += need;
    }
    int extra = std::max(0, room - used);
    for (int i = 0; i < count; ++i) {
        if (!flexible[static_cast<size_t>(i)]) continue;
        const int add = shared > 0 ? static_cast<int>(static_cast<long long>(extra) * widths[static_cast<size_t>(i)] / shared) : 0;
        shared -= widths[static_cast<size_t>(i)];
        extra -= add;
        widths[static_cast<size_t>(i)] += add;
    }
    for (int i = 0; i < count; ++i) {
        if (!flexible[static_cast<size_t>(i)]) continue;
        if (GetColumnWidth(i) != widths[static_cast<size_t>(i)]) SetColumnWidth(i, widths[static_cast<size_t>(i)]);
        m_columns[i]->fitted = widths[static_cast<size_t>(i)];
    }
}

void CEditListControl::OnSize(UINT type, int cx, int cy) {
    CListCtrl::OnSize(type, cx, cy);
    requestColumnFit();
}
