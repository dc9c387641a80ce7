// The pictures of the standard icons (error, question, warning,
// information), drawn by the layer itself so that they look the same on
// every desktop.
#include "desktop.h"

#include "platform/resources.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdint>
#include <memory>
#include <vector>

namespace ui_detail {
namespace {

// The icon of a 32 x 32 ARGB picture: a pixel more than half opaque shows.
HICON icon_of_image(const QImage& picture) {
  const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  const int size = argb.width();
  std::vector<std::uint32_t> colours(std::size_t(size) * size);
  std::unique_ptr<bool[]> see_through(new bool[std::size_t(size) * size]);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const QRgb p = argb.pixel(x, y);
      colours[std::size_t(y * size + x)] = p & 0xFFFFFF;
      see_through[std::size_t(y * size + x)] = qAlpha(p) < 128;
    }
  return platform_make_icon(size, colours.data(), see_through.get());
}

// A round badge with a white mark, or the warning triangle.
QImage box_picture(UINT id) {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 1));
  const char* mark = "";
  if (id == 32515) {
    QPainterPath triangle;
    triangle.moveTo(16, 2);
    triangle.lineTo(30.5, 29);
    triangle.lineTo(1.5, 29);
    triangle.closeSubpath();
    p.setBrush(QColor(250, 200, 30));
    p.drawPath(triangle);
    p.setPen(QPen(QColor(20, 20, 20), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 11), QPointF(16, 19.5));
    p.drawPoint(QPointF(16, 25));
    return image;
  }
  const QColor face = id == 32513 ? QColor(210, 40, 40) : QColor(40, 110, 210);
  p.setBrush(face);
  p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
  p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
  if (id == 32513) {
    p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
    p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
    return image;
  }
  mark = id == 32514 ? "?" : "i";
  QFont font("DejaVu Sans");
  font.setBold(true);
  font.setPixelSize(22);
  p.setFont(font);
  p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QString::fromLatin1(mark));
  return image;
}

}  // namespace

HICON standard_icon(UINT id) {
  if (id < 32513 || id > 32516) return nullptr;
  return icon_of_image(box_picture(id));
}

}  // namespace ui_detail
