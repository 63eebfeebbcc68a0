// Dialog templates of the ECU view's task pages (dialog units; the pages lay themselves out in pixels).
#include "ecuview/resources/page_resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

using namespace kelmot::ecupages;

namespace {
// With LVS_OWNERDRAWFIXED the control paints no rows itself but asks its parent through
// WM_DRAWITEM, so a page with these lists has to see to their drawing. LVS_SHOWSELALWAYS keeps the
// selected row marked while the focus is in another field.
constexpr DWORD kList = LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
// WS_CHILD lets a page sit inside a host window. WS_VISIBLE is not among the flags, so creating a
// page does not show it.
constexpr DWORD kPage = DS_SETFONT | WS_CHILD;

AFX_DLGITEM list(int id, short x, short y, short cx, short cy) {
    return RcControl(u"", id, u"SysListView32", kList, x, y, cx, cy);
}
// The hidden, disabled frame that marks the area of a page's lists for its layout.
AFX_DLGITEM hiddenFrame(int id, short x, short y, short cx, short cy) {
    // Filled in directly, not through an Rc helper, so the item has just the styles written here.
    // Without WS_VISIBLE the frame does not appear, yet it has a rectangle that code can read by
    // its id.
    return {u"BUTTON", id, u"", x, y, cx, cy, WS_CHILD | BS_GROUPBOX | WS_DISABLED, 0};
}
}  // namespace

namespace {
// Builds the item tables, then hands each to AfxRegisterDialogTemplate under its dialog id. The
// tables are static because the registration gets bare pointers to them, which must stay valid
// after this function returns. The order of items in a table is also the tab order of its
// controls. The task pages leave their top 26 units free; the request and response panels start at
// 0.
void registerPageTemplates() {
    // A list starts 12 units below the top of its group box and ends 6 above the bottom: here the
    // group spans 26 to 186 and the list 38 to 180. The other groups that hold a list keep the
    // same margins.
    static const AFX_DLGITEM units[] = {
        RcGroupBox(u"", IDC_EV_UNITS_GROUP, 0, 26, 320, 160, WS_DISABLED),
        list(IDC_EV_UNITS_LIST, 5, 38, 310, 142),
    };
    static const AFX_DLGITEM unit[] = {
        RcLText(u"LongName", IDC_EV_LONGNAME_LABEL, 5, 26, 60, 12), RcEditText(IDC_EV_LONGNAME, 65, 26, 250, 12),
        RcLText(u"ShortName", IDC_EV_SHORTNAME_LABEL, 5, 38, 60, 12), RcEditText(IDC_EV_SHORTNAME, 65, 38, 250, 12),
        RcGroupBox(u"", IDC_EV_SERVICES_GROUP, 5, 55, 310, 130, WS_DISABLED),
        list(IDC_EV_SERVICES_LIST, 10, 67, 300, 112),
    };
    // The field rows are 12 units high and follow without a gap, from 26 to 86. One more row
    // pushes the group and its list down, and the page height in the entries table must grow too:
    // the group already ends at 191 of 195.
    static const AFX_DLGITEM variant[] = {
        RcLText(u"LongName", IDC_EV_LONGNAME_LABEL, 5, 26, 60, 12), RcEditText(IDC_EV_LONGNAME, 65, 26, 250, 12),
        RcLText(u"ShortName", IDC_EV_SHORTNAME_LABEL, 5, 38, 60, 12), RcEditText(IDC_EV_SHORTNAME, 65, 38, 250, 12),
        RcLText(u"Protocols", IDC_EV_PROTOCOLS_LABEL, 5, 50, 60, 12), RcEditText(IDC_EV_PROTOCOLS, 65, 50, 250, 12),
        RcLText(u"Busses", IDC_EV_BUSSES_LABEL, 5, 62, 60, 12), RcEditText(IDC_EV_BUSSES, 65, 62, 250, 12),
        RcLText(u"Variant Pattern", IDC_EV_PATTERN_LABEL, 5, 74, 60, 12), RcEditText(IDC_EV_PATTERN, 65, 74, 250, 12),
        RcGroupBox(u"Communication Parameter", IDC_EV_COMPARAMS_GROUP, 5, 91, 310, 100),
        list(IDC_EV_COMPARAMS_LIST, 10, 103, 300, 82),
    };
    static const AFX_DLGITEM table[] = {
        list(IDC_EV_TABLE_LIST, 5, 26, 310, 160),
    };
    // Two groups of equal height, 26 to 106 and 110 to 190, with 4 units between them.
    static const AFX_DLGITEM errorMemory[] = {
        RcGroupBox(u"", IDC_EV_DTCSETS_GROUP, 0, 26, 320, 80), list(IDC_EV_DTCSETS_LIST, 5, 38, 310, 62),
        RcGroupBox(u"", IDC_EV_ENVDATASETS_GROUP, 0, 110, 320, 80), list(IDC_EV_ENVDATASETS_LIST, 5, 122, 310, 62),
    };
    // Reuses the ids of the upper group of the error memory page. Control ids need to be unique
    // only within one dialog, so a lookup by these ids finds the full-height list here.
    static const AFX_DLGITEM setOfDtcs[] = {
        RcGroupBox(u"", IDC_EV_DTCSETS_GROUP, 0, 26, 320, 160), list(IDC_EV_DTCSETS_LIST, 5, 38, 310, 142),
    };
    // The hidden frame, 55 to 185, encloses both groups, 55 to 115 and 120 to 180; keep it around
    // them when either one moves.
    static const AFX_DLGITEM dtcGroup[] = {
        RcLText(u"LongName", IDC_EV_LONGNAME_LABEL, 5, 26, 60, 12), RcEditText(IDC_EV_LONGNAME, 65, 26, 250, 12),
        RcLText(u"ShortName", IDC_EV_SHORTNAME_LABEL, 5, 38, 60, 12), RcEditText(IDC_EV_SHORTNAME, 65, 38, 250, 12),
        hiddenFrame(IDC_EV_LIST_AREA, 5, 55, 310, 130),
        RcGroupBox(u"DTCs", IDC_EV_DTCS_GROUP, 5, 55, 310, 60), list(IDC_EV_DTCS_LIST, 10, 67, 300, 42),
        RcGroupBox(u"DTC-Refs", IDC_EV_DTCREFS_GROUP, 5, 120, 310, 60), list(IDC_EV_DTCREFS_LIST, 10, 132, 300, 42),
    };
    // The field captioned DTC Text has the long name ids, so a lookup of IDC_EV_LONGNAME finds it
    // as on the other pages. The hex field is 20 units shorter than the fields below it, because
    // the Refresh button takes 297 to 315 of its row.
    static const AFX_DLGITEM dtc[] = {
        RcLText(u"DTC Hex Value", IDC_EV_DTC_HEX_LABEL, 5, 26, 70, 12), RcEditText(IDC_EV_DTC_HEX, 75, 26, 220, 12),
        RcPushButton(u"Refresh", IDC_EV_DTC_REFRESH, 297, 26, 18, 12),
        RcLText(u"DTC Text", IDC_EV_LONGNAME_LABEL, 5, 38, 70, 12), RcEditText(IDC_EV_LONGNAME, 75, 38, 240, 12),
        RcLText(u"Display Trouble Code", IDC_EV_DTC_DISPLAY_LABEL, 5, 50, 70, 12), RcEditText(IDC_EV_DTC_DISPLAY, 75, 50, 240, 12),
        RcLText(u"ShortName", IDC_EV_SHORTNAME_LABEL, 5, 62, 70, 12), RcEditText(IDC_EV_SHORTNAME, 75, 62, 240, 12),
        RcLText(u"Location", IDC_EV_DTC_LOCATION_LABEL, 5, 74, 70, 12), RcEditText(IDC_EV_DTC_LOCATION, 75, 74, 240, 12),
        hiddenFrame(IDC_EV_LIST_AREA, 5, 91, 310, 100),
        RcGroupBox(u"Environment Data", IDC_EV_ENVDATA_GROUP, 5, 91, 310, 48), list(IDC_EV_ENVDATA_LIST, 10, 103, 300, 30),
        RcGroupBox(u"Parameter of Environment Data", IDC_EV_PARAMS_GROUP, 5, 143, 310, 48), list(IDC_EV_PARAMS_LIST, 10, 155, 300, 30),
    };
    static const AFX_DLGITEM envSets[] = {
        RcGroupBox(u"", IDC_EV_ENVSETS_GROUP, 0, 26, 320, 160), list(IDC_EV_ENVSETS_LIST, 5, 38, 310, 142),
    };
    static const AFX_DLGITEM envDesc[] = {
        RcLText(u"LongName", IDC_EV_LONGNAME_LABEL, 5, 26, 60, 12), RcEditText(IDC_EV_LONGNAME, 65, 26, 250, 12),
        RcLText(u"ShortName", IDC_EV_SHORTNAME_LABEL, 5, 38, 60, 12), RcEditText(IDC_EV_SHORTNAME, 65, 38, 250, 12),
        hiddenFrame(IDC_EV_LIST_AREA, 5, 55, 310, 130),
        RcGroupBox(u"Environment Data-Ref", IDC_EV_ENVREFS_GROUP, 5, 55, 310, 130), list(IDC_EV_ENVREFS_LIST, 10, 67, 300, 112),
    };
    static const AFX_DLGITEM envData[] = {
        RcLText(u"LongName", IDC_EV_LONGNAME_LABEL, 5, 26, 60, 12), RcEditText(IDC_EV_LONGNAME, 65, 26, 250, 12),
        RcLText(u"ShortName", IDC_EV_SHORTNAME_LABEL, 5, 38, 60, 12), RcEditText(IDC_EV_SHORTNAME, 65, 38, 250, 12),
        RcLText(u"Byte Size", IDC_EV_BYTESIZE_LABEL, 5, 50, 60, 12), RcEditText(IDC_EV_BYTESIZE, 65, 50, 250, 12),
        hiddenFrame(IDC_EV_LIST_AREA, 5, 67, 310, 120),
        RcGroupBox(u"Parameter", IDC_EV_PARAMS_GROUP, 5, 67, 310, 56), list(IDC_EV_PARAMS_LIST, 10, 79, 300, 38),
        RcGroupBox(u"DTC Value-Ref", IDC_EV_DTCVALUES_GROUP, 5, 127, 310, 56), list(IDC_EV_DTCVALUES_LIST, 10, 139, 300, 38),
    };
    // The hidden frame runs from 70 to 204, from the top of the request group to the bottom of the
    // tabs. The request host, 300 by 52, has room for the request template of 295 by 52.
    static const AFX_DLGITEM service[] = {
        RcLText(u"LongName", IDC_EV_LONGNAME_LABEL, 5, 26, 50, 12), RcEditText(IDC_EV_LONGNAME, 55, 26, 260, 12),
        RcLText(u"SID", IDC_EV_SID_LABEL, 5, 38, 50, 12), RcEditText(IDC_EV_SID, 55, 38, 40, 12),
        RcLText(u"ShortName", IDC_EV_SHORTNAME_LABEL, 97, 38, 45, 12), RcEditText(IDC_EV_SHORTNAME, 142, 38, 150, 12),
        RcPushButton(u"Check", IDC_EV_CHECK, 295, 38, 20, 12),
        RcAutoCheckBox(u"Supplier", IDC_EV_SUPPLIER, 5, 54, 50, 10),
        RcAutoCheckBox(u"Developement", IDC_EV_DEVELOPMENT, 55, 54, 66, 10),
        RcAutoCheckBox(u"Manufacturing", IDC_EV_MANUFACTURING, 123, 54, 64, 10),
        RcAutoCheckBox(u"Aftersales", IDC_EV_AFTERSALES, 189, 54, 50, 10),
        RcAutoCheckBox(u"Aftermarket", IDC_EV_AFTERMARKET, 241, 54, 55, 10),
        RcGroupBox(u"Request", IDC_EV_REQUEST_GROUP, 5, 70, 310, 70),
        RcGroupBox(u"", IDC_EV_REQUEST_HOST, 10, 82, 300, 52),
        RcControl(u"", IDC_EV_RESPONSE_TABS, u"SysTabControl32", WS_TABSTOP, 5, 144, 310, 60),
        RcGroupBox(u"", IDC_EV_RESPONSE_HOST, 10, 160, 300, 40),
        hiddenFrame(IDC_EV_LIST_AREA, 5, 70, 310, 134),
    };
    // The spin has style 0, so no UDS_ flag gives it a buddy window or lets it write a number; its
    // owner must act on its notifications.
    static const AFX_DLGITEM request[] = {
        RcLText(u"PDU", IDC_EV_PDU_LABEL, 0, 0, 25, 12), RcEditText(IDC_EV_PDU, 25, 0, 255, 12),
        list(IDC_EV_REQUEST_PARAMS, 0, 14, 280, 36),
        RcControl(u"", IDC_EV_REQUEST_SPIN, u"msctls_updown32", 0, 282, 14, 10, 20),
    };
    static const AFX_DLGITEM response[] = {
        list(IDC_EV_RESPONSE_PARAMS, 0, 0, 280, 40),
        RcControl(u"", IDC_EV_RESPONSE_SPIN, u"msctls_updown32", 0, 282, 0, 10, 20),
    };
    struct Entry {
        UINT id;
        const AFX_DLGITEM* items;
        int count;
        short cx, cy;
    };
    // The height follows the lowest control: 190 where that ends at 187 or above, 195 where a
    // group ends at 190 or 191, and 208 for the service page, whose tabs end at 204. The count
    // must name the same array as the pointer before it.
    static const Entry entries[] = {
        {IDD_ECUVIEW_FUNCTIONALUNITS, units, AFX_DIALOG_ITEMS_COUNT(units), 320, 190},
        {IDD_ECUVIEW_FUNCTIONALUNIT, unit, AFX_DIALOG_ITEMS_COUNT(unit), 320, 190},
        {IDD_ECUVIEW_VARIANT, variant, AFX_DIALOG_ITEMS_COUNT(variant), 320, 195},
        {IDD_ECUVIEW_TABLE, table, AFX_DIALOG_ITEMS_COUNT(table), 320, 190},
        {IDD_ECUVIEW_ERRORMEMORY, errorMemory, AFX_DIALOG_ITEMS_COUNT(errorMemory), 320, 195},
        {IDD_ECUVIEW_SETOFDTCS, setOfDtcs, AFX_DIALOG_ITEMS_COUNT(setOfDtcs), 320, 190},
        {IDD_ECUVIEW_DTCGROUP, dtcGroup, AFX_DIALOG_ITEMS_COUNT(dtcGroup), 320, 190},
        {IDD_ECUVIEW_DTC, dtc, AFX_DIALOG_ITEMS_COUNT(dtc), 320, 195},
        {IDD_ECUVIEW_ENVDATASETS, envSets, AFX_DIALOG_ITEMS_COUNT(envSets), 320, 190},
        {IDD_ECUVIEW_ENVDATADESC, envDesc, AFX_DIALOG_ITEMS_COUNT(envDesc), 320, 190},
        {IDD_ECUVIEW_ENVDATA, envData, AFX_DIALOG_ITEMS_COUNT(envData), 320, 190},
        {IDD_ECUVIEW_DIAGSERVICE, service, AFX_DIALOG_ITEMS_COUNT(service), 320, 208},
        {IDD_ECUVIEW_REQUEST, request, AFX_DIALOG_ITEMS_COUNT(request), 295, 52},
        {IDD_ECUVIEW_RESPONSE, response, AFX_DIALOG_ITEMS_COUNT(response), 295, 42},
    };
    for (const Entry& e : entries)
        AfxRegisterDialogTemplate({e.id, u"", 0, 0, e.cx, e.cy, kPage, 0, nullptr, 8, e.items, e.count});
}
}  // namespace

// Every page registers its templates again when made: a test program may hold other tables under the same ids.
void linkEcuViewPageResources() { registerPageTemplates(); }

// Uses the same function as linkEcuViewPageResources, so a new template needs only its table and
// its line in entries to reach both.
AFX_RESOURCES(ecuview_page_resources) { registerPageTemplates(); }
