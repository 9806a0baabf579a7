/*
 * Paints the clock icon with QPainter into a transparent square pixmap, one drawing per requested
 * size, so each size held by the QIcon is drawn for it rather than scaled from another.
 */
#include "ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap drawClockFace(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen grows with the size, 1 pixel at 16 and 4 at 64, and the face is inset by half a pen
    // so the outline is not clipped.
    const qreal pen = qMax(1.0, size / 16.0);
    const QRectF face(pen / 2, pen / 2, size - pen, size - pen);
    p.setPen(QPen(QColor(0x1f, 0x3a, 0x93), pen));
    p.setBrush(QColor(0xff, 0xf6, 0xc8));
    p.drawEllipse(face);
    // Hands at ten past ten.
    const QPointF centre = face.center();
    const qreal r = face.width() / 2;
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), pen * 1.2, Qt::SolidLine, Qt::RoundCap));
    // The short hand points up and left, the long one up and right; the offsets are fractions of
    // the radius.
    p.drawLine(centre, centre + QPointF(-0.42 * r, -0.30 * r));
    p.drawLine(centre, centre + QPointF(0.55 * r, -0.48 * r));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc0, 0x20, 0x20));
    // A red hub of one pen's radius covers where the hands meet.
    p.drawEllipse(centre, pen, pen);
    return pixmap;
}

} // namespace

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 96, 128})
        icon.addPixmap(drawClockFace(size));
    return icon;
}

QPixmap programIconPixmap(int size)
{
    return drawClockFace(size);
}
