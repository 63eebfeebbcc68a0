// A list's rows as the author reads and selects them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/EditListControl.h"
#include "tests/support/kelmot_test_support.h"

namespace kelmot::test {

// The texts of column c, top to bottom.
inline std::vector<std::string> listColumn(CEditListControl& list, int c) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(utf8(list.GetItemText(i, c)));
  return out;
}

// Selects count rows from first on, as the author does with Shift+Down; their column-0 texts.
inline std::vector<std::string> selectListRows(CEditListControl& list, int first, int count) {
  list.SetFocus();
  list.setCurrentRow(first);
  for (int i = 1; i < count; ++i) pressKey(&list, Qt::Key_Down, Qt::ShiftModifier);
  std::vector<std::string> out;
  for (int r = first; r < first + count; ++r) out.push_back(utf8(list.GetItemText(r, 0)));
  return out;
}

// A cell typed into as the author does: the cell's editor opened, the text, the editor closed.
inline void typeCell(CEditListControl& list, int row, int column, const char16_t* text) {
  ASSERT_TRUE(list.selectCellOf(list.getRowObject(row).get(), column)) << row << "/" << column;
  list.startCellEdit();
  ASSERT_TRUE(list.isEditing()) << row << "/" << column;
  list.getColumnData(column)->editor->SetWindowText(text);
  list.endEdit(true);
}

}  // namespace kelmot::test
