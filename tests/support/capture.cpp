#include <QtWidgets>

#include "tests/support/kelmot_test_support.h"
#include "tests/support/testdata.h"

namespace kelmot::test {

namespace {
// The pictures of this run, read back by its tests: runs side by side take the same names.
QString ownFolder() {
  static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kelmot-test-capture-XXXXXX"));
  return dir.path();
}
}  // namespace

std::string captureWidget(QWidget* w, const std::string& name) {
  if (!w) return std::string();
  QString path = QString::fromStdString(name);
  const bool relative = QFileInfo(path).isRelative();
  if (relative) {
    QDir own(ownFolder());
    own.mkpath(QFileInfo(path).path());
    path = own.filePath(path);
  }
  if (!w->isVisible()) w->show();
  w->ensurePolished();
  QCoreApplication::processEvents();
  QPixmap px = w->grab();
  if (px.isNull() || !px.save(path, "PNG")) return std::string();
  if (relative) {
    // A copy in <build>/test-output for people to look at, replaced whole.
    QDir shared(QString::fromStdString((binaryDir() / "test-output").string()));
    const QString copy = shared.filePath(QString::fromStdString(name));
    shared.mkpath(QFileInfo(copy).path());
    QFile picture(path);
    QSaveFile out(copy);
    if (picture.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) {
      out.write(picture.readAll());
      out.commit();
    }
  }
  return path.toStdString();
}

std::string captureWindow(CWnd* wnd, const std::string& name) {
  return captureWidget(wnd ? wnd->GetQWidget() : nullptr, name);
}

}  // namespace kelmot::test
