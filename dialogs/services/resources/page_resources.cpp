// The templates of the service, message, variable and functional-class pages and of the
// DIAG-COMM properties panel.
#include "dialogs/services/resources/page_resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

// Does nothing when run; it is a symbol to refer to, so that the linker keeps this object file and
// the registrations in it.
void linkServicePageResources() {}

namespace {
// These constants are local to this source file, and the job pages have their own set. A change of
// look meant for both groups of pages has to be made twice.
constexpr DWORD kPage = DS_SETFONT | DS_CONTROL | WS_CHILD;
constexpr DWORD kPageEx = WS_EX_CONTROLPARENT;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kRefEdit = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP;
// The user can pick an entry but not type one. The scroll bar appears when the entries don't fit
// the dropped list.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// No helper here adds LVS_SINGLESEL, so the lists of these pages allow several selected rows.
constexpr DWORD kList = LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
constexpr LPCTSTR kFont = u"MS Sans Serif";

AFX_DLGITEM frame(int id, short x, short y, short cx, short cy) {
    return RcLText(u"", id, x, y, cx, cy);
}
AFX_DLGITEM listView(int id, short x, short y, short cx, short cy) {
    return RcControl(u"", id, u"SysListView32", kList, x, y, cx, cy);
}
// Used in two ways: tall, enclosing the controls of its tabs, or 14 units high as a strip with the
// controls below it.
AFX_DLGITEM tabs(int id, short x, short y, short cx, short cy) {
    return RcControl(u"", id, u"SysTabControl32", WS_TABSTOP, x, y, cx, cy);
}
// No buddy style is set, so the arrows change no edit field by themselves; the page has to react
// to the control's notifications.
AFX_DLGITEM spin(int id, short x, short y, short cx, short cy) {
    return RcControl(u"", id, u"msctls_updown32", UDS_ARROWKEYS | WS_TABSTOP, x, y, cx, cy);
}
// The height is fixed at 10, so check boxes in a column need a step of at least 10; the pages here
// use 11 or 12.
AFX_DLGITEM check(const char16_t* text, int id, short x, short y, short cx) {
    return RcAutoCheckBox(text, id, x, y, cx, 10);
}
}  // namespace

AFX_RESOURCES(service_page_resources) {
    // The name frame takes the whole page, 7 + 260 = 267, with 7 units of margin below.
    static const AFX_DLGITEM functClassItems[] = {frame(IDC_NAME_FRAME, 7, 7, 486, 260)};
    AfxRegisterDialogTemplate({IDD_FUNCT_CLASS, u"", 0, 0, 500, 274, kPage, kPageEx, kFont, 8, functClassItems,
                               AFX_DIALOG_ITEMS_COUNT(functClassItems)});
    // The frame ends at y 101 although the page is 274 high, so the rest of the page stays empty.
    static const AFX_DLGITEM variableGroupItems[] = {frame(IDC_NAME_FRAME, 7, 7, 486, 94)};
    AfxRegisterDialogTemplate({IDD_VARIABLE_GROUP, u"", 0, 0, 500, 274, kPage, kPageEx, kFont, 8, variableGroupItems,
                               AFX_DIALOG_ITEMS_COUNT(variableGroupItems)});

    // A combo box's height includes its dropped list: 120 is the open height, and the closed field
    // fits the 28-unit group. The semantic box is CBS_DROPDOWN, so a value outside the list can be
    // typed; the class box is limited to its entries. The controls of the tabs overlap inside the
    // tab control, between y 52 and 138.
    static const AFX_DLGITEM diagCommItems[] = {
        RcGroupBox(u"DiagnosticClass", IDC_DC_CLASS_GROUP, 0, 0, 110, 28),
        RcComboBox(IDC_DC_CLASS, 5, 11, 100, 120, kDropList),
        RcGroupBox(u"Semantic", IDC_DC_SEMANTIC_GROUP, 114, 0, 110, 28),
        RcComboBox(IDC_DC_SEMANTIC, 119, 11, 100, 160, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        check(u"IsMandatory", IDC_DC_MANDATORY, 230, 2, 64),
        check(u"IsExecutable", IDC_DC_EXECUTABLE, 230, 13, 64),
        check(u"IsFinal", IDC_DC_FINAL, 230, 24, 64),
        tabs(IDC_DC_TABS, 0, 38, 486, 104),
        RcControl(u"", IDC_DC_TREE, u"SysTreeView32",
                  TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 4, 54, 478,
                  84),
        listView(IDC_DC_RELATED, 4, 54, 478, 84),
        listView(IDC_DC_STATE_TRANSITIONS, 4, 54, 478, 84),
        listView(IDC_DC_PRECONDITIONS, 4, 54, 478, 84),
        RcGroupBox(u"Audience", IDC_DC_AUDIENCE_GROUP, 4, 52, 100, 86),
        check(u"IsSupplier", IDC_DC_SUPPLIER, 9, 63, 90),
        check(u"IsDevelopement", IDC_DC_DEVELOPMENT, 9, 75, 90),
        check(u"IsManufacturing", IDC_DC_MANUFACTURING, 9, 87, 90),
        check(u"IsAftersales", IDC_DC_AFTERSALES, 9, 99, 90),
        check(u"IsAftermarket", IDC_DC_AFTERMARKET, 9, 111, 90),
        RcComboBox(IDC_DC_AUDIENCE_KIND, 110, 54, 100, 60, kDropList),
        listView(IDC_DC_ADDITIONAL_AUDIENCES, 110, 70, 372, 68),
    };
    // The panel has no margin of its own, since it is meant to sit inside another page. Its 486 by
    // 142 units equal the DIAG-COMM frame on the single-ECU job page.
    AfxRegisterDialogTemplate({IDD_DIAGCOMM_PROPS, u"", 0, 0, 486, 142, kPage, kPageEx, kFont, 8, diagCommItems,
                               AFX_DIALOG_ITEMS_COUNT(diagCommItems)});

    // The tabs are a strip, with their contents from y 306 to 456. The complex parameters share
    // that area with the value frame: 70 for the list, a gap of 4 and 76 for the frame make the
    // same 150 as the other tabs. The untitled group draws a border around the DIAG-COMM frame,
    // which lies 2 units inside it at the sides and bottom.
    static const AFX_DLGITEM serviceItems[] = {
        frame(IDC_NAME_FRAME, 7, 7, 486, 94),
        RcGroupBox(u"Addressing", IDC_SRV_ADDRESSING_GROUP, 7, 104, 110, 28),
        RcComboBox(IDC_SRV_ADDRESSING, 12, 115, 100, 100, kDropList),
        RcGroupBox(u"TransmissionMode", IDC_SRV_TRANSMODE_GROUP, 121, 104, 110, 28),
        RcComboBox(IDC_SRV_TRANSMODE, 126, 115, 100, 100, kDropList),
        check(u"Cyclic", IDC_SRV_CYCLIC, 237, 108, 50),
        check(u"Multiple", IDC_SRV_MULTIPLE, 237, 120, 50),
        RcGroupBox(u"PosResponseSuppressable", IDC_SRV_SUPPRESS_GROUP, 291, 104, 202, 28),
        RcLText(u"BitMask (Hex)", IDC_SRV_BITMASK_LABEL, 296, 117, 48, 8),
        RcEditText(IDC_SRV_BITMASK, 345, 115, 48, 12, kEdit),
        RcLText(u"ParamRef", IDC_SRV_PARAMREF_LABEL, 396, 117, 40, 8),
        RcEditText(IDC_SRV_PARAMREF, 437, 115, 51, 12, kRefEdit),
        RcGroupBox(u"", IDC_SRV_DIAGCOMM_GROUP, 7, 134, 486, 152),
        frame(IDC_SRV_DIAGCOMM_FRAME, 9, 142, 482, 142),
        tabs(IDC_SRV_TABS, 7, 290, 486, 14),
        frame(IDC_SRV_MESSAGES_FRAME, 7, 306, 486, 150),
        listView(IDC_SRV_COMPARAMS, 7, 306, 486, 150),
        listView(IDC_SRV_COMPLEX_COMPARAMS, 7, 306, 486, 70),
        frame(IDC_SRV_VALUE_FRAME, 7, 380, 486, 76),
    };
    // The contents end at y 456, so 6 units remain below them.
    AfxRegisterDialogTemplate({IDD_DIAG_SERVICE, u"", 0, 0, 500, 462, kPage, kPageEx, kFont, 8, serviceItems,
                               AFX_DIALOG_ITEMS_COUNT(serviceItems)});

    // The spin control stands left of the parameter list, from x 12 to 22, and the list starts at
    // 26. The PDU is read-only text.
    static const AFX_DLGITEM requestItems[] = {
        frame(IDC_NAME_FRAME, 7, 7, 486, 94),
        RcGroupBox(u"PDU", IDC_MSG_PDU_GROUP, 7, 103, 486, 26),
        RcEditText(IDC_MSG_PDU, 12, 112, 476, 12, kRefEdit),
        RcGroupBox(u"Parameters", IDC_MSG_PARAMS_GROUP, 7, 131, 486, 120),
        spin(IDC_REQUEST_SPIN, 12, 142, 10, 24),
        listView(IDC_MSG_PARAMS, 26, 142, 462, 104),
        frame(IDC_MSG_PARAM_FRAME, 7, 254, 486, 200),
    };
    AfxRegisterDialogTemplate({IDD_REQUEST, u"", 0, 0, 500, 462, kPage, kPageEx, kFont, 8, requestItems,
                               AFX_DIALOG_ITEMS_COUNT(requestItems)});
    // Without the PDU group everything below the name moves up by 28: the parameter group from 131
    // to 103, the list from 142 to 114, the frame from 254 to 226. The parameter controls have the
    // same ids as on the request page, so shared code can find them, but the spin control has its
    // own.
    static const AFX_DLGITEM responseItems[] = {
        frame(IDC_NAME_FRAME, 7, 7, 486, 94),
        RcGroupBox(u"Parameters", IDC_MSG_PARAMS_GROUP, 7, 103, 486, 120),
        spin(IDC_RESPONSE_SPIN, 12, 114, 10, 24),
        listView(IDC_MSG_PARAMS, 26, 114, 462, 104),
        frame(IDC_MSG_PARAM_FRAME, 7, 226, 486, 180),
    };
    // The parameter frame ends at 226 + 180 = 406, and 6 units below it make 412.
    AfxRegisterDialogTemplate({IDD_RESPONSE, u"", 0, 0, 500, 412, kPage, kPageEx, kFont, 8, responseItems,
                               AFX_DIALOG_ITEMS_COUNT(responseItems)});

    // The variable list and the communication relation groups occupy the same area, y 149 to 299,
    // on different tabs. The relation group ends at 229 and the table-row group follows at 231.
    // That group encloses two nested groups, which have to be shown and hidden together with it.
    static const AFX_DLGITEM variableItems[] = {
        frame(IDC_NAME_FRAME, 7, 7, 486, 94),
        RcGroupBox(u"VariableGroup Ref", IDC_VAR_GROUP_REF_GROUP, 7, 103, 300, 26),
        RcEditText(IDC_VAR_GROUP_REF, 12, 112, 290, 12, kRefEdit),
        RcGroupBox(u"IsReadBeforeWrite", IDC_VAR_RBW_GROUP, 311, 103, 182, 26),
        check(u"ReadBeforeWrite", IDC_VAR_READ_BEFORE_WRITE, 316, 113, 100),
        tabs(IDC_VAR_TABS, 7, 133, 486, 14),
        listView(IDC_VAR_SWVARIABLES, 7, 149, 486, 150),
        RcGroupBox(u"CommRelation", IDC_VAR_COMMRELATION_GROUP, 7, 149, 486, 80),
        listView(IDC_VAR_COMMRELATIONS, 12, 159, 476, 66),
        RcGroupBox(u"SnRef to TableRow", IDC_VAR_SNREF_GROUP, 7, 231, 486, 68),
        RcGroupBox(u"Table Ref", IDC_VAR_TABLE_GROUP, 12, 241, 476, 26),
        RcEditText(IDC_VAR_TABLE_REF, 17, 251, 466, 12, kRefEdit),
        RcGroupBox(u"TableRow Ref", IDC_VAR_TABLEROW_GROUP, 12, 269, 476, 26),
        RcEditText(IDC_VAR_TABLEROW_REF, 17, 279, 466, 12, kRefEdit),
    };
    // The lowest items end at y 299, and 7 units of margin make 306.
    AfxRegisterDialogTemplate({IDD_DIAG_VARIABLE, u"", 0, 0, 500, 306, kPage, kPageEx, kFont, 8, variableItems,
                               AFX_DIALOG_ITEMS_COUNT(variableItems)});

    // This page has no name frame. The list on the left stands beside a details group with three
    // reference fields side by side: each is 116 wide and they start 119 apart, at 135, 254 and
    // 373, so the last ends at 489, the right edge of the wide groups below.
    static const AFX_DLGITEM dynItems[] = {
        RcGroupBox(u"DynId-Def-Mode-Infos", IDC_DYN_MODEINFO_GROUP, 7, 7, 120, 260),
        listView(IDC_DYN_MODEINFOS, 12, 18, 110, 244),
        RcGroupBox(u"", IDC_DYN_DETAILS_GROUP, 131, 7, 362, 260),
        RcGroupBox(u"Clear Dyn-Def Message Ref", IDC_DYN_CLEAR_GROUP, 135, 14, 116, 26),
        RcEditText(IDC_DYN_CLEAR, 139, 24, 108, 12, kRefEdit),
        RcGroupBox(u"Read Dyn-Def Message Ref", IDC_DYN_READ_GROUP, 254, 14, 116, 26),
        RcEditText(IDC_DYN_READ, 258, 24, 108, 12, kRefEdit),
        RcGroupBox(u"DynDef Message Ref", IDC_DYN_DEFINE_GROUP, 373, 14, 116, 26),
        RcEditText(IDC_DYN_DEFINE, 377, 24, 108, 12, kRefEdit),
        RcGroupBox(u"Supported DynId", IDC_DYN_SUPPORTED_GROUP, 135, 44, 354, 104),
        listView(IDC_DYN_SUPPORTED, 139, 54, 346, 90),
        RcGroupBox(u"Table Refs or table SnRefs", IDC_DYN_TABLES_GROUP, 135, 152, 354, 110),
        listView(IDC_DYN_TABLEREFS, 139, 162, 346, 96),
    };
    // Both outer groups end at 7 + 260 = 267, which leaves the same margin of 7 as at the top.
    AfxRegisterDialogTemplate({IDD_DYN_DEFINED_SPEC, u"", 0, 0, 500, 274, kPage, kPageEx, kFont, 8, dynItems,
                               AFX_DIALOG_ITEMS_COUNT(dynItems)});
}
