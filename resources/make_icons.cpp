// Writes the picture files of the installed program from the drawings in code:
// the program icon as a multi-image .ico for the program folder and as PNGs for
// the desktop's icon theme, and the pointing-hand cursor "hand.ico".
//
//   make_icons PROGRAM_FOLDER ICON_THEME_FOLDER ICON_NAME

#include "ProgramIcon.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QtEndian>

#include <cstdio>

namespace {

// Sizes of the program folder's icon, largest first. The two largest serve
// screens at twice the density (48 and 64 pixels drawn at 2x) and come in
// 32-bit colour only; the others each in 256 colours, 24-bit and 32-bit
// colour, the set older desktops pick from.
constexpr int kIcoLargeSizes[] = { 128, 96 };
constexpr int kIcoSizes[] = { 64, 48, 32, 24, 16 };
constexpr int kIcoDepths[] = { 8, 24, 32 };
// The hand cursor at 1x and 2x.
constexpr int kHandSizes[] = { 32, 64 };
// The icon theme gets larger sizes too, for launchers and software centres.
constexpr int kThemeSizes[] = { 16, 24, 32, 48, 64, 128, 256 };

void put16(QByteArray& out, quint16 v)
{
    char bytes[2];
    qToLittleEndian(v, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

int rowBytes(int width, int depth)
{
    return ((width * depth + 31) / 32) * 4;
}

// One image of an .ico: a bottom-up bitmap followed by the 1-bit mask that
// marks transparent pixels, which every reader honours even for 32-bit images.
QByteArray bitmapEntry(const QImage& source, int depth)
{
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width();
    const int h = argb.height();
    auto opaque = [&](int x, int y) { return qAlpha(argb.pixel(x, y)) >= 128; };

    // Without an alpha channel a pixel is either drawn in its full colour or
    // left to the mask; transparent ones are black so they vanish under it.
    QImage flat(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            flat.setPixel(x, y, opaque(x, y) ? (argb.pixel(x, y) | 0xff000000u) : 0xff000000u);
    }
    QImage indexed;
    if (depth == 8) {
        indexed = flat.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
        QList<QRgb> table = indexed.colorTable();
        table.resize(256, qRgb(0, 0, 0));
        indexed.setColorTable(table);
    }

    const int xorRow = rowBytes(w, depth);
    const int andRow = rowBytes(w, 1);
    QByteArray out;
    put32(out, 40);
    put32(out, w);
    put32(out, 2 * h); // the bitmap and the mask together
    put16(out, 1);
    put16(out, depth);
    put32(out, 0); // uncompressed
    put32(out, (xorRow + andRow) * h);
    put32(out, 0);
    put32(out, 0);
    put32(out, depth == 8 ? 256 : 0);
    put32(out, 0);
    if (depth == 8) {
        for (const QRgb c : indexed.colorTable()) {
            out.append(char(qBlue(c)));
            out.append(char(qGreen(c)));
            out.append(char(qRed(c)));
            out.append(char(0));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < w; ++x) {
            if (depth == 8) {
                row.append(char(indexed.pixelIndex(x, y)));
                continue;
            }
            const QRgb c = depth == 32 ? argb.pixel(x, y) : flat.pixel(x, y);
            row.append(char(qBlue(c)));
            row.append(char(qGreen(c)));
            row.append(char(qRed(c)));
            if (depth == 32)
                row.append(char(qAlpha(c)));
        }
        row.resize(xorRow, '\0');
        out += row;
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(andRow, '\0');
        for (int x = 0; x < w; ++x) {
            if (!opaque(x, y))
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out += row;
    }
    return out;
}

struct IcoImage {
    QImage image;
    int depth;
};

QByteArray icoFile(const QList<IcoImage>& images)
{
    QByteArray out;
    put16(out, 0);
    put16(out, 1); // icon, not cursor
    put16(out, quint16(images.size()));
    QList<QByteArray> bodies;
    for (const IcoImage& i : images)
        bodies.append(bitmapEntry(i.image, i.depth));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (qsizetype n = 0; n < images.size(); ++n) {
        const QImage& image = images[n].image;
        out.append(char(image.width() >= 256 ? 0 : image.width()));
        out.append(char(image.height() >= 256 ? 0 : image.height()));
        out.append(char(0)); // colour count: 0 for 256 colours and more
        out.append(char(0));
        put16(out, 1);
        put16(out, quint16(images[n].depth));
        put32(out, quint32(bodies[n].size()));
        put32(out, offset);
        offset += quint32(bodies[n].size());
    }
    for (const QByteArray& body : bodies)
        out += body;
    return out;
}

// A white hand with a black outline whose raised index finger points up; its
// tip is the top-left pixel row at x = 9 of the 32-pixel drawing (the hot
// spot a cursor should use). The 64-pixel image is the same drawing at twice
// the size, outline included, for screens at twice the density.
QImage pointingHand(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Hard edges: a cursor is looked at pixel by pixel.
    p.setRenderHint(QPainter::Antialiasing, false);
    const qreal scale = size / 32.0;
    p.scale(scale, scale);

    QPainterPath hand;
    hand.setFillRule(Qt::WindingFill);
    hand.addRoundedRect(QRectF(7, 0, 5, 18), 2.5, 2.5); // index finger
    hand.addRoundedRect(QRectF(11, 8, 5, 11), 2.5, 2.5); // middle finger
    hand.addRoundedRect(QRectF(15, 10, 5, 10), 2.5, 2.5); // ring finger
    hand.addRoundedRect(QRectF(19, 12, 5, 9), 2.5, 2.5); // little finger
    hand.addRoundedRect(QRectF(7, 15, 17, 11), 3, 3); // palm
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-2, -2.5, 10, 5), 2.5, 2.5);
    hand.addPath(QTransform().translate(6, 19).rotate(40).map(thumb));
    hand.addRect(QRectF(10, 25, 12, 6)); // wrist
    hand = hand.simplified();

    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(hand);
    // Where each folded finger meets the next.
    p.drawLine(QPointF(11, 11), QPointF(11, 15));
    p.drawLine(QPointF(15, 11), QPointF(15, 16));
    p.drawLine(QPointF(19, 13), QPointF(19, 17));
    return image;
}

bool save(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    std::fprintf(stderr, "make_icons: cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
    return false;
}

bool savePng(const QString& path, const QImage& image)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") && save(path, bytes);
}

// A build step should print nothing when all is well; Qt notes at start that
// the build machine has no runtime folder, which does not matter here.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("XDG_RUNTIME_DIR")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietMessages);
    // Drawing needs a GUI application but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "minimal");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: make_icons PROGRAM_FOLDER ICON_THEME_FOLDER ICON_NAME\n");
        return 2;
    }
    const QDir programFolder(args[1]);
    const QDir themeFolder(args[2]);
    const QString iconName = args[3];
    if (!QDir().mkpath(programFolder.path()))
        return 1;

    QList<IcoImage> images;
    for (const int size : kIcoLargeSizes)
        images.append({ programIconPixmap(size).toImage(), 32 });
    for (const int size : kIcoSizes) {
        const QImage image = programIconPixmap(size).toImage();
        for (const int depth : kIcoDepths)
            images.append({ image, depth });
    }
    bool ok = save(programFolder.filePath(QStringLiteral("TKW.ico")), icoFile(images));
    QList<IcoImage> hands;
    for (const int size : kHandSizes)
        hands.append({ pointingHand(size), 32 });
    ok = save(programFolder.filePath(QStringLiteral("hand.ico")), icoFile(hands)) && ok;
    for (const int size : kThemeSizes) {
        const QString path = themeFolder.filePath(QStringLiteral("hicolor/%1x%1/apps/%2.png").arg(size).arg(iconName));
        ok = savePng(path, programIconPixmap(size).toImage()) && ok;
    }
    return ok ? 0 : 1;
}
