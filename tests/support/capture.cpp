#include <QtWidgets>

#include "tests/support/kelmot_test_support.h"
#include "tests/support/testdata.h"

namespace kelmot::test {

std::string captureWidget(QWidget* w, const std::string& name) {
  if (!w) return std::string();
  QString path = QString::fromStdString(name);
  if (QFileInfo(path).isRelative()) {
    QDir dir(QString::fromStdString((binaryDir() / "test-output").string()));
    dir.mkpath(QStringLiteral("."));
    path = dir.filePath(path);
  }
  if (!w->isVisible()) w->show();
  w->ensurePolished();
  QCoreApplication::processEvents();
  QPixmap px = w->grab();
  if (px.isNull() || !px.save(path, "PNG")) return std::string();
  return path.toStdString();
}

std::string captureWindow(CWnd* wnd, const std::string& name) {
  return captureWidget(wnd ? wnd->GetQWidget() : nullptr, name);
}

}  // namespace kelmot::test
