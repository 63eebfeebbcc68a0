// What the element panels' lists share: one call per column with its cell editor, the focus
// test of the New and Delete commands, and the selected rows taken from the last to the first.
#pragma once

#include <vector>

#include "lists/EditListControl.h"

// Appends column (its id is the next index) with its caption and cell editor; the list owns the
// editor from now on. Reference lists' columns pass readOnly and the grey background.
void addEditorColumn(CEditListControl& list, const char16_t* caption, CWnd* editor, int type = kColSupplied,
                     bool readOnly = false, bool hidden = false, COLORREF back = 0xFFFFFF);
// The background of the columns of lists whose rows are edited elsewhere.
constexpr COLORREF kReferenceListBack = 0xE0E0E0;

class DbManager;
// Columns 0 to 3 of a list of named rows: shortName (the list owns it), LONG-NAME, its TI
// (hidden under the Ravelle rule set) and DESC. A reference list's cells are read-only and grey.
void addNameColumns(CEditListControl& list, CWnd* shortName, bool readOnly, DbManager* manager, bool reference);

// Whether the list (or one of its cell editors) has the focus and the list is visible.
bool listHasFocus(CEditListControl& list);
// The selected rows (the current row when none is selected), highest index first.
std::vector<int> rowsFromLastToFirst(CEditListControl& list);
