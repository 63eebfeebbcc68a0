// Templates of the protocol stack, vehicle information, vehicle connector, physical vehicle link
// and ECU variant pattern pages; the layout rules give the items their final places.
#include "dialogs/layers/resources/vehicle_resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

// Empty on purpose: referring to this symbol from another file pulls this object, and so the
// registrations below, into the link.
void linkVehiclePageResources() {}

namespace {
constexpr DWORD kPage = DS_SETFONT | DS_CONTROL | WS_CHILD;
constexpr DWORD kPageEx = WS_EX_CONTROLPARENT;
constexpr LPCTSTR kFont = u"MS Sans Serif";
// LVS_SINGLESEL is left out here and passed through the extra argument of grid(), so each grid
// decides whether several rows can be selected at once.
constexpr DWORD kGrid = LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
// CBS_DROPDOWN leaves the text field open for typing, so a value outside the list can be entered.
// The connector combo box below uses CBS_DROPDOWNLIST instead, which limits it to the listed
// entries.
constexpr DWORD kEditCombo = CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP;

constexpr AFX_DLGITEM namingFrame(short cx) { return RcLText(u"", IDC_VEHICLE_NAMING_FRAME, 0, 0, cx, 60); }
constexpr AFX_DLGITEM grid(int id, DWORD extra, short x, short y, short cx, short cy) {
    return RcControl(u"", id, u"SysListView32", kGrid | extra, x, y, cx, cy);
}
}  // namespace

AFX_RESOURCES(vehicle_page_resources) {
    // The subset grid passes 0 as its extra style and so allows a selection of several rows,
    // unlike the other grids in this file.
    static const AFX_DLGITEM stackItems[] = {
        namingFrame(453),
        RcGroupBox(u"PduProtocolType", IDC_STACK_PDU_GROUP, 7, 66, 439, 32),
        RcComboBox(IDC_STACK_PDU, 12, 78, 429, 120, kEditCombo),
        RcGroupBox(u"PhysicalLinkType", IDC_STACK_LINK_GROUP, 7, 102, 439, 32),
        RcComboBox(IDC_STACK_LINK, 12, 114, 429, 120, kEditCombo),
        RcGroupBox(u"ComparamSubset-Refs", IDC_STACK_SUBSETS_GROUP, 7, 138, 439, 170),
        grid(IDC_STACK_SUBSETS, 0, 12, 150, 429, 152),
    };
    AfxRegisterDialogTemplate({IDD_PROT_STACK, u"", 0, 0, 453, 317, kPage, kPageEx, kFont, 8, stackItems,
                               AFX_DIALOG_ITEMS_COUNT(stackItems)});

    // The five grids share one rectangle directly under the tabs (66 + 14 = 80), so they cover
    // each other and the page has to show one at a time. A new grid for another tab needs the same
    // rectangle.
    static const AFX_DLGITEM infoItems[] = {
        namingFrame(453),
        RcControl(u"", IDC_VINFO_TABS, u"SysTabControl32", WS_TABSTOP, 5, 66, 443, 14),
        grid(IDC_VINFO_INFO_COMPONENTS, LVS_SINGLESEL, 5, 80, 443, 228),
        grid(IDC_VINFO_CONNECTORS, LVS_SINGLESEL, 5, 80, 443, 228),
        grid(IDC_VINFO_PHYS_LINKS, LVS_SINGLESEL, 5, 80, 443, 228),
        grid(IDC_VINFO_LOGICAL_LINKS, LVS_SINGLESEL, 5, 80, 443, 228),
        grid(IDC_VINFO_ECU_GROUPS, LVS_SINGLESEL, 5, 80, 443, 228),
    };
    AfxRegisterDialogTemplate({IDD_VEHICLE_INFO, u"", 0, 0, 453, 317, kPage, kPageEx, kFont, 8, infoItems,
                               AFX_DIALOG_ITEMS_COUNT(infoItems)});

    static const AFX_DLGITEM connectorItems[] = {
        namingFrame(453),
        RcGroupBox(u"VehicleConnectorPin", IDC_CONNECTOR_PINS_GROUP, 7, 66, 439, 244),
        grid(IDC_CONNECTOR_PINS, LVS_SINGLESEL, 12, 78, 429, 227),
    };
    AfxRegisterDialogTemplate({IDD_VEHICLE_CONNECTOR, u"", 0, 0, 453, 317, kPage, kPageEx, kFont, 8, connectorItems,
                               AFX_DIALOG_ITEMS_COUNT(connectorItems)});

    // The pin list is built without grid() because it must not get LVS_OWNERDRAWFIXED; the control
    // draws its rows itself. Below the tabs, the simple grid takes the full 439 units, while the
    // complex grid shares that width with the value frame: 7 + 260 = 267, a gap of 5, then 272 +
    // 174 = 446, the same right edge.
    static const AFX_DLGITEM linkItems[] = {
        namingFrame(453),
        RcGroupBox(u"Type", IDC_PVL_TYPE_GROUP, 7, 66, 160, 32),
        RcComboBox(IDC_PVL_TYPE, 12, 78, 150, 120, kEditCombo),
        RcGroupBox(u"VehicleConnector", IDC_PVL_CONNECTOR_GROUP, 7, 102, 439, 80),
        RcComboBox(IDC_PVL_CONNECTOR, 12, 114, 150, 120, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        RcControl(u"", IDC_PVL_PINS, u"SysListView32", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                  170, 114, 270, 62),
        RcControl(u"", IDC_PVL_TABS, u"SysTabControl32", WS_TABSTOP, 7, 186, 439, 14),
        grid(IDC_PVL_COMPARAMS, LVS_SINGLESEL, 7, 200, 439, 110),
        grid(IDC_PVL_COMPLEX_COMPARAMS, LVS_SINGLESEL, 7, 200, 260, 110),
        RcGroupBox(u"", IDC_PVL_VALUE_FRAME, 272, 200, 174, 110),
    };
    AfxRegisterDialogTemplate({IDD_PHYS_VEHICLE_LINK, u"", 0, 0, 453, 317, kPage, kPageEx, kFont, 8, linkItems,
                               AFX_DIALOG_ITEMS_COUNT(linkItems)});

    // LVS_NOSORTHEADER makes the column header of the sets ignore clicks, so the user cannot start
    // a sort from it. The sets end at 15 + 70 = 85 and the parameters begin at 90.
    static const AFX_DLGITEM patternItems[] = {
        RcControl(u"", IDC_VARPATTERN_SPIN, u"msctls_updown32", UDS_ARROWKEYS, 5, 5, 10, 208),
        grid(IDC_VARPATTERN_SETS, LVS_SINGLESEL | LVS_NOSORTHEADER, 15, 5, 70, 208),
        grid(IDC_VARPATTERN_PARAMETERS, LVS_SINGLESEL, 90, 5, 183, 208),
    };
    AfxRegisterDialogTemplate({IDD_VAR_PATTERN, u"", 0, 0, 278, 218, kPage, kPageEx, kFont, 8, patternItems,
                               AFX_DIALOG_ITEMS_COUNT(patternItems)});
}
