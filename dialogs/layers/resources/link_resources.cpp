// Dialog templates of the comparam reference value pages and the logical link page.
#include "dialogs/layers/resources/link_resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

void linkLinkPageResources() {}

namespace {
constexpr DWORD kPage = DS_SETFONT | DS_CONTROL | WS_CHILD;
constexpr DWORD kPageEx = WS_EX_CONTROLPARENT;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kList = LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
constexpr LPCTSTR kFont = u"MS Sans Serif";

constexpr AFX_DLGITEM frame(int id, short x, short y, short cx, short cy) { return RcLText(u"", id, x, y, cx, cy); }
constexpr AFX_DLGITEM listView(int id, short x, short y, short cx, short cy) {
    return RcControl(u"", id, u"SysListView32", kList, x, y, cx, cy);
}
}  // namespace

AFX_RESOURCES(link_page_resources) {
    // The simple value page: naming across the top, value and the two references in one row, the
    // referenced comparam's DOP below the value.
    static const AFX_DLGITEM valueItems[] = {
        frame(IDC_REF_NAMING_FRAME, 0, 0, 500, 60),
        RcGroupBox(u"Value", IDC_REF_VALUE_GROUP, 5, 65, 190, 34),
        RcEditText(IDC_REF_VALUE, 10, 78, 180, 12, kEdit),
        RcGroupBox(u"Protocol Reference", IDC_REF_PROTOCOL_GROUP, 200, 65, 140, 34),
        RcEditText(IDC_REF_PROTOCOL, 205, 78, 130, 12, kEdit),
        RcGroupBox(u"Prot-Stack Reference", IDC_REF_PROT_STACK_GROUP, 345, 65, 145, 34),
        RcEditText(IDC_REF_PROT_STACK, 350, 78, 135, 12, kEdit),
        frame(IDC_REF_DOP_FRAME, 5, 109, 490, 180),
    };
    AfxRegisterDialogTemplate({IDD_COMPARAM_VALUE, u"", 0, 0, 500, 300, kPage, kPageEx, kFont, 8, valueItems,
                               AFX_DIALOG_ITEMS_COUNT(valueItems)});

    // The complex value page: the value tree at the left, the two references beside it.
    static const AFX_DLGITEM complexItems[] = {
        frame(IDC_REF_NAMING_FRAME, 0, 0, 500, 60),
        frame(IDC_REF_VALUE_FRAME, 5, 65, 240, 225),
        RcGroupBox(u"Protocol Reference", IDC_REF_PROTOCOL_GROUP, 250, 65, 240, 34),
        RcEditText(IDC_REF_PROTOCOL, 255, 78, 230, 12, kEdit),
        RcGroupBox(u"Prot-Stack Reference", IDC_REF_PROT_STACK_GROUP, 250, 104, 240, 34),
        RcEditText(IDC_REF_PROT_STACK, 255, 117, 230, 12, kEdit),
    };
    AfxRegisterDialogTemplate({IDD_COMPLEX_COMPARAM_VALUE, u"", 0, 0, 500, 300, kPage, kPageEx, kFont, 8,
                               complexItems, AFX_DIALOG_ITEMS_COUNT(complexItems)});

    // The logical link page: naming, type and semantic, the vehicle link and prot-stack fields
    // beside the layer references, then the tabs over the four lists.
    static const AFX_DLGITEM linkItems[] = {
        frame(IDC_LINK_NAMING_FRAME, 0, 0, 501, 60),
        RcGroupBox(u"Type", IDC_LINK_TYPE_GROUP, 5, 65, 170, 34),
        RcComboBox(IDC_LINK_TYPE, 10, 78, 160, 80, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        RcGroupBox(u"Semantic", IDC_LINK_SEMANTIC_GROUP, 180, 65, 316, 34),
        RcEditText(IDC_LINK_SEMANTIC, 185, 78, 306, 12, kEdit),
        RcGroupBox(u"PhysicalVehicleLink", IDC_LINK_VEHICLE_LINK_GROUP, 5, 104, 170, 34),
        RcEditText(IDC_LINK_VEHICLE_LINK, 10, 117, 160, 12, kEdit),
        RcGroupBox(u"Prot-Stack Reference", IDC_LINK_PROT_STACK_GROUP, 5, 143, 170, 34),
        RcEditText(IDC_LINK_PROT_STACK, 10, 156, 160, 12, kEdit),
        RcGroupBox(u"DiagLayerStructure", IDC_LINK_STRUCTURE_FRAME, 180, 104, 316, 73),
        RcControl(u"", IDC_LINK_TABS, u"SysTabControl32", WS_TABSTOP, 5, 182, 491, 14),
        listView(IDC_LINK_GATEWAYS, 5, 196, 491, 102),
        listView(IDC_LINK_COMPARAMS, 5, 196, 491, 102),
        listView(IDC_LINK_COMPLEX_COMPARAMS, 5, 196, 295, 102),
        frame(IDC_LINK_VALUE_FRAME, 305, 196, 191, 102),
        listView(IDC_LINK_ECU_PROXIES, 5, 196, 491, 102),
    };
    AfxRegisterDialogTemplate({IDD_LOGICAL_LINK, u"", 0, 0, 501, 308, kPage, kPageEx, kFont, 8, linkItems,
                               AFX_DIALOG_ITEMS_COUNT(linkItems)});
}
