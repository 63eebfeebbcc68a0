// A tool-tip control: texts shown while the pointer rests on the windows added as its tools.
// Its own header, so that the few windows with tool tips are all that include it.
#pragma once

#include <vector>

#include "platform/mfc/afxwin.h"

class CToolTipCtrl {
 public:
  // The control belongs to parent; it shows nothing until tools are added.
  BOOL Create(CWnd* parent, DWORD style = 0);
  BOOL AddTool(CWnd* tool, LPCTSTR text);
  void DelTool(CWnd* tool);
  // An inactive control keeps its tools and their texts but shows none of them.
  void Activate(BOOL activate);
  // The text of the tool, empty for a window that is none of its tools.
  CString GetText(CWnd* tool) const;
  int GetToolCount() const { return static_cast<int>(m_tools.size()); }

 private:
  struct Tool {
    HWND window;
    CString text;
  };
  void apply(const Tool& tool) const;

  HWND m_parent = nullptr;
  bool m_active = true;
  std::vector<Tool> m_tools;
};
