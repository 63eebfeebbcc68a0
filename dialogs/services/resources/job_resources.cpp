// The templates of the job and library pages.
#include "dialogs/services/resources/job_resource.h"

#include "dialogs/services/resources/page_resource.h"
#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

// The body is empty because the call itself is what counts: a reference to this symbol makes the
// linker take this object file out of a static library, and the registrations below come with it.
// Without one the linker may leave the file out, and its templates would not be found at run time.
void linkJobPageResources() {}

namespace {
// WS_VISIBLE is absent, so a page stays hidden until it is shown explicitly. DS_SETFONT makes the
// font name and size of each template count, and dialog units scale with that font.
constexpr DWORD kPage = DS_SETFONT | DS_CONTROL | WS_CHILD;
// Lets the Tab key move from the parent's controls into the page's own controls and out again.
constexpr DWORD kPageEx = WS_EX_CONTROLPARENT;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// The text can be focused, selected and copied but not typed over, so a reference changes through
// code and not by typing.
constexpr DWORD kRefEdit = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP;
// Owner drawing works in report view only, so these two styles belong together. The window that
// owns the list has to handle the drawing of its rows.
constexpr DWORD kList = LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
constexpr LPCTSTR kFont = u"MS Sans Serif";

// An empty static text draws nothing: it reserves a rectangle and an id, at which a sub-dialog can
// be placed.
AFX_DLGITEM frame(int id, short x, short y, short cx, short cy) { return RcLText(u"", id, x, y, cx, cy); }
// The extra styles are ORed in, so they can add to kList but not take a style away. Without
// LVS_SINGLESEL a list lets the user select several rows.
AFX_DLGITEM listView(int id, short x, short y, short cx, short cy, DWORD extra = 0) {
    return RcControl(u"", id, u"SysListView32", kList | extra, x, y, cx, cy);
}
}  // namespace

// The item arrays are static, so the pointers handed to the registration stay valid after this
// block has run. Positions and sizes are in dialog units, not pixels.
AFX_RESOURCES(job_page_resources) {
    // The tab control covers y 250 to 400, and the items after it share the area inside it. The
    // lists end at 283 + 113 = 396, the parameter frames at 266 + 130 = 396. They overlap, so the
    // page has to hide the controls of the tabs that are not current.
    static const AFX_DLGITEM singleJobItems[] = {
        frame(IDC_NAME_FRAME, 7, 7, 486, 94),
        frame(IDC_JOB_DIAGCOMM_FRAME, 7, 104, 486, 142),
        RcControl(u"", IDC_JOB_TABS, u"SysTabControl32", WS_TABSTOP, 7, 250, 486, 150),
        // Hidden: it anchors the layout of the tab area.
        {u"BUTTON", IDC_JOB_TAB_GROUP, u"", 11, 264, 478, 132, WS_CHILD | BS_GROUPBOX, 0},
        RcPushButton(u"Code file...", IDC_JOB_CODE_FILE, 11, 267, 60, 13),
        listView(IDC_JOB_PROG_CODES, 11, 283, 330, 113),
        listView(IDC_JOB_LIBRARIES, 345, 283, 144, 113, LVS_SINGLESEL),
        frame(IDC_JOB_INPUT_FRAME, 11, 266, 478, 130),
        frame(IDC_JOB_OUTPUT_FRAME, 11, 266, 478, 130),
        frame(IDC_JOB_NEG_OUTPUT_FRAME, 11, 266, 478, 130),
    };
    // The width is 7 + 486 + 7 = 500. The height of 404 leaves 4 units below the tab control, so
    // it must grow along with the tab area or the lower edge is cut off.
    AfxRegisterDialogTemplate({IDD_SINGLE_ECU_JOB, u"", 0, 0, 500, 404, kPage, kPageEx, kFont, 8, singleJobItems,
                               AFX_DIALOG_ITEMS_COUNT(singleJobItems)});

    // The audience group and the references group both end at y 224, and the tab control starts 4
    // units below. The check boxes are 12 units apart, from 163 to 211. Their ids are not
    // consecutive, so they can't be handled as an id range. Negative outputs are a plain list
    // here, where the single-ECU page has a frame.
    static const AFX_DLGITEM multipleJobItems[] = {
        frame(IDC_NAME_FRAME, 7, 7, 486, 94),
        RcGroupBox(u"Semantic", IDC_MJ_SEMANTIC_GROUP, 7, 104, 110, 28),
        RcEditText(IDC_MJ_SEMANTIC, 12, 115, 100, 12, kEdit),
        RcAutoCheckBox(u"IsExecutable", IDC_MJ_EXECUTABLE, 12, 138, 100, 10),
        RcGroupBox(u"Audience", IDC_MJ_AUDIENCE_GROUP, 7, 152, 110, 72),
        RcAutoCheckBox(u"IsSupplier", IDC_MJ_SUPPLIER, 12, 163, 100, 10),
        RcAutoCheckBox(u"IsDevelopement", IDC_MJ_DEVELOPMENT, 12, 175, 100, 10),
        RcAutoCheckBox(u"IsManufacturing", IDC_MJ_MANUFACTURING, 12, 187, 100, 10),
        RcAutoCheckBox(u"IsAftersales", IDC_MJ_AFTERSALES, 12, 199, 100, 10),
        RcAutoCheckBox(u"IsAftermarket", IDC_MJ_AFTERMARKET, 12, 211, 100, 10),
        RcGroupBox(u"References", IDC_MJ_REFERENCES_GROUP, 121, 104, 372, 120),
        RcControl(u"", IDC_MJ_TREE, u"SysTreeView32",
                  TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 126, 115, 362,
                  104),
        RcControl(u"", IDC_JOB_TABS, u"SysTabControl32", WS_TABSTOP, 7, 228, 486, 150),
        {u"BUTTON", IDC_MJ_TAB_GROUP, u"", 11, 242, 478, 132, WS_CHILD | BS_GROUPBOX, 0},
        listView(IDC_JOB_PROG_CODES, 11, 244, 330, 130),
        listView(IDC_MJ_LIBRARIES, 345, 244, 144, 130, LVS_SINGLESEL),
        listView(IDC_MJ_NEG_OUTPUT, 11, 244, 478, 130),
        frame(IDC_JOB_INPUT_FRAME, 11, 244, 478, 130),
        frame(IDC_JOB_OUTPUT_FRAME, 11, 244, 478, 130),
    };
    // The tab control ends at 228 + 150 = 378, which leaves 4 units of margin.
    AfxRegisterDialogTemplate({IDD_MULTIPLE_ECU_JOB, u"", 0, 0, 500, 382, kPage, kPageEx, kFont, 8, multipleJobItems,
                               AFX_DIALOG_ITEMS_COUNT(multipleJobItems)});

    // The parameter tab is split in two: the connector list ends at x 11 + 236 = 247, and after a
    // gap of 4 the two reference groups run from 251 to 491, the right edge of the full-width
    // lists. The connector list takes a single selection because the reference lists show the
    // references of one current connector.
    static const AFX_DLGITEM subComponentItems[] = {
        frame(IDC_NAME_FRAME, 7, 7, 488, 94),
        RcGroupBox(u"Semantic", IDC_SC_SEMANTIC_GROUP, 7, 104, 160, 28),
        RcEditText(IDC_SC_SEMANTIC, 12, 115, 150, 12, kEdit),
        RcControl(u"", IDC_SC_TABS, u"SysTabControl32", WS_TABSTOP, 7, 136, 488, 146),
        frame(IDC_SC_PATTERN_FRAME, 11, 152, 480, 126),
        listView(IDC_SC_PARAM_CONNECTORS, 11, 152, 236, 126, LVS_SINGLESEL),
        RcGroupBox(u"OutParamIfRefs", IDC_SC_OUT_REFS_GROUP, 251, 150, 240, 62),
        listView(IDC_SC_OUT_REFS, 255, 160, 232, 48, LVS_SINGLESEL),
        RcGroupBox(u"InParamIfRefs", IDC_SC_IN_REFS_GROUP, 251, 214, 240, 64),
        listView(IDC_SC_IN_REFS, 255, 224, 232, 50, LVS_SINGLESEL),
        listView(IDC_SC_DTC_CONNECTORS, 11, 152, 480, 126, LVS_SINGLESEL),
        listView(IDC_SC_ENV_DATA_CONNECTORS, 11, 152, 480, 126, LVS_SINGLESEL),
        listView(IDC_SC_TABLE_ROW_CONNECTORS, 11, 152, 480, 126, LVS_SINGLESEL),
    };
    // This page is 502 wide, not 500, because its name frame and tab control are 488 wide: 7 + 488
    // + 7.
    AfxRegisterDialogTemplate({IDD_SUB_COMPONENT, u"", 0, 0, 502, 289, kPage, kPageEx, kFont, 8, subComponentItems,
                               AFX_DIALOG_ITEMS_COUNT(subComponentItems)});

    // There are no tabs here, so the groups are stacked without overlap and can all be visible at
    // once. The start state is a read-only reference field, and both lists allow several selected
    // rows.
    static const AFX_DLGITEM stateChartItems[] = {
        frame(IDC_NAME_FRAME, 7, 7, 486, 94),
        RcGroupBox(u"Semantic", IDC_STC_SEMANTIC_GROUP, 7, 104, 240, 28),
        RcEditText(IDC_STC_SEMANTIC, 12, 115, 230, 12, kEdit),
        RcGroupBox(u"StartStateRef", IDC_STC_START_GROUP, 251, 104, 242, 28),
        RcEditText(IDC_STC_START, 256, 115, 232, 12, kRefEdit),
        RcGroupBox(u"States", IDC_STC_STATES_GROUP, 7, 136, 486, 80),
        listView(IDC_STC_STATES, 12, 147, 476, 64),
        RcGroupBox(u"StateTransitions", IDC_STC_TRANSITIONS_GROUP, 7, 220, 486, 100),
        listView(IDC_STC_TRANSITIONS, 12, 231, 476, 84),
    };
    // The transitions group ends at 220 + 100 = 320, and 7 units of margin make 327.
    AfxRegisterDialogTemplate({IDD_STATE_CHART, u"", 0, 0, 500, 327, kPage, kPageEx, kFont, 8, stateChartItems,
                               AFX_DIALOG_ITEMS_COUNT(stateChartItems)});

    // The function parameter pages: the same layout, each with its own ids.
    static const AFX_DLGITEM functionInParamItems[] = {
        frame(IDC_NAME_FRAME, 7, 7, 486, 94),
        RcGroupBox(u"FunctionDiagCommConnector", 2904, 7, 104, 486, 40),
        RcGroupBox(u"DiagCommRef", 2912, 12, 115, 236, 25),
        RcEditText(2905, 17, 125, 226, 12, kRefEdit),
        RcGroupBox(u"LogicalLinkRef", 2913, 252, 115, 236, 25),
        RcEditText(2906, 257, 125, 226, 12, kRefEdit),
        RcGroupBox(u"InParamIfSnRef", 2907, 7, 148, 240, 28),
        RcEditText(2908, 12, 159, 230, 12, kRefEdit),
        RcGroupBox(u"UnitRef", 2909, 7, 180, 240, 28),
        RcEditText(2910, 12, 191, 230, 12, kRefEdit),
        frame(2911, 251, 148, 242, 120),
    };
    // The tallest item is the frame 2911, which ends at 148 + 120 = 268, 6 units above the page's
    // bottom.
    AfxRegisterDialogTemplate({IDD_FUNCTION_IN_PARAM, u"", 0, 0, 500, 274, kPage, kPageEx, kFont, 8, functionInParamItems,
                               AFX_DIALOG_ITEMS_COUNT(functionInParamItems)});
    // The coordinates repeat those of the in-parameter page, so a layout change has to be made in
    // both arrays. The ids 2896 to 2900 also occur on the function node page; that works because a
    // control id is looked up among the children of one dialog.
    static const AFX_DLGITEM functionOutParamItems[] = {
        frame(IDC_NAME_FRAME, 7, 7, 486, 94),
        RcGroupBox(u"FunctionDiagCommConnector", 2900, 7, 104, 486, 40),
        RcGroupBox(u"DiagCommRef", 2914, 12, 115, 236, 25),
        RcEditText(2902, 17, 125, 226, 12, kRefEdit),
        RcGroupBox(u"LogicalLinkRef", 2915, 252, 115, 236, 25),
        RcEditText(2901, 257, 125, 226, 12, kRefEdit),
        RcGroupBox(u"OutParamIfSnRef", 2898, 7, 148, 240, 28),
        RcEditText(2899, 12, 159, 230, 12, kRefEdit),
        RcGroupBox(u"UnitRef", 2896, 7, 180, 240, 28),
        RcEditText(2897, 12, 191, 230, 12, kRefEdit),
        frame(2903, 251, 148, 242, 120),
    };
    AfxRegisterDialogTemplate({IDD_FUNCTION_OUT_PARAM, u"", 0, 0, 500, 274, kPage, kPageEx, kFont, 8, functionOutParamItems,
                               AFX_DIALOG_ITEMS_COUNT(functionOutParamItems)});

    // The items start at 0, 0 without the usual margin of 7. The four lists share one rectangle, 4
    // units inside the tab control at the sides and bottom, so one of them at a time can be
    // visible.
    static const AFX_DLGITEM connectorItems[] = {
        frame(IDC_NAME_FRAME, 0, 0, 478, 94),
        RcControl(u"", IDC_DOC_TABS, u"SysTabControl32", WS_TABSTOP, 0, 98, 478, 179),
        listView(IDC_DOC_DTC_CONNECTORS, 4, 114, 470, 159, LVS_SINGLESEL),
        listView(IDC_DOC_ENV_DATA_CONNECTORS, 4, 114, 470, 159, LVS_SINGLESEL),
        listView(IDC_DOC_FUNCTION_CONNECTORS, 4, 114, 470, 159, LVS_SINGLESEL),
        listView(IDC_DOC_TABLE_ROW_CONNECTORS, 4, 114, 470, 159, LVS_SINGLESEL),
    };
    // The size is exactly that of the contents: 478 wide and 98 + 179 = 277 high.
    AfxRegisterDialogTemplate({IDD_DIAG_OBJECT_CONNECTOR, u"", 0, 0, 478, 277, kPage, kPageEx, kFont, 8, connectorItems,
                               AFX_DIALOG_ITEMS_COUNT(connectorItems)});

    // The tab control is a strip 16 units high, and the controls of its tabs lie below it, from y
    // 122 to 476. The component connectors, the ECU variants and the connector frame divide that
    // area among them; each of the other controls fills it alone.
    static const AFX_DLGITEM functionNodeItems[] = {
        frame(IDC_NAME_FRAME, 7, 7, 486, 94),
        RcControl(u"", IDC_FN_TABS, u"SysTabControl32", WS_TABSTOP, 7, 104, 486, 16),
        listView(IDC_FN_COMPONENT_CONNECTORS, 7, 122, 240, 70, LVS_SINGLESEL),
        listView(IDC_FN_ECU_VARIANTS, 251, 122, 242, 70),
        frame(IDC_FN_CONNECTOR_FRAME, 7, 196, 486, 280),
        listView(IDC_FN_OUT_PARAMS, 7, 122, 486, 354),
        listView(IDC_FN_IN_PARAMS, 7, 122, 486, 354),
        listView(IDC_FN_MULTIPLE_ECU_JOBS, 7, 122, 486, 354),
        frame(IDC_FN_AUDIENCE_FRAME, 7, 122, 486, 354),
        listView(IDC_FN_FUNCTION_NODES, 7, 122, 486, 354),
    };
    // The contents end at y 476, so 4 units remain below them.
    AfxRegisterDialogTemplate({IDD_BASE_FUNCTION_NODE, u"", 0, 0, 500, 480, kPage, kPageEx, kFont, 8, functionNodeItems,
                               AFX_DIALOG_ITEMS_COUNT(functionNodeItems)});

    // The five groups are 28 high and start 30 apart, from 104 to 224, so a further one would
    // start at 254 and need a taller page. The code file edit starts at x 31 instead of 12 to
    // leave room for the browse button, and ends at 488 like the others.
    static const AFX_DLGITEM libraryItems[] = {
        frame(IDC_NAME_FRAME, 7, 7, 486, 94),
        RcGroupBox(u"Codefile", IDC_LIB_CODE_FILE_GROUP, 7, 104, 486, 28),
        RcPushButton(u"...", IDC_LIB_CODE_FILE_BROWSE, 12, 114, 16, 13),
        RcEditText(IDC_LIB_CODE_FILE, 31, 114, 457, 13, kEdit),
        RcGroupBox(u"Syntax", IDC_LIB_SYNTAX_GROUP, 7, 134, 486, 28),
        RcEditText(IDC_LIB_SYNTAX, 12, 144, 476, 13, kEdit),
        RcGroupBox(u"Revision", IDC_LIB_REVISION_GROUP, 7, 164, 486, 28),
        RcEditText(IDC_LIB_REVISION, 12, 174, 476, 13, kEdit),
        RcGroupBox(u"Entrypoint", IDC_LIB_ENTRYPOINT_GROUP, 7, 194, 486, 28),
        RcEditText(IDC_LIB_ENTRYPOINT, 12, 204, 476, 13, kEdit),
        RcGroupBox(u"Encryption", IDC_LIB_ENCRYPTION_GROUP, 7, 224, 486, 28),
        RcEditText(IDC_LIB_ENCRYPTION, 12, 234, 476, 13, kEdit),
    };
    AfxRegisterDialogTemplate({IDD_LIBRARY, u"", 0, 0, 500, 260, kPage, kPageEx, kFont, 8, libraryItems,
                               AFX_DIALOG_ITEMS_COUNT(libraryItems)});

    // This list is built without kList because it uses the list view, where owner drawing doesn't
    // apply; Windows keeps its items sorted by text. IDOK and IDCANCEL are the standard ids that
    // the dialog manager also sends for Enter and Esc.
    static const AFX_DLGITEM specItems[] = {
        frame(IDC_NAME_FRAME, 7, 7, 300, 94),
        RcGroupBox(u"ECU Shared Data (Import References)", IDC_SPEC_GROUP, 7, 104, 300, 110),
        RcControl(u"", IDC_SPEC_LAYERS, u"SysListView32", LVS_LIST | LVS_SORTASCENDING | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                  12, 116, 290, 93),
        RcDefPushButton(u"&OK", IDOK, 199, 220, 50, 14),
        RcPushButton(u"&Cancel", IDCANCEL, 257, 220, 50, 14),
    };
    // Unlike the pages this is a popup window of its own, with a caption and a sizing border, so
    // its layout has to cope with being resized.
    AfxRegisterDialogTemplate({IDD_MULTIPLE_ECU_JOB_SPEC, u"MultipleEcuJobSpec Properties", 0, 0, 314, 241,
                               DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, kFont, 8,
                               specItems, AFX_DIALOG_ITEMS_COUNT(specItems)});
}
