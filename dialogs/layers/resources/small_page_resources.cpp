// Templates of the info component, parent reference, base-variant pattern and ECU group pages.
#include "dialogs/layers/resources/small_page_resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

// The body is empty because the reference is what counts: a call from elsewhere makes the linker
// take this object out of a static library, and the template registrations below come with it.
void linkSmallPageResources() {}

namespace {
// WS_CHILD and DS_CONTROL make the template a page inside another window, not a window of its own.
// DS_SETFONT has to stay as long as the templates name a font and size.
constexpr DWORD kPage = DS_SETFONT | DS_CONTROL | WS_CHILD;
// Lets the Tab key move from the host window into the controls of the page.
constexpr DWORD kPageEx = WS_EX_CONTROLPARENT;
constexpr LPCTSTR kFont = u"MS Sans Serif";
// With LVS_OWNERDRAWFIXED the list does not paint its rows itself; its owner gets WM_DRAWITEM for
// them. The style takes effect in report view, so LVS_REPORT belongs with it.
constexpr DWORD kList = LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;

constexpr AFX_DLGITEM namingFrame(short cx) {
    return RcLText(u"", IDC_SMALL_NAMING_FRAME, 0, 0, cx, 60);
}
constexpr AFX_DLGITEM list(int id, short x, short y, short cx, short cy) {
    return RcControl(u"", id, u"SysListView32", kList, x, y, cx, cy);
}
}  // namespace

AFX_RESOURCES(small_page_resources) {
    // The array is static so that the pointer given to the registration stays valid after this
    // block ends. Lists sit 5 units inside their group and 12 below its top: the group at 7,102
    // sized 471 by 113 gives a list at 12,114 sized 461 by 96.
    static const AFX_DLGITEM infoItems[] = {
        namingFrame(485),
        RcGroupBox(u"ComponentType", IDC_INFO_TYPE_GROUP, 7, 66, 160, 32),
        RcComboBox(IDC_INFO_TYPE, 12, 78, 150, 100, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
        RcGroupBox(u"MatchingComponents", IDC_INFO_MATCHING_GROUP, 7, 102, 471, 113),
        list(IDC_INFO_MATCHING, 12, 114, 461, 96),
    };
    AfxRegisterDialogTemplate({IDD_INFO_COMPONENT, u"", 0, 0, 485, 222, kPage, kPageEx, kFont, 8, infoItems,
                               AFX_DIALOG_ITEMS_COUNT(infoItems)});

    // Two rows of groups; the layout rules give them their sizes.
    static const AFX_DLGITEM parentItems[] = {
        RcGroupBox(u"Not Inherited Diagnostic Communication", IDC_PARENT_DIAGCOMM_GROUP, 5, 5, 160, 150),
        list(IDC_PARENT_DIAGCOMMS, 10, 17, 150, 133),
        RcGroupBox(u"Not Inherited Variable", IDC_PARENT_VARIABLE_GROUP, 170, 5, 160, 150),
        list(IDC_PARENT_VARIABLES, 175, 17, 150, 133),
        RcGroupBox(u"Not Inherited GloblaNegativeRespose", IDC_PARENT_NEGRESPONSE_GROUP, 335, 5, 175, 150),
        list(IDC_PARENT_NEGRESPONSES, 340, 17, 165, 133),
        RcGroupBox(u"Not Inherited Table", IDC_PARENT_TABLE_GROUP, 5, 160, 160, 160),
        list(IDC_PARENT_TABLES, 10, 172, 150, 143),
        RcGroupBox(u"Not Inherited Base-DOP", IDC_PARENT_DOP_GROUP, 170, 160, 160, 160),
        list(IDC_PARENT_DOPS, 175, 172, 150, 143),
    };
    AfxRegisterDialogTemplate({IDD_PARENT_REF, u"", 0, 0, 515, 326, kPage, kPageEx, kFont, 8, parentItems,
                               AFX_DIALOG_ITEMS_COUNT(parentItems)});

    // The up-down control has no UDS_AUTOBUDDY, so its place comes from the coordinates alone: it
    // covers x 5 to 15, and the list starts at 15 and touches it.
    static const AFX_DLGITEM patternItems[] = {
        RcControl(u"", IDC_PATTERN_SPIN, u"msctls_updown32", UDS_ARROWKEYS, 5, 5, 10, 208),
        list(IDC_PATTERN_PARAMETERS, 15, 5, 258, 208),
    };
    AfxRegisterDialogTemplate({IDD_BASE_VARIANT_PATTERN, u"", 0, 0, 278, 218, kPage, kPageEx, kFont, 8, patternItems,
                               AFX_DIALOG_ITEMS_COUNT(patternItems)});

    static const AFX_DLGITEM groupItems[] = {
        namingFrame(453),
        RcGroupBox(u"GroupMembers", IDC_GROUP_MEMBERS_GROUP, 7, 66, 439, 244),
        list(IDC_GROUP_MEMBERS, 12, 78, 429, 227),
    };
    AfxRegisterDialogTemplate({IDD_ECU_GROUP, u"", 0, 0, 453, 317, kPage, kPageEx, kFont, 8, groupItems,
                               AFX_DIALOG_ITEMS_COUNT(groupItems)});
}
