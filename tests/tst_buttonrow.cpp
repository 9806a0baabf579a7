/*
 * Drives the main clock window through its button row, using fakes for the clock, the key state,
 * the reported system version, message boxes, help-file reading and URL opening. The tests cover
 * the countdown that arms the collapse button, collapsing and expanding by mouse and by keyboard,
 * and which buttons show for each reported version and where they sit. They also cover the pitch
 * text chosen by the second, the two promotion links, and how the main window hides and comes back
 * around the Options, Help and About dialogs. init gives each test a fresh program folder and
 * fresh fakes, start builds the window, and cleanup destroys the window before the fakes and then
 * resets module state. A dialog is answered by a zero-delay timer queued before the click that
 * opens it, because the click returns only after the dialog has closed.
 */
#include "ActiveForm.h"
#include "AppFonts.h"
#include "AppPaths.h"
#include "ButtonPlus.h"
#include "ErrorNumbers.h"
#include "FakeClock.h"
#include "FakeKeyState.h"
#include "FakeMessageBoxes.h"
#include "FakeSystemInfo.h"
#include "FileSystem.h"
#include "LinkLabel.h"
#include "Main.h"
#include "Promotion.h"
#include "Settings.h"
#include "TestSandbox.h"
#include "Twips.h"
#include "UrlRecorder.h"
#include "frmAbout.h"
#include "frmHelp.h"
#include "frmMain.h"
#include "frmOptions.h"
#include "modTKW.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

namespace
{

// Reading the help file throws, as running out of memory would.
class ThrowingFileSystem final : public FileSystem
{
public:
    // Registers itself as the file system instance for as long as it exists, so a stack object
    // limits the override to one test; the destructor sets the instance back to null.
    ThrowingFileSystem() { FileSystem::setInstance(this); }
    ~ThrowingFileSystem() override { FileSystem::setInstance(nullptr); }
    // Chooses which exception the help read throws: true throws std::bad_alloc and false throws
    // std::runtime_error, which the failure test expects to show as error 7 and error 51.
    bool outOfMemory = true;

    // Only a path ending in the help file's name throws; every other read goes to the base
    // implementation, so the rest of the program still reads its files.
    bool readAll(const QString& path, QByteArray* data, QString* error) const override
    {
        if (path.endsWith(QLatin1String("TKWHelp.rtf"))) {
            if (outOfMemory)
                throw std::bad_alloc();
            throw std::runtime_error("broken");
        }
        return FileSystem::readAll(path, data, error);
    }
};

} // namespace

class TestButtonRow : public QObject
{
    Q_OBJECT

private:
    // The temporary program folder from freshProgramFolder; replacing it in init discards the
    // previous test's folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeKeyState> m_keys;
    // Owns the window under test; start and cleanup reset it, so two windows never coexist.
    std::unique_ptr<frmMain> m_window;

    // A window still open would count as the running copy.
    frmMain* start()
    {
        // The old window is destroyed before Main runs. Resetting straight to the new pointer
        // would build the new window while the old one still exists.
        m_window.reset();
        m_window.reset(modTKW::Main());
        return m_window.get();
    }

    // Takes the frame's twips off the outer form height and converts the rest to pixels. The
    // collapse test expects 5310 to give the same height as twips(4830), and 3690 the same as
    // twips(3210), so both checks assume a frame of 480 twips.
    static int clientHeight(int outerTwips) { return twips(outerTwips - frmMain::FrameTwips); }

    // Runs `inside` once the next modal dialog is up; it must close it.
    static void whenDialogOpens(const std::function<void(QWidget*)>& inside)
    {
        // A zero-delay single shot runs from the event loop, so it fires once the modal dialog's
        // own loop is processing events; by then activeModalWidget is that dialog.
        QTimer::singleShot(0, qApp, [inside] {
            QWidget* dialog = QApplication::activeModalWidget();
            // On failure QVERIFY records it and returns from this lambda only, so inside is not
            // called.
            QVERIFY(dialog);
            inside(dialog);
        });
    }

    // Records each URL the program opens while installed; the list lives for the whole test case
    // and init empties it.
    UrlRecorder m_urls;

private Q_SLOTS:
    void initTestCase() { m_urls.install(); }
    void cleanupTestCase() { m_urls.uninstall(); }

    // The fixed fake time of 13:00:00 makes the pitch and countdown results independent of the
    // real clock.
    void init()
    {
        m_urls.urls.clear();
        m_dir = freshProgramFolder();
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2009, 1, 11), QTime(13, 0, 0)));
        m_keys = std::make_unique<FakeKeyState>();
    }

    // The window is destroyed before the fakes it was built with; resetState then clears module
    // values such as OnTopOption that the tests change.
    void cleanup()
    {
        m_window.reset();
        m_keys.reset();
        m_clock.reset();
        modTKW::resetState();
    }

    // Each call to tmrShowUpButton_Timer counts down by one. The label starts at 15 and reads 15 -
    // n after tick n, so tick 14 shows 1 and tick 15 stops the timer and arms the button. The
    // ticks are driven by hand while the fake clock moves along with them.
    void countdownTickByTick()
    {
        frmMain* w = start();
        QVERIFY(w->tmrShowUpButton.isActive());
        QCOMPARE(w->tmrShowUpButton.interval(), 1000);
        QCOMPARE(w->cmdCollapse->text(), QStringLiteral("15"));
        QVERIFY(!w->cmdCollapse->isEnabled());
        for (int tick = 1; tick <= 14; ++tick) {
            m_clock->advanceSecs(1);
            w->tmrShowUpButton_Timer();
            QCOMPARE(w->cmdCollapse->text(), QString::number(15 - tick));
            QVERIFY(!w->cmdCollapse->isEnabled());
            QVERIFY(w->tmrShowUpButton.isActive());
            // Too early: a click does nothing.
            w->cmdCollapse->click();
            QVERIFY(!w->isCollapsed());
            // The unchanged expanded height shows that a click on the disabled button neither
            // collapsed the window nor shrank it.
            QCOMPARE(w->height(), clientHeight(frmMain::ExpandedHeightTwips));
        }
        m_clock->advanceSecs(1);
        w->tmrShowUpButton_Timer();
        QVERIFY(!w->tmrShowUpButton.isActive());
        QVERIFY(w->cmdCollapse->isEnabled());
        QVERIFY(w->cmdCollapse->isVisible());
        // The upward triangle: Marlett's "5" where the font is installed.
        const QFont marlett = AppFonts::marlett(10);
        // The expected glyph depends on whether the font family is installed on the machine
        // running the tests, so both outcomes are accepted.
        if (QFontDatabase::hasFamily(marlett.family())) {
            QCOMPARE(w->cmdCollapse->text(), QStringLiteral("5"));
            QCOMPARE(w->cmdCollapse->font().family(), marlett.family());
            QCOMPARE(w->cmdCollapse->font().pointSizeF(), 10.0);
        } else {
            QCOMPARE(w->cmdCollapse->text(), QStringLiteral("\u25B2"));
        }
    }

    void realTimerArmsTheButton()
    {
        frmMain* w = start();
        // Fifteen seconds are not waited for: the timer's ticks are.
        w->tmrShowUpButton.setInterval(1);
        QTRY_VERIFY(w->cmdCollapse->isEnabled());
        QCOMPARE(int(w->UpButtonTicks), 15);
        QVERIFY(!w->tmrShowUpButton.isActive());
    }

    void collapseAndExpand()
    {
        frmMain* w = start();
        // The window starts expanded with no expand button; the loop below arms the collapse
        // button by delivering all fifteen ticks.
        QCOMPARE(w->height(), clientHeight(5310));
        QVERIFY(w->cmdExpand->isHidden());
        for (int i = 0; i < 15; ++i)
            w->tmrShowUpButton_Timer();

        // A second round proves that collapsing still works after an expand.
        for (int round = 0; round < 2; ++round) {
            w->cmdCollapse->click();
            QVERIFY(w->isCollapsed());
            QCOMPARE(w->height(), clientHeight(3690));
            QCOMPARE(w->height(), twips(3210));
            QVERIFY(w->Line1->isHidden());
            QVERIFY(w->Line2->isHidden());
            // The way back is inside the smaller window.
            QVERIFY(!w->cmdExpand->isHidden());
            QVERIFY(w->rect().contains(w->cmdExpand->geometry()));
            // The bottom edge sits at 3045 + 165 = 3210 twips, which is exactly the collapsed
            // client height, so the button fills the lowest strip of the smaller window.
            QCOMPARE(w->cmdExpand->geometry(), twipsRect(3600, 3045, 240, 165));
            // It covers nothing, so a click on "Quit" is always a click on "Quit".
            for (QWidget* other : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // Only visible direct children are compared, because hidden ones cannot take the
                // click.
                if (other != w->cmdExpand && other->isVisible())
                    QVERIFY2(!other->geometry().intersects(w->cmdExpand->geometry()), qPrintable(other->objectName()));
            }
            // Tab focus has to be allowed so the keyboard can reach the way back.
            QVERIFY(w->cmdExpand->focusPolicy() & Qt::TabFocus);
            QCOMPARE(w->cmdExpand->toolTip(), QStringLiteral("Show Lower Section"));

            w->cmdExpand->click();
            QVERIFY(!w->isCollapsed());
            QCOMPARE(w->height(), clientHeight(5310));
            QCOMPARE(w->height(), twips(4830));
            QVERIFY(w->cmdExpand->isHidden());
            QVERIFY(!w->Line1->isHidden());
            QVERIFY(!w->Line2->isHidden());
        }
    }

    // Space on the focused button toggles the state, and focus moves to the other button each
    // time, so repeated presses of Space collapse and expand in turn.
    void keyboardCanCollapseAndExpand()
    {
        frmMain* w = start();
        for (int i = 0; i < 15; ++i)
            w->tmrShowUpButton_Timer();
        // Focus and key events only take effect in the active window, so the window is made active
        // first.
        QApplication::setActiveWindow(w);
        w->cmdCollapse->setFocus();
        QTest::keyClick(w->cmdCollapse, Qt::Key_Space);
        QVERIFY(w->isCollapsed());
        QVERIFY(w->cmdExpand->hasFocus());
        QTest::keyClick(w->cmdExpand, Qt::Key_Space);
        QVERIFY(!w->isCollapsed());
        QVERIFY(w->cmdCollapse->hasFocus());
    }

    void startCollapsedWithTheUpKey_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("held") << true;
        QTest::newRow("not held") << false;
    }

    // The up key is queried exactly once, while the window is built. When it is held, the window
    // starts collapsed and the countdown timer is never started, so the collapse button keeps its
    // initial 15 and stays disabled.
    void startCollapsedWithTheUpKey()
    {
        QFETCH(bool, held);
        m_keys->upHeld = held;
        frmMain* w = start();
        QCOMPARE(m_keys->queries, 1);
        QCOMPARE(w->isCollapsed(), held);
        QCOMPARE(w->height(), clientHeight(held ? 3690 : 5310));
        QCOMPARE(w->tmrShowUpButton.isActive(), !held);
        QCOMPARE(w->cmdCollapse->text(), QStringLiteral("15"));
        QVERIFY(!w->cmdCollapse->isEnabled());
        QCOMPARE(w->Line1->isHidden(), held);
        // Collapsed for the run: no way out that has no way back.
        QVERIFY(w->cmdExpand->isHidden());
    }

    // With the key-state fake destroyed, CheckUPKey reports the key as not held and the window
    // starts expanded.
    void upKeyUnknownOffscreenIsFalse()
    {
        m_keys.reset();
        QVERIFY(!frmMain::CheckUPKey());
        frmMain* w = start();
        QVERIFY(!w->isCollapsed());
    }

    // Each row gives what the system-info fake reports and whether Help is shown. Help is hidden
    // only for the 3.51 row and for the platform-1 rows with minor 0, 10 and 90; a failed query
    // still shows it.
    void buttonRowForEachVersion_data()
    {
        QTest::addColumn<bool>("queryOk");
        QTest::addColumn<int>("platform");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("help");
        QTest::newRow("WinNT351") << true << 2 << 3 << 51 << false;
        QTest::newRow("WinNT4") << true << 2 << 4 << 0 << true;
        QTest::newRow("Win2K") << true << 2 << 5 << 0 << true;
        QTest::newRow("WinXP") << true << 2 << 5 << 1 << true;
        QTest::newRow("WinNetSrv") << true << 2 << 5 << 2 << true;
        QTest::newRow("N/A (NT 6)") << true << 2 << 6 << 0 << true;
        QTest::newRow("N/A (query fails)") << false << 2 << 5 << 1 << true;
        QTest::newRow("Win95") << true << 1 << 4 << 0 << false;
        QTest::newRow("Win98") << true << 1 << 4 << 10 << false;
        QTest::newRow("WinME") << true << 1 << 4 << 90 << false;
        QTest::newRow("Win9x") << true << 1 << 4 << 3 << true;
    }

    void buttonRowForEachVersion()
    {
        QFETCH(bool, queryOk);
        QFETCH(int, platform);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(bool, help);
        // The fake is set up before start so the window reads the faked version while it is built;
        // it lives until the test returns.
        FakeSystemInfo system;
        system.queryOk = queryOk;
        system.platformId = platform;
        system.major = major;
        system.minor = minor;
        frmMain* w = start();
        QCOMPARE(!w->ARCmdHelp->isHidden(), help);
        QVERIFY(!w->ARCmdOptions->isHidden());
        QVERIFY(!w->cmdAbout->isHidden());
        QVERIFY(!w->ARCmdQuit->isHidden());
        // Options and Quit keep fixed places in every row. With Help shown, the four 885-wide
        // buttons start at 60, 1015, 1985 and 2940 twips from the left.
        QCOMPARE(w->ARCmdOptions->geometry(), twipsRect(60, 2670, 885, 375));
        QCOMPARE(w->ARCmdQuit->geometry(), twipsRect(2940, 2670, 885, 375));
        if (help) {
            QCOMPARE(w->ARCmdHelp->geometry(), twipsRect(1015, 2670, 885, 375));
            QCOMPARE(w->cmdAbout->geometry(), twipsRect(1985, 2670, 885, 375));
        } else {
            // About in the middle of the window.
            const int middle = w->cmdAbout->geometry().center().x();
            // The check allows for rounding. A button centred in a window of width 257 has its
            // centre x at 128, and 2 * 128 + 1 = 257; a difference of up to 2 pixels is allowed.
            QVERIFY2(qAbs(2 * middle + 1 - w->width()) <= 2, qPrintable(QString::number(middle)));
            QCOMPARE(w->cmdAbout->y(), twips(2670));
        }
    }

    // The seconds cover the start, the middle and the end of a minute, so the rule is tested
    // across the whole range.
    void pitchBySeconds_data()
    {
        QTest::addColumn<int>("second");
        for (int s : { 0, 1, 2, 3, 4, 5, 29, 30, 31, 57, 58, 59 })
            QTest::addRow("%02d", s) << s;
    }

    // The pitch is chosen by the second modulo 3. Starts at seconds 0, 1 and 2 must give three
    // different texts, and any later time gives the text of its second mod 3; for example,
    // 13:59:58 gives firstThree[58 % 3], which is firstThree[1].
    void pitchBySeconds()
    {
        QFETCH(int, second);
        QStringList firstThree;
        for (int s = 0; s < 3; ++s) {
            m_clock->set(QDateTime(QDate(2009, 1, 11), QTime(13, 0, s)));
            firstThree << start()->lblPitch->text();
        }
        // removeDuplicates returns how many entries it dropped, so 0 means all three texts differ.
        QCOMPARE(firstThree.removeDuplicates(), 0);
        for (const QString& pitch : firstThree)
            QVERIFY(pitch.contains(QLatin1String("Kinward")));
        m_clock->set(QDateTime(QDate(2009, 1, 11), QTime(13, 59, second)));
        QCOMPARE(start()->lblPitch->text(), firstThree[second % 3]);
        // Plain text format means any markup in the pitch is shown literally.
        QCOMPARE(m_window->lblPitch->textFormat(), Qt::PlainText);
    }

    // Each row sets the stored option before start, the check box state chosen in the dialog, the
    // button that closes it, and the expected option afterwards. OK adopts the check box state and
    // Cancel keeps the starting value.
    void optionsDialogSequence_data()
    {
        QTest::addColumn<bool>("onTopBefore");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("pressOk");
        QTest::addColumn<bool>("onTopAfter");
        QTest::newRow("off, tick, OK") << false << true << true << true;
        QTest::newRow("off, tick, Cancel") << false << true << false << false;
        QTest::newRow("on, untick, OK") << true << false << true << false;
        QTest::newRow("on, untick, Cancel") << true << false << false << true;
        QTest::newRow("on, unchanged, OK") << true << true << true << true;
        QTest::newRow("off, unchanged, OK") << false << false << true << false;
    }

    void optionsDialogSequence()
    {
        QFETCH(bool, onTopBefore);
        QFETCH(bool, tick);
        QFETCH(bool, pressOk);
        QFETCH(bool, onTopAfter);
        SettingsStore::instance().setAlwaysOnTop(onTopBefore);
        frmMain* w = start();
        QCOMPARE(w->ActiveForm1->OnTop(), onTopBefore);
        // The window is moved to a known spot, and the pending events are processed, so the dialog
        // can be checked to open at the same position.
        w->move(321, 123);
        QCoreApplication::processEvents();

        bool seen = false;
        whenDialogOpens([&](QWidget* dialog) {
            auto* options = qobject_cast<frmOptions*>(dialog);
            QVERIFY(options);
            seen = true;
            // While the dialog is up, the main window is hidden and has lost its on-top state, and
            // the dialog carries the option instead.
            QVERIFY(!w->isVisible());
            QVERIFY(!w->ActiveForm1->OnTop());
            QCOMPARE(options->ActiveForm1->OnTop(), onTopBefore);
            QCOMPARE(options->pos(), w->pos());
            QCOMPARE(options->windowTitle(), QStringLiteral("Tickwell Options"));
            options->ckAlwaysOnTop->setChecked(tick);
            (pressOk ? options->ARCmdOK : options->ARCmdCancel)->click();
        });
        // The click returns only after the queued lambda has closed the dialog.
        w->ARCmdOptions->click();
        QVERIFY(seen);
        QVERIFY(w->isVisible());
        // After closing, the module flag, the window's on-top state and the saved setting must all
        // agree.
        QCOMPARE(modTKW::OnTopOption, onTopAfter);
        QCOMPARE(w->ActiveForm1->OnTop(), onTopAfter);
        QCOMPARE(SettingsStore::instance().alwaysOnTop(), onTopAfter);
        // Nothing is left open.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void helpAndAboutSequence_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("onTop");
        for (const char* button : { "ARCmdHelp", "cmdAbout" }) {
            QTest::addRow("%s, on top", button) << QString::fromLatin1(button) << true;
            QTest::addRow("%s, not on top", button) << QString::fromLatin1(button) << false;
        }
    }

    // A small help file is written into the fresh program folder so Help has something to load;
    // neither button may raise a message box.
    void helpAndAboutSequence()
    {
        QFETCH(QString, button);
        QFETCH(bool, onTop);
        FakeMessageBoxes boxes;
        QFile help(m_dir->filePath(QStringLiteral("TKWHelp.rtf")));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.write("{\\rtf1\\ansi Help text.\\par}");
        help.close();
        SettingsStore::instance().setAlwaysOnTop(onTop);
        frmMain* w = start();
        QVERIFY(w->ActiveForm1->OnTop() == onTop);
        // The lookup is by object name, so the data column must match the buttons' object names
        // exactly.
        auto* clicked = w->findChild<ButtonPlus*>(button);
        QVERIFY(clicked && !clicked->isHidden());

        bool seen = false;
        whenDialogOpens([&](QWidget* dialog) {
            seen = true;
            QVERIFY(!w->isVisible());
            QVERIFY(!w->ActiveForm1->OnTop());
            if (button == QLatin1String("ARCmdHelp")) {
                auto* h = qobject_cast<frmHelp*>(dialog);
                QVERIFY(h);
                h->cmdOK->click();
            } else {
                auto* a = qobject_cast<frmAbout*>(dialog);
                QVERIFY(a);
                // Only the About dialog is checked for taking on the on-top state.
                QCOMPARE(a->ActiveForm1->OnTop(), onTop);
                a->cmdOK->click();
            }
        });
        clicked->click();
        QVERIFY(seen);
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(w->isVisible());
        QCOMPARE(w->ActiveForm1->OnTop(), onTop);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void helpFailureBringsTheWindowBack_data()
    {
        QTest::addColumn<bool>("outOfMemory");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<QString>("text");
        QTest::newRow("out of memory, on top") << true << true << "Error #7\nOut of memory";
        QTest::newRow("out of memory, not on top") << true << false << "Error #7\nOut of memory";
        QTest::newRow("other failure") << false << true << "Error #51\nInternal error";
    }

    // The window is built before the throwing file system exists, so only the Help click meets it.
    // The click must show exactly one box, titled with the program's name, whose text matches the
    // exception. The window is hidden and not on top while the box is open, and is restored
    // afterwards.
    void helpFailureBringsTheWindowBack()
    {
        QFETCH(bool, outOfMemory);
        QFETCH(bool, onTop);
        QFETCH(QString, text);
        QFile help(m_dir->filePath(QStringLiteral("TKWHelp.rtf")));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.write("{\\rtf1 x}");
        help.close();
        SettingsStore::instance().setAlwaysOnTop(onTop);
        frmMain* w = start();
        FakeMessageBoxes boxes;
        ThrowingFileSystem fs;
        fs.outOfMemory = outOfMemory;
        bool hiddenDuringBox = false;
        // whileOpen runs while the box is showing, so it captures the window's state at that
        // moment rather than after the box closes.
        boxes.whileOpen = [&] { hiddenDuringBox = !w->isVisible() && !w->ActiveForm1->OnTop(); };

        w->ARCmdHelp->click();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].title, QStringLiteral("Tickwell"));
        QCOMPARE(boxes.shown[0].text, text);
        QVERIFY(hiddenDuringBox);
        // Back, and on top exactly as the option says.
        QVERIFY(w->isVisible());
        QCOMPARE(w->ActiveForm1->OnTop(), onTop);
        QVERIFY(!QApplication::activeModalWidget());
        // No help window may be left among the top-level windows after the failure.
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<frmHelp*>(top));

        // A later Help works again.
        fs.outOfMemory = true;
        // Clearing the instance before fs is destroyed lets the next Help read run without the
        // throwing override. The help dialog opens, the queued lambda closes it, and the box count
        // stays at 1.
        FileSystem::setInstance(nullptr);
        whenDialogOpens([](QWidget* dialog) { dialog->close(); });
        w->ARCmdHelp->click();
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(w->isVisible());
    }

    // Both labels use the same cursor shape, and each click records one URL. The mail link has no
    // recipient, and its body starts with exactly one encoded CR LF and ends with exactly two.
    void linksOpenTheirAddresses()
    {
        frmMain* w = start();
        QCOMPARE(w->lblMainURL->cursor().shape(), w->lblTellAFriend->cursor().shape());
        QTest::mouseClick(w->lblMainURL, Qt::LeftButton);
        QCOMPARE(m_urls.urls.size(), 1);
        const QUrl page = m_urls.urls[0];
        QCOMPARE(page.host(), QStringLiteral("www.kinward.example"));
        QCOMPARE(page.path(), QStringLiteral("/html/lp/tkw1.htm"));

        QTest::mouseClick(w->lblTellAFriend, Qt::LeftButton);
        QCOMPARE(m_urls.urls.size(), 2);
        const QUrl mail = m_urls.urls[1];
        // The label opens the same URL as a tolerant parse of the promotion's raw string.
        QCOMPARE(mail, QUrl(Promotion::tellAFriendMail(), QUrl::TolerantMode));
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QVERIFY(mail.path().isEmpty()); // addressed to nobody
        const QString link = Promotion::tellAFriendMail();
        QVERIFY(link.startsWith(QStringLiteral("mailto:?subject=")));
        QVERIFY(link.contains(QStringLiteral("&body=%0D%0A")));
        QVERIFY(!link.contains(QStringLiteral("&body=%0D%0A%0D%0A")));
        // %0D%0A is an encoded CR LF; these checks pin down how many appear right after body=
        // (one) and at the very end (two).
        QVERIFY(link.endsWith(QStringLiteral("%0D%0A%0D%0A")) && !link.endsWith(QStringLiteral("%0D%0A%0D%0A%0D%0A")));
        const QUrlQuery query(mail);
        const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
        // The same rule is checked again on the decoded body, so the encoding and the content
        // agree.
        QVERIFY(body.startsWith(QStringLiteral("\r\n")) && !body.startsWith(QStringLiteral("\r\n\r\n")));
        QVERIFY(body.endsWith(QStringLiteral("\r\n\r\n")));
        QVERIFY(body.contains(QStringLiteral("Tickwell")));
        QVERIFY((query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded) + body)
                    .contains(QStringLiteral("Kinward")));
    }

    // Space and Return each activate a focused link, and the URLs are recorded in key order, so
    // the mail link comes first.
    void linksWorkFromTheKeyboard()
    {
        frmMain* w = start();
        QApplication::setActiveWindow(w);
        w->lblTellAFriend->setFocus();
        QTest::keyClick(w->lblTellAFriend, Qt::Key_Space);
        w->lblMainURL->setFocus();
        QTest::keyClick(w->lblMainURL, Qt::Key_Return);
        QCOMPARE(m_urls.urls.size(), 2);
        QCOMPARE(m_urls.urls[0].scheme(), QStringLiteral("mailto"));
        QCOMPARE(m_urls.urls[1].host(), QStringLiteral("www.kinward.example"));
    }
};

TKW_TEST_MAIN(TestButtonRow)
#include "tst_buttonrow.moc"
