// The template of the element-properties window.
#include <iterator>

#include "dialogs/admin/resources/resource.h"
#include "platform/mfc/afxbars.h"
#include "platform/mfc/afxres.h"

namespace {
// A disabled group box gets no focus or mouse input, and without WS_VISIBLE it is created hidden,
// so code has to show a frame before anything placed in it can be seen.
constexpr DWORD kFrame = WS_CHILD | BS_GROUPBOX | WS_DISABLED;
// The raw rows are positional: window class, id, text, x, y, width, height, style, extended style.
// The Rc helpers take text and id first, and RcControl takes its style before the coordinates.
// Positions are dialog units, which scale with the template's font, not pixels.
constexpr AFX_DLGITEM kItems[] = {
    RcControl(u"Tab1", IDC_ATOM_TABS, u"SysTabControl32", WS_VISIBLE | WS_TABSTOP | TCS_HOTTRACK, 4, 3, 286, 16,
              WS_EX_TRANSPARENT),
    RcLText(u"No properties available", IDC_ATOM_NO_PROPERTIES, 45, 33, 78, 13, WS_VISIBLE | WS_GROUP),
    // The page frames start hidden.
    {u"BUTTON", IDC_ATOM_SDG_FRAME, u"", 19, 58, 81, 50, kFrame, WS_EX_TRANSPARENT},
    {u"BUTTON", IDC_ATOM_ADMIN_FRAME, u"", 148, 64, 83, 44, kFrame, WS_EX_TRANSPARENT},
    {u"BUTTON", IDC_ATOM_COMPANY_FRAME, u"", 45, 121, 97, 43, kFrame, WS_EX_TRANSPARENT},
    {u"BUTTON", IDC_ATOM_PROJECT_FRAME, u"", 169, 121, 83, 44, kFrame, WS_EX_TRANSPARENT},
};
// DS_CONTROL makes the dialog behave as part of its parent, so the Tab key walks into its
// controls. There is no WS_VISIBLE here, so a panel stays hidden until its host shows it.
constexpr DWORD kChildPanel = WS_CHILD | DS_CONTROL | DS_SETFONT;
// The tree ends at x 124 and the two frames begin at 128. Both frames cover the same rectangle,
// 128 to 288 across and 4 to 154 down, so moving or resizing one means doing the same to the
// other. The spin has no UDS_AUTOBUDDY and therefore picks no neighbour as its buddy by itself.
constexpr AFX_DLGITEM kSdgPage[] = {
    RcControl(u"Spin1", IDC_SDG_SPIN, u"msctls_updown32", WS_VISIBLE | UDS_ARROWKEYS, 2, 4, 10, 28),
    RcControl(u"Tree1", IDC_SDG_TREE, u"SysTreeView32",
              WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                  TVS_SHOWSELALWAYS | TVS_NOTOOLTIPS,
              14, 4, 110, 150),
    {u"BUTTON", IDC_SDG_FRAME, u"", 128, 4, 160, 150, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0},
    {u"BUTTON", IDC_SD_FRAME, u"", 128, 4, 160, 150, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0},
};
// IDC_SI_GROUP and IDC_SI_EDIT appear again in kSdPanel. Control ids need to be unique only within
// one dialog, so look these up through the panel that owns them, not through the page.
constexpr AFX_DLGITEM kSdgContent[] = {
    RcLText(u"SdgCaption", IDC_SDG_ORIGIN, 4, 4, 150, 10, WS_VISIBLE),
    {u"BUTTON", IDC_SDG_CAPTION_FRAME, u"", 4, 16, 152, 94, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0},
    RcGroupBox(u"SI", IDC_SI_GROUP, 4, 114, 152, 30, WS_VISIBLE),
    RcEditText(IDC_SI_EDIT, 10, 126, 140, 12, WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
};
// The three groups repeat every 34 units (tops at 4, 38 and 72), each 30 high with its edit 12
// below the top. The last one ends at 102, inside the panel's height of 110; a fourth would need a
// taller template.
constexpr AFX_DLGITEM kSdPanel[] = {
    RcGroupBox(u"SI", IDC_SI_GROUP, 4, 4, 152, 30, WS_VISIBLE),
    RcEditText(IDC_SI_EDIT, 10, 16, 140, 12, WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
    RcGroupBox(u"Content", IDC_CONTENT_GROUP, 4, 38, 152, 30, WS_VISIBLE),
    RcEditText(IDC_CONTENT_EDIT, 10, 50, 140, 12, WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
    RcGroupBox(u"TI", IDC_TI_GROUP, 4, 72, 152, 30, WS_VISIBLE),
    RcEditText(IDC_TI_EDIT, 10, 84, 140, 12, WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
};
// IDC_XHTML_PLACE is an empty bordered static from 10,12 to 310,148, inside the group. The TI row
// lies below the group beside the buttons, so the group's area does not depend on it. IDOK and
// IDCANCEL are the ids that CDialog routes to OnOK and OnCancel without message map entries.
constexpr AFX_DLGITEM kXhtmlDesc[] = {
    RcGroupBox(u"Description", IDC_XHTML_GROUP, 5, 0, 310, 154, WS_VISIBLE),
    RcLText(u"", IDC_XHTML_PLACE, 10, 12, 300, 136, WS_VISIBLE | WS_BORDER),
    RcLText(u"TI:", IDC_XHTML_TI_LABEL, 5, 164, 14, 8, WS_VISIBLE),
    RcEditText(IDC_XHTML_TI, 20, 162, 170, 12, WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
    RcDefPushButton(u"OK", IDOK, 200, 161, 50, 14, WS_VISIBLE | WS_TABSTOP),
    RcPushButton(u"Cancel", IDCANCEL, 256, 161, 50, 14, WS_VISIBLE | WS_TABSTOP),
};
// Close carries IDOK and is the default button, so Enter ends the dialog through OnOK. There is no
// Cancel button, yet Escape and the caption's close box still send IDCANCEL. LVS_SINGLESEL keeps
// the selection to one row at most.
constexpr AFX_DLGITEM kEditRoles[] = {
    RcControl(u"List1", IDC_ROLES_LIST, u"SysListView32",
              WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 7, 7, 250, 110),
    RcEditText(IDC_ROLE_EDIT, 7, 122, 250, 12, WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
    RcPushButton(u"&New", IDC_ROLE_NEW, 7, 140, 50, 14, WS_VISIBLE | WS_TABSTOP),
    RcPushButton(u"&Delete", IDC_ROLE_DELETE, 62, 140, 50, 14, WS_VISIBLE | WS_TABSTOP),
    RcDefPushButton(u"&Close", IDOK, 207, 140, 50, 14, WS_VISIBLE | WS_TABSTOP),
};
// The frame is visible but disabled, so it shows its border without taking input. It ends at y
// 165, and the button row starts at 172.
constexpr AFX_DLGITEM kDocInfoSdgs[] = {
    {u"BUTTON", IDC_DOC_INFO_SDG_FRAME, u"", 5, 5, 330, 160, WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_GROUPBOX, 0},
    RcDefPushButton(u"&Close", IDOK, 10, 172, 50, 14, WS_VISIBLE | WS_TABSTOP),
    RcPushButton(u"&New", IDC_DOC_INFO_SDG_NEW, 124, 172, 50, 14, WS_VISIBLE | WS_TABSTOP),
    RcPushButton(u"&Delete", IDC_DOC_INFO_SDG_DELETE, 185, 172, 50, 14, WS_VISIBLE | WS_TABSTOP),
};
// Shared by the lists of the admin data and company data pages, so a change shows on both. Without
// LVS_SINGLESEL these lists allow several selected rows.
constexpr DWORD kGridStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
// Each list sits 5 units inside its group at the sides and bottom and 12 below its top, which
// leaves room for the caption. DocRevision, for example, is 170 x 75 at 5,5, so its list is 160 x
// 58 at 10,17 and ends at 75, 5 above the group's end at 80.
constexpr AFX_DLGITEM kAdminData[] = {
    RcGroupBox(u"DocRevision", IDC_DOC_REVISION_GROUP, 5, 5, 170, 75, WS_VISIBLE),
    RcControl(u"List1", IDC_DOC_REVISION_LIST, u"SysListView32", kGridStyle, 10, 17, 160, 58),
    RcGroupBox(u"Modification", IDC_MODIFICATION_GROUP, 5, 85, 85, 70, WS_VISIBLE),
    RcControl(u"List2", IDC_MODIFICATION_LIST, u"SysListView32", kGridStyle, 10, 97, 75, 53),
    RcGroupBox(u"CompanyRevisionInfo", IDC_REVISION_INFO_GROUP, 95, 85, 80, 70, WS_VISIBLE),
    RcControl(u"List3", IDC_REVISION_INFO_LIST, u"SysListView32", kGridStyle, 100, 97, 70, 53),
    RcGroupBox(u"Language", IDC_LANGUAGE_GROUP, 180, 5, 105, 32, WS_VISIBLE),
    RcEditText(IDC_LANGUAGE_EDIT, 185, 17, 95, 12, WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
    RcGroupBox(u"CompanyDocInfo", IDC_DOC_INFO_GROUP, 180, 42, 105, 113, WS_VISIBLE),
    RcControl(u"List4", IDC_DOC_INFO_LIST, u"SysListView32", kGridStyle, 185, 54, 95, 96),
};
// The insets are those of kAdminData. The right column's groups run from 5 to 77 and from 82 to
// 155, so the lower one ends level with the CompanyData group; keep the sum when changing one
// height.
constexpr AFX_DLGITEM kCompanyData[] = {
    RcGroupBox(u"CompanyData", IDC_COMPANY_GROUP, 5, 5, 95, 150, WS_VISIBLE),
    RcControl(u"List1", IDC_COMPANY_LIST, u"SysListView32", kGridStyle, 10, 17, 85, 133),
    RcGroupBox(u"TeamMember", IDC_TEAM_MEMBER_GROUP, 105, 5, 180, 72, WS_VISIBLE),
    RcControl(u"List2", IDC_TEAM_MEMBER_LIST, u"SysListView32", kGridStyle, 110, 17, 170, 55),
    RcGroupBox(u"RelatedDoc", IDC_RELATED_DOC_GROUP, 105, 82, 180, 73, WS_VISIBLE),
    RcControl(u"List3", IDC_RELATED_DOC_LIST, u"SysListView32", kGridStyle, 110, 94, 170, 56),
};
// The toolbar strip: Pin, Pin pinned, Help, New, Delete.
const char* const toolbarStripXpm[] = {
    "80 15 5 1", ". c None", "# c #404040", "r c #C00000", "b c #1F4E9E", "w c #FFFFFF",
    "................................................................................",
    ".....................######..........######.......#########.....................",
    "........##...........#rrrr#.........##bbbb##......#wwwwwww##......rr.......rr...",
    "........#r#..........#rrrr#........##bb..bb##.....#wwwwwww#w#.....rrr.....rrr...",
    "........#rr#.........#rrrr#........#bb....bb#.....#wwwwwww####.....rrr...rrr....",
    "...######rrr#........#rrrr#...............bb#.....#wwwwwwwwww#......rrr.rrr.....",
    "...#rrrrrrrrr#.....##########............bb##.....#wwwwwwwwww#.......rrrrr......",
    "####rrrrrrrrrr#....#rrrrrrrr#...........bb##......#wwwwwwwwww#........rrr.......",
    "...#rrrrrrrrr#.....##########..........bb##.......#wwwwwwwwww#.......rrrrr......",
    "...######rrr#..........##..............bb#........#wwwwwwwwww#......rrr.rrr.....",
    "........#rr#...........##..............###........#wwwwwwwwww#.....rrr...rrr....",
    "........#r#............##.........................#wwwwwwwwww#....rrr.....rrr...",
    "........##.............##..............bb#........#wwwwwwwwww#....rr.......rr...",
    "........................#..............bb#........############..................",
    ".......................................###......................................",
};
}  // namespace

// Empty on purpose: a linker leaves out a static library's object file when nothing refers to it,
// and this symbol gives callers something to refer to.
void linkAdminDialogResources() {}

// The tables handed over here have static storage, so their pointers stay good after the block has
// run. Item counts come from std::size, so a row added to a table needs no second edit.
AFX_RESOURCES(admin_dialogs) {
  // The strip is 80 pixels wide and 15 high with one character per pixel, which gives five cells
  // of 16. A new image has to widen every row by 16 characters and the width in the header row
  // with them.
  AfxRegisterBitmapXpm(IDB_ATOM_TOOLBAR, toolbarStripXpm);
  // Four commands stand against five images, because the pinned Pin has no command of its own.
  // From Help on, button and image numbers differ by one: Help is button 1 but image 2.
  static const UINT toolbarButtons[] = {IDC_ATOM_PIN, IDC_ATOM_HELP, IDC_ATOM_NEW, IDC_ATOM_DELETE};
  // Toolbar and bitmap share one id, as MFC's LoadToolBar expects when it loads both by a single
  // id.
  AfxRegisterToolBar(IDB_ATOM_TOOLBAR, toolbarButtons, static_cast<int>(std::size(toolbarButtons)), IDB_ATOM_TOOLBAR);
  // The strings are keyed by command id, the MFC convention for finding a command's text.
  AfxRegisterString(IDC_ATOM_PIN, u"Pin the dialog");
  AfxRegisterString(IDC_ATOM_HELP, u"Help");
  AfxRegisterString(IDC_ATOM_NEW, u"New");
  AfxRegisterString(IDC_ATOM_DELETE, u"Delete");
  // WS_EX_TOOLWINDOW gives a narrow caption and keeps the window off the taskbar; WS_THICKFRAME
  // lets the user resize it.
  AfxRegisterDialogTemplate({IDD_ATOM_DOCU, u"Element properties", 0, 0, 294, 183,
                             WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, WS_EX_TOOLWINDOW, u"MS Sans Serif", 8,
                             kItems, static_cast<int>(std::size(kItems))});
  AfxRegisterDialogTemplate({IDD_SDG_PAGE, u"", 0, 0, 292, 158, kChildPanel, 0, u"MS Sans Serif", 8, kSdgPage,
                             static_cast<int>(std::size(kSdgPage))});
  // At 160 x 150 this panel has exactly the size of the frames in kSdgPage, so the two sizes
  // belong together.
  AfxRegisterDialogTemplate({IDD_SDG_CONTENT, u"", 0, 0, 160, 150, kChildPanel, 0, u"MS Sans Serif", 8, kSdgContent,
                             static_cast<int>(std::size(kSdgContent))});
  AfxRegisterDialogTemplate({IDD_XHTML_DESC, u"Please enter your  description", 0, 0, 320, 180,
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT, 0,
                             u"MS Sans Serif", 8, kXhtmlDesc, static_cast<int>(std::size(kXhtmlDesc))});
  // Without WS_THICKFRAME this dialog keeps its size, unlike the description and SDG dialogs.
  AfxRegisterDialogTemplate({IDD_EDIT_ROLES, u"Edit Roles", 0, 0, 264, 161,
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, u"MS Sans Serif", 8,
                             kEditRoles, static_cast<int>(std::size(kEditRoles))});
  AfxRegisterDialogTemplate({IDD_DOC_INFO_SDGS, u"  CompanyDocInfo SDGs ", 0, 0, 340, 192,
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, 0, u"MS Sans Serif", 8,
                             kDocInfoSdgs, static_cast<int>(std::size(kDocInfoSdgs))});
  // The admin and company pages are both 290 x 160, and their groups end 5 units short of the
  // right and lower edges.
  AfxRegisterDialogTemplate({IDD_ADMIN_DATA, u"", 0, 0, 290, 160, kChildPanel, 0, u"MS Sans Serif", 8, kAdminData,
                             static_cast<int>(std::size(kAdminData))});
  AfxRegisterDialogTemplate({IDD_COMPANY_DATA, u"", 0, 0, 290, 160, kChildPanel, 0, u"MS Sans Serif", 8, kCompanyData,
                             static_cast<int>(std::size(kCompanyData))});
  AfxRegisterDialogTemplate({IDD_SD_PANEL, u"", 0, 0, 160, 110, kChildPanel, 0, u"MS Sans Serif", 8, kSdPanel,
                             static_cast<int>(std::size(kSdPanel))});
}
