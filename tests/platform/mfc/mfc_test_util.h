// Windows that record what reaches them, shared by the window-layer tests.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxwin.h"
#include "tests/support/kelmot_test_support.h"

namespace mfctest {

std::string codeName(UINT code);
std::string join(const std::vector<std::string>& v);

// A plain top-level window whose map logs every control notification as "CODE:id".
class LogFrame : public CWnd {
 public:
  std::vector<std::string> log;
  BOOL CreateTop(int w = 400, int h = 300);
  void note(const std::string& s) { log.push_back(s); }
  std::string take() {
    std::string s = join(log);
    log.clear();
    return s;
  }

 protected:
  afx_msg void OnAnyCommand(UINT id);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()
};

}  // namespace mfctest
