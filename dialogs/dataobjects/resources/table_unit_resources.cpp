// Templates of the table page and its row panel, and of the unit, unit group and physical
// dimension pages.
#include "dialogs/dataobjects/resources/table_unit_resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

// Does nothing when run. A call to it refers to this object file, so a linker that leaves out
// unreferenced library members keeps it, together with the AFX_RESOURCES block below, which has no
// function that callers could name.
void linkTableUnitResources() {}

namespace {
constexpr DWORD kPage = DS_SETFONT | DS_CONTROL | WS_CHILD;
// Lets the Tab key go down into the page's controls when the page is a child of another dialog.
constexpr DWORD kPageEx = WS_EX_CONTROLPARENT;
constexpr LPCTSTR kFont = u"MS Sans Serif";
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// Without LVS_SINGLESEL several rows can be selected; the rows are painted by the program because
// of LVS_OWNERDRAWFIXED.
constexpr DWORD kGrid = LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
// The membership check lists: no columns, sorted by text, several rows selectable.
constexpr DWORD kCheckList = LVS_LIST | LVS_SHOWSELALWAYS | LVS_SORTASCENDING | WS_BORDER | WS_TABSTOP;

// An empty static text that only marks the place of the naming panel; being disabled, it takes no
// mouse input. It is 60 units high, which is why the controls of the pages below start at y 66.
// Pass the page's full width as cx.
constexpr AFX_DLGITEM namingFrame(short cx) { return RcLText(u"", IDC_DOP_NAMING_FRAME, 0, 0, cx, 60, WS_DISABLED); }
constexpr AFX_DLGITEM grid(int id, short x, short y, short cx, short cy) {
    return RcControl(u"", id, u"SysListView32", kGrid, x, y, cx, cy);
}
// Gives only the strip of tabs. The controls that belong to the tabs are siblings placed below it,
// not children of the tab control.
constexpr AFX_DLGITEM tabs(int id, short x, short y, short cx, short cy) {
    return RcControl(u"", id, u"SysTabControl32", WS_TABSTOP, x, y, cx, cy);
}
// SS_CENTERIMAGE centres a single line of text vertically in its box; horizontally the text is
// placed as RcLText does it.
constexpr AFX_DLGITEM centred(LPCTSTR text, int id, short x, short y, short cx, short cy) {
    return RcLText(text, id, x, y, cx, cy, SS_CENTERIMAGE);
}
}  // namespace

AFX_RESOURCES(table_unit_resources) {
    // The three grids start at the same point below the tabs, so they are meant to be seen one at
    // a time. The row grids leave room for the row panel: 156 + 93 = 249, a gap of 8, then the
    // panel from 257 to 350. The connector grid takes the whole height instead, 93 + 8 + 93 = 194,
    // and therefore covers the panel's area. The semantic combo box is CBS_DROPDOWN, so text that
    // is not in its list can be typed.
    static const AFX_DLGITEM tableItems[] = {
        namingFrame(500),
        RcGroupBox(u"Key DOP", IDC_TABLE_KEY_DOP_GROUP, 7, 66, 170, 32),
        RcEditText(IDC_TABLE_KEY_DOP, 12, 78, 160, 12, kEdit | ES_READONLY),
        RcGroupBox(u"Semantic", IDC_TABLE_SEMANTIC_GROUP, 182, 66, 310, 32),
        RcComboBox(IDC_TABLE_SEMANTIC, 187, 78, 300, 100, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        RcGroupBox(u"Key label", IDC_TABLE_KEY_LABEL_GROUP, 7, 102, 170, 32),
        RcEditText(IDC_TABLE_KEY_LABEL, 12, 114, 160, 12, kEdit),
        RcGroupBox(u"Struct label", IDC_TABLE_STRUCT_LABEL_GROUP, 182, 102, 310, 32),
        RcEditText(IDC_TABLE_STRUCT_LABEL, 187, 114, 300, 12, kEdit),
        tabs(IDC_TABLE_TABS, 7, 140, 486, 14),
        // The row panel below the row grid: each has about the room a grid had alone.
        grid(IDC_TABLE_ROWS, 7, 156, 486, 93),
        grid(IDC_TABLE_ROW_REFS, 7, 156, 486, 93),
        grid(IDC_TABLE_CONNECTORS, 7, 156, 486, 194),
        RcLText(u"", IDC_TABLE_ROW_PANEL, 7, 257, 486, 93),
    };
    AfxRegisterDialogTemplate({IDD_TABLE, u"", 0, 0, 500, 360, kPage, kPageEx, kFont, 8, tableItems,
                               AFX_DIALOG_ITEMS_COUNT(tableItems)});

    // Four views share the rectangle below the tabs, which ends exactly at the page's height, 16 +
    // 110 = 126. The audience view is an empty static text that holds the place for a panel.
    // TVS_DISABLEDRAGDROP stops the tree from sending drag notifications.
    static const AFX_DLGITEM rowItems[] = {
        tabs(IDC_ROW_TABS, 0, 0, 190, 14),
        RcControl(u"", IDC_ROW_FUNCT_CLASSES, u"SysTreeView32",
                  TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP |
                      TVS_NOTOOLTIPS | WS_BORDER | WS_TABSTOP,
                  0, 16, 190, 110),
        grid(IDC_ROW_STATE_TRANSITIONS, 0, 16, 190, 110),
        grid(IDC_ROW_PRECONDITIONS, 0, 16, 190, 110),
        RcLText(u"", IDC_ROW_AUDIENCE, 0, 16, 190, 110),
    };
    AfxRegisterDialogTemplate({IDD_TABLE_ROW_PROPS, u"", 0, 0, 190, 126, kPage, kPageEx, kFont, 8, rowItems,
                               AFX_DIALOG_ITEMS_COUNT(rowItems)});

    // The left column repeats every 36 units, a group of 32 and a gap of 4: 66, 102, 138, 174. The
    // dimension is read-only since it shows a reference, while the other three edits accept
    // typing.
    static const AFX_DLGITEM unitItems[] = {
        namingFrame(502),
        RcGroupBox(u"Display", IDC_UNIT_DISPLAY_GROUP, 7, 66, 160, 32),
        RcEditText(IDC_UNIT_DISPLAY, 12, 78, 150, 12, kEdit),
        RcGroupBox(u"PhysicalDimension", IDC_UNIT_DIMENSION_GROUP, 7, 102, 160, 32),
        RcEditText(IDC_UNIT_DIMENSION, 12, 114, 150, 12, kEdit | ES_READONLY),
        RcGroupBox(u"Factor", IDC_UNIT_FACTOR_GROUP, 7, 138, 160, 32),
        RcEditText(IDC_UNIT_FACTOR, 12, 150, 150, 12, kEdit),
        RcGroupBox(u"Offset", IDC_UNIT_OFFSET_GROUP, 7, 174, 160, 32),
        RcEditText(IDC_UNIT_OFFSET, 12, 186, 150, 12, kEdit),
        RcGroupBox(u"UnitGroups", IDC_UNIT_GROUPS_GROUP, 172, 66, 323, 216),
        RcControl(u"", IDC_UNIT_GROUPS, u"SysListView32", kCheckList, 177, 78, 313, 199),
    };
    AfxRegisterDialogTemplate({IDD_UNIT, u"", 0, 0, 502, 289, kPage, kPageEx, kFont, 8, unitItems,
                               AFX_DIALOG_ITEMS_COUNT(unitItems)});

    // CBS_DROPDOWNLIST restricts the category to the entries of the list, unlike the semantic of
    // the table page.
    static const AFX_DLGITEM groupItems[] = {
        namingFrame(504),
        RcGroupBox(u"Category", IDC_GROUP_CATEGORY_GROUP, 7, 66, 160, 32),
        RcComboBox(IDC_GROUP_CATEGORY, 12, 78, 150, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        RcGroupBox(u"Units", IDC_GROUP_UNITS_GROUP, 172, 66, 325, 106),
        RcControl(u"", IDC_GROUP_UNITS, u"SysListView32", kCheckList, 177, 78, 315, 89),
    };
    AfxRegisterDialogTemplate({IDD_UNIT_GROUP, u"", 0, 0, 504, 179, kPage, kPageEx, kFont, 8, groupItems,
                               AFX_DIALOG_ITEMS_COUNT(groupItems)});

    // The exponent groups form a grid with columns at x 15, 140 and 265 and rows at y 80, 116 and
    // 152; the seventh stands alone in the third column. Below them the preview is built from
    // texts like a fraction: numerator at y 190, a line of dashes at 200 and denominator at 210,
    // each 10 units high. The label shares y 200 with the dashes, so it stands level with the
    // fraction line.
    static const AFX_DLGITEM dimensionItems[] = {
        namingFrame(450),
        RcGroupBox(u"Exponents", IDC_DIM_EXPONENTS, 7, 66, 436, 184),
        RcGroupBox(u"Length [m]", IDC_DIM_LENGTH_GROUP, 15, 80, 120, 32),
        RcEditText(IDC_DIM_LENGTH, 20, 92, 110, 12, kEdit),
        RcGroupBox(u"Mass [kg]", IDC_DIM_MASS_GROUP, 15, 116, 120, 32),
        RcEditText(IDC_DIM_MASS, 20, 128, 110, 12, kEdit),
        RcGroupBox(u"Time [s]", IDC_DIM_TIME_GROUP, 15, 152, 120, 32),
        RcEditText(IDC_DIM_TIME, 20, 164, 110, 12, kEdit),
        RcGroupBox(u"Temperature [K]", IDC_DIM_TEMPERATURE_GROUP, 140, 80, 120, 32),
        RcEditText(IDC_DIM_TEMPERATURE, 145, 92, 110, 12, kEdit),
        RcGroupBox(u"Current [A]", IDC_DIM_CURRENT_GROUP, 140, 116, 120, 32),
        RcEditText(IDC_DIM_CURRENT, 145, 128, 110, 12, kEdit),
        RcGroupBox(u"Luminous Intensity [cd]", IDC_DIM_LUMINOUS_GROUP, 140, 152, 120, 32),
        RcEditText(IDC_DIM_LUMINOUS, 145, 164, 110, 12, kEdit),
        RcGroupBox(u"Molar Amount [mol]", IDC_DIM_MOLAR_GROUP, 265, 80, 120, 32),
        RcEditText(IDC_DIM_MOLAR, 270, 92, 110, 12, kEdit),
        RcLText(u"[ Dimension ]   =", IDC_DIM_LABEL, 180, 200, 64, 10),
        centred(u"Enumerator", IDC_DIM_NUMERATOR, 250, 190, 150, 10),
        RcLText(u"-------------------------------------------------------------------------------------------------",
                IDC_DIM_LINE, 250, 200, 150, 10),
        centred(u"Denominator", IDC_DIM_DENOMINATOR, 250, 210, 150, 10),
    };
    AfxRegisterDialogTemplate({IDD_PHYSICAL_DIMENSION, u"", 0, 0, 450, 256, kPage, kPageEx, kFont, 8, dimensionItems,
                               AFX_DIALOG_ITEMS_COUNT(dimensionItems)});
}
