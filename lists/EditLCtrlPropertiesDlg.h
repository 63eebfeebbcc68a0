// "Column properties": visibility, order and colours of a list's columns, and its font.
#pragma once

#include <vector>

#include "lists/EditListControl.h"

// The dialog's working copy of one column. Colour choices change only this copy until OnOK writes
// them through the column pointer.
struct PropertiesDlgColData {
    CString name;
    COLORREF backColour = 0xFFFFFF;
    COLORREF textColour = 0;
    // Copied from the column and left alone when the row moves; the dialog finds columns through
    // m_order instead.
    int index = 0;
    bool canHide = true;
    bool movable = true;
    // Points to the list's own data and is not owned here.
    CColumnItemData* column = nullptr;
};

class CEditLCtrlPropertiesDlg : public CDialog {
    DECLARE_DYNAMIC(CEditLCtrlPropertiesDlg)
public:
    explicit CEditLCtrlPropertiesDlg(CEditListControl* list, CWnd* parent = nullptr);
    ~CEditLCtrlPropertiesDlg() override;

    // Stays true once a column has moved, even if it is moved back.
    bool isOrderChanged() const { return m_orderChanged; }
    // In the dialog's current row order, not the order at opening.
    const std::vector<PropertiesDlgColData>& records() const { return m_records; }
    CListCtrl& columnList() { return m_columnList; }
    // The custom colours that every colour choice of the dialog shares.
    static COLORREF customColours[16];

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void drawColourTest();
    void updateButtons();
    void moveSelected(bool down);
    int selectedItem() const;
    void chooseColour(bool background);

    afx_msg void OnUp() { moveSelected(false); }
    afx_msg void OnDown() { moveSelected(true); }
    afx_msg void OnTextColour() { chooseColour(false); }
    afx_msg void OnBackColour() { chooseColour(true); }
    afx_msg void OnFont();
    afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT type);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);

    CButton m_up, m_down, m_textColourButton, m_backColourButton;
    CEdit m_colourTest;
    CListCtrl m_columnList;
    CStatic m_columnName;
    bool m_orderChanged = false;
    int m_headerCount = 0;
    CEditListControl* m_list = nullptr;
    std::vector<PropertiesDlgColData> m_records;
    // The list's column index shown at each row; starts as 0, 1, 2 and is swapped together with
    // m_records.
    std::vector<int32_t> m_order;
    // Borrowed from the list, never deleted here.
    CFont* m_oldFont = nullptr;
    LOGFONT m_logFont{};
    CBrush m_testBrush;
    bool m_filling = false;

    DECLARE_MESSAGE_MAP()
};
