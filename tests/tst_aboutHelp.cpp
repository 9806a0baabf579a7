/*
 * Tests the About and Help dialogs, link opening, the hand pointer loaded from an icon file, and
 * the helpers that set text margins in edit controls, using Qt Test. Before each test slot, init
 * points the program and data folders at a fresh temporary directory and installs fresh fake
 * message boxes and system info. Files a test writes there, such as hand.ico or TKWHelp.rtf, are
 * therefore what the code under test reads. m_recorder is installed once for the whole run and
 * keeps the URLs the program asks to open, so link tests compare recorded addresses. Each slot
 * ending in _data lists rows that the slot of the same name fetches column by column.
 */
#include "ActiveForm.h"
#include "AppFonts.h"
#include "AppPaths.h"
#include "ButtonPlus.h"
#include "FakeFileSystem.h"
#include "FakeMessageBoxes.h"
#include "FakeSystemInfo.h"
#include "HandCursor.h"
#include "LinkLabel.h"
#include "Main.h"
#include "OpenLink.h"
#include "ProgramIcon.h"
#include "Promotion.h"
#include "RichTextBox.h"
#include "SystemColours.h"
#include "TestSandbox.h"
#include "Twips.h"
#include "UrlRecorder.h"
#include "frmAbout.h"
#include "frmHelp.h"
#include "frmMain.h"
#include "modTBMargins.h"
#include "modTKW.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <unistd.h>

#include <memory>

namespace {

// A pointing hand: a finger four pixels wide from row 3 (columns 10 to 13
// at 32 pixels), over a palm; scaled with the size.
QImage handImage(int size, bool visible = true)
{
    // ARGB32 with a transparent fill keeps everything outside the drawing at zero alpha, so
    // handImage(size, false) is a fully transparent picture.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    if (!visible)
        return image;
    QPainter p(&image);
    // Integer scaling: at(v) = v * size / 32, so at size 16, at(10) = 5, at(3) = 1 and at(4) = 2,
    // putting the finger at columns 5 to 6 from row 1.
    const auto at = [size](int v) { return v * size / 32; };
    // The finger: at 32 pixels it covers columns 10 to 13 and rows 3 to 14, which is where the
    // expected hot spots in handCursor_data lie.
    p.fillRect(QRect(at(10), at(3), at(4), at(12)), Qt::black);
    // The palm, overlapping the finger's last row: at 32 pixels, columns 6 to 24 and rows 14 to
    // 28.
    p.fillRect(QRect(at(6), at(14), at(19), at(15)), Qt::black);
    return image;
}

// Encodes one image with Qt's "ico" writer into memory. An empty result means writing failed, and
// handCursor then writes no file at all for that row.
QByteArray icoBytes(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    return writer.write(image) ? buffer.data() : QByteArray();
}

// Several images in one icon file: the single-image files Qt writes, merged.
QByteArray icoBytes(const QList<QImage>& images)
{
    // Icon file header: two zero bytes, the type 1 for icons, then a 16-bit little-endian image
    // count.
    QByteArray header("\0\0\1\0", 4);
    // The count goes in as a low byte followed by a zero high byte, so this only works for fewer
    // than 256 images.
    header.append(char(images.size())).append('\0');
    QByteArray entries;
    QByteArray data;
    // Image data follows the 6-byte header and one 16-byte directory entry per image. With two
    // images it starts at 6 + 32 = 38.
    const int dataStart = 6 + 16 * images.size();
    for (const QImage& image : images) {
        const QByteArray one = icoBytes(image);
        // Each single-image file from Qt has its 6-byte header, then its one 16-byte entry at
        // bytes 6 to 21, then its image data from byte 22.
        QByteArray entry = one.mid(6, 16);
        // This image's data goes right after the data already gathered. The first image lands at
        // dataStart, and the second at dataStart plus the size of the first one's data.
        const quint32 offset = quint32(dataStart + data.size());
        for (int i = 0; i < 4; ++i)
            entry[12 + i] = char((offset >> (8 * i)) & 0xFF);
        entries.append(entry);
        // The whole data block is copied, so the entry's byte count at bytes 8 to 11 stays
        // correct.
        data.append(one.mid(22));
    }
    return header + entries + data;
}

// On failure, QVERIFY2 and QCOMPARE return only from this helper. The test is marked as failed,
// but the caller goes on running.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The widget Tab moves to from "from" (the window itself: the first one).
QWidget* nextInTabOrder(QWidget* window, QWidget* from)
{
    // Walks the focus chain the way Tab would, skipping widgets that take no Tab focus, are hidden
    // within the window or are disabled. It stops when the chain wraps back to the window, so
    // after the last stop it returns nullptr.
    for (QWidget* w = from->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled())
            return w;
    }
    return nullptr;
}

QWidget* firstInTabOrder(QWidget* window)
{
    return nextInTabOrder(window, window);
}

QRect frameOf(const QWidget& w)
{
    // frameGeometry includes the title bar and borders, so the centring checks measure the whole
    // window on the screen.
    return w.frameGeometry();
}

// Columns of the widget's picture, within rows, that hold dark (text) pixels.
QPair<int, int> inkColumns(const QImage& image, const QRect& area)
{
    // For each column from left to right, it looks down the rows for the first dark pixel and then
    // moves to the next column. first and last stay -1 when the area has no ink.
    int first = -1;
    int last = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            // A grey level below 128 counts as ink. The white background and light anti-aliasing
            // edges stay above it.
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

// QtTest runs the private slots in declaration order, calling init before each test slot and
// cleanup after it. initTestCase and cleanupTestCase run once around them all.
class TestAboutHelp : public QObject
{
    Q_OBJECT

private:
    // Recreated in init for every test, and serves as both the program folder and the data folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Records each message box the code under test shows. Many tests require its shown list to
    // stay empty.
    std::unique_ptr<FakeMessageBoxes> m_boxes;
    // Tests set major to choose which operating-system branch the forms take when they load.
    std::unique_ptr<FakeSystemInfo> m_system;
    // A plain member, not recreated per test. Only its urls list is emptied in init.
    UrlRecorder m_recorder;
    // Holds the widget made by mainWindow. Each call replaces, and so deletes, the previous one,
    // and cleanup frees the last.
    std::unique_ptr<QWidget> m_main;

    // A path in the per-test directory, which init also made the program folder, so loaders look
    // for their files exactly here.
    QString programFile(const QString& name) const { return m_dir->filePath(name); }

    // A stand-in for the main window: its own icon, shown at a known place and
    // then hidden, as the button row leaves it while a dialog is open.
    QWidget* mainWindow(const QPoint& at)
    {
        // Replacing the pointer deletes any earlier widget, so one test can call mainWindow only
        // once if it needs the earlier widget to stay alive.
        m_main = std::make_unique<QWidget>();
        // A red square gives the icon its own cache key, which aboutLoad compares against the
        // About window's icon.
        QPixmap red(16, 16);
        red.fill(Qt::red);
        m_main->setWindowIcon(QIcon(red));
        m_main->resize(260, 322);
        m_main->move(at);
        m_main->show();
        m_main->hide();
        return m_main.get();
    }

    static QPoint screenCentre()
    {
        // availableGeometry leaves out task bars and docks. The centring tests compare against its
        // centre with a one-pixel tolerance.
        return QGuiApplication::primaryScreen()->availableGeometry().center();
    }

private Q_SLOTS:
    void initTestCase() { m_recorder.install(); }
    void cleanupTestCase() { m_recorder.uninstall(); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The same temporary folder serves as both the program folder and the data folder.
        AppPaths::setForTesting(m_dir->path(), m_dir->path());
        // Clears module-wide settings such as OnTopOption, so one test's choices do not leak into
        // the next.
        modTKW::resetState();
        m_boxes = std::make_unique<FakeMessageBoxes>();
        m_system = std::make_unique<FakeSystemInfo>();
        m_recorder.urls.clear();
    }

    void cleanup()
    {
        // Deletes any About window still around that is set to delete itself on close, such as one
        // opened with showModeless by a test that failed before closing it. Dialogs made on a
        // test's stack are already destroyed by now.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<frmAbout*>(w) && w->testAttribute(Qt::WA_DeleteOnClose))
                delete w;
        }
        m_main.reset();
        m_system.reset();
        m_boxes.reset();
        // Reset again so state left by the forms of the finished test is not visible to the next
        // init.
        modTKW::resetState();
    }

    // About -------------------------------------------------------------

    void aboutWindow()
    {
        // The parent is a hidden main window at (100, 100), as the dialog sees it when opened from
        // the button row.
        frmAbout about(mainWindow(QPoint(100, 100)));
        about.show();
        QCOMPARE(about.windowTitle(), QStringLiteral("About Tickwell"));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(about.size(), QSize(260, 216));
        QCOMPARE(about.minimumSize(), about.maximumSize());
        const Qt::WindowFlags flags = about.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(about.palette().color(QPalette::Window), systemColour(SystemColour::InfoBackground));
        QVERIFY(about.autoFillBackground());
        // The caption and the package's version must not drift apart.
        QCOMPARE(about.lvlVer->text(), QStringLiteral("v%1.%2").arg(TKW_VERSION_MAJOR).arg(TKW_VERSION_MINOR));
        QCOMPARE(about.cmdOK->text(), QStringLiteral("OK"));
        // The expected rectangle is given in twips through twipsRect, the same units in which the
        // form's layout is written.
        QCOMPARE(about.cmdOK->geometry(), twipsRect(1440, 2790, 1005, 375));
        QCOMPARE(about.cmdOK->font().pointSizeF(), 8.25);
        // As the default button, OK is what Enter triggers, which helpCloses relies on for the
        // Help window.
        QVERIFY(about.cmdOK->isDefault());
        QCOMPARE(about.lblAboutURL->toolTip(), QStringLiteral("Click to visit Velmora's website."));
        QVERIFY(about.lblAboutEmail->toolTip().contains(QStringLiteral("Kinward")));
        // The child found by object name must be the very object the member points to.
        QCOMPARE(about.findChild<ActiveForm*>(QStringLiteral("ActiveForm1")), about.ActiveForm1);
    }

    void aboutLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<qreal>("points");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<bool>("centred");

        // All centred labels share a left edge of 120 twips and a width of 3615 twips. Only the
        // top, height, text, size and underline differ.
        const auto row = [](const char* name, const QString& text, int top, int height, qreal pt, bool ul) {
            QTest::newRow(name) << QString::fromLatin1(name) << text << twipsRect(120, top, 3615, height) << pt << ul
                                << true;
        };
        row("Label1", QStringLiteral("Tickwell"), 90, 375, 14.25, false);
        row("Label2", QStringLiteral("freeware"), 450, 255, 9.75, false);
        row("Label3", QStringLiteral("brought to you by"), 750, 255, 9.75, false);
        row("Label4", QStringLiteral("Velmora"), 1005, 375, 14.25, false);
        row("lblAboutURL", Promotion::MakerAddress, 1395, 255, 9.75, true);
        row("lblAboutEmail", QStringLiteral("Click here to tell a friend"), 1740, 255, 9.75, true);
        row("Label7", QStringLiteral("Copyright \u00A9 2009 Velmora"), 2130, 255, 8.25, false);
        row("Label8", QStringLiteral("All rights reserved."), 2400, 255, 8.25, false);
        // The version label sits at the top right and is the only label that is not centred. Its
        // literal text has to agree with the version macros that aboutWindow checks the same label
        // against.
        QTest::newRow("lvlVer") << QStringLiteral("lvlVer") << QStringLiteral("v1.4") << twipsRect(3480, 120, 735, 255)
                                << 8.25 << false << false;
    }

    void aboutLabels()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QRect, rect);
        QFETCH(qreal, points);
        QFETCH(bool, underline);
        QFETCH(bool, centred);
        // The layout checks do not depend on a parent window or on showing the dialog.
        frmAbout about(nullptr);
        const QLabel* label = about.findChild<QLabel*>(name);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->geometry(), rect);
        QCOMPARE(label->font().pointSizeF(), points);
        QCOMPARE(label->font().underline(), underline);
        // Plain text keeps any label text, including the address from Promotion, from being read
        // as markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(!label->autoFillBackground());
        // Centred labels are expected in the family of AppFonts::tahoma and the version label in
        // that of AppFonts::msSansSerif. Only the family is compared, because the point size is
        // checked separately.
        const QString family = centred ? AppFonts::tahoma(9).family() : AppFonts::msSansSerif(8.25).family();
        QCOMPARE(label->font().family(), family);
        QCOMPARE(bool(label->alignment() & Qt::AlignHCenter), centred);
    }

    void aboutLoad_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::newRow("on top") << true;
        QTest::newRow("not on top") << false;
    }

    void aboutLoad()
    {
        QFETCH(bool, onTop);
        // Set before the form is built, so the form can pick it up while it loads.
        modTKW::OnTopOption = onTop;
        m_system->major = 6; // not XP: buttons take the button face
        QWidget* main = mainWindow(QPoint(50, 50));
        frmAbout about(main);
        about.show();
        // An equal cache key means the dialog uses the parent's very icon, the red square from
        // mainWindow, and not just a similar picture.
        QCOMPARE(about.windowIcon().cacheKey(), main->windowIcon().cacheKey());
        QCOMPARE(about.ActiveForm1->OnTop(), onTop);
        QCOMPARE(about.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        // With major set to 6, the OK button takes the button-face colour. helpMissingFile shows
        // the design colour staying when these load steps are skipped.
        QCOMPARE(about.cmdOK->backColor(), systemColour(SystemColour::ButtonFace));
        // Without a main window it still gets the program's icon.
        frmAbout alone(nullptr);
        alone.show();
        QVERIFY(!alone.windowIcon().isNull());
    }

    void aboutKeyboard()
    {
        frmAbout about(mainWindow(QPoint(0, 0)));
        about.show();
        // Tab order: OK first, then the site link and the mail link. After the mail link, Tab
        // reaches nothing more inside the window.
        QCOMPARE(firstInTabOrder(&about), about.cmdOK);
        QCOMPARE(nextInTabOrder(&about, about.cmdOK), about.lblAboutURL);
        QCOMPARE(nextInTabOrder(&about, about.lblAboutURL), about.lblAboutEmail);
        QCOMPARE(nextInTabOrder(&about, about.lblAboutEmail), nullptr);
        // Space or Enter on a focused link opens it.
        QTest::keyClick(about.lblAboutURL, Qt::Key_Space);
        QTest::keyClick(about.lblAboutEmail, Qt::Key_Return);
        // One URL per key press: the site page first, then a mailto link.
        QCOMPARE(m_recorder.urls.size(), 2);
        QCOMPARE(m_recorder.urls.at(0), QUrl(Promotion::MakerPage));
        QCOMPARE(m_recorder.urls.at(1).scheme(), QStringLiteral("mailto"));
        // Escape closes the window.
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
    }

    void aboutOverMainWindowEachOpening()
    {
        QWidget* main = mainWindow(QPoint(120, 90));
        {
            frmAbout about(main);
            about.show();
            // The dialog's top-left corner is put on the main window's corner, even though the
            // main window is hidden.
            QCOMPARE(about.pos(), main->pos());
            about.close();
        }
        // The main window moved: the next About opens over its new corner.
        main->show();
        // The widget is shown while it moves and hidden again. The next dialog must use this new
        // place, so the position is taken at each opening, not cached.
        main->move(300, 200);
        main->hide();
        frmAbout again(main);
        again.show();
        QCOMPARE(again.pos(), QPoint(300, 200));
    }

    void aboutModalFromButtonRow()
    {
        // As the button row does it: the dialog is made while the main window
        // shows, then the main window hides and the dialog runs.
        QWidget* main = mainWindow(QPoint(40, 60));
        main->show();
        frmAbout about(main);
        main->hide();
        bool wasModal = false;
        QPoint shownAt;
        // A zero-time single shot runs only once exec has started its event loop. The checks
        // therefore see the dialog while it is modal, and the click on OK is what lets exec
        // return.
        QTimer::singleShot(0, &about, [&] {
            wasModal = about.isModal() && QApplication::activeModalWidget() == &about;
            shownAt = about.pos();
            about.cmdOK->click();
        });
        about.exec();
        QVERIFY(wasModal);
        // Placed over the main window's corner, even though that window was hidden after the
        // dialog was built.
        QCOMPARE(shownAt, QPoint(40, 60));
        QVERIFY(!about.isVisible());
        QVERIFY(m_boxes->shown.isEmpty());
    }

    void aboutActivationWithinProgramMovesIt()
    {
        QWidget* main = mainWindow(QPoint(70, 80));
        frmAbout about(main);
        about.show();
        // Never shown. It only serves as the previous focus window that the signal reports.
        QWindow other;
        QVERIFY(about.windowHandle());
        about.move(400, 300);
        // Back from another window of the program: over the main window again.
        Q_EMIT qGuiApp->focusWindowChanged(&other);
        Q_EMIT qGuiApp->focusWindowChanged(about.windowHandle());
        // QTRY_COMPARE waits, because the move back may happen through later events.
        QTRY_COMPARE(about.pos(), QPoint(70, 80));
        // Back from another program: left where the user put it.
        about.move(400, 300);
        // A null focus window stands for focus having been in another program.
        Q_EMIT qGuiApp->focusWindowChanged(nullptr);
        Q_EMIT qGuiApp->focusWindowChanged(about.windowHandle());
        // Lets any queued move run, so that the check below really shows no move happened.
        QCoreApplication::processEvents();
        QCOMPARE(about.pos(), QPoint(400, 300));
    }

    void aboutFromTrayIsModelessAndCentred()
    {
        QWidget* main = mainWindow(QPoint(10, 10));
        // QPointer becomes null when the dialog is deleted, which is how the end of the test sees
        // it go after OK.
        QPointer<frmAbout> about = frmAbout::showModeless(main);
        QVERIFY(about);
        QVERIFY(about->isVisible());
        QVERIFY(!about->isModal());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(about->placement(), frmAbout::Placement::Centred);
        // A one-pixel tolerance allows for rounding when the window or the screen has an odd size.
        QVERIFY(qAbs(frameOf(*about).center().x() - screenCentre().x()) <= 1);
        QVERIFY(qAbs(frameOf(*about).center().y() - screenCentre().y()) <= 1);
        // The main window is left as it was.
        QVERIFY(main->isHidden());
        // A second request brings the same window forward.
        QCOMPARE(frmAbout::showModeless(main), about.data());
        about->cmdOK->click();
        // Deletion after close is deferred, so this waits for the event loop to run it.
        QTRY_VERIFY(about.isNull());
    }

    void aboutLinks_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("target");
        QTest::newRow("maker's page") << QStringLiteral("lblAboutURL") << Promotion::MakerPage;
        QTest::newRow("tell a friend") << QStringLiteral("lblAboutEmail") << Promotion::tellAFriendMail();
    }

    void aboutLinks()
    {
        QFETCH(QString, label);
        QFETCH(QString, target);
        frmAbout about(mainWindow(QPoint(0, 0)));
        about.show();
        auto* link = about.findChild<LinkLabel*>(label);
        QVERIFY(link);
        // A left click in the middle of the link opens its target.
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        QCOMPARE(m_recorder.urls.size(), 1);
        // Built in tolerant mode from the same string, because the mail link holds raw spaces.
        QCOMPARE(m_recorder.urls.first(), QUrl(target, QUrl::TolerantMode));
        // A right click, or a press that leaves the label, opens nothing.
        QTest::mouseClick(link, Qt::RightButton, {}, link->rect().center());
        QTest::mousePress(link, Qt::LeftButton, {}, link->rect().center());
        // Pressed inside but released at (-5, -5), outside the label, which must count as no
        // click.
        QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(-5, -5));
        QCOMPARE(m_recorder.urls.size(), 1);
        QVERIFY(about.isVisible());
        QVERIFY(m_boxes->shown.isEmpty());
    }

    void makerPage()
    {
        const QUrl url(Promotion::MakerPage);
        QVERIFY(url.isValid());
        QCOMPARE(url.host(), Promotion::MakerAddress);
        // Both hosts must be under the reserved example domain, and both pages share one path.
        QVERIFY(url.host().endsWith(QStringLiteral(".example")));
        QCOMPARE(url.path(), QStringLiteral("/html/lp/tkw1.htm"));
        const QUrl kinward(Promotion::KinwardPage);
        QCOMPARE(kinward.host(), Promotion::KinwardAddress);
        QVERIFY(kinward.host().endsWith(QStringLiteral(".example")));
        QCOMPARE(kinward.path(), QStringLiteral("/html/lp/tkw1.htm"));
    }

    void mailLinkForm()
    {
        const QString mail = Promotion::tellAFriendMail();
        QVERIFY(mail.startsWith(QStringLiteral("mailto:?subject=")));
        QCOMPARE(mail.count(QStringLiteral("&body=")), 1);
        // mid(16) drops the 16 characters of "mailto:?subject=" and leaves only the subject text.
        const QString subject = mail.section(QStringLiteral("&body="), 0, 0).mid(16);
        // Everything after the single "&body=", taken as it stands, still encoded.
        const QString body = mail.section(QStringLiteral("&body="), 1);
        QCOMPARE(subject, Promotion::TellAFriendSubject);
        QCOMPARE(body, Promotion::TellAFriendBody);

        // One line break first, two at the end, all written as %0D%0A.
        const QString crlf = QStringLiteral("%0D%0A");
        QVERIFY(body.startsWith(crlf) && !body.startsWith(crlf + crlf));
        QVERIFY(body.endsWith(crlf + crlf) && !body.endsWith(crlf + crlf + crlf));
        // Nothing else is encoded, and nothing that would change the link's meaning is there.
        QString rest = body;
        rest.remove(crlf);
        for (const QString& text : {subject, rest}) {
            // In a query string, "%" starts an escape, "&" starts a new item, "#" starts a
            // fragment, "+" can be read as a space and "=" splits name from value. Any of these
            // would change how the mail program reads the link.
            for (QChar c : {QLatin1Char('%'), QLatin1Char('&'), QLatin1Char('#'), QLatin1Char('+'), QLatin1Char('=')})
                QVERIFY2(!text.contains(c), qPrintable(QString(c)));
            QVERIFY(!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')));
        }
        QVERIFY(rest.contains(QLatin1Char(' ')));
        QVERIFY((subject + rest).contains(QStringLiteral("Kinward")));
        QVERIFY(rest.contains(QStringLiteral("Tickwell")));
        QVERIFY(rest.contains(Promotion::MakerAddress));

        // What the mail program receives: the texts back, with real line breaks.
        const QUrl url(mail, QUrl::TolerantMode);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        // There is no recipient before the "?", so the path is empty and the user picks one in the
        // mail program.
        QVERIFY(url.path().isEmpty());
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
        QString expectedBody = body;
        // Decoding turns each "%0D%0A" into a real CR LF pair, which is what the mail program
        // should put in the body.
        expectedBody.replace(crlf, QStringLiteral("\r\n"));
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), expectedBody);
        // In the fully encoded form, spaces become %20 while the line breaks stay as %0D%0A.
        const QString wire = url.toString(QUrl::FullyEncoded);
        QVERIFY(wire.startsWith(QStringLiteral("mailto:?subject=")));
        QVERIFY(!wire.contains(QLatin1Char(' ')));
        QVERIFY(wire.contains(crlf));
    }

    void openLinkIgnoresWhatIsNoAddress_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
        // Without a scheme the text is not an address, so nothing is opened.
        QTest::newRow("no scheme") << QStringLiteral("www.velmora.example");
        // An unclosed bracket around an IPv6 host makes the URL invalid.
        QTest::newRow("broken") << QStringLiteral("http://[::1");
    }

    void openLinkIgnoresWhatIsNoAddress()
    {
        QFETCH(QString, target);
        // Neither a URL reaches the recorder nor a message box appears, for any row.
        OpenLink(target);
        QVERIFY(m_recorder.urls.isEmpty());
        QVERIFY(m_boxes->shown.isEmpty());
    }

    void linkWithNoHandlerDoesNothingVisible()
    {
        // No mail program, no browser and no opener anywhere on the path.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        const QByteArray path = qgetenv("PATH");
        const QByteArray browser = qgetenv("BROWSER");
        QTemporaryDir empty;
        // PATH points at an empty folder, so no opener program can be found.
        qputenv("PATH", QFile::encodeName(empty.path()));
        qunsetenv("BROWSER");
        QWidget* main = mainWindow(QPoint(0, 0));
        // The count of top-level windows before the clicks. The test ends by checking that no
        // window, such as an error dialog, was added.
        const int windows = QApplication::topLevelWidgets().size();
        {
            frmAbout about(main);
            about.show();
            // The click handlers are called directly, which bypasses the mouse handling tested
            // elsewhere.
            about.lblAboutEmail_Click();
            about.lblAboutURL_Click();
            QCoreApplication::processEvents();
            QVERIFY(about.isVisible());
        }
        // qgetenv returns a null array for an unset variable, so BROWSER is restored only if it
        // was set before.
        qputenv("PATH", path);
        if (!browser.isNull())
            qputenv("BROWSER", browser);
        // Puts the recorder back as the handler, as the tests after this one expect.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_recorder, "handle");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_recorder, "handle");
        QVERIFY(m_boxes->shown.isEmpty());
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    }

    // Hand pointer ------------------------------------------------------

    void handCursor_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file at all
        QTest::addColumn<bool>("custom");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("hotSpot");
        QTest::addColumn<qreal>("scale"); // of the screen

        // QPoint(-1, -1) in the hot-spot column means only that the hot spot lies on the opaque
        // picture, not its exact place.
        QTest::newRow("missing") << QByteArray() << false << QSize() << QPoint() << 1.0;
        QTest::newRow("32 pixels") << icoBytes(handImage(32)) << true << QSize(32, 32) << QPoint(11, 3) << 1.0;
        // With 16 and 32 available at scale 1, the 32 is taken. In the next row it wins over a 64
        // that comes first in the file.
        QTest::newRow("16 and 32: the 32") << icoBytes(QList<QImage>{handImage(16), handImage(32)}) << true
                                           << QSize(32, 32) << QPoint(11, 3) << 1.0;
        QTest::newRow("32 and 64: the 32") << icoBytes(QList<QImage>{handImage(64), handImage(32)}) << true
                                           << QSize(32, 32) << QPoint(11, 3) << 1.0;
        // With only 16 pixels available it is used as it is. The hot spot (5, 1) lies on the
        // finger, which begins at column 5, row 1, at that size.
        QTest::newRow("only 16") << icoBytes(handImage(16)) << true << QSize(16, 16) << QPoint(5, 1) << 1.0;
        // A 256-pixel picture is brought down to 32 pixels.
        QTest::newRow("256 scaled down") << icoBytes(handImage(256)) << true << QSize(32, 32) << QPoint(-1, -1) << 1.0;
        QTest::newRow("not an icon") << QByteArray("this is no icon at all") << false << QSize() << QPoint() << 1.0;
        // The first 40 bytes hold the header and the directory entry but almost none of the image
        // data.
        QTest::newRow("truncated icon") << icoBytes(handImage(32)).left(40) << false << QSize() << QPoint() << 1.0;
        QTest::newRow("fully transparent") << icoBytes(handImage(32, false)) << false << QSize() << QPoint() << 1.0;
        // A valid icon followed by 1100 × 1024 zero bytes must be refused for its size alone.
        QTest::newRow("too large a file") << icoBytes(handImage(32)) + QByteArray(1100 * 1024, '\0') << false
                                          << QSize() << QPoint() << 1.0;
        // At scale 2, the 64-pixel picture is taken even though the 32 comes first in the file.
        QTest::newRow("32 and 64 at 2x: the 64") << icoBytes(QList<QImage>{handImage(32), handImage(64)}) << true
                                                 << QSize(64, 64) << QPoint(-1, -1) << 2.0;
        // With only 32 pixels at scale 2, the picture is doubled to 64, and the hot spot moves
        // from (11, 3) to (23, 6).
        QTest::newRow("only 32 at 2x: doubled") << icoBytes(handImage(32)) << true << QSize(64, 64) << QPoint(23, 6)
                                                << 2.0;
        // At a scale of 1.5, the 32-pixel picture is used without scaling.
        QTest::newRow("only 32 at 1.5x: as it is") << icoBytes(handImage(32)) << true << QSize(32, 32)
                                                   << QPoint(11, 3) << 1.5;
    }

    void handCursor()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, custom);
        QFETCH(QSize, size);
        QFETCH(QPoint, hotSpot);
        QFETCH(qreal, scale);
        // An empty file column means no hand.ico is written at all.
        if (!file.isEmpty())
            writeFile(programFile(QStringLiteral("hand.ico")), file);
        const QCursor cursor = loadHandCursor(m_dir->path(), scale);
        // Every refused file falls back to Qt's own pointing-hand shape.
        if (!custom) {
            QCOMPARE(cursor.shape(), Qt::PointingHandCursor);
            return;
        }
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.pixmap().size(), size);
        if (hotSpot.x() >= 0)
            QCOMPARE(cursor.hotSpot(), hotSpot);
        // The hot spot is always on the picture.
        QVERIFY(QRect(QPoint(), size).contains(cursor.hotSpot()));
        // An alpha of at least 128 under the hot spot means it sits on the drawn hand, not in a
        // transparent corner.
        QVERIFY(qAlpha(cursor.pixmap().toImage().pixel(cursor.hotSpot())) >= 128);
    }

    void shippedHandPointsWithItsFingertip()
    {
        // TKW_BIN_DIR names the program folder the build produces, which holds the shipped icon.
        const QString bin = qEnvironmentVariable("TKW_BIN_DIR");
        QVERIFY(QFile::exists(bin + QStringLiteral("/hand.ico")));
        const QCursor cursor = loadHandCursor(bin);
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.pixmap().size(), QSize(32, 32));
        QCOMPARE(cursor.hotSpot(), QPoint(9, 0));
        // Its own drawing at twice the density, not the small one enlarged.
        const QCursor large = loadHandCursor(bin, 2);
        QCOMPARE(large.pixmap().size(), QSize(64, 64));
        // The 64-pixel hot spot may lie one pixel either side of column 19.
        QVERIFY(large.hotSpot().y() == 0 && qAbs(large.hotSpot().x() - 19) <= 1);
    }

    void handCursorFolderTroubles()
    {
        // An empty folder name, a folder that does not exist, and a folder named hand.ico all fall
        // back to the standard shape.
        QCOMPARE(loadHandCursor(QString()).shape(), Qt::PointingHandCursor);
        QCOMPARE(loadHandCursor(m_dir->filePath(QStringLiteral("no such folder"))).shape(), Qt::PointingHandCursor);
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("hand.ico")));
        QCOMPARE(loadHandCursor(m_dir->path()).shape(), Qt::PointingHandCursor);
    }

    void aboutLinksUseTheHand()
    {
        {
            frmAbout about(nullptr);
            about.show();
            // Without a hand.ico, the links use Qt's pointing hand and the OK button keeps the
            // arrow.
            QCOMPARE(about.lblAboutURL->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(about.lblAboutEmail->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(about.cmdOK->cursor().shape(), Qt::ArrowCursor);
        }
        // Read afresh at each opening.
        writeFile(programFile(QStringLiteral("hand.ico")), icoBytes(handImage(32)));
        frmAbout about(nullptr);
        about.show();
        QCOMPARE(about.lblAboutURL->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(about.lblAboutEmail->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(about.lblAboutURL->cursor().hotSpot(), QPoint(11, 3));
    }

    void mainWindowLinks()
    {
        writeFile(programFile(QStringLiteral("hand.ico")), icoBytes(handImage(32)));
        // modTKW::Main gives back a window that this test owns and deletes at the end of the
        // scope.
        const std::unique_ptr<frmMain> w(modTKW::Main());
        QVERIFY(w);
        QCOMPARE(w->lblMainURL->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(w->lblTellAFriend->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(w->lblMainURL->text(), Promotion::KinwardAddress);
        QCOMPARE(w->lblTellAFriend->toolTip(), Promotion::TellAFriendTip);
        // The pitch shown must be one of the texts in Promotion::Pitches.
        QVERIFY(Promotion::Pitches.contains(w->lblPitch->text()));
        w->close();
        // Runs the events queued by close before the window is deleted.
        QCoreApplication::processEvents();
    }

    // Help --------------------------------------------------------------

    void helpWindow()
    {
        // A minimal RTF file, so the window loads without the missing-file box.
        writeFile(programFile(QStringLiteral("TKWHelp.rtf")), "{\\rtf1 Help text\\par}");
        m_system->major = 6;
        frmHelp help;
        help.show();
        QCOMPARE(help.windowTitle(), QStringLiteral("Help - Tickwell"));
        QCOMPARE(help.size(), QSize(276, 286));
        QCOMPARE(help.minimumSize(), help.maximumSize());
        const Qt::WindowFlags flags = help.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(help.palette().color(QPalette::Window), systemColour(SystemColour::InfoBackground));
        // The icons are compared as 32-pixel images, because the window's icon and programIcon can
        // be different objects with the same picture.
        QCOMPARE(help.windowIcon().pixmap(32).toImage(), programIcon().pixmap(32).toImage());
        // Unlike About, Help has no ActiveForm and is never kept on top.
        QVERIFY(!help.findChild<ActiveForm*>());
        QCOMPARE(help.cmdOK->text(), QStringLiteral("OK"));
        QCOMPARE(help.cmdOK->geometry(), twipsRect(1575, 3840, 975, 375));
        QCOMPARE(help.cmdOK->font().pointSizeF(), 8.25);
        QCOMPARE(help.RTB1->geometry(), twipsRect(120, 120, 3900, 3615));
        QCOMPARE(help.cmdOK->backColor(), systemColour(SystemColour::ButtonFace));
        QVERIFY(help.RTB1->isReadOnly());
        QCOMPARE(firstInTabOrder(&help), help.cmdOK);
        QCOMPARE(nextInTabOrder(&help, help.cmdOK), help.RTB1);
        // Text wraps with no horizontal scroll bar, and Tab moves focus on instead of typing a
        // tab.
        QCOMPARE(help.RTB1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(help.RTB1->tabChangesFocus());
        QVERIFY(m_boxes->shown.isEmpty());
    }

    void helpCentred()
    {
        writeFile(programFile(QStringLiteral("TKWHelp.rtf")), "{\\rtf1 x}");
        // Even with a parent, Help is centred on the screen, while About goes over the main
        // window's corner.
        frmHelp help(mainWindow(QPoint(0, 0)));
        help.show();
        QVERIFY(qAbs(frameOf(help).center().x() - screenCentre().x()) <= 1);
        QVERIFY(qAbs(frameOf(help).center().y() - screenCentre().y()) <= 1);
    }

    void helpShowsTheFile()
    {
        // RTF escape \'e9 stands for é in the ANSI code page. \fs16 sets the size in half-points,
        // and \par breaks the paragraph.
        writeFile(programFile(QStringLiteral("TKWHelp.rtf")),
                  "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Tahoma;}}\\f0\\fs16 First {\\b bold} caf\\'e9\\par Second}");
        frmHelp help;
        // The file is read when the window is shown, not when it is constructed.
        QVERIFY(help.RTB1->document()->isEmpty()); // nothing read before it is opened
        help.show();
        QCOMPARE(help.RTB1->toPlainText(), QStringLiteral("First bold café\nSecond"));
        const QTextCursor found = help.RTB1->document()->find(QStringLiteral("bold"));
        QVERIFY(!found.isNull());
        QCOMPARE(found.charFormat().fontWeight(), int(QFont::Bold));
        QVERIFY(m_boxes->shown.isEmpty());
    }

    void helpShipsItsFile()
    {
        // The real help file from the program folder the build makes.
        AppPaths::setForTesting(qEnvironmentVariable("TKW_BIN_DIR"), m_dir->path());
        frmHelp help;
        help.show();
        QVERIFY(m_boxes->shown.isEmpty());
        QVERIFY(help.RTB1->toPlainText().startsWith(QStringLiteral("Tickwell Help")));
        // It opens at the top, with more to scroll to.
        QCoreApplication::processEvents();
        QVERIFY(help.RTB1->verticalScrollBar()->maximum() > 0);
        QCOMPARE(help.RTB1->verticalScrollBar()->value(), 0);
        QCOMPARE(help.RTB1->textCursor().position(), 0);
    }

    void helpMissingFile()
    {
        frmHelp help;
        bool visibleDuringBox = true;
        // whileOpen runs while the box is up, so it records whether the window was already visible
        // at that moment.
        m_boxes->whileOpen = [&] { visibleDuringBox = help.isVisible(); };
        help.show();
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown.first().title, QStringLiteral("Tickwell"));
        // Neither file was written in this test, so the help file is missing.
        QCOMPARE(m_boxes->shown.first().text, QStringLiteral("Error #53\nFile not found"));
        QCOMPARE(m_boxes->shown.first().question, false);
        // The box comes first, then the empty window with its margins set.
        QVERIFY(!visibleDuringBox);
        QVERIFY(help.isVisible());
        QVERIFY(help.RTB1->document()->isEmpty());
        QCOMPARE(help.RTB1->leftMargin(), 8);
        QCOMPARE(help.RTB1->rightMargin(), 8);
        // The steps after the failure were skipped: the buttons keep their design colour.
        QCOMPARE(help.cmdOK->backColor(), systemColour(SystemColour::InfoBackground));
    }

    void helpUnreadableFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("Error #75\nPath/File access error");
        QTest::newRow("read fails") << QStringLiteral("read fails")
                                    << QStringLiteral("Error #75\nPath/File access error");
        QTest::newRow("no permission") << QStringLiteral("no permission")
                                       << QStringLiteral("Error #70\nPermission denied");
        QTest::newRow("too large") << QStringLiteral("too large") << QStringLiteral("Error #7\nOut of memory");
    }

    void helpUnreadableFile()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        const QString path = programFile(QStringLiteral("TKWHelp.rtf"));
        FakeFileSystem files;
        // A folder with the help file's name stands where the file should be.
        if (how == QLatin1String("folder")) {
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("TKWHelp.rtf")));
        } else if (how == QLatin1String("read fails")) {
            writeFile(path, "{\\rtf1 x}");
            // The file exists, but the fake file system makes reads of this name fail.
            files.failReadsOf = QStringLiteral("TKWHelp.rtf");
        } else if (how == QLatin1String("no permission")) {
            // Root ignores permission bits, so this row cannot be tested as root.
            if (::geteuid() == 0)
                QSKIP("root reads every file");
            writeFile(path, "{\\rtf1 x}");
            // The owner may write but not read, so opening the file for reading is refused.
            QFile(path).setPermissions(QFileDevice::WriteOwner);
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One byte over the limit that frmHelp sets for the help file.
            QVERIFY(f.resize(frmHelp::MaxHelpFileBytes + 1)); // sparse: costs no disk
        }
        frmHelp help;
        help.show();
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->lastText(), text);
        // Every failure is reported in one box, and the window still opens, empty.
        QVERIFY(help.isVisible());
        QVERIFY(help.RTB1->document()->isEmpty());
    }

    void helpDamagedFileShowsWhatItCan()
    {
        // The bold group is never closed. The text read up to the cut is shown, and no box
        // appears.
        writeFile(programFile(QStringLiteral("TKWHelp.rtf")), "{\\rtf1 Readable part\\par {\\b and then it st");
        frmHelp help;
        help.show();
        QVERIFY(m_boxes->shown.isEmpty());
        QCOMPARE(help.RTB1->toPlainText(), QStringLiteral("Readable part\nand then it st"));
    }

    void helpCloses()
    {
        writeFile(programFile(QStringLiteral("TKWHelp.rtf")), "{\\rtf1 x}");
        frmHelp help;
        help.show();
        help.cmdOK->click();
        QVERIFY(!help.isVisible());
        frmHelp again;
        again.show();
        // Return triggers the default OK button and closes the window.
        QTest::keyClick(&again, Qt::Key_Return);
        QVERIFY(!again.isVisible());
    }

    void helpMargins()
    {
        // One long line that has to wrap, in black on white.
        writeFile(programFile(QStringLiteral("TKWHelp.rtf")),
                  "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Tahoma;}}\\f0\\fs20 "
                  + QByteArray("M ").repeated(300) + "\\par}");
        frmHelp help;
        help.show();
        RichTextBox* box = help.RTB1;
        QCOMPARE(box->leftMargin(), 8);
        QCOMPARE(box->rightMargin(), 8);
        // contentsRect lies inside the frame and the viewport is the text area. An 8-pixel gap on
        // each side means the margins go between them.
        const QRect inner = box->contentsRect(); // inside the frame
        const QRect text = box->viewport()->geometry();
        QCOMPARE(text.left() - inner.left(), 8);
        const int scrollBar = box->verticalScrollBar()->isVisible() ? box->verticalScrollBar()->width() : 0;
        // The vertical scroll bar, when shown, takes room from the right, so it is left out of the
        // right-hand gap.
        QCOMPARE(inner.right() - scrollBar - text.right(), 8);
        // The text starts at the edge of that area.
        QCOMPARE(box->cursorRect(QTextCursor(box->document())).left(), 0);

        // And on the screen: no ink in the 8 pixels inside the frame.
        QPalette pal = box->palette();
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::black);
        box->setPalette(pal);
        // Setting the palette and removing the frame leave only text as dark pixels for
        // inkColumns.
        box->setFrameShape(QFrame::NoFrame); // a frame would be ink too
        const QImage shot = box->grab().toImage();
        // The scroll bar's width is cut off the right so that its drawing does not count as ink.
        const QRect area = box->contentsRect().adjusted(0, 0, -scrollBar, 0);
        const auto [first, last] = inkColumns(shot, area);
        QVERIFY2(first >= area.left() + 8, qPrintable(QString::number(first)));
        QVERIFY2(last <= area.right() - 8, qPrintable(QString::number(last)));
        // The text does reach close to both margins, so they are what holds it in.
        QVERIFY2(first <= area.left() + 10, qPrintable(QString::number(first)));
        QVERIFY2(last >= area.right() - 8 - 15, qPrintable(QString::number(last)));
    }

    // Margins of text boxes ----------------------------------------------

    void margins_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("left");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("accepted");

        // Three kinds of control and both sides each. 0, 8 and 32767 must be accepted, while 32768
        // and -1 must be refused.
        for (const char* kind : {"line edit", "editable combo box", "rich text box"}) {
            for (bool left : {true, false}) {
                const QByteArray name = QByteArray(kind) + (left ? " left " : " right ");
                QTest::newRow(name + "8") << QString::fromLatin1(kind) << left << 8 << true;
                QTest::newRow(name + "0") << QString::fromLatin1(kind) << left << 0 << true;
                QTest::newRow(name + "32767") << QString::fromLatin1(kind) << left << 32767 << true;
                QTest::newRow(name + "32768") << QString::fromLatin1(kind) << left << 32768 << false;
                QTest::newRow(name + "-1") << QString::fromLatin1(kind) << left << -1 << false;
            }
        }
        // A combo box that is not editable, and a label, have no edit part, so setting a margin on
        // them fails.
        QTest::newRow("fixed combo box") << QStringLiteral("fixed combo box") << true << 8 << false;
        QTest::newRow("label") << QStringLiteral("label") << true << 8 << false;
    }

    void margins()
    {
        QFETCH(QString, kind);
        QFETCH(bool, left);
        QFETCH(int, pixels);
        QFETCH(bool, accepted);

        std::unique_ptr<QWidget> control;
        if (kind == QLatin1String("line edit")) {
            control = std::make_unique<QLineEdit>();
        } else if (kind.endsWith(QLatin1String("combo box"))) {
            // Created with new and then handed to the unique_ptr, because it is set to editable
            // before being owned.
            auto* combo = new QComboBox;
            combo->setEditable(kind.startsWith(QLatin1String("editable")));
            control.reset(combo);
        } else if (kind == QLatin1String("rich text box")) {
            control = std::make_unique<RichTextBox>();
        } else {
            control = std::make_unique<QLabel>();
        }
        // Whatever the other side had stays.
        if (accepted)
            (left ? modTBMargins::SetRightMargin : modTBMargins::SetLeftMargin)(control.get(), 5);

        // Chooses the setter for the side in this row and keeps whether it reports success.
        const bool result = (left ? modTBMargins::SetLeftMargin : modTBMargins::SetRightMargin)(control.get(), pixels);
        QCOMPARE(result, accepted);

        // For an editable combo box this is its line edit, and for a line edit or rich text box
        // the control itself.
        QWidget* edit = modTBMargins::GetEditHandle(control.get());
        int mine = -1;
        int other = -1;
        // mine and other stay -1 when there is no edit part, as with the label or the fixed combo
        // box.
        if (auto* line = qobject_cast<QLineEdit*>(edit)) {
            mine = left ? line->textMargins().left() : line->textMargins().right();
            other = left ? line->textMargins().right() : line->textMargins().left();
        } else if (auto* box = qobject_cast<RichTextBox*>(edit)) {
            mine = left ? box->leftMargin() : box->rightMargin();
            other = left ? box->rightMargin() : box->leftMargin();
        }
        if (accepted) {
            QCOMPARE(mine, pixels);
            QCOMPARE(other, 5);
        } else if (mine >= 0) {
            QCOMPARE(mine, 0);
        }
    }

    void editHandle()
    {
        QComboBox fixed;
        // A fixed combo box has no line edit, so no handle. Null input gives no handle and makes
        // the setter return false.
        QVERIFY(!modTBMargins::GetEditHandle(&fixed));
        QComboBox editable;
        editable.setEditable(true);
        QCOMPARE(modTBMargins::GetEditHandle(&editable), editable.lineEdit());
        QLineEdit line;
        QCOMPARE(modTBMargins::GetEditHandle(&line), &line);
        RichTextBox box;
        QCOMPARE(modTBMargins::GetEditHandle(&box), &box);
        QVERIFY(!modTBMargins::GetEditHandle(nullptr));
        QVERIFY(!modTBMargins::SetLeftMargin(nullptr, 8));
    }

    void richTextBoxKeepsMarginsAcrossLoads()
    {
        RichTextBox box;
        box.resize(260, 200);
        // Margins are set before any text is loaded. Loading HTML, clearing the document and
        // loading plain text must not reset them.
        box.setLeftMargin(8);
        box.setRightMargin(8);
        box.setHtml(QStringLiteral("<p>one</p>"));
        box.document()->clear();
        box.setPlainText(QStringLiteral("two"));
        box.show();
        QCOMPARE(box.viewport()->geometry().left() - box.contentsRect().left(), 8);
        // A document margin of 0 makes the viewport offset the only gap, so the first character
        // starts at x = 0.
        QCOMPARE(box.document()->documentMargin(), 0.0);
        QCOMPARE(box.cursorRect(QTextCursor(box.document())).left(), 0);
    }
};

TKW_TEST_MAIN(TestAboutHelp)
#include "tst_aboutHelp.moc"
