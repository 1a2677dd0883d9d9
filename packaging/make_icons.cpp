// Draws the program icon (the caption mark: a "V" on an amber rounded
// square) into hicolor/<size>x<size>/apps/velmora.png under the given folder.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-make-icons FOLDER\n");
    return 64;
  }
  const QColor amber(255, 176, 32);
  const QColor ink(24, 26, 32);
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(amber);
    qreal margin = size / 16.0;
    p.drawRoundedRect(QRectF(margin, margin, size - 2 * margin, size - 2 * margin), size / 6.0, size / 6.0);
    // The "V" as two strokes, so that no font is needed.
    QPen pen(ink, size / 7.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPolygonF v;
    v << QPointF(size * 0.28, size * 0.27) << QPointF(size * 0.5, size * 0.75) << QPointF(size * 0.72, size * 0.27);
    p.drawPolyline(v);
    p.end();
    QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (!QDir().mkpath(folder) || !image.save(folder + "/velmora.png")) return 1;
  }
  return 0;
}
