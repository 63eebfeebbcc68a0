// The main of the GUI test programs: a QApplication under the offscreen platform, the prompter
// in script mode, the registry store in a temporary folder.
#include <gtest/gtest.h>

#include <QtWidgets>
#include <cstdlib>
#include <string_view>

#include "platform/mfc/afxprompt.h"
#include "tests/support/kelmot_test_support.h"

int main(int argc, char** argv) {
  // Tests never touch the user's settings.
  QTemporaryDir settings;
  // CTest names the offscreen platform too; a screen size asked for still holds there.
  if (!std::getenv("QT_QPA_PLATFORM") || std::string_view(std::getenv("QT_QPA_PLATFORM")) == "offscreen") {
    // A program's tests may ask for a screen of a given size ("1920x1080"); else the platform's own.
    QString platform = QStringLiteral("offscreen");
    const QStringList size = QString::fromUtf8(std::getenv("KELMOT_TEST_SCREEN")).split(QLatin1Char('x'));
    if (size.size() == 2 && size[0].toInt() > 0 && size[1].toInt() > 0) {
      QFile config(settings.filePath(QStringLiteral("screen.json")));
      if (config.open(QIODevice::WriteOnly)) {
        config.write(QStringLiteral("{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2}]}")
                         .arg(size[0].toInt())
                         .arg(size[1].toInt())
                         .toUtf8());
        config.close();
        platform += QStringLiteral(":configfile=") + config.fileName();
      }
    }
    setenv("QT_QPA_PLATFORM", platform.toUtf8().constData(), 1);
  }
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
