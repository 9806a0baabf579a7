#include "HandCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <cstdlib>

namespace {

constexpr qint64 kMaxIconBytes = 1024 * 1024; // an icon is a few kilobytes
constexpr int kMaxImages = 64;
constexpr int kPointerSize = 32;

QImage nearestToPointerSize(const QString& path, int pointerSize)
{
    QImageReader reader(path, "ico");
    reader.setDecideFormatFromContent(false);
    QImage best;
    const int count = qBound(1, reader.imageCount(), kMaxImages);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        const int size = qMax(image.width(), image.height());
        const int bestSize = qMax(best.width(), best.height());
        const int distance = std::abs(size - pointerSize);
        const int bestDistance = std::abs(bestSize - pointerSize);
        if (best.isNull() || distance < bestDistance || (distance == bestDistance && size > bestSize))
            best = image;
    }
    return best;
}

// The middle of the first opaque run on the topmost row that has one.
bool fingertip(const QImage& image, QPoint* spot)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width() && qAlpha(row[x]) < 128)
            ++x;
        if (x == image.width())
            continue;
        int end = x;
        while (end < image.width() && qAlpha(row[end]) >= 128)
            ++end;
        *spot = QPoint((x + end - 1) / 2, y);
        return true;
    }
    return false;
}

} // namespace

QCursor loadHandCursor(const QString& folder, qreal scale)
{
    if (scale <= 0)
        scale = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // The X server shows a cursor's pixels as they are: on a screen at twice
    // the density the pointer needs twice as many.
    const int pointerSize = qRound(kPointerSize * scale);
    const QCursor standard(Qt::PointingHandCursor);
    const QString path = QDir(folder).filePath(QStringLiteral("hand.ico"));
    const QFileInfo info(path);
    if (folder.isEmpty() || !info.isFile() || info.size() > kMaxIconBytes)
        return standard;
    QImage image = nearestToPointerSize(path, pointerSize);
    if (image.isNull())
        return standard;
    if (image.width() > 2 * pointerSize || image.height() > 2 * pointerSize)
        image = image.scaled(pointerSize, pointerSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A picture made for a lower density is enlarged by whole pixels, which
    // keeps it sharp.
    const int factor = int(scale);
    if (factor >= 2 && 4 * qMax(image.width(), image.height()) < 3 * pointerSize)
        image = image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    image = image.convertToFormat(QImage::Format_ARGB32);
    QPoint spot;
    if (!fingertip(image, &spot))
        return standard; // an invisible pointer would leave the user lost
    return QCursor(QPixmap::fromImage(image), spot.x(), spot.y());
}
