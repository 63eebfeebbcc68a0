/*
 * Implements an image button on top of a Qt button widget. Most setters store their value and call
 * apply(), which pushes icon, tooltip, text suppression and flatness to the widget together.
 * Without a window apply() returns early, so a value set before creation reaches the widget only
 * with a later setter call.
 */
#include "platform/pavlet/toolbarvc10.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "platform/mfc/afxgdi.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CToolbarVC10, CToolBar)
IMPLEMENT_DYNAMIC(CButtonST, CButton)

CButtonST::~CButtonST() {
  if (m_icon) DestroyIcon(m_icon);
}

void CButtonST::SetIcon(HICON icon, int cx, int cy) {
  // The button owns its icon, so the old one is destroyed here; passing the same handle again,
  // perhaps to change the size, must not destroy it.
  if (m_icon && m_icon != icon) DestroyIcon(m_icon);
  m_icon = icon;
  m_cx = cx;
  m_cy = cy;
  apply();
}

void CButtonST::SetTooltipText(LPCTSTR text) {
  m_tooltip = text ? text : u"";
  apply();
}

void CButtonST::SetFlat(bool flat) {
  m_flat = flat;
  apply();
}

void CButtonST::OffsetColor(int index, int offset) {
  if (index < 0 || index >= BTNST_MAX_COLORS) return;
  m_offsets[index] = std::max(-255, std::min(255, offset));
  Invalidate();
}

void CButtonST::DrawTextSuppressed(bool suppress) {
  m_noText = suppress;
  apply();
}

void CButtonST::SizeToContent() {
  if (!GetSafeHwnd()) return;
  CRect r;
  GetWindowRect(&r);
  // GetWindowRect gives screen coordinates, while MoveWindow expects a child's position relative
  // to its parent.
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&r);
  // a border of three pixels around the picture
  MoveWindow(r.left, r.top, m_cx + 6, m_cy + 6);
}

void CButtonST::apply() {
  auto* b = qobject_cast<QAbstractButton*>(GetSafeHwnd() ? GetQWidget() : nullptr);
  if (!b) return;
  b->setIcon(m_icon ? QIcon(AfxPixmapFromIcon(m_icon)) : QIcon());
  b->setIconSize(QSize(m_cx, m_cy));
  b->setToolTip(QString::fromUtf16(m_tooltip.GetString()));
  if (m_noText) b->setText(QString());
  if (auto* push = qobject_cast<QPushButton*>(b)) push->setFlat(m_flat);
}

HICON CButtonST::CreateGrayscaleIcon(HICON hIcon) {
  if (!hIcon) return nullptr;
  // This format holds each pixel as one QRgb, which the cast of the scan line below relies on.
  QImage img = AfxPixmapFromIcon(hIcon).toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      QRgb p = line[x];
      // Lighter than a plain grey conversion, as disabled images are drawn.
      int g = (qGray(p) + 2 * 192) / 3;
      // Black gives 384 / 3 = 128 and white 639 / 3 = 213, so the result stays within a byte.
      line[x] = qRgba(g, g, g, qAlpha(p));
    }
  }
  return AfxCreateIconFromPixmap(QPixmap::fromImage(img));
}
