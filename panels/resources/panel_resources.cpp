// Dialog templates of the element sub-panels, the name-entry and the choice dialogs.
#include "panels/resources/panel_resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

// Registers the dialog templates of the naming panel, the name-entry and choice dialogs, the
// communication-service panel and the logical-link references. For each template a static item
// array is built first and then passed, with size, style, font and item count, to
// AfxRegisterDialogTemplate under its IDD id. The link function has an empty body: a call to it
// makes the linker take this object file out of the library, and the registration block comes
// along with it. Positions and sizes are dialog units, which scale with the dialog font.
void linkPanelResources() {}

namespace {
// DS_CONTROL with WS_CHILD lets a panel sit inside another dialog and take part in its Tab order.
// WS_VISIBLE is not set, so whoever creates a panel has to show it.
constexpr DWORD kPanelStyle = DS_SETFONT | DS_CONTROL | WS_CHILD;
// There is no sizing border here: a dialog keeps its template size unless it adds WS_THICKFRAME,
// as 1960 does.
constexpr DWORD kModalStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// ES_AUTOHSCROLL lets text run past the width of the field; without it typing stops at the right
// edge.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
}  // namespace

AFX_RESOURCES(panel_resources) {
    // The naming panel: labels in the left column, fields stretching to the right edge.
    static const AFX_DLGITEM snLnDescItems[] = {
        RcLText(u"ShortName:", IDC_SHORTNAME_LABEL, 4, 6, 46, 8),
        RcEditText(IDC_SHORTNAME, 54, 4, 226, 12, kEdit),
        RcLText(u"LongName:", IDC_LONGNAME_LABEL, 4, 22, 46, 8),
        RcEditText(IDC_LONGNAME, 54, 20, 226, 12, kEdit),
        RcLText(u"LongTI:", IDC_LONGTI_LABEL, 4, 38, 46, 8),
        RcEditText(IDC_LONGTI, 54, 36, 226, 12, kEdit),
        RcPushButton(u"Desc", IDC_DESC_BUTTON, 54, 51, 14, 14),
        RcLText(u"Description:", IDC_DESC_LABEL, 4, 54, 46, 8),
        RcEditText(IDC_DESC, 72, 52, 208, 12, kEdit | ES_READONLY),
        RcLText(u"ID:", IDC_ID_LABEL, 4, 70, 46, 8),
        RcEditText(IDC_ID, 54, 68, 226, 12, kEdit),
        RcLText(u"OID:", IDC_OID_LABEL, 4, 86, 46, 8),
        RcEditText(IDC_OID, 54, 84, 226, 12, kEdit),
    };
    // The size follows from the items: the fields end at 54 + 226 = 280 and the last row at 84 +
    // 12 = 96, and a margin of 4 gives 284 by 100. A new row has to raise the height as well.
    AfxRegisterDialogTemplate({IDD_SNLNDESC_SUBDLG, u"", 0, 0, 284, 100, kPanelStyle, 0, nullptr, 8, snLnDescItems,
                               AFX_DIALOG_ITEMS_COUNT(snLnDescItems)});

    // The empty text is as large as template 307, so a change to the naming panel's size has to be
    // repeated here and in the positions of the buttons below it.
    static const AFX_DLGITEM snLnDescDlgItems[] = {
        RcLText(u"", IDC_SNLNDESC_FRAME, 4, 4, 284, 100),
        RcDefPushButton(u"&OK", IDC_SNLNDESC_OK, 182, 108, 50, 14),
        RcPushButton(u"&Cancel", IDCANCEL, 238, 108, 50, 14),
    };
    // The width is 4 + 284 + 4 = 292, and the height is the end of the button row, 108 + 14 = 122,
    // plus 4.
    AfxRegisterDialogTemplate({IDD_SNLNDESC_DLG, u"", 0, 0, 292, 126, kModalStyle | WS_THICKFRAME, 0, nullptr, 8,
                               snLnDescDlgItems, AFX_DIALOG_ITEMS_COUNT(snLnDescDlgItems)});

    // OK is the standard IDOK here, unlike in 1960, so the dialog base class's own OK handling
    // applies.
    static const AFX_DLGITEM shortNameItems[] = {
        RcGroupBox(u"ShortName", IDC_SHORTNAME_GROUP, 4, 4, 232, 30),
        RcEditText(IDC_SHORTNAME, 10, 16, 220, 12, kEdit),
        RcDefPushButton(u"&OK", IDOK, 130, 40, 50, 14),
        RcPushButton(u"&Cancel", IDCANCEL, 186, 40, 50, 14),
    };
    AfxRegisterDialogTemplate({IDD_SHORTNAME_DLG, u"", 0, 0, 240, 58, kModalStyle, 0, nullptr, 8, shortNameItems,
                               AFX_DIALOG_ITEMS_COUNT(shortNameItems)});

    // The choice dialogs: one button per way of making the element, and Cancel.
    static const AFX_DLGITEM baseComparamItems[] = {
        RcPushButton(u"New ComplexComparam", IDC_NEW_COMPLEX_COMPARAM, 7, 7, 90, 14),
        RcPushButton(u"New SimpleComparam", IDC_NEW_SIMPLE_COMPARAM, 7, 25, 90, 14),
        RcPushButton(u"Cancel", IDCANCEL, 7, 43, 90, 14),
    };
    // Buttons 18 units apart, at 7, 25 and 43, give a height of 43 + 14 + 7 = 64. The ids of the
    // two upper buttons have no standard dialog handling, so the dialog class must end the dialog
    // for them itself; IDCANCEL is handled by default.
    AfxRegisterDialogTemplate({IDD_NEW_BASE_COMPARAM, u"New BaseComparam", 0, 0, 104, 64, kModalStyle, 0,
                               u"MS Sans Serif", 8, baseComparamItems, AFX_DIALOG_ITEMS_COUNT(baseComparamItems)});
    static const AFX_DLGITEM functionNodeItems[] = {
        RcPushButton(u"New FunctionNode", IDC_NEW_FUNCTION_NODE, 7, 7, 90, 14),
        RcPushButton(u"New FunctionNodeGroup", IDC_NEW_FUNCTION_NODE_GROUP, 7, 25, 90, 14),
        RcPushButton(u"Cancel", IDCANCEL, 7, 43, 90, 14),
    };
    AfxRegisterDialogTemplate({IDD_NEW_BASE_FUNCTION_NODE, u"New BaseFunctionNode", 0, 0, 104, 64, kModalStyle, 0,
                               u"MS Shell Dlg", 8, functionNodeItems, AFX_DIALOG_ITEMS_COUNT(functionNodeItems)});
    static const AFX_DLGITEM diagCommItems[] = {
        RcPushButton(u"New &DiagComm", IDC_NEW_ELEMENT, 7, 7, 90, 14),
        RcPushButton(u"New DiagComm&Ref", IDC_NEW_ELEMENT_REF, 7, 25, 90, 14),
        RcDefPushButton(u"&Cancel", IDCANCEL, 7, 43, 90, 14),
    };
    AfxRegisterDialogTemplate({IDD_NEW_DIAGCOMM_SELECT, u"New Diagnostic Communications", 0, 0, 104, 64, kModalStyle,
                               0, u"MS Sans Serif", 8, diagCommItems, AFX_DIALOG_ITEMS_COUNT(diagCommItems)});
    // The two element ids are the same as in the DiagComm dialog, so one handler can serve both if
    // it knows which template it runs on.
    static const AFX_DLGITEM diagVariableItems[] = {
        RcPushButton(u"New &DiagVariable", IDC_NEW_ELEMENT, 7, 7, 90, 14),
        RcPushButton(u"New DiagVariable&Ref", IDC_NEW_ELEMENT_REF, 7, 25, 90, 14),
        RcDefPushButton(u"&Cancel", IDCANCEL, 7, 43, 90, 14),
    };
    AfxRegisterDialogTemplate({IDD_NEW_DIAGVARIABLE_SELECT, u"New Diagnostic Variable", 0, 0, 104, 64, kModalStyle,
                               0, u"MS Sans Serif", 8, diagVariableItems, AFX_DIALOG_ITEMS_COUNT(diagVariableItems)});
    static const AFX_DLGITEM connectorItems[] = {
        RcPushButton(u"New DiagObjectConnector", IDC_NEW_DIAG_OBJECT_CONNECTOR, 7, 7, 104, 14),
        RcPushButton(u"New DiagObjectConnectorRef", IDC_NEW_DIAG_OBJECT_CONNECTOR_REF, 7, 25, 104, 14),
        RcPushButton(u"Cancel", IDCANCEL, 7, 43, 104, 14),
    };
    // The longer captions need buttons of 104 units, which makes the width 7 + 104 + 7 = 118
    // instead of 104.
    AfxRegisterDialogTemplate({IDD_NEW_DIAG_OBJECT_CONNECTOR, u"New DiagObjectConnector", 0, 0, 118, 64, kModalStyle,
                               0, u"MS Shell Dlg", 8, connectorItems, AFX_DIALOG_ITEMS_COUNT(connectorItems)});
    static const AFX_DLGITEM specialDataItems[] = {
        RcPushButton(u"New &SDG with Caption", IDC_NEW_SDG_CAPTION, 7, 7, 96, 14),
        RcPushButton(u"New &SDG with CaptionRef", IDC_NEW_SDG_CAPTION_REF, 7, 25, 96, 14),
        RcPushButton(u"New S&D", IDC_NEW_SD, 7, 43, 96, 14),
        RcDefPushButton(u"&Cancel", IDCANCEL, 7, 61, 96, 14),
    };
    // The fourth button adds one more step of 18 units: 61 + 14 + 7 = 82.
    AfxRegisterDialogTemplate({IDD_NEW_SPECIAL_DATA, u"New SpecialData", 0, 0, 110, 82, kModalStyle, 0,
                               u"MS Sans Serif", 8, specialDataItems, AFX_DIALOG_ITEMS_COUNT(specialDataItems)});
    // The messages of a service: the spin at the left edge, the tree filling the rest.
    static const AFX_DLGITEM commItems[] = {
        RcControl(u"", IDC_COMM_SPIN, u"msctls_updown32", UDS_ARROWKEYS | WS_TABSTOP, 2, 2, 10, 150),
        RcControl(u"", IDC_COMM_TREE, u"SysTreeView32",
                  TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 14, 2, 280, 150),
    };
    // The tree starts at 14, two units after the spin ends, and 14 + 280 + 2 gives the width of
    // 296.
    AfxRegisterDialogTemplate({IDD_COMM_SERVICE, u"", 0, 0, 296, 154, kPanelStyle, 0, nullptr, 8, commItems,
                               AFX_DIALOG_ITEMS_COUNT(commItems)});
    static const AFX_DLGITEM linkItems[] = {
        RcGroupBox(u"Protocol Ref", IDC_LINK_PROTOCOL_GROUP, 2, 2, 96, 30),
        RcEditText(IDC_LINK_PROTOCOL_REF, 8, 14, 84, 12, kEdit),
        RcGroupBox(u"FunctionalGroup Ref", IDC_LINK_FUNCTIONALGROUP_GROUP, 102, 2, 96, 30),
        RcEditText(IDC_LINK_FUNCTIONALGROUP_REF, 108, 14, 84, 12, kEdit),
        RcGroupBox(u"BaseVariant Ref", IDC_LINK_BASEVARIANT_GROUP, 202, 2, 96, 30),
        RcEditText(IDC_LINK_BASEVARIANT_REF, 208, 14, 84, 12, kEdit),
    };
    // The groups repeat every 100 units, at 2, 102 and 202, with the edit 6 units inside its
    // group. The last one ends at 298, and a margin of 2 gives 300.
    AfxRegisterDialogTemplate({IDD_LAYER_STRUCT_REFS, u"", 0, 0, 300, 34, kPanelStyle, 0, nullptr, 8, linkItems,
                               AFX_DIALOG_ITEMS_COUNT(linkItems)});
}
