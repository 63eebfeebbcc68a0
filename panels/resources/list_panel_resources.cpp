// Dialog templates of the DTC panel, the job parameter panels and the sub-component pattern panel.
#include "panels/resources/list_panel_resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

void linkListPanelResources() {}

namespace {
constexpr DWORD kPanelStyle = DS_SETFONT | DS_CONTROL | WS_CHILD;
constexpr DWORD kList = LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kSpin = UDS_ARROWKEYS | WS_TABSTOP;
}  // namespace

AFX_RESOURCES(list_panel_resources) {
    // The DTCs on top, the referenced DTCs below, each list filling its group.
    static const AFX_DLGITEM dtcItems[] = {
        RcGroupBox(u"DTCs", IDC_DTCS_GROUP, 2, 2, 396, 124),
        RcControl(u"", IDC_DTCS_LIST, u"SysListView32", kList, 8, 14, 384, 106),
        RcGroupBox(u"DTC-Refs", IDC_DTC_REFS_GROUP, 2, 130, 396, 108),
        RcControl(u"", IDC_DTC_REFS_LIST, u"SysListView32", kList, 8, 142, 384, 90),
    };
    AfxRegisterDialogTemplate({IDD_DTCS, u"", 0, 0, 400, 240, kPanelStyle, 0, nullptr, 8, dtcItems,
                               AFX_DIALOG_ITEMS_COUNT(dtcItems)});

    // The job parameter panels: the up-down control at the left, the list filling the rest.
    static const AFX_DLGITEM inputItems[] = {
        RcControl(u"", IDC_INPUT_PARAMS_SPIN, u"msctls_updown32", kSpin, 2, 2, 10, 146),
        RcControl(u"", IDC_INPUT_PARAMS_LIST, u"SysListView32", kList | LVS_NOSORTHEADER, 14, 2, 384, 146),
    };
    AfxRegisterDialogTemplate({IDD_INPUT_PARAMS, u"", 0, 0, 400, 150, kPanelStyle, 0, nullptr, 8, inputItems,
                               AFX_DIALOG_ITEMS_COUNT(inputItems)});
    static const AFX_DLGITEM outputItems[] = {
        RcControl(u"", IDC_OUTPUT_PARAMS_SPIN, u"msctls_updown32", kSpin, 2, 2, 10, 146),
        RcControl(u"", IDC_OUTPUT_PARAMS_LIST, u"SysListView32", kList | LVS_NOSORTHEADER, 14, 2, 384, 146),
    };
    AfxRegisterDialogTemplate({IDD_OUTPUT_PARAMS, u"", 0, 0, 400, 150, kPanelStyle, 0, nullptr, 8, outputItems,
                               AFX_DIALOG_ITEMS_COUNT(outputItems)});
    static const AFX_DLGITEM negOutputItems[] = {
        RcControl(u"", IDC_NEG_OUTPUT_PARAMS_SPIN, u"msctls_updown32", kSpin, 2, 2, 10, 146),
        RcControl(u"", IDC_NEG_OUTPUT_PARAMS_LIST, u"SysListView32", kList | LVS_NOSORTHEADER, 14, 2, 384, 146),
    };
    AfxRegisterDialogTemplate({IDD_NEG_OUTPUT_PARAMS, u"", 0, 0, 400, 150, kPanelStyle, 0, nullptr, 8, negOutputItems,
                               AFX_DIALOG_ITEMS_COUNT(negOutputItems)});

    // The pattern sets with their up-down control at the left, the matching parameters at the right.
    static const AFX_DLGITEM patternItems[] = {
        RcControl(u"Spin1", IDC_PATTERNS_SPIN, u"msctls_updown32", UDS_ARROWKEYS, 2, 2, 10, 147),
        RcControl(u"List1", IDC_PATTERNS_LIST, u"SysListView32", kList | LVS_NOSORTHEADER, 14, 2, 120, 147),
        RcControl(u"", IDC_MATCHING_PARAMETERS_LIST, u"SysListView32", kList, 138, 2, 260, 147),
    };
    AfxRegisterDialogTemplate({IDD_SUB_COMPONENT_PATTERNS, u"", 0, 0, 400, 151, kPanelStyle, 0, nullptr, 8,
                               patternItems, AFX_DIALOG_ITEMS_COUNT(patternItems)});
}
