// The message box as the user sees it: the program's name as its title where the caller gives
// none, and an application box's icon where the caller asks for none.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTimer>

#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxprompt.h"
#include "platform/mfc/afxres.h"
#include "tests/platform/mfc/mfc_test_util.h"

namespace {

struct Shown {
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Runs show with the real box, notes what it shows and closes it.
Shown shownBy(const std::function<void()>& show) {
  Shown seen;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen.title = box->windowTitle();
    seen.icon = box->icon();
    box->done(QMessageBox::Cancel);
  });
  poll.start();
  AfxSetPromptMode(AfxPromptMode::Normal);
  show();
  AfxSetPromptMode(AfxPromptMode::Script);
  return seen;
}

TEST(MessageBox, TheProgramsNameAndTheMessagesIcon) {
  CWinApp app(u"Pellmark Studio");
  struct Case {
    const char* what;
    std::function<void()> show;
    const char* title;
    QMessageBox::Icon icon;
  } cases[] = {
      {"an error", [] { AfxMessageBox(u"Import failed!", MB_OK); }, "Pellmark Studio", QMessageBox::Warning},
      {"a question", [] { AfxMessageBox(u"Save changes?", MB_YESNOCANCEL); }, "Pellmark Studio", QMessageBox::Question},
      {"an asked icon", [] { AfxMessageBox(u"Done.", MB_OK | MB_ICONINFORMATION); }, "Pellmark Studio", QMessageBox::Information},
      {"a caption of its own", [] { ::MessageBox(nullptr, u"Hello", u"Macro", MB_OK); }, "Macro", QMessageBox::NoIcon},
  };
  for (const Case& c : cases) {
    const Shown seen = shownBy(c.show);
    EXPECT_EQ(seen.title.toStdString(), c.title) << c.what;
    EXPECT_EQ(seen.icon, c.icon) << c.what;
  }
}

// An application without a name of its own is named by its title string, as the program is.
TEST(MessageBox, WithoutAnAppNameTheTitleStringNamesIt) {
  CWinApp app;
  AfxRegisterString(AFX_IDS_APP_TITLE, u"Pellmark Studio");
  const Shown seen = shownBy([] { AfxMessageBox(u"Import failed!", MB_OK | MB_ICONERROR); });
  AfxRegisterString(AFX_IDS_APP_TITLE, u"");
  EXPECT_EQ(seen.title.toStdString(), "Pellmark Studio");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
}

}  // namespace
