/*
 * Runs the choice dialogs from tables: each derived class only passes a template, a button table
 * and a help topic to the common base. The base looks a clicked button up in the table, stores its
 * choice and ends the dialog with its result. A command the table does not name goes on to
 * CDialog, which is how Cancel closes the dialog with the choice still at -1.
 */
#include "panels/ChoiceDialogs.h"

#include "hub/DbManager.h"
#include "panels/resources/panel_resource.h"

namespace {

constexpr char16_t kChoiceTopic[] = u"Kelmot.chm::/Html/FA5AA49CE48C3947B35FABADFE646860.html";
constexpr char16_t kSelectTopic[] = u"Kelmot.chm::/Html/Kelmot.html";
constexpr char16_t kConnectorTopic[] = u"Kelmot.chm::/Html/E1EB44F8599DA44CA34E21FCD0C3BB09.html";
constexpr char16_t kSpecialDataTopic[] = u"Kelmot.chm::/Html/CAB1009A68DA614DA46326F907E488AB.html";

// Here result and choice are both the button's own id, so the caller may read either DoModal's
// result or the choice.
constexpr ChoiceButton kBaseComparam[] = {{IDC_NEW_COMPLEX_COMPARAM, IDC_NEW_COMPLEX_COMPARAM, IDC_NEW_COMPLEX_COMPARAM},
                                          {IDC_NEW_SIMPLE_COMPARAM, IDC_NEW_SIMPLE_COMPARAM, IDC_NEW_SIMPLE_COMPARAM}};
constexpr ChoiceButton kFunctionNode[] = {{IDC_NEW_FUNCTION_NODE, IDC_NEW_FUNCTION_NODE, IDC_NEW_FUNCTION_NODE},
                                          {IDC_NEW_FUNCTION_NODE_GROUP, IDC_NEW_FUNCTION_NODE_GROUP, IDC_NEW_FUNCTION_NODE_GROUP}};
// Both buttons end with IDOK, so DoModal cannot tell them apart and the caller has to read the
// choice, 0 or 1. Two dialogs share this table, so both templates need these button ids.
constexpr ChoiceButton kNewOrRef[] = {{IDC_NEW_ELEMENT, IDOK, 0}, {IDC_NEW_ELEMENT_REF, IDOK, 1}};
constexpr ChoiceButton kConnector[] = {
    {IDC_NEW_DIAG_OBJECT_CONNECTOR, IDC_NEW_DIAG_OBJECT_CONNECTOR, IDC_NEW_DIAG_OBJECT_CONNECTOR},
    {IDC_NEW_DIAG_OBJECT_CONNECTOR_REF, IDC_NEW_DIAG_OBJECT_CONNECTOR_REF, IDC_NEW_DIAG_OBJECT_CONNECTOR_REF}};
constexpr ChoiceButton kSpecialData[] = {{IDC_NEW_SDG_CAPTION, IDC_NEW_SDG_CAPTION, IDC_NEW_SDG_CAPTION},
                                         {IDC_NEW_SDG_CAPTION_REF, IDC_NEW_SDG_CAPTION_REF, IDC_NEW_SDG_CAPTION_REF},
                                         {IDC_NEW_SD, IDC_NEW_SD, IDC_NEW_SD}};

// Takes the count from the array's type, so a row added to a table is counted without a second
// change. It accepts only a real array, not a pointer.
template <size_t N> constexpr int countOf(const ChoiceButton (&)[N]) { return static_cast<int>(N); }

}  // namespace

BEGIN_MESSAGE_MAP(CNewElementChoiceDlg, CDialog)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CNewElementChoiceDlg::CNewElementChoiceDlg(UINT templateId, CWnd* parent, const ChoiceButton* buttons, int count,
                                           const char16_t* helpTopic)
    : CDialog(templateId, parent), m_buttons(buttons), m_count(count), m_helpTopic(helpTopic) {
    linkPanelResources();
}

BOOL CNewElementChoiceDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CWnd* cancel = GetDlgItem(IDCANCEL);
    // The low four bits of a button's style hold its type, so they are compared as a number and
    // not tested as a single flag.
    if (cancel && (cancel->GetStyle() & 0x0F) == BS_DEFPUSHBUTTON) {
        GotoDlgCtrl(cancel);
        // FALSE tells Windows that the focus has been set here; with TRUE it would go to the first
        // control in tab order and Cancel would lose it.
        return FALSE;
    }
    return TRUE;
}

// The choice is stored before EndDialog, so it is there when DoModal returns. A click on
// IDC_NEW_ELEMENT_REF, for example, sets the choice to 1 and ends with IDOK.
BOOL CNewElementChoiceDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        for (int i = 0; i < m_count; ++i) {
            if (m_buttons[i].id != LOWORD(wParam)) continue;
            choice = m_buttons[i].choice;
            EndDialog(m_buttons[i].result);
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// The help service is optional and skipped when not set; the base handler runs in either case.
BOOL CNewElementChoiceDlg::OnHelpInfo(HELPINFO* info) {
    if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(CString(m_helpTopic));
    return CDialog::OnHelpInfo(info);
}

// The base keeps only the pointer to the table, which works because the tables here have static
// storage. A button in the template that is missing from its table falls through to CDialog.
CNewBaseComparam::CNewBaseComparam(CWnd* parent)
    : CNewElementChoiceDlg(IDD_NEW_BASE_COMPARAM, parent, kBaseComparam, countOf(kBaseComparam), kChoiceTopic) {}
CNewBaseFunctionNode::CNewBaseFunctionNode(CWnd* parent)
    : CNewElementChoiceDlg(IDD_NEW_BASE_FUNCTION_NODE, parent, kFunctionNode, countOf(kFunctionNode), kChoiceTopic) {}
CNewDiagCommSelectDlg::CNewDiagCommSelectDlg(CWnd* parent)
    : CNewElementChoiceDlg(IDD_NEW_DIAGCOMM_SELECT, parent, kNewOrRef, countOf(kNewOrRef), kSelectTopic) {}
CNewDiagVariableSelectDlg::CNewDiagVariableSelectDlg(CWnd* parent)
    : CNewElementChoiceDlg(IDD_NEW_DIAGVARIABLE_SELECT, parent, kNewOrRef, countOf(kNewOrRef), kSelectTopic) {}
CNewDiagObjectConnectorDialog::CNewDiagObjectConnectorDialog(CWnd* parent)
    : CNewElementChoiceDlg(IDD_NEW_DIAG_OBJECT_CONNECTOR, parent, kConnector, countOf(kConnector), kConnectorTopic) {}
CNewSpecialData::CNewSpecialData(CWnd* parent)
    : CNewElementChoiceDlg(IDD_NEW_SPECIAL_DATA, parent, kSpecialData, countOf(kSpecialData), kSpecialDataTopic) {}
