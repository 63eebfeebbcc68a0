/*
 * Paints 16 x 16 pictures from an integer id and keeps them for later requests. LoadJqvIcon gets
 * its picture from JqvIconPixmap, which calls draw only for an id not yet in its cache; draw then
 * picks a shape painter, state for 200 to 299, or element for the remaining ids. The painters work
 * on one QPainter and leave its pen, brush and font changed, so a later step starts with what the
 * earlier one set. Both caches are plain hashes without a lock, so calls belong on the GUI thread.
 */
#include "platform/pavlet/jqvicons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "platform/mfc/afxwin.h"

namespace {

// Element kinds are told apart by colour (the id's last two digits modulo 14), shape (the
// same digits divided by 14) and a white mark for the hundreds, so that no two ids of the
// element families share a picture.
int lowPart(int id) { return id % 100; }

// Spreads 14 hues round the colour circle at fixed saturation and brightness. Multiplying before
// the integer division keeps the steps even: id 317 gives 17 % 14 = 3 and 3 * 360 / 14 = 77
// degrees.
QColor hueFor(int id) {
  return QColor::fromHsv(lowPart(id) % 14 * 360 / 14, 170, 200);
}

// Turns the hundreds into the number of the mark that element draws, 0 to 8. Hundreds without a
// case of their own share 6 to 8 by remainder: id 905 gives 9 % 3 = 0 and so mark 6.
int familyMark(int id) {
  switch (id / 100) {
    case 3: return 0;
    case 5: return 1;
    case 6: return 2;
    case 7: return 3;
    case 11: return 4;
    case 14: return 5;
    default: return 6 + (id / 100) % 3;
  }
}

void folder(QPainter& p, bool open) {
  p.setPen(QColor(150, 110, 20));
  p.setBrush(QColor(250, 210, 90));
  p.drawRect(1, 4, 13, 10);
  p.drawRect(1, 2, 5, 2);
  // The open flap covers part of the closed folder, so it has to come last.
  if (open) {
    p.setBrush(QColor(255, 235, 150));
    QPolygon lid;
    lid << QPoint(3, 7) << QPoint(15, 7) << QPoint(13, 14) << QPoint(1, 14);
    p.drawPolygon(lid);
  }
}

void document(QPainter& p, const QColor& c) {
  p.setPen(QColor(60, 60, 60));
  p.setBrush(Qt::white);
  QPolygon page;
  // The step from (10, 1) to (13, 4) cuts off the upper right corner like a folded page.
  page << QPoint(3, 1) << QPoint(10, 1) << QPoint(13, 4) << QPoint(13, 14) << QPoint(3, 14);
  p.drawPolygon(page);
  p.setPen(c);
  for (int y = 5; y <= 11; y += 3) p.drawLine(5, y, 11, y);
}

void disc(QPainter& p, const QColor& fill) {
  p.setPen(fill.darker(150));
  p.setBrush(fill);
  p.drawEllipse(1, 1, 13, 13);
}

void symbol(QPainter& p, const QString& text, const QColor& colour = Qt::white) {
  QFont f = p.font();
  // A size in pixels, unlike one in points, does not change with the resolution of the screen.
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  p.setPen(colour);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
}

void cross(QPainter& p, const QColor& c) {
  p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(4, 4, 11, 11);
  p.drawLine(11, 4, 4, 11);
}

void tick(QPainter& p, const QColor& c) {
  p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // A polyline is stroked but not filled, so the brush that disc leaves behind does not matter
  // here.
  p.drawPolyline(QPolygon({QPoint(3, 8), QPoint(6, 11), QPoint(12, 4)}));
}

// The ground is drawn first and the sign over it. Id 200 and the ids 208 to 299 take the default,
// a grey disc without a sign.
void state(QPainter& p, int id) {
  switch (id) {
    case 201:  // fine
      disc(p, QColor(60, 170, 60));
      tick(p, Qt::white);
      break;
    case 202: {  // warning
      p.setPen(QColor(150, 110, 0));
      p.setBrush(QColor(250, 200, 30));
      p.drawPolygon(QPolygon({QPoint(8, 1), QPoint(15, 14), QPoint(1, 14)}));
      symbol(p, QStringLiteral("!"), Qt::black);
      break;
    }
    case 203:  // error
      disc(p, QColor(210, 40, 40));
      cross(p, Qt::white);
      break;
    case 204:  // information
      disc(p, QColor(40, 110, 210));
      symbol(p, QStringLiteral("i"));
      break;
    case 205:  // changed
      disc(p, QColor(240, 140, 20));
      symbol(p, QStringLiteral("*"));
      break;
    case 206:  // new or inherited
      disc(p, QColor(130, 80, 190));
      symbol(p, QStringLiteral("+"));
      break;
    case 207:  // not in use
      disc(p, QColor(170, 170, 170));
      symbol(p, QStringLiteral("-"));
      break;
    default:  // neutral
      disc(p, QColor(170, 170, 170));
      break;
  }
}

void pin(QPainter& p, bool pinned) {
  p.setPen(QColor(80, 80, 80));
  p.setBrush(pinned ? QColor(210, 40, 40) : QColor(200, 200, 200));
  if (pinned) {
    p.drawEllipse(5, 1, 6, 6);
    p.drawLine(8, 7, 8, 15);
  } else {
    p.drawEllipse(9, 5, 6, 6);
    p.drawLine(1, 8, 9, 8);
  }
}

void refresh(QPainter& p) {
  p.setPen(QPen(QColor(40, 130, 60), 2));
  p.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: the arc
  // starts at 30 degrees and runs for 280, which leaves a gap of 80 degrees on the right, below
  // the arrow head.
  p.drawArc(2, 2, 12, 12, 30 * 16, 280 * 16);
  p.setBrush(QColor(40, 130, 60));
  p.drawPolygon(QPolygon({QPoint(10, 0), QPoint(15, 4), QPoint(9, 6)}));
}

void pen(QPainter& p) {
  document(p, QColor(120, 120, 120));
  p.setPen(QPen(QColor(30, 80, 200), 2));
  p.drawLine(6, 13, 14, 5);
}

// Element kinds: a shape by the id's last digit, a colour by the id.
void element(QPainter& p, int id) {
  const QColor c = hueFor(id);
  p.setPen(c.darker(170));
  p.setBrush(c);
  // The quotient by 14 chooses the outline, while the remainder has set the colour. Id 317 gives
  // 17 / 14 = 1, a circle; id 330 gives 30 / 14 = 2, a diamond.
  switch (lowPart(id) / 14 % 5) {
    case 0: p.drawRoundedRect(2, 2, 12, 12, 3, 3); break;
    case 1: p.drawEllipse(2, 2, 12, 12); break;
    case 2: p.drawPolygon(QPolygon({QPoint(8, 1), QPoint(15, 8), QPoint(8, 15), QPoint(1, 8)})); break;
    case 3: p.drawPolygon(QPolygon({QPoint(8, 2), QPoint(15, 14), QPoint(1, 14)})); break;
    default: {
      QPainterPath hexagon;
      hexagon.moveTo(4, 2);
      hexagon.lineTo(12, 2);
      hexagon.lineTo(15, 8);
      hexagon.lineTo(12, 14);
      hexagon.lineTo(4, 14);
      hexagon.lineTo(1, 8);
      hexagon.closeSubpath();
      p.drawPath(hexagon);
      break;
    }
  }
  // Without a pen the small marks stay plain white; the shape's dark outline would cover much of
  // them. The ring and the frame below set a pen again because they consist of nothing but an
  // outline.
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  switch (familyMark(id)) {
    case 0: p.drawRect(6, 6, 4, 4); break;
    case 1: p.drawEllipse(6, 6, 4, 4); break;
    case 2: p.drawRect(5, 7, 6, 2); break;
    case 3: p.drawRect(7, 5, 2, 6); break;
    case 4:
      p.drawRect(5, 7, 6, 2);
      p.drawRect(7, 5, 2, 6);
      break;
    case 5:
      p.setPen(QPen(Qt::white, 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(5, 5, 6, 6);
      break;
    case 6: p.drawPolygon(QPolygon({QPoint(8, 5), QPoint(11, 10), QPoint(5, 10)})); break;
    case 7:
      p.drawEllipse(5, 7, 2, 2);
      p.drawEllipse(9, 7, 2, 2);
      break;
    default:
      p.setPen(QPen(Qt::white, 1));
      p.setBrush(Qt::NoBrush);
      p.drawRect(5, 5, 5, 5);
      break;
  }
}

QPixmap draw(int id) {
  QPixmap pm(16, 16);
  // The content of a new pixmap is undefined, so it has to be cleared before painting; what no
  // shape covers stays transparent.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  switch (id) {
    case JQV_ICON_GROUP_CLOSED: folder(p, false); break;
    case JQV_ICON_GROUP_OPEN: folder(p, true); break;
    case JQV_ICON_ELEMENT: document(p, QColor(40, 110, 210)); break;
    case JQV_ICON_NEW: disc(p, QColor(60, 170, 60)); symbol(p, QStringLiteral("+")); break;
    case JQV_ICON_CHECK: tick(p, QColor(40, 140, 40)); break;
    case JQV_ICON_DESCRIPTION: pen(p); break;
    case JQV_ICON_REFRESH: refresh(p); break;
    case JQV_ICON_DELETE: cross(p, QColor(210, 40, 40)); break;
    case JQV_ICON_HELP: disc(p, QColor(40, 110, 210)); symbol(p, QStringLiteral("?")); break;
    case JQV_ICON_PIN: pin(p, false); break;
    case JQV_ICON_PINNED: pin(p, true); break;
    // The ids named above do not get here, so 1809 is the delete cross and not an element.
    default:
      if (id >= 200 && id < 300)
        state(p, id);
      else
        element(p, id);
      break;
  }
  return pm;
}

}  // namespace

QPixmap JqvIconPixmap(int id) {
  static QHash<int, QPixmap> cache;
  auto it = cache.find(id);
  // insert returns the place of the new entry, so the iterator is valid on both paths.
  if (it == cache.end()) it = cache.insert(id, draw(id));
  return *it;
}

HICON LoadJqvIcon(int id) {
  // The hash lives on the heap and is not deleted, so no destructor takes the table away at
  // process exit while other static objects may still ask for an icon.
  static auto& shared = *new QHash<int, HICON>;
  auto it = shared.find(id);
  if (it == shared.end()) it = shared.insert(id, AfxCreateSharedIconFromPixmap(JqvIconPixmap(id)));
  return *it;
}
