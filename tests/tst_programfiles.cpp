#include "ProgramIcon.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <QtTest>

#include <cmath>

// The files made at build time for the program folder and the icon theme, as
// the programs and the desktop will read them.
class TestProgramFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void soundIsShortMonoPcm();
    void soundStartsAndEndsSilently();
    void soundIsLoudWithoutClipping();
    void soundRisesAboutAnOctave();

    void handCursorLoads();
    void programIconHoldsEveryImage();
    void programIconImagesAreTheDrawing_data();
    void programIconImagesAreTheDrawing();
    void themeIcons_data();
    void themeIcons();

private:
    static QString programFile(const QString& name);
    // Zero crossings per second of the samples between two moments.
    double crossingRate(double from, double to) const;

    int m_rate = 0;
    int m_channels = 0;
    int m_bits = 0;
    int m_format = 0;
    QList<qint16> m_samples;
};

QString TestProgramFiles::programFile(const QString& name)
{
    return QDir(qEnvironmentVariable("TKW_BIN_DIR")).filePath(name);
}

void TestProgramFiles::initTestCase()
{
    QVERIFY(!qEnvironmentVariableIsEmpty("TKW_BIN_DIR"));
    QFile file(programFile(QStringLiteral("SPKGLISS.WAV")));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.size() > 44);
    QCOMPARE(bytes.left(4), QByteArray("RIFF"));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(bytes.size() - 8));
    QCOMPARE(bytes.mid(8, 4), QByteArray("WAVE"));

    // Walk the chunks rather than trusting a fixed header size.
    qsizetype at = 12;
    bool haveFormat = false;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const char* body = bytes.constData() + at + 8;
        QVERIFY2(at + 8 + qsizetype(size) <= bytes.size(), "chunk runs past the end of the file");
        if (id == "fmt ") {
            m_format = qFromLittleEndian<quint16>(body);
            m_channels = qFromLittleEndian<quint16>(body + 2);
            m_rate = int(qFromLittleEndian<quint32>(body + 4));
            m_bits = qFromLittleEndian<quint16>(body + 14);
            QCOMPARE(qFromLittleEndian<quint16>(body + 12), quint16(m_channels * m_bits / 8));
            QCOMPARE(qFromLittleEndian<quint32>(body + 8), quint32(m_rate * m_channels * m_bits / 8));
            haveFormat = true;
        } else if (id == "data") {
            QVERIFY2(haveFormat, "data before its format");
            for (quint32 i = 0; i + 1 < size; i += 2)
                m_samples.append(qFromLittleEndian<qint16>(body + i));
        }
        at += 8 + size + (size & 1);
    }
    QVERIFY(!m_samples.isEmpty());
}

void TestProgramFiles::soundIsShortMonoPcm()
{
    QCOMPARE(m_format, 1);
    QCOMPARE(m_channels, 1);
    QCOMPARE(m_bits, 16);
    QVERIFY(m_rate >= 22050 && m_rate <= 48000);
    const double seconds = double(m_samples.size()) / m_rate;
    QVERIFY2(seconds >= 2.0 && seconds <= 4.0, qPrintable(QString::number(seconds)));
}

void TestProgramFiles::soundStartsAndEndsSilently()
{
    // A sample far from zero at either end is heard as a click.
    QCOMPARE(m_samples.first(), qint16(0));
    QCOMPARE(m_samples.last(), qint16(0));
    const int edge = m_rate / 1000; // the first and last millisecond
    for (int i = 0; i < edge; ++i) {
        QVERIFY2(std::abs(m_samples[i]) < 1000, qPrintable(QStringLiteral("sample %1").arg(i)));
        QVERIFY2(std::abs(m_samples[m_samples.size() - 1 - i]) < 1000, qPrintable(QStringLiteral("from end %1").arg(i)));
    }
}

void TestProgramFiles::soundIsLoudWithoutClipping()
{
    int peak = 0;
    for (const qint16 s : std::as_const(m_samples))
        peak = std::max(peak, std::abs(int(s)));
    QVERIFY2(peak < 32000, qPrintable(QString::number(peak)));
    // An alarm that whispers wakes nobody.
    QVERIFY2(peak > 16000, qPrintable(QString::number(peak)));
}

double TestProgramFiles::crossingRate(double from, double to) const
{
    const int first = int(from * m_rate);
    const int last = int(to * m_rate);
    int crossings = 0;
    for (int i = first + 1; i <= last; ++i) {
        if ((m_samples[i - 1] < 0) != (m_samples[i] < 0))
            ++crossings;
    }
    return crossings / (to - from);
}

void TestProgramFiles::soundRisesAboutAnOctave()
{
    const double seconds = double(m_samples.size()) / m_rate;
    const double start = crossingRate(0.1, 0.4);
    const double middle = crossingRate(seconds / 2 - 0.15, seconds / 2 + 0.15);
    const double end = crossingRate(seconds - 0.7, seconds - 0.4);
    QVERIFY2(start < middle && middle < end,
        qPrintable(QStringLiteral("%1 %2 %3").arg(start).arg(middle).arg(end)));
    // Two crossings a cycle: the tone lies where alarms are heard well.
    QVERIFY2(start / 2 > 300 && end / 2 < 2500, qPrintable(QStringLiteral("%1 %2").arg(start).arg(end)));
    const double ratio = end / start;
    QVERIFY2(ratio > 1.6 && ratio < 2.5, qPrintable(QString::number(ratio)));
}

void TestProgramFiles::handCursorLoads()
{
    QImageReader reader(programFile(QStringLiteral("hand.ico")), "ico");
    const QImage hand = reader.read().convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!hand.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(hand.size(), QSize(32, 32));

    // The finger tip is the top row, at the hot spot (9, 0); the corners show
    // what lies beneath.
    QVERIFY(qAlpha(hand.pixel(9, 0)) == 255);
    for (const QPoint corner : { QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31) })
        QCOMPARE(qAlpha(hand.pixel(corner)), 0);
    for (int x = 0; x < 32; ++x) {
        if (x < 7 || x > 11)
            QCOMPARE(qAlpha(hand.pixel(x, 0)), 0);
    }
    // Drawn in black and white, seen on dark and light backgrounds alike.
    int black = 0;
    int white = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb c = hand.pixel(x, y);
            if (qAlpha(c) == 255 && qGray(c) < 32)
                ++black;
            else if (qAlpha(c) == 255 && qGray(c) > 224)
                ++white;
        }
    }
    QVERIFY2(black > 40 && white > 150, qPrintable(QStringLiteral("%1 black, %2 white").arg(black).arg(white)));

    // The same hand drawn at twice the size, for screens at twice the density.
    QVERIFY(reader.jumpToImage(1));
    const QImage large = reader.read().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(large.size(), QSize(64, 64));
    QVERIFY(qAlpha(large.pixel(19, 0)) == 255);
    QCOMPARE(qAlpha(large.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(large.pixel(63, 63)), 0);
}

void TestProgramFiles::programIconHoldsEveryImage()
{
    QImageReader reader(programFile(QStringLiteral("TKW.ico")), "ico");
    // The fifteen images of 16 to 64 pixels, and 96 and 128 for twice the density.
    QCOMPARE(reader.imageCount(), 17);
    QList<int> sizes;
    for (int i = 0; i < 17; ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(QStringLiteral("image %1: %2").arg(i).arg(reader.errorString())));
        QCOMPARE(image.width(), image.height());
        sizes.append(image.width());
    }
    QCOMPARE(sizes, (QList<int> { 128, 96, 64, 64, 64, 48, 48, 48, 32, 32, 32, 24, 24, 24, 16, 16, 16 }));
}

void TestProgramFiles::programIconImagesAreTheDrawing_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("depth");

    const int sizes[] = { 64, 48, 32, 24, 16 };
    const int depths[] = { 8, 24, 32 };
    int index = 0;
    for (const int size : { 128, 96 }) {
        QTest::addRow("%dpx 32-bit", size) << index << size << 32;
        ++index;
    }
    for (const int size : sizes) {
        for (const int depth : depths) {
            QTest::addRow("%dpx %d-bit", size, depth) << index << size << depth;
            ++index;
        }
    }
}

void TestProgramFiles::programIconImagesAreTheDrawing()
{
    QFETCH(int, index);
    QFETCH(int, size);
    QFETCH(int, depth);

    QFile file(programFile(QStringLiteral("TKW.ico")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The directory entry declares the depth; readers choose by it.
    const char* entry = bytes.constData() + 6 + 16 * index;
    QCOMPARE(int(quint8(entry[0])), size);
    QCOMPARE(int(qFromLittleEndian<quint16>(entry + 6)), depth);

    // The mask: one bit a pixel, rows bottom-up, each padded to 32 bits, after
    // the header, the palette and the colour rows. Read here because Qt's own
    // reader drops it for 24-bit images.
    const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
    const int colourRow = ((size * depth + 31) / 32) * 4;
    const int maskRow = ((size + 31) / 32) * 4;
    const qsizetype maskAt = offset + 40 + (depth == 8 ? 256 * 4 : 0) + qsizetype(colourRow) * size;
    QCOMPARE(qsizetype(qFromLittleEndian<quint32>(entry + 8)), maskAt + qsizetype(maskRow) * size - offset);
    auto masked = [&](int x, int y) {
        const char byte = bytes.at(maskAt + qsizetype(size - 1 - y) * maskRow + x / 8);
        return (byte & (0x80 >> (x % 8))) != 0;
    };

    QImageReader reader(file.fileName(), "ico");
    QVERIFY(reader.jumpToImage(index));
    const QImage read = reader.read().convertToFormat(QImage::Format_ARGB32);
    const QImage drawn = programIconPixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(read.size(), drawn.size());
    // The 32-bit image is the drawing itself; the others keep every pixel that
    // is mostly opaque in its colour and leave the rest to the mask.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb want = drawn.pixel(x, y);
            const QRgb got = read.pixel(x, y);
            const QString where = QStringLiteral("(%1, %2)").arg(x).arg(y);
            if (depth == 32) {
                QVERIFY2(qAlpha(got) == qAlpha(want), qPrintable(where));
                if (qAlpha(want) > 0)
                    QVERIFY2((got & 0xffffff) == (want & 0xffffff), qPrintable(where));
                QVERIFY2(masked(x, y) == (qAlpha(want) < 128), qPrintable(where));
            } else if (qAlpha(want) >= 128) {
                QVERIFY2(!masked(x, y), qPrintable(where));
                QVERIFY2((got & 0xffffff) == (want & 0xffffff), qPrintable(where));
            } else {
                QVERIFY2(masked(x, y), qPrintable(where));
                // Black beneath the mask, so readers that draw the colour anyway show nothing.
                QVERIFY2((got & 0xffffff) == 0, qPrintable(where));
            }
        }
    }
}

void TestProgramFiles::themeIcons_data()
{
    QTest::addColumn<int>("size");
    for (const int size : { 16, 24, 32, 48, 64, 128, 256 })
        QTest::addRow("%dpx", size) << size;
}

void TestProgramFiles::themeIcons()
{
    QFETCH(int, size);
    const QString path = QStringLiteral(TKW_ICON_THEME_DIR "/hicolor/%1x%1/apps/org.tickwell.Tickwell.png").arg(size);
    QImageReader reader(path, "png");
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(path + QStringLiteral(": ") + reader.errorString()));
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(image.convertToFormat(QImage::Format_ARGB32),
        programIconPixmap(size).toImage().convertToFormat(QImage::Format_ARGB32));
}

TKW_TEST_MAIN(TestProgramFiles)
#include "tst_programfiles.moc"
