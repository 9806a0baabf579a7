/*
 * Tests the AppFonts factory functions: exact point sizes, which family each font actually
 * resolves to, bold weight, fixed-pitch and narrow fallbacks, and the choice between the bitmap
 * face and Tahoma by drawing scale. initTestCase loads the bundled fonts once, and every later
 * test relies on that. Checks that depend on particular font files look for them in kWineFonts
 * first and skip when they are absent, so the suite also passes on machines without them. The
 * drawing scale is global state, so any test that changes it sets it back to 0 before returning.
 */
#include "AppFonts.h"
#include "TestSandbox.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {
// The trailing slash lets have() build a path by plain concatenation.
const QString kWineFonts = QStringLiteral("/usr/share/wine/fonts/");

// Returns true only when the named file exists in the clone directory; tests use it to skip rather
// than fail on machines without the fonts.
bool have(const QString& file)
{
    return QFileInfo::exists(kWineFonts + file);
}
} // namespace

class TestAppFonts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sizesAreExact_data();
    void sizesAreExact();
    void bundledClonesResolve_data();
    void bundledClonesResolve();
    void tahomaBoldUsesBoldFace();
    void bitmapFaceOnlyWhereItCanBeDrawn_data();
    void bitmapFaceOnlyWhereItCanBeDrawn();
    void boldIsHeavier_data();
    void boldIsHeavier();
    void msSansSerifStyle();
    void courierNewIsFixedPitch();
    void arialNarrowIsNarrowerThanSans();
    void marlettKeepsItsName();
    void loadingTwiceIsHarmless();
};

void TestAppFonts::initTestCase()
{
    // Runs once before every test slot, so all families the tests ask for are already registered.
    AppFonts::loadBundled();
}

// Each row pairs a factory call with the fractional point size it was given, for example 20.25 and
// 8.25, which must survive unrounded.
void TestAppFonts::sizesAreExact_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<qreal>("points");
    QTest::newRow("Tahoma 20.25") << AppFonts::tahoma(20.25) << 20.25;
    QTest::newRow("Tahoma 15.75") << AppFonts::tahoma(15.75) << 15.75;
    QTest::newRow("MS Sans Serif 8.25") << AppFonts::msSansSerif(8.25) << 8.25;
    QTest::newRow("Marlett 10") << AppFonts::marlett(10) << 10.0;
    QTest::newRow("Courier New 9.75") << AppFonts::courierNew(9.75) << 9.75;
    QTest::newRow("Arial Narrow 8.25") << AppFonts::arialNarrow(8.25) << 8.25;
}

void TestAppFonts::sizesAreExact()
{
    QFETCH(QFont, font);
    QFETCH(qreal, points);
    // QCOMPARE on qreal is a fuzzy comparison, so this passes when the stored size equals the
    // requested one to floating-point precision.
    QCOMPARE(font.pointSizeF(), points);
}

void TestAppFonts::bundledClonesResolve_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("family");
    QTest::newRow("Tahoma") << "tahoma.ttf" << AppFonts::tahoma(9) << "Tahoma";
    QTest::newRow("MS Sans Serif") << "ms_sans_serif.ttf" << AppFonts::msSansSerif(8.25) << "MS Sans Serif";
    QTest::newRow("Marlett") << "marlett.ttf" << AppFonts::marlett(10) << "Marlett";
}

// QFontInfo reports the family actually matched, so equality with the requested name shows the
// loaded file was chosen rather than a substitute.
void TestAppFonts::bundledClonesResolve()
{
    QFETCH(QString, file);
    QFETCH(QFont, font);
    QFETCH(QString, family);
    if (!have(file))
        QSKIP("the fonts-wine clone is not installed");
    QCOMPARE(QFontInfo(font).family(), family);
}

void TestAppFonts::tahomaBoldUsesBoldFace()
{
    // The bold flag is checked on the QFont itself before the skip, so that part runs even without
    // the bold file.
    const QFont bold = AppFonts::tahoma(9, true);
    QVERIFY(bold.bold());
    QVERIFY(!AppFonts::tahoma(9).bold());
    if (!have(QStringLiteral("tahomabd.ttf")))
        QSKIP("the bold Tahoma clone is not installed");
    // With the bold file present, the matched face must be Tahoma and really bold, not a
    // substitute family with a bold flag.
    const QFontInfo info(bold);
    QCOMPARE(info.family(), QStringLiteral("Tahoma"));
    QVERIFY(info.bold());
}

void TestAppFonts::bitmapFaceOnlyWhereItCanBeDrawn_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("family");
    // The clone has strikes for 96 dpi in one weight; elsewhere Tahoma draws
    // the same size.
    auto at = [](qreal scale, qreal pt, bool bold, bool underline) {
        // The scale has to be set before the font is built, because msSansSerif reads it at that
        // moment; resetting to 0 straight after keeps the scale from leaking into later rows and
        // tests.
        AppFonts::setDrawingScale(scale);
        const QFont font = AppFonts::msSansSerif(pt, bold, underline);
        AppFonts::setDrawingScale(0);
        return font;
    };
    // The bitmap face is expected only at scale 1 and only for regular weight; bold at scale 1 and
    // any other scale resolve to Tahoma.
    QTest::newRow("8.25 at 1") << at(1, 8.25, false, false) << "MS Sans Serif";
    QTest::newRow("9.75 underlined at 1") << at(1, 9.75, false, true) << "MS Sans Serif";
    QTest::newRow("8.25 bold at 1") << at(1, 8.25, true, false) << "Tahoma";
    QTest::newRow("8.25 at 1.25") << at(1.25, 8.25, false, false) << "Tahoma";
    QTest::newRow("8.25 at 1.5") << at(1.5, 8.25, false, false) << "Tahoma";
    QTest::newRow("9.75 underlined at 2") << at(2, 9.75, false, true) << "Tahoma";
}

void TestAppFonts::bitmapFaceOnlyWhereItCanBeDrawn()
{
    QFETCH(QFont, font);
    QFETCH(QString, family);
    if (!have(QStringLiteral("ms_sans_serif.ttf")) || !have(QStringLiteral("tahoma.ttf")))
        QSKIP("the fonts-wine clones are not installed");
    QCOMPARE(QFontInfo(font).family(), family);
    // Whichever family wins, the requested size is kept, so callers get 8.25 or 9.75 either way.
    QVERIFY(font.pointSizeF() == 8.25 || font.pointSizeF() == 9.75);
}

void TestAppFonts::boldIsHeavier_data()
{
    QTest::addColumn<QFont>("regular");
    QTest::addColumn<QFont>("bold");
    QTest::newRow("MS Sans Serif 8.25") << AppFonts::msSansSerif(8.25) << AppFonts::msSansSerif(8.25, true);
    QTest::newRow("Tahoma 9") << AppFonts::tahoma(9) << AppFonts::tahoma(9, true);
}

// Headings set in bold must show thicker strokes, not just wider spacing.
void TestAppFonts::boldIsHeavier()
{
    // Ink is summed darkness, 255 minus grey level, over every pixel of a 120 by 30 image, so
    // thicker strokes give a larger total.
    QFETCH(QFont, regular);
    QFETCH(QFont, bold);
    auto ink = [](const QFont& font) {
        QImage image(120, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(2, 20, QStringLiteral("Date Time Message"));
        painter.end();
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                sum += 255 - qGray(image.pixel(x, y));
        }
        return sum;
    };
    const qint64 thin = ink(regular);
    const qint64 thick = ink(bold);
    // Integer form of "bold has at least 1.3 times the ink": with thin at 10000, thick must reach
    // 13000. The message shows both sums when the check fails.
    QVERIFY2(thick * 10 >= thin * 13, qPrintable(QStringLiteral("%1 against %2").arg(thick).arg(thin)));
}

void TestAppFonts::msSansSerifStyle()
{
    const QFont plain = AppFonts::msSansSerif(8.25);
    QVERIFY(!plain.bold());
    QVERIFY(!plain.underline());
    const QFont both = AppFonts::msSansSerif(8.25, true, true);
    QVERIFY(both.bold());
    QVERIFY(both.underline());
}

void TestAppFonts::courierNewIsFixedPitch()
{
    // The fixed-pitch flag and the TypeWriter hint are checked on the requested font; QFontInfo
    // then confirms that whatever was matched really is fixed pitch.
    const QFont font = AppFonts::courierNew(9.75);
    QVERIFY(font.fixedPitch());
    QCOMPARE(font.styleHint(), QFont::TypeWriter);
    const QFontInfo info(font);
    QVERIFY2(info.fixedPitch(), qPrintable(info.family()));
    // The exact fallback family is checked only when Courier New is missing and Liberation Mono is
    // installed; on other machines only fixed pitch is required.
    if (!QFontDatabase::hasFamily(QStringLiteral("Courier New"))
        && QFontDatabase::hasFamily(QStringLiteral("Liberation Mono")))
        QCOMPARE(info.family(), QStringLiteral("Liberation Mono"));
}

void TestAppFonts::arialNarrowIsNarrowerThanSans()
{
    const QFont narrow = AppFonts::arialNarrow(12);
    // As with Courier New, the fallback name is enforced only when that fallback exists and Arial
    // Narrow does not.
    if (!QFontDatabase::hasFamily(QStringLiteral("Arial Narrow"))
        && QFontDatabase::hasFamily(QStringLiteral("Liberation Sans Narrow")))
        QCOMPARE(QFontInfo(narrow).family(), QStringLiteral("Liberation Sans Narrow"));
    const QString sample = QStringLiteral("Egg Timer 00:00:00");
    // The sample is measured against Tahoma at the same 12 points, so the narrow font must take
    // less horizontal space.
    QVERIFY(QFontMetricsF(narrow).horizontalAdvance(sample)
        < QFontMetricsF(AppFonts::tahoma(12)).horizontalAdvance(sample));
}

void TestAppFonts::marlettKeepsItsName()
{
    // Without the file the family stays, so a caller can see no Marlett is there.
    QCOMPARE(AppFonts::marlett(10).family(), QStringLiteral("Marlett"));
}

void TestAppFonts::loadingTwiceIsHarmless()
{
    // Snapshots taken after initTestCase's load, so the two further calls must add no families and
    // must not change what Tahoma resolves to.
    const QStringList before = QFontDatabase::families();
    const QString tahoma = QFontInfo(AppFonts::tahoma(9)).family();
    AppFonts::loadBundled();
    AppFonts::loadBundled();
    QCOMPARE(QFontDatabase::families(), before);
    QCOMPARE(QFontInfo(AppFonts::tahoma(9)).family(), tahoma);
}

TKW_TEST_MAIN(TestAppFonts)
#include "tst_appfonts.moc"
