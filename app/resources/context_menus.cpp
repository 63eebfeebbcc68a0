// Menu resource 311: the program's context menus, one popup per kind, picked by position.
// The positions are fixed (callers take the popup by index), so every slot stays in place even while empty;
// each owner fills its own slot.
#include <iterator>

#include "app/resources/resource.h"
#include "editors/resources/editor_resource.h"
#include "platform/mfc/afxres.h"

namespace kelmot::res {

namespace {

// The editable lists' own commands.
constexpr UINT ID_LIST_NEW_ROW = 33257, ID_LIST_DELETE_ROWS = 33258, ID_LIST_GOTO_STRUCTURE_ = 33516,
               ID_LIST_GOTO_TABLEROW_ = 33517, ID_LIST_PROPERTIES_ = 33210;

const AFX_MENUITEM kContextMenus[] = {
    // 0: editable lists
    {0, MF_POPUP, 0, u"0) EditListCtrl"},
    {1, 0, ID_LIST_NEW_ROW, u"&New\tCtrl+W"},
    {1, 0, ID_LIST_DELETE_ROWS, u"&Delete\tCtrl+D"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, ID_EDIT_CUT_, u"Cut\tCtrl+X"},
    {1, 0, ID_EDIT_COPY_, u"Copy\tCtrl+C"},
    {1, 0, ID_EDIT_PASTE_, u"Paste\tCtrl+V"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, ID_LIST_UNDO, u"&Undo\tCtrl+Z"},
    {1, 0, ID_LIST_REDO, u"&Redo\tCtrl+Y"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, ID_COMPARE_TO_SELECTED, u"Compare to "},
    {1, 0, ID_SELECT_LEFT_COMPARE, u"Select left side to compare"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, ID_LIST_PROPERTIES_, u"&List Properties..."},
    // 1: Category Navigator (folder menus, item menus)
    {0, MF_POPUP, 0, u"1) LocationTree"},
    {1, 0, ID_EDIT_FIND_, u"&Find..."},
    // 2: Data Navigator (folder menus, item menus)
    {0, MF_POPUP, 0, u"2) ItemTree"},
    {1, 0, ID_NEW_DATA, u"N&ew data..."},
    // 3: output area
    {0, MF_POPUP, 0, u"3) Output"},
    {1, 0, ID_CLEAN_OUTPUT, u"Clean output area"},
    // 4: other windows of the property pane
    {0, MF_POPUP, 0, u"4) Pane"},
    {1, 0, ID_EDIT_COPY_, u"&Copy"},
    // 5: general menu
    {0, MF_POPUP, 0, u"5) General"},
    {1, 0, ID_COMPARE_TO_SELECTED, u"Compare to selected object"},
    // 6: reference fields
    {0, MF_POPUP, 0, u"6) CRefEdit"},
    {1, 0, kelmot::editors::ID_REF_SELECT, u"&Select"},
    {1, 0, kelmot::editors::ID_REF_CLEAR, u"&Clear"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, kelmot::editors::ID_REF_GO_TO_ORIGIN, u"&Go to origin\tCtrl+G"},
    {1, 0, kelmot::editors::ID_REF_GO_TO, u"Go to\tCtrl+Shift+G"},
    // 7: trees inside a page
    {0, MF_POPUP, 0, u"7) Tree"},
    {1, 0, ID_EDIT_COPY_, u"&Copy"},
    // 8: bar context menu of the main frame
    {0, MF_POPUP, 0, u"Toolbars"},
    {1, 0, ID_VIEW_TB_STANDARD, u"Standard"},
    {1, 0, ID_VIEW_TB_EDIT, u"Edit"},
    {1, 0, ID_VIEW_TB_VIEW, u"View"},
    {1, 0, ID_VIEW_TB_WIZARD, u"Wizard"},
    {1, 0, ID_VIEW_TB_CHECK, u"Check"},
    {1, 0, ID_VIEW_TB_EXTRAS, u"Extras"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, ID_VIEW_OUTPUT, u"Output area"},
    {1, 0, ID_VIEW_DESCRIPTION, u"Description area"},
    // 9: ECU-View tree
    {0, MF_POPUP, 0, u"9) EcuViewTree"},
    // 10: comparam trees
    {0, MF_POPUP, 0, u"10) ComparamTree"},
    // 11: table-row reference lists under the second authoring rule set
    {0, MF_POPUP, 0, u"11) TablerowRefControl"},
    {1, 0, ID_LIST_NEW_ROW, u"&New\tCtrl+W"},
    {1, 0, ID_LIST_DELETE_ROWS, u"&Delete\tCtrl+D"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, ID_EDIT_COPY_, u"Copy\tCtrl+C"},
    {1, 0, ID_EDIT_PASTE_, u"Paste...\tCtrl+V"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, ID_LIST_UNDO, u"&Undo\tCtrl+Z"},
    {1, 0, ID_LIST_REDO, u"&Redo\tCtrl+Y"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, ID_LIST_GOTO_STRUCTURE_, u"Go to Structure"},
    {1, 0, ID_LIST_GOTO_TABLEROW_, u"Go to TableRow"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, ID_LIST_PROPERTIES_, u"&List Properties..."},
    // 12: reserved
    {0, MF_POPUP, 0, u"12)"},
    // 13: value trees
    {0, MF_POPUP, 0, u"13) BaseValueTreeCtrl"},
    // 14: element lists of the ECU-View
    {0, MF_POPUP, 0, u"14)"},
    {1, 0, 32786, u"&New"},
    {1, 0, 32787, u"&Delete"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, ID_EDIT_CUT_, u"Cut"},
    {1, 0, ID_EDIT_COPY_, u"Copy"},
    {1, 0, ID_EDIT_PASTE_, u"Paste"},
    // 15: text-table values
    {0, MF_POPUP, 0, u"15) ValueTextTable"},
    {1, 0, kelmot::editors::ID_TEXTTABLE_CLEAR, u"&Clear"},
};

}  // namespace

void registerContextMenus() {
  AfxRegisterMenu(IDR_CONTEXT_MENUS, kContextMenus, static_cast<int>(std::size(kContextMenus)));
}

}  // namespace kelmot::res
