// The Find dialog: a text or an unsigned value to search for, three options and the history of
// the texts searched for. The caller reads searchText and the options after DoModal.
#pragma once

#include "platform/mfc/afxwin.h"
#include "platform/pavlet/dlgalign.h"
#include "platform/pavlet/jqvedit.h"

constexpr UINT IDD_FIND_DIALOG = 329;
constexpr UINT IDC_FIND_VALUE = 1408;
constexpr UINT IDC_FIND_STRING = 1968;
constexpr UINT IDC_FIND_MATCH_CASE = 2723;
constexpr UINT IDC_FIND_WHOLE_WORD = 2724;
constexpr UINT IDC_FIND_WHOLE_DATABASE = 2725;
constexpr UINT IDC_FIND_STRING_LABEL = 2731;
constexpr UINT IDC_FIND_VALUE_LABEL = 2732;

class FindDialog : public CDialog {
public:
    // The three options come from the profile.
    explicit FindDialog(CWnd* parent = nullptr);
    ~FindDialog() override;

    static constexpr int kHistorySize = 20;
    static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/27433D377823B44086701EF86F21482E.html";

    CJQVEditUNumRadix valueEdit;
    CComboBox stringCombo;
    BOOL matchCase = FALSE;
    BOOL matchWholeWord = FALSE;
    BOOL searchWholeDatabase = FALSE;
    CDlgAlign layout;
    // Empty until the window is destroyed.
    CString searchText;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSetfocusStringCombo();
    afx_msg void OnSetfocusValueEdit();
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

private:
    void alignControls();
};
