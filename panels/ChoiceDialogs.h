// The small modal dialogs that ask in which way a new element is made: one push button per way
// and Cancel. They only report the choice; the caller makes the element.
#pragma once

#include "platform/mfc/afxwin.h"

// One way of making the element: the button, the result DoModal gives and the choice stored.
struct ChoiceButton {
    UINT id;
    int result;
    int choice;
};

class CNewElementChoiceDlg : public CDialog {
public:
    // The choice of the button that closed the dialog; -1 when none did.
    int choice = -1;

protected:
    CNewElementChoiceDlg(UINT templateId, CWnd* parent, const ChoiceButton* buttons, int count, const char16_t* helpTopic);
    // A default Cancel starts with the focus, so Enter cancels.
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

private:
    const ChoiceButton* m_buttons;
    int m_count;
    const char16_t* m_helpTopic;
};

// 2782 complex comparam, 2783 simple comparam, 2 nothing.
class CNewBaseComparam : public CNewElementChoiceDlg {
public:
    explicit CNewBaseComparam(CWnd* parent = nullptr);
    INT_PTR DoModal() override { return CNewElementChoiceDlg::DoModal(); }
};
// 2891 function node, 2892 function-node group, 2 nothing.
class CNewBaseFunctionNode : public CNewElementChoiceDlg {
public:
    explicit CNewBaseFunctionNode(CWnd* parent = nullptr);
};
// IDOK with choice 0 (a new diag-comm) or 1 (a reference to one), 2 nothing.
class CNewDiagCommSelectDlg : public CNewElementChoiceDlg {
public:
    explicit CNewDiagCommSelectDlg(CWnd* parent = nullptr);
};
// IDOK with choice 0 (a new diagnostic variable) or 1 (a reference to one), 2 nothing.
class CNewDiagVariableSelectDlg : public CNewElementChoiceDlg {
public:
    explicit CNewDiagVariableSelectDlg(CWnd* parent = nullptr);
};
// 2916 a new connector, 2917 a reference to one, 2 nothing.
class CNewDiagObjectConnectorDialog : public CNewElementChoiceDlg {
public:
    explicit CNewDiagObjectConnectorDialog(CWnd* parent = nullptr);
};
// 1959 SDG with caption, 1960 SDG with caption reference, 1961 SD, 2 nothing.
class CNewSpecialData : public CNewElementChoiceDlg {
public:
    explicit CNewSpecialData(CWnd* parent = nullptr);
    INT_PTR DoModal() override { return CNewElementChoiceDlg::DoModal(); }
};
