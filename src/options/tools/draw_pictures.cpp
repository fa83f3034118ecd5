// Draws the options dialog's pictures: the module icon (293) and the six stroke
// pictures of the Gestures page (108-113). The PNG files it writes are committed and
// compiled into the module; run it again only to change how they look:
//   tavorn-options-pictures src/options/pictures
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <cmath>
#include <cstdio>

namespace {

const QColor kStrokeColor(0x1F, 0x3A, 0x5F);
const QColor kDotColor(0xD9, 0x48, 0x1E);
constexpr int kStrokeSize = 16;
constexpr int kIconSize = 64;

// A new QImage holds undefined pixels. Without the fill, whatever the shapes leave uncovered would
// be noise instead of transparent.
QImage NewPicture(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return image;
}

void DrawDot(QPainter& painter, QPointF at) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(kDotColor);
  painter.drawEllipse(at, 2.3, 2.3);
}

// A stroke from `from` to `to`, with an arrow head at `to` when asked.
void DrawStroke(QPainter& painter, QPointF from, QPointF to, bool arrowHead) {
  QPen pen(kStrokeColor, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawLine(from, to);
  if (!arrowHead) {
    return;
  }
  // The direction of the stroke in radians, with y growing downwards as in the image. The two back
  // corners of the head lie 4.2 pixels behind the tip, turned 0.55 radians (about 31 degrees) to
  // each side. For the upward stroke from (8, 13) to (8, 2.5) they come to about (10.2, 6.1) and
  // (5.8, 6.1).
  const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
  const double spread = 0.55;
  const double length = 4.2;
  QPainterPath head;
  head.moveTo(to);
  head.lineTo(to - QPointF(std::cos(angle - spread), std::sin(angle - spread)) * length);
  head.lineTo(to - QPointF(std::cos(angle + spread), std::sin(angle + spread)) * length);
  head.closeSubpath();
  // The outline is thinner than the line's 1.6, so the round joins soften the corners without
  // swelling a head this small.
  painter.setPen(QPen(kStrokeColor, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(kStrokeColor);
  painter.drawPath(head);
}

// One row per picture: all its strokes start at the dot. endCount says how many of the two ends
// are in use; the unused one is a default point at (0, 0) and must not be drawn.
struct StrokePicture {
  int id;
  const char* file;
  QPointF dot;
  QPointF ends[2];
  int endCount;
  bool arrowHeads;
};

// Coordinates on the 16 x 16 grid; the dot is where the stylus goes down.
const StrokePicture kStrokePictures[] = {
    {113, "stroke_113_shift.png", {8, 13}, {{8, 2.5}, {}}, 1, true},
    {112, "stroke_112_space.png", {3, 8}, {{13.5, 8}, {}}, 1, true},
    {111, "stroke_111_backspace.png", {13, 8}, {{2.5, 8}, {}}, 1, true},
    {110, "stroke_110_enter.png", {8, 3}, {{8, 13.5}, {}}, 1, true},
    {108, "stroke_108_alt.png", {3, 8}, {{13.5, 2.5}, {13.5, 13.5}}, 2, false},
    {109, "stroke_109_ctrl.png", {13, 8}, {{2.5, 2.5}, {2.5, 13.5}}, 2, false},
};

QImage DrawStrokePicture(const StrokePicture& picture) {
  QImage image = NewPicture(kStrokeSize);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < picture.endCount; ++i) {
    DrawStroke(painter, picture.dot, picture.ends[i], picture.arrowHeads);
  }
  // Drawn after the strokes so that it covers the place where they start, which for the forked
  // pictures is also where the two lines meet.
  DrawDot(painter, picture.dot);
  return image;
}

// A keyboard seen from above: a blue body with three rows of keys and a space bar.
QImage DrawModuleIcon() {
  // Key positions down the picture are measured from the top of the body, but those across it are
  // absolute, so moving the body sideways means changing the key positions too.
  QImage image = NewPicture(kIconSize);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF body(2, 12, 60, 42);
  QLinearGradient shade(body.topLeft(), body.bottomLeft());
  shade.setColorAt(0, QColor(0x3B, 0x7D, 0xDD));
  shade.setColorAt(1, QColor(0x1C, 0x4B, 0x99));
  painter.setPen(QPen(QColor(0x14, 0x36, 0x70), 1.5));
  painter.setBrush(shade);
  painter.drawRoundedRect(body, 7, 7);

  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xF4, 0xF7, 0xFC));
  const double keyWidth = 7.0;
  const double gap = 2.2;
  const double rows[3][2] = {{5, 0}, {14.5, 4.6}, {24, 0}};  // top, left indent
  for (const auto& row : rows) {
    // The indent of 4.6 is half of the 9.2 from one key to the next, which staggers the middle
    // row. That row has one key less and so stays centred: the full rows run from 6.5 to 59.5 and
    // the middle one from 11.1 to 54.9, both around 33.
    const int keys = row[1] > 0 ? 5 : 6;
    for (int k = 0; k < keys; ++k) {
      const double left = 6.5 + row[1] + k * (keyWidth + gap);
      painter.drawRoundedRect(QRectF(left, body.top() + row[0], keyWidth, 7), 1.5, 1.5);
    }
  }
  // The bar ends at 45.3, and the yellow key after it starts at 47.5, which keeps the 2.2 gap of
  // the rows above.
  painter.drawRoundedRect(QRectF(15.7, body.top() + 33.5, 29.6, 5.5), 1.5, 1.5);
  painter.setBrush(QColor(0xFF, 0xC1, 0x3D));
  painter.drawRoundedRect(QRectF(47.5, body.top() + 33.5, 7.5, 5.5), 1.5, 1.5);
  return image;
}

// Names each written file on standard output and each failure on standard error. The caller gets
// the result and decides whether to go on.
bool Save(const QImage& image, const QDir& folder, const char* file) {
  const QString path = folder.filePath(QString::fromLatin1(file));
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "tavorn-options-pictures: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavorn-options-pictures OUTPUT-FOLDER\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  QDir folder(QString::fromLocal8Bit(argv[1]));
  // Making "." inside the folder creates the folder itself with any missing parents, and succeeds
  // when it is already there.
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "tavorn-options-pictures: cannot create %s\n", argv[1]);
    return 1;
  }
  bool ok = Save(DrawModuleIcon(), folder, "icon_293.png");
  for (const StrokePicture& picture : kStrokePictures) {
    // Save comes before "&& ok" so that it runs even after an earlier failure: one file that
    // cannot be written does not stop the rest, but the exit code still becomes 1.
    ok = Save(DrawStrokePicture(picture), folder, picture.file) && ok;
  }
  return ok ? 0 : 1;
}
