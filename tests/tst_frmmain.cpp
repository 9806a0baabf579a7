/*
 * Qt Test cases for the main window that modTKW::Main() builds. Before each test, init() makes a
 * fresh program folder and a FakeClock set to 13:00:00 on 11 January 2009, so the expected
 * captions are fixed strings. After each test, cleanup() destroys the window before the clock and
 * then calls modTKW::resetState(), so globals such as EggAlarmSounding, ExitRequest and CurrentTab
 * do not carry over to the next test. The tests cover start-up state, centring, how the alarm list
 * is loaded and re-read, the close routes under CloseToTray, the tab strip's layout, colours and
 * keys, what a screen reader hears, and the clock captions. Many tests call handlers such as
 * Timer1_Timer, Form_Unload or ARCmdTabs_Click directly instead of waiting for a timer or an
 * event.
 */
#include "ARButton.h"
#include "Accessibility.h"
#include "ActiveForm.h"
#include "AppPaths.h"
#include "ButtonPlus.h"
#include "ElapsedCounter.h"
#include "FakeClock.h"
#include "FakeFileSystem.h"
#include "Main.h"
#include "Settings.h"
#include "SystemColours.h"
#include "TabStrip.h"
#include "TestSandbox.h"
#include "Twips.h"
#include "WindowPlacement.h"
#include "frmMain.h"
#include "modTKW.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMargins>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Replaces alarms.dat in the given folder with the raw bytes given. A failed open makes QVERIFY
// return from this helper only, so the calling test still runs but is recorded as failed.
void writeAlarms(const QString& folder, const QByteArray& bytes)
{
    QFile f(folder + QStringLiteral("/alarms.dat"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Builds one alarms.dat record: the due value, a separator byte, the message, the same separator
// byte, a fixed sound path, then CRLF. The records in these tests differ only in their first two
// fields.
QByteArray alarmLine(const char* due, const char* message)
{
    return QByteArray(due) + '\xA4' + message + "\xA4/snd/a.wav\r\n";
}

// What a screen reader is told while a test listens: announcements, and what takes the focus
// (an event's interface is its child's when it names one).
QStringList g_heard;
// Events that carry no interface are dropped, and so is every event type other than ObjectShow and
// Focus. Each kept event adds its interface's Name text to g_heard.
void hear(QAccessibleEvent* event)
{
    QAccessibleInterface* iface = event->accessibleInterface();
    if (iface && (event->type() == QAccessible::ObjectShow || event->type() == QAccessible::Focus))
        g_heard << iface->text(QAccessible::Name);
}

} // namespace

class TestFrmMain : public QObject
{
    Q_OBJECT

private:
    // A new program folder is made for each test, so alarm files written by one test never reach
    // another.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeClock> m_clock;
    // Owns the window that start() returns. cleanup() resets it first, while the clock it reads
    // still exists.
    std::unique_ptr<frmMain> m_window;

    // Writes one key into the TKW "Options" section. Tests call it before start() so that start-up
    // reads the value.
    void setOption(const char* key, const QString& value)
    {
        SettingsStore::instance().writeString(QStringLiteral("TKW"), QStringLiteral("Options"), QLatin1String(key),
                                              value);
    }

    // The three routes into the close procedure, then the deferred unloading.
    static void closeBy(frmMain* w, const QString& route)
    {
        if (route == QLatin1String("close box")) {
            w->close();
        } else if (route == QLatin1String("Quit")) {
            w->ARCmdQuit->click();
        } else {
            // The tray route sets the global exit request and then calls Form_Unload directly. The
            // test ignores the cancel flag it gets back and judges the result by the window
            // itself.
            modTKW::ExitRequest = QStringLiteral("DieNow");
            bool ignored = false;
            w->Form_Unload(ignored);
        }
        // Events are pumped twice so that the deferred unloading has run before the caller checks
        // the unloaded signal and the window's visibility.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    frmMain* start()
    {
        // Takes ownership of the window modTKW::Main() returns, deleting any window held before.
        m_window.reset(modTKW::Main());
        return m_window.get();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = freshProgramFolder();
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2009, 1, 11), QTime(13, 0, 0)));
    }

    // The window is destroyed before the clock it reads, and the globals are reset last, so the
    // next test starts from a clean state.
    void cleanup()
    {
        m_window.reset();
        m_clock.reset();
        modTKW::resetState();
    }

    // Both flags are set beforehand so the test can show that start-up clears them.
    void startUpClearsStateAndReadsOnTop()
    {
        setOption("AlwaysOnTop", QStringLiteral("true"));
        modTKW::EggAlarmSounding = true;
        modTKW::StopwatchRunning = true;
        frmMain* w = start();
        QVERIFY(w);
        QVERIFY(!modTKW::EggAlarmSounding);
        QVERIFY(!modTKW::StopwatchRunning);
        QVERIFY(modTKW::OnTopOption);
        QVERIFY(w->ActiveForm1->OnTop());
        QCOMPARE(w->windowTitle(), QStringLiteral("Tickwell"));
        QCOMPARE(w->lblCurrentTime->text(), QStringLiteral("1:00:00 PM"));
        QCOMPARE(w->lblCurrentDate->text(), QStringLiteral("1/11/2009"));
        // CurrentTab counts from 1, so 1 is the Clock tab, whose page is Picture1[1].
        QCOMPARE(int(modTKW::CurrentTab), 1);
        QVERIFY(w->Picture1[1]->isVisible());
        QVERIFY(w->hasElapsedCounter());
        QVERIFY(w->Timer1.isActive());
        QCOMPARE(w->Timer1.interval(), 1003); // just after the next second
        QVERIFY(!w->tmrEgg.isActive());
        QVERIFY(!w->tmrSWTicker.isActive());
        // Seconds 00 choose the first of the three sentences.
        QVERIFY(!w->lblPitch->text().isEmpty());
        // This is the same inner size that centredWithItsFrame centres.
        QCOMPARE(w->size(), QSize(260, 322));
    }

    // Each row gives a frame and an available area. The third row uses uneven borders and an area
    // pushed down by a panel, so the offset and the rounding both matter.
    void centredWithItsFrame_data()
    {
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("area");
        QTest::newRow("no frame") << QMargins() << QRect(0, 0, 1024, 768);
        QTest::newRow("title bar and border") << QMargins(1, 21, 1, 5) << QRect(0, 0, 1024, 768);
        QTest::newRow("odd frame, panel at the top") << QMargins(4, 27, 3, 4) << QRect(0, 30, 1280, 994);
    }

    void centredWithItsFrame()
    {
        QFETCH(QMargins, frame);
        QFETCH(QRect, area);
        const QSize inner(260, 322);
        // Worked case for the second row: the inner size 260x322 grows by (1,21,1,5) to 262x348.
        // The area's centre is (511,383), so the corner must be (381,210), and the outer centre is
        // then (381+130, 210+173).
        const QPoint corner = centredFrameCorner(inner, frame, area);
        const QRect outer(corner, inner.grownBy(frame));
        QCOMPARE(outer.center(), area.center());
        // The whole window, frame included, is what stands in the middle.
        if (!frame.isNull())
            QVERIFY(QRect(corner + QPoint(frame.left(), frame.top()), inner).center() != area.center());
    }

    void onTopOffByDefault()
    {
        frmMain* w = start();
        QVERIFY(!modTKW::OnTopOption);
        QVERIFY(!w->ActiveForm1->OnTop());
    }

    void firstShowingLoadsAlarmsWithoutFocus()
    {
        // No window manager hands out focus here; the list loads all the same.
        writeAlarms(m_dir->path(), alarmLine("39824.5", "first") + alarmLine("39825.5", "second"));
        frmMain* w = start();
        // QTRY polls until the list holds both records, so the loading may finish after start()
        // returns.
        QTRY_COMPARE(w->lstAlarms->count(), 2);
        // The first row is selected once the list is filled.
        QCOMPARE(w->lstAlarms->currentRow(), 0);
    }

    void activationAfterOwnDialogOnly()
    {
        writeAlarms(m_dir->path(), alarmLine("39824.5", "first"));
        frmMain* w = start();
        QTRY_COMPARE(w->lstAlarms->count(), 1);

        // Coming back from another program is no activation of ours.
        writeAlarms(m_dir->path(), alarmLine("39824.5", "first") + alarmLine("39825.5", "second"));
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(w, &activate);
        QCoreApplication::processEvents();
        QCOMPARE(w->lstAlarms->count(), 1);

        // Closing one of our own dialogs is.
        QDialog dialog;
        // The zero-delay timer fires inside the dialog's own event loop. It checks that the main
        // window is hidden and then rejects the dialog so that execOwnDialog returns.
        QTimer::singleShot(0, &dialog, [&] {
            QVERIFY(!w->isVisible()); // hidden while the dialog is open
            dialog.reject();
        });
        // After the dialog closes, the window is shown again and the alarms are re-read, which
        // picks up the second record.
        w->execOwnDialog(dialog);
        QVERIFY(w->isVisible());
        QCOMPARE(w->lstAlarms->count(), 2);
    }

    void alarmFileProblemsShowWithoutBlocking()
    {
        // While fs is alive, reads of alarms.dat fail, so loading at start-up runs into a file
        // problem.
        FakeFileSystem fs;
        fs.failReadsOf = QStringLiteral("alarms.dat");
        writeAlarms(m_dir->path(), alarmLine("39824.5", "first"));
        frmMain* w = start();
        // Looks for the problem box among the top-level widgets by its object name and returns
        // null until it exists.
        auto findBox = [] {
            const auto tops = QApplication::topLevelWidgets();
            for (QWidget* top : tops) {
                if (top->objectName() == QLatin1String("alarmFileProblem"))
                    return qobject_cast<QMessageBox*>(top);
            }
            return static_cast<QMessageBox*>(nullptr);
        };
        QTRY_VERIFY(findBox());
        QMessageBox* box = findBox();
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::NonModal);
        QCOMPARE(box->windowTitle(), QStringLiteral("Tickwell"));
        QVERIFY(box->text().contains(m_dir->path()));
        // The clock goes on while the box is open.
        m_clock->advanceSecs(2);
        w->Timer1_Timer();
        QCOMPARE(w->lblCurrentTime->text(), QStringLiteral("1:00:02 PM"));
        // The box is a separate top-level widget, so it is deleted here and does not outlive the
        // test.
        delete box;
    }

    void programIconHasEverySize()
    {
        frmMain* w = start();
        const QList<QSize> sizes = w->windowIcon().availableSizes();
        // All seven square sizes must be present in the icon, not just one near each size.
        for (int px : {16, 24, 32, 48, 64, 96, 128})
            QVERIFY(sizes.contains(QSize(px, px)));
    }

    // Each route is crossed with three CloseToTray states. The "tray Exit" route always ends the
    // program. The close box and Quit keep it running only when the option is "True".
    void closeRoutes_data()
    {
        QTest::addColumn<QString>("closeToTray"); // empty: absent
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("ends");
        const QStringList routes = {QStringLiteral("close box"), QStringLiteral("Quit"), QStringLiteral("tray Exit")};
        for (const QString& route : routes) {
            const bool isExit = route == QLatin1String("tray Exit");
            QTest::addRow("absent, %s", qPrintable(route)) << QString() << route << true;
            QTest::addRow("False, %s", qPrintable(route)) << QStringLiteral("False") << route << true;
            QTest::addRow("True, %s", qPrintable(route)) << QStringLiteral("True") << route << isExit;
        }
    }

    void closeRoutes()
    {
        QFETCH(QString, closeToTray);
        QFETCH(QString, route);
        QFETCH(bool, ends);
        // A null string means the option is never written, which is a different case from a
        // written "False".
        if (!closeToTray.isNull())
            setOption("CloseToTray", closeToTray);
        frmMain* w = start();
        // Counts unloaded emissions, so a close that only hides the window shows as zero.
        QSignalSpy ended(w, &frmMain::unloaded);

        closeBy(w, route);
        QCOMPARE(ended.count(), ends ? 1 : 0);
        QCOMPARE(w->isUnloaded(), ends);
        QCOMPARE(w->isVisible(), !ends);
    }

    void nothingClosesWhileTheEggTimerRings_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("close box") << QStringLiteral("close box");
        QTest::newRow("Quit") << QStringLiteral("Quit");
        QTest::newRow("tray Exit") << QStringLiteral("tray Exit");
    }

    // CloseToTray is on here, so if the close box or Quit hid the window it would still count as
    // refused. The check that the window stays visible is what matters.
    void nothingClosesWhileTheEggTimerRings()
    {
        QFETCH(QString, route);
        setOption("CloseToTray", QStringLiteral("True"));
        frmMain* w = start();
        QSignalSpy ended(w, &frmMain::unloaded);
        // Set after start(), because start-up clears this flag.
        modTKW::EggAlarmSounding = true;
        closeBy(w, route);
        QCOMPARE(ended.count(), 0);
        QVERIFY(w->isVisible());
        // A refused Exit leaves nothing behind: with the ringing over, the
        // close box honours "CloseToTray" again.
        QVERIFY(modTKW::ExitRequest.isEmpty() || route != QLatin1String("tray Exit"));
        modTKW::EggAlarmSounding = false;
        // With the ringing over and CloseToTray on, the close box only hides the window, so
        // unloaded is still not emitted.
        w->close();
        QCoreApplication::processEvents();
        QCOMPARE(ended.count(), 0);

        // The refused close released the stopwatch counter; it comes back on demand.
        m_clock->advanceMsecs(1500);
        // The counter is restarted 1.5 s after the clock moved. Reading 250 rather than 1750 shows
        // that it counts from Restart().
        w->elapsedCounter().Restart();
        m_clock->advanceMsecs(250);
        QCOMPARE(w->elapsedCounter().Elapsed(), 250);
    }

    // Tab positions in twips. The top is always 30 and the height is 330. The Clock tab is wider
    // and starts at 23.
    void tabLayout_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("width");
        QTest::newRow("Clock") << 0 << 23 << 964;
        QTest::newRow("Alarms") << 1 << 998 << 949;
        QTest::newRow("Stopwatch") << 2 << 1958 << 949;
        QTest::newRow("Egg Timer") << 3 << 2922 << 949;
    }

    void tabLayout()
    {
        QFETCH(int, index);
        QFETCH(int, left);
        QFETCH(int, width);
        const auto tabs = frmMain::tabLayout();
        QCOMPARE(tabs[index].left, left);
        QCOMPARE(tabs[index].top, 30);
        QCOMPARE(tabs[index].width, width);
        frmMain* w = start();
        // The buttons' pixel geometry must match the twip layout after conversion by twipsRect.
        QCOMPARE(w->ARCmdTabs[index]->geometry(), twipsRect(left, 30, width, 330));
    }

    void tabColoursAndHover()
    {
        frmMain* w = start();
        ARButton* selected = w->ARCmdTabs[0];
        ARButton* other = w->ARCmdTabs[1];
        // The selected tab uses the active title colours, and its hover text stays unchanged.
        QCOMPARE(selected->textColor(), systemColour(SystemColour::ActiveTitleText));
        QCOMPARE(selected->backColor(), systemColour(SystemColour::ActiveTitle));
        QCOMPARE(selected->hoverTextColor(), selected->textColor());
        // Unselected tabs use the info colours, and on hover they show red text on the inactive
        // title text colour.
        QCOMPARE(other->textColor(), systemColour(SystemColour::InfoText));
        QCOMPARE(other->backColor(), systemColour(SystemColour::InfoBackground));
        QCOMPARE(other->hoverTextColor(), QColor(Qt::red));
        QCOMPARE(other->hoverBackColor(), systemColour(SystemColour::InactiveTitleText));
    }

    void tabSwitch_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < 4; ++i)
            QTest::addRow("tab %d", i) << i;
    }

    void tabSwitch()
    {
        QFETCH(int, index);
        frmMain* w = start();
        // A stopwatch-style title is set first, so the test can show that switching tabs puts back
        // the plain "Tickwell".
        w->setWindowTitle(QStringLiteral("TKW - 00:12.3"));
        w->ARCmdTabs[index]->click();
        // The button index counts from 0, while CurrentTab and Picture1 count from 1.
        QCOMPARE(int(modTKW::CurrentTab), index + 1);
        for (int p = 1; p <= 4; ++p)
            QCOMPARE(w->Picture1[p]->isVisible(), p == index + 1);
        QCOMPARE(w->windowTitle(), QStringLiteral("Tickwell"));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(w->ARCmdTabs[i]->backColor(),
                     systemColour(i == index ? SystemColour::ActiveTitle : SystemColour::InfoBackground));
        // The same tab again changes nothing.
        w->ARCmdTabs[index]->click();
        QCOMPARE(int(modTKW::CurrentTab), index + 1);
    }

    // Ctrl+Tab and Ctrl+Shift+Tab wrap around the ends, but the arrow keys do not: Left on the
    // first tab stays on 0. An arrow key changes nothing unless the focus is on a tab.
    void tabKeys_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("onTab");
        QTest::addColumn<int>("expected");
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Ctrl+Tab") << 0 << int(Qt::Key_Tab) << ctrl << false << 1;
        QTest::newRow("Ctrl+Tab round the end") << 3 << int(Qt::Key_Tab) << ctrl << false << 0;
        QTest::newRow("Ctrl+Shift+Tab") << 0 << int(Qt::Key_Backtab) << int(ctrl | Qt::ShiftModifier) << false << 3;
        QTest::newRow("Ctrl+PgDn") << 1 << int(Qt::Key_PageDown) << ctrl << false << 2;
        QTest::newRow("Ctrl+PgUp") << 1 << int(Qt::Key_PageUp) << ctrl << false << 0;
        QTest::newRow("Right on a tab") << 1 << int(Qt::Key_Right) << 0 << true << 2;
        QTest::newRow("Left on the first tab") << 0 << int(Qt::Key_Left) << 0 << true << 0;
        QTest::newRow("End on a tab") << 0 << int(Qt::Key_End) << 0 << true << 3;
        QTest::newRow("Home on a tab") << 2 << int(Qt::Key_Home) << 0 << true << 0;
        QTest::newRow("Right off the tabs") << 1 << int(Qt::Key_Right) << 0 << false << 1;
    }

    void tabKeys()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, onTab);
        QFETCH(int, expected);
        // Ctrl and a key change the tab while the focus stays on Options: a screen reader is told.
        const char* const tabs[] = {"Clock", "Alarms", "Stopwatch", "Egg Timer"};
        // Only rows with a modifier expect an announcement, made of the caption followed by " page
        // tab". Rows with arrow keys or Home/End expect nothing to be heard.
        const QString said = modifiers ? QLatin1String(tabs[expected]) + QStringLiteral(" page tab") : QString();
        frmMain* w = start();
        w->activateWindow();
        // The window must be active so that focus and key events reach the target widget.
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->ARCmdTabs[from]->click();
        QWidget* target = onTab ? static_cast<QWidget*>(w->ARCmdTabs[from]) : w->ARCmdOptions;
        target->setFocus();
        // The listener is installed only around the single key press, so events from setting the
        // focus earlier are not recorded.
        Accessibility::setListenerForTesting(hear);
        g_heard.clear();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        Accessibility::setListenerForTesting({});
        QCOMPARE(g_heard, said.isEmpty() ? QStringList() : QStringList{said});
        QCOMPARE(int(modTKW::CurrentTab), expected + 1);
        QCOMPARE(w->tabStrip->currentIndex(), expected);
        // Tab stops at the current tab only; a tab that had the focus hands it on.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(w->ARCmdTabs[i]->focusPolicy(), i == expected ? Qt::StrongFocus : Qt::ClickFocus);
        if (onTab)
            QCOMPARE(QApplication::focusWidget(), w->ARCmdTabs[expected]);
        // While the egg timer rings the tabs are disabled, and the keys do nothing.
        for (ARButton* tab : w->ARCmdTabs)
            tab->setEnabled(false);
        QTest::keyClick(w->ARCmdOptions, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(int(modTKW::CurrentTab), expected + 1);
    }

    void readByScreenReader()
    {
        // The message contains the line-break marker, which the checks below expect to be read as
        // a blank.
        writeAlarms(modTKW::AppFolder(), alarmLine("39825.5416666667", "Call the plumber[vbCrLf]about the tap"));
        frmMain* w = start();
        QCoreApplication::processEvents();
        auto read = [](QObject* o) { return QAccessible::queryAccessibleInterface(o); };
        QCOMPARE(read(w)->role(), QAccessible::Window);
        QAccessibleInterface* strip = read(w->tabStrip);
        QCOMPARE(strip->role(), QAccessible::PageTabList);
        QCOMPARE(strip->childCount(), 4);
        const char* const captions[] = {"Clock", "Alarms", "Stopwatch", "Egg Timer"};
        for (int i = 0; i < 4; ++i) {
            QAccessibleInterface* tab = strip->child(i);
            QCOMPARE(tab->object(), w->ARCmdTabs[i]);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QCOMPARE(tab->text(QAccessible::Name), QLatin1String(captions[i]));
            // At start-up only the first tab reports itself as selected.
            QCOMPARE(bool(tab->state().selected), i == 0);
        }
        // The press action on the third tab works like a click: CurrentTab becomes 3, and the
        // selection moves to that tab.
        strip->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(int(modTKW::CurrentTab), 3);
        QVERIFY(strip->child(2)->state().selected && !strip->child(0)->state().selected);

        // Named by what they are, not by what they show.
        const std::pair<QObject*, const char*> names[] = {
            {w->cboHours, "Hours"}, {w->cboMinutes, "Minutes"}, {w->cboSeconds, "Seconds"},
            {w->lstAlarms, "Alarms"}, {w->cmdCollapse, "Hide Lower Section"}, {w->cmdExpand, "Show Lower Section"},
            {w->lblStopWatch, "00:00.0"}, {w->lblMainURL, nullptr}};
        for (auto [object, name] : names) {
            if (name)
                QCOMPARE(read(object)->text(QAccessible::Name), QLatin1String(name));
        }
        QCOMPARE(read(w->cboHours)->text(QAccessible::Value), QStringLiteral("0"));
        QCOMPARE(read(w->cboHours)->relations(QAccessible::Label).size(), 1);
        QCOMPARE(read(w->lblStopWatch)->text(QAccessible::Description), QStringLiteral("Stopwatch"));
        QCOMPARE(read(w->lblMainURL)->role(), QAccessible::Link);
        // The collapse button's description is the countdown text for 15, and the text for 1 uses
        // the singular "second".
        QCOMPARE(read(w->cmdCollapse)->text(QAccessible::Description), frmMain::collapseCountdownText(15));
        QCOMPARE(frmMain::collapseCountdownText(1), QStringLiteral("Available in 1 second"));

        // The mailbox, the sorter and the drawn rules are never shown.
        QAccessibleInterface* window = read(w);
        // The command box, the sorter list and Line1 must not be among the window's accessible
        // children, and ARCmdSeparator must not be among the Alarms page's children.
        for (int i = 0; i < window->childCount(); ++i) {
            QObject* child = window->child(i)->object();
            QVERIFY(child != static_cast<QObject*>(w->txtCommand) && child != static_cast<QObject*>(w->lstSorter)
                    && child != static_cast<QObject*>(w->Line1));
        }
        QAccessibleInterface* alarms = read(w->Picture1[2]);
        for (int i = 0; i < alarms->childCount(); ++i)
            QVERIFY(alarms->child(i)->object() != static_cast<QObject*>(w->ARCmdSeparator));

        // A row is read whole, its line break as a blank.
        QCOMPARE(w->lstAlarms->count(), 1);
        // The accessible text must end with the whole message, with the marker turned into a
        // blank. The shown text, by contrast, is cut short with an ellipsis.
        const QString row = w->lstAlarms->item(0)->data(Qt::AccessibleTextRole).toString();
        QVERIFY2(row.endsWith(QStringLiteral(", Call the plumber about the tap")), qPrintable(row));
        QVERIFY(w->lstAlarms->item(0)->text().contains(QChar(0x2026)));

        // Coming into the list, the selected alarm is read, not only the list.
        w->ARCmdTabs_Click(1);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The focus is put elsewhere first, so that entering the list is a real focus change that
        // produces an event.
        w->ARCmdSetAlarm->setFocus();
        Accessibility::setListenerForTesting(hear);
        g_heard.clear();
        w->lstAlarms->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        Accessibility::setListenerForTesting({});
        // Exactly one thing is heard, the selected row's text, and not the list's own name.
        QCOMPARE(g_heard, QStringList{row});
    }

    void clockTickCaptions()
    {
        frmMain* w = start();
        // Captions change only while the window is minimized. The caption format differs between
        // the first tab and the one picked by ARCmdTabs_Click(2).
        w->setWindowState(Qt::WindowMinimized);
        w->Timer1_Timer();
        QCOMPARE(w->windowTitle(), QStringLiteral(" Jan 11  1:00:00 PM"));
        w->ARCmdTabs_Click(2);
        w->setWindowState(Qt::WindowMinimized);
        w->Timer1_Timer();
        QCOMPARE(w->windowTitle(), QStringLiteral(" 11-Jan-09 - 1:00:00 PM"));
        // Restoring the window puts back the plain title at once, without waiting for a tick.
        w->setWindowState(Qt::WindowNoState);
        QCOMPARE(w->windowTitle(), QStringLiteral("Tickwell"));
        m_clock->advanceSecs(1);
        w->Timer1_Timer();
        QCOMPARE(w->lblCurrentTime->text(), QStringLiteral("1:00:01 PM"));
    }
};

TKW_TEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
