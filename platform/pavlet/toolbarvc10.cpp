#include "platform/pavlet/toolbarvc10.h"

#include <QImage>
#include <QPixmap>

#include "platform/mfc/afxgdi.h"

IMPLEMENT_DYNAMIC(CToolbarVC10, CToolBar)

HICON CButtonST::CreateGrayscaleIcon(HICON hIcon) {
  if (!hIcon) return nullptr;
  QImage img = AfxPixmapFromIcon(hIcon).toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      QRgb p = line[x];
      // Lighter than a plain grey conversion, as disabled images are drawn.
      int g = (qGray(p) + 2 * 192) / 3;
      line[x] = qRgba(g, g, g, qAlpha(p));
    }
  }
  return AfxCreateIconFromPixmap(QPixmap::fromImage(img));
}
