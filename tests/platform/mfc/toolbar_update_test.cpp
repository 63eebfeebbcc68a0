// A toolbar button's state after the frame's update pass: the state the handlers end with, and
// no change of the button when a pass ends where it began (each change wakes the idle loop).
#include <gtest/gtest.h>

#include <QAction>

#include "platform/mfc/afxbars.h"
#include "platform/mfc/afxres.h"
#include "tests/platform/mfc/mfc_test_util.h"

namespace {

constexpr UINT ID_TOGGLED = 33301;

class UpdateFrame : public CFrameWnd {
 public:
  CToolBar bar;
  // What the handler does in one pass: each entry an Enable (>= 0) or a SetCheck (-1 - state).
  std::vector<int> steps;

  BOOL Build() {
    if (!Create(nullptr, u"Updates")) return FALSE;
    static const UINT buttons[] = {ID_TOGGLED};
    return bar.CreateEx(this) && bar.SetButtons(buttons, 1);
  }

 protected:
  afx_msg void OnToggled() {}
  afx_msg void OnUpdateToggled(CCmdUI* ui) {
    for (int s : steps) {
      if (s >= 0) ui->Enable(s);
      else ui->SetCheck(-1 - s);
    }
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(UpdateFrame, CFrameWnd)
  ON_COMMAND(ID_TOGGLED, OnToggled)
  ON_UPDATE_COMMAND_UI(ID_TOGGLED, OnUpdateToggled)
END_MESSAGE_MAP()

TEST(ToolbarUpdate, AButtonChangesOnlyWhenAPassEndsInAnotherState) {
  auto* f = new UpdateFrame;  // a frame deletes itself when destroyed
  ASSERT_TRUE(f->Build());
  QAction* action = f->bar.GetButtonAction(0);
  ASSERT_NE(action, nullptr);
  int changes = 0;
  QObject::connect(action, &QAction::changed, [&] { ++changes; });
  struct Case {
    const char* what;
    std::vector<int> steps;
    bool enabled, checked, changed;
  } cases[] = {
      {"disabled then enabled again", {0, 1}, true, false, false},
      {"disabled", {0}, false, false, true},
      {"still disabled, enabled and disabled in between", {1, 0, 1, 0}, false, false, false},
      {"enabled and checked", {1, -2}, true, true, true},
      {"unchecked then checked", {1, -1, -2}, true, true, false},
  };
  for (const Case& c : cases) {
    f->steps = c.steps;
    changes = 0;
    for (int pass = 0; pass < 3; ++pass) f->OnUpdateCmdUIBars(FALSE);
    EXPECT_EQ(action->isEnabled(), c.enabled) << c.what;
    EXPECT_EQ(action->isChecked(), c.checked) << c.what;
    // Only the first of the passes changes anything.
    EXPECT_EQ(changes > 0, c.changed) << c.what;
    changes = 0;
    f->OnUpdateCmdUIBars(FALSE);
    EXPECT_EQ(changes, 0) << c.what;
  }
  f->DestroyWindow();
}

}  // namespace
