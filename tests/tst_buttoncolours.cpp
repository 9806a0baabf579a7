/*
 * Tests the colour helpers behind ButtonPlus. systemColour() must map system codes to roles of the
 * application palette and &H00BBGGRR values to fixed colours. A ButtonPlus must start with the
 * tooltip background, apply a back colour to all palette groups, and paint that exact colour.
 * SetButtonColours must choose between the tooltip colour and the button face from the OS version
 * and theme state reported by FakeSystemInfo. initTestCase sets a known style and palette that
 * every expectation here depends on.
 */
#include "ButtonColours.h"
#include "ButtonPlus.h"
#include "FakeSystemInfo.h"
#include "OsVersion.h"
#include "SystemColours.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QWidget>
#include <QtTest>

namespace {
// Distinct, easily told colours for the roles the buttons use.
const QColor kTooltip(0xff, 0xff, 0xe1);
// kTooltip and kFace differ, so a recoloured button can be told from one left alone.
const QColor kFace(0xd4, 0xd0, 0xc8);
} // namespace

class TestButtonColours : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void systemColours_data();
    void systemColours();

    void newButtonHasTooltipBackground();
    void backColorReachesThePalette();
    void backColorShowsOnScreen();

    void recolour_data();
    void recolour();
    void onlyButtonPlusChildrenAreRecoloured();
    void nullWindowDoesNothing();

    void disabledButtonRaisesNoClick();
};

void TestButtonColours::initTestCase()
{
    // Fusion and a palette with known tooltip and button colours make the expected colours the
    // same on every platform.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette pal = QApplication::palette();
    pal.setColor(QPalette::ToolTipBase, kTooltip);
    pal.setColor(QPalette::Button, kFace);
    QApplication::setPalette(pal);
}

void TestButtonColours::systemColours_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("fixed");

    QTest::newRow("tooltip background") << SystemColour::InfoBackground << int(QPalette::ToolTipBase) << QColor();
    QTest::newRow("tooltip text") << SystemColour::InfoText << int(QPalette::ToolTipText) << QColor();
    QTest::newRow("button face") << SystemColour::ButtonFace << int(QPalette::Button) << QColor();
    QTest::newRow("active title") << SystemColour::ActiveTitle << int(QPalette::Highlight) << QColor();
    QTest::newRow("active title text") << SystemColour::ActiveTitleText << int(QPalette::HighlightedText) << QColor();
    QTest::newRow("inactive title text") << SystemColour::InactiveTitleText << int(QPalette::Midlight) << QColor();
    // &H00BBGGRR: the low byte is red.
    QTest::newRow("&H000000FF is red") << quint32(0x000000FF) << -1 << QColor(255, 0, 0);
    QTest::newRow("&H00E0E0E0") << quint32(0x00E0E0E0) << -1 << QColor(0xe0, 0xe0, 0xe0);
    QTest::newRow("&H00123456") << quint32(0x00123456) << -1 << QColor(0x56, 0x34, 0x12);
    QTest::newRow("unknown system colour") << quint32(0x800000FE) << -1 << QColor();
}

void TestButtonColours::systemColours()
{
    QFETCH(quint32, code);
    QFETCH(int, role);
    QFETCH(QColor, fixed);

    // A role of -1 means the row expects its fixed colour; otherwise the expected colour is read
    // from the Active group of the palette set in initTestCase. For example, 0x00123456 must give
    // red 0x56, green 0x34 and blue 0x12.
    const QColor expected
        = role >= 0 ? QApplication::palette().color(QPalette::Active, QPalette::ColorRole(role)) : fixed;
    QCOMPARE(systemColour(code), expected);
}

void TestButtonColours::newButtonHasTooltipBackground()
{
    ButtonPlus button(QStringLiteral("OK"));
    // With no back colour set, a new button takes the palette's tooltip background, kTooltip here.
    QCOMPARE(button.backColor(), kTooltip);
}

void TestButtonColours::backColorReachesThePalette()
{
    ButtonPlus button(QStringLiteral("OK"));
    const QColor red(255, 0, 0);
    button.setBackColor(red);
    QCOMPARE(button.backColor(), red);
    // The colour is set in every group, so the button keeps the same face when inactive or
    // disabled.
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        QCOMPARE(button.palette().color(group, QPalette::Button), red);

    // An invalid colour changes nothing.
    button.setBackColor(QColor());
    QCOMPARE(button.backColor(), red);
}

void TestButtonColours::backColorShowsOnScreen()
{
    QWidget window;
    window.resize(300, 100);
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, kTooltip);
    window.setPalette(pal);
    // A single-space label leaves each button's centre free of glyphs, so the centre pixel shows
    // the face.
    auto* red = new ButtonPlus(QStringLiteral(" "), &window);
    red->setGeometry(20, 20, 120, 40);
    red->setBackColor(QColor(255, 0, 0));
    auto* plain = new ButtonPlus(QStringLiteral(" "), &window);
    plain->setGeometry(160, 20, 120, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The face shows the colour itself, not a style's shading of it, so a
    // button in the window's colour blends with the window.
    const QImage shot = window.grab().toImage();
    QCOMPARE(shot.pixelColor(red->geometry().center()), QColor(255, 0, 0));
    // The plain button's default back colour is kTooltip, the same as the window, so it blends in;
    // pixel (5,5) lies outside both buttons and shows the window itself.
    QCOMPARE(shot.pixelColor(plain->geometry().center()), kTooltip);
    QCOMPARE(shot.pixelColor(5, 5), kTooltip);
}

void TestButtonColours::recolour_data()
{
    QTest::addColumn<bool>("queryOk");
    QTest::addColumn<int>("platform");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("themeActive");
    QTest::addColumn<bool>("getsFace");
    QTest::addColumn<bool>("asksTheme");

    // Only a successful query reporting NT 5.1 asks about the theme; there an active theme keeps
    // the tooltip colour and no theme gives the button face. Every other version, platform or
    // failed query gives the face without asking.
    const int nt = OsPlatform::WinNT;
    QTest::newRow("WinXP, theme active: keeps tooltip colour") << true << nt << 5 << 1 << true << false << true;
    QTest::newRow("WinXP, no theme: button face") << true << nt << 5 << 1 << false << true << true;
    QTest::newRow("N/A (6.0), theme active: button face") << true << nt << 6 << 0 << true << true << false;
    QTest::newRow("Win2K, theme active: button face") << true << nt << 5 << 0 << true << true << false;
    QTest::newRow("WinNetSrv, theme active: button face") << true << nt << 5 << 2 << true << true << false;
    QTest::newRow("Win98: button face") << true << OsPlatform::Win9x << 4 << 10 << true << true << false;
    QTest::newRow("failed query, theme active: button face") << false << nt << 5 << 1 << true << true << false;
}

void TestButtonColours::recolour()
{
    QFETCH(bool, queryOk);
    QFETCH(int, platform);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(bool, themeActive);
    QFETCH(bool, getsFace);
    QFETCH(bool, asksTheme);

    // The fields set on info decide the platform, version and theme state SetButtonColours sees,
    // and themeQueries counts how often the theme is asked for.
    FakeSystemInfo info;
    info.queryOk = queryOk;
    info.platformId = platform;
    info.major = major;
    info.minor = minor;
    info.themeActive = themeActive;

    QWidget window;
    auto* ok = new ButtonPlus(QStringLiteral("OK"), &window);
    // Buttons nested in panels count too, as do hidden and disabled ones.
    auto* panel = new QWidget(&window);
    auto* stop = new ButtonPlus(QStringLiteral("Stop"), panel);
    stop->setVisible(false);
    stop->setEnabled(false);

    // The walk reaches the hidden, disabled button inside the panel as well as the direct child.
    SetButtonColours(&window);

    const QColor expected = getsFace ? kFace : kTooltip;
    QCOMPARE(ok->backColor(), expected);
    QCOMPARE(stop->backColor(), expected);
    // Rows that ask about the theme expect 2 queries with this window's two ButtonPlus buttons;
    // the others expect none.
    QCOMPARE(info.themeQueries, asksTheme ? 2 : 0);
}

void TestButtonColours::onlyButtonPlusChildrenAreRecoloured()
{
    FakeSystemInfo info;
    info.queryOk = false;

    QWidget window;
    auto* plain = new QPushButton(QStringLiteral("plain"), &window);
    auto* check = new QCheckBox(QStringLiteral("check"), &window);
    auto* ok = new ButtonPlus(QStringLiteral("OK"), &window);
    const QPalette plainBefore = plain->palette();
    const QPalette checkBefore = check->palette();

    SetButtonColours(&window);

    QCOMPARE(ok->backColor(), kFace);
    // WA_SetPalette stays clear, so no palette was set on the plain push button or the check box.
    QVERIFY(!plain->testAttribute(Qt::WA_SetPalette));
    QVERIFY(!check->testAttribute(Qt::WA_SetPalette));
    QCOMPARE(plain->palette(), plainBefore);
    QCOMPARE(check->palette(), checkBefore);
}

void TestButtonColours::nullWindowDoesNothing()
{
    FakeSystemInfo info;
    // A null window returns before any theme query.
    SetButtonColours(nullptr);
    QCOMPARE(info.themeQueries, 0);
}

void TestButtonColours::disabledButtonRaisesNoClick()
{
    QWidget window;
    auto* button = new ButtonPlus(QStringLiteral("Go"), &window);
    button->setGeometry(10, 10, 80, 30);
    // Showing the window and waiting for exposure lets the simulated mouse events reach the
    // button.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(button, &QAbstractButton::clicked);

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);

    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton);
    // While disabled, mouse, click() and the space key all leave the count at 1; re-enabling makes
    // click() count again.
    button->click();
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(clicks.count(), 1);

    button->setEnabled(true);
    button->click();
    QCOMPARE(clicks.count(), 2);
}

TKW_TEST_MAIN(TestButtonColours)
#include "tst_buttoncolours.moc"
