/*
 * Tests ARButton's four colours, its hover and disabled colour selection, its painting, and its
 * click signals. Hover is driven by sending enter and leave events straight to the button, so no
 * real pointer is needed. colour() gives each test the same four known colours. Painting checks
 * grab the widget and search the pixels for exact colour matches. The click tests check that
 * indexClicked carries the index set on the button and that a disabled button emits nothing.
 */
#include "ARButton.h"
#include "SystemColours.h"
#include "TestSandbox.h"

#include <QEnterEvent>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QColor kText(0x10, 0x20, 0x30);
const QColor kBack(0xff, 0xff, 0xe1);
const QColor kHoverText(0xff, 0x00, 0x00);
const QColor kHoverBack(0x40, 0x80, 0xc0);

// sendEvent delivers synchronously, so the button's hover state has changed by the time this
// returns.
void enter(ARButton& button)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&button, &event);
}

void leave(ARButton& button)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &event);
}

// Gives the button four distinct colours, so each state's pair can be told apart in comparisons
// and on screen.
void colour(ARButton& button)
{
    button.setTextColor(kText);
    button.setBackColor(kBack);
    button.setHoverTextColor(kHoverText);
    button.setHoverBackColor(kHoverBack);
}

// Installs itself as an event filter on the widget at construction and counts Paint events without
// consuming them.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Adds 1 for a Paint event and 0 for anything else; returning false lets every event,
        // including paints, go on to the widget.
        count += e->type() == QEvent::Paint;
        return false;
    }
};

// Exact packed-RGB match with no tolerance, so antialiased edge pixels never count as a hit; only
// fully covered pixels do.
bool imageHasColour(const QImage& image, const QColor& c)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).rgb() == c.rgb())
                return true;
        }
    }
    return false;
}
} // namespace

class TestARButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coloursReadBack();
    void invalidColourIgnored();
    void coloursByState_data();
    void coloursByState();
    void paintingUsesCurrentColours_data();
    void paintingUsesCurrentColours();
    void hoverChangeRepaints();
    void clickCarriesIndex();
    void disabledRaisesNoClick();
};

void TestARButton::coloursReadBack()
{
    ARButton button(QStringLiteral("Clock"));
    colour(button);
    QCOMPARE(button.text(), QStringLiteral("Clock"));
    QCOMPARE(button.textColor(), kText);
    QCOMPARE(button.backColor(), kBack);
    QCOMPARE(button.hoverTextColor(), kHoverText);
    QCOMPARE(button.hoverBackColor(), kHoverBack);
}

void TestARButton::invalidColourIgnored()
{
    ARButton button;
    colour(button);
    // An invalid QColor and an unknown system colour code are both rejected, leaving the colours
    // from colour() in place.
    button.setTextColor(QColor());
    button.setHoverBackColor(systemColour(0x80000099)); // an unknown system colour
    QCOMPARE(button.textColor(), kText);
    QCOMPARE(button.hoverBackColor(), kHoverBack);
}

void TestARButton::coloursByState_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("back");
    const QColor grey = systemColour(SystemColour::GrayText);
    QTest::newRow("normal") << true << false << kText << kBack;
    QTest::newRow("hover") << true << true << kHoverText << kHoverBack;
    // A disabled button draws its text in the system grey text colour even when hovered, and keeps
    // its normal back colour.
    QTest::newRow("disabled") << false << false << grey << kBack;
    QTest::newRow("disabled, mouse over") << false << true << grey << kBack;
}

void TestARButton::coloursByState()
{
    QFETCH(bool, enabled);
    QFETCH(bool, hovered);
    QFETCH(QColor, text);
    QFETCH(QColor, back);

    ARButton button(QStringLiteral("Alarms"));
    colour(button);
    button.setEnabled(enabled);
    if (hovered)
        enter(button);
    QCOMPARE(button.currentTextColor(), text);
    QCOMPARE(button.currentBackColor(), back);

    // Leaving returns to the normal pair.
    leave(button);
    QVERIFY(!button.isHovered());
    QCOMPARE(button.currentBackColor(), kBack);
    // The text colour after leaving is checked only when enabled, because a disabled button keeps
    // grey text.
    if (enabled)
        QCOMPARE(button.currentTextColor(), kText);
}

void TestARButton::paintingUsesCurrentColours_data()
{
    QTest::addColumn<bool>("hovered");
    QTest::newRow("normal") << false;
    QTest::newRow("hover") << true;
}

void TestARButton::paintingUsesCurrentColours()
{
    QFETCH(bool, hovered);
    // A 24-pixel bold "MMMM" gives strokes thick enough to contain pixels of exactly the text
    // colour despite antialiasing.
    ARButton button(QStringLiteral("MMMM"));
    QFont font = button.font();
    font.setPixelSize(24);
    font.setBold(true);
    button.setFont(font);
    button.resize(120, 40);
    colour(button);
    if (hovered)
        enter(button);

    const QImage image = button.grab().toImage();
    // Pixels just inside two opposite corners show the back colour filling the whole widget, not
    // only the area behind the text.
    QCOMPARE(image.pixelColor(1, 1).rgb(), button.currentBackColor().rgb());
    QCOMPARE(image.pixelColor(image.width() - 2, image.height() - 2).rgb(), button.currentBackColor().rgb());
    QVERIFY(imageHasColour(image, button.currentTextColor()));
    // The other state's colours are nowhere in the picture.
    QVERIFY(!imageHasColour(image, hovered ? kBack : kHoverBack));
    QVERIFY(!imageHasColour(image, hovered ? kText : kHoverText));
}

void TestARButton::hoverChangeRepaints()
{
    ARButton button(QStringLiteral("Stopwatch"));
    colour(button);
    button.resize(80, 22);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    leave(button); // the platform may have reported the pointer over the new window
    QCoreApplication::processEvents();
    QVERIFY(!button.isHovered());
    // Created only after the window is shown and hover is cleared, so paints from showing are not
    // counted.
    PaintCounter paints(&button);

    enter(button);
    QTRY_VERIFY(paints.count > 0);
    // Reset between the two phases, so the leave must trigger a repaint of its own.
    paints.count = 0;
    leave(button);
    QTRY_VERIFY(paints.count > 0);
}

void TestARButton::clickCarriesIndex()
{
    ARButton button(QStringLiteral("Egg Timer"));
    button.setIndex(3);
    QCOMPARE(button.index(), 3);
    button.resize(80, 22);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QSignalSpy indexClicked(&button, &ARButton::indexClicked);

    // mouseClick presses and releases at the widget centre; the resize gives the button an area to
    // hit.
    QTest::mouseClick(&button, Qt::LeftButton);

    QCOMPARE(clicked.count(), 1);
    QCOMPARE(indexClicked.count(), 1);
    QCOMPARE(indexClicked.at(0).at(0).toInt(), 3);
}

void TestARButton::disabledRaisesNoClick()
{
    ARButton button(QStringLiteral("Clock"));
    button.resize(80, 22);
    button.setEnabled(false);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QSignalSpy indexClicked(&button, &ARButton::indexClicked);

    QTest::mouseClick(&button, Qt::LeftButton);
    // click() is tried as well as the mouse, so the programmatic path must also emit nothing while
    // disabled.
    button.click();

    QCOMPARE(clicked.count(), 0);
    QCOMPARE(indexClicked.count(), 0);
}

TKW_TEST_MAIN(TestARButton)
#include "tst_arbutton.moc"
