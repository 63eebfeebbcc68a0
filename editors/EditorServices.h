// What the field editors ask of the lists, the reference selection and the documentation
// dialogs, which are built above this layer: each service is installed by its owner at start-up
// (and by tests with doubles); unset, it answers "none" and does nothing.
#pragma once

#include <functional>
#include <vector>

#include "platform/orvadb/types.h"

class CBitmap;
class CEditListControl;
class CMenu;
class CWnd;
class DbManager;

struct EditorServices {
    // The editable element list: its selected rows (ascending), a row's object (borrowed, null
    // when none) and the object a column edits for a row object.
    std::function<void(CEditListControl*, std::vector<int>&)> getSelectedRows;
    std::function<ODBObject*(CEditListControl*, int)> getRowObject;
    std::function<ODBObjectPtr(CEditListControl*, ODBObject*, unsigned)> getCellObject;
    // The modal XHTML description dialog over a DESC.
    std::function<void(ODBObject* description, bool readOnly, DbManager*)> editDescription;
    // The main frame's toolbar images on the items of a context menu; the caller deletes the
    // bitmaps after the menu has closed.
    std::function<void(CMenu*, std::vector<CBitmap*>&)> setMenuItemBitmaps;
    // The modal role dialog "Edit Roles ..." over an element's ROLES; true after OK. Read-only
    // (the opening field's state) shows the roles and changes nothing.
    std::function<bool(ODBObject* element, DbManager*, bool readOnly)> editRolesList;
    // The modal SDG dialog of a COMPANY-DOC-INFO; read-only (the opening cell's state) changes
    // nothing.
    std::function<void(ODBObject* docInfo, DbManager*, bool readOnly)> editCompanyDocInfoSdgs;
    // The COMPARAM-SPECs ticked (check state 1) in the location page that holds the field, in
    // list order; none outside such a page.
    std::function<std::vector<ODBObjectPtr>(CWnd* field)> checkedComparamSpecs;
};
EditorServices& editorServices();
