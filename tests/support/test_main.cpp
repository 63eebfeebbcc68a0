// The main of the GUI test programs: a QApplication under the offscreen platform, the prompter
// in script mode, the registry store in a temporary folder.
#include <gtest/gtest.h>

#include <QtWidgets>
#include <cstdlib>

#include "platform/mfc/afxprompt.h"
#include "tests/support/kelmot_test_support.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Tests never touch the user's settings.
  QTemporaryDir settings;
  if (!std::getenv("KELMOT_REGISTRY_DIR")) setenv("KELMOT_REGISTRY_DIR", settings.path().toUtf8().constData(), 1);
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  AfxSetPromptMode(AfxPromptMode::Script);
  AfxSetUnexpectedPromptHandler([](const AfxPromptRequest& r) {
    ADD_FAILURE() << "unexpected prompt: " << kelmot::test::utf8(r.text.IsEmpty() ? r.className : r.text)
                  << (r.caption.IsEmpty() ? "" : " / ") << kelmot::test::utf8(r.caption);
  });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
