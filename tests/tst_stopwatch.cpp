/*
 * Drives the main window's stopwatch panel under a fake clock. Stopwatch::elapsedText turns a
 * millisecond count into display text. frmMain's Go, Stop and Clear buttons, its 100 ms
 * tmrSWTicker and FormatElapsed update the label, the minimized window's title and
 * modTKW::StopwatchRunning. Most tests advance the FakeClock and then call tmrSWTicker_Timer by
 * hand, so readings depend on fake time, not on real timer firings; one test lets the real timer
 * run. init makes a fresh program folder and a clock set to a fixed afternoon time, and cleanup
 * drops the window and clock and resets modTKW's shared state.
 */
#include "AppPaths.h"
#include "ButtonPlus.h"
#include "FakeClock.h"
#include "Main.h"
#include "Stopwatch.h"
#include "TestSandbox.h"
#include "Twips.h"
#include "frmMain.h"
#include "modTKW.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <memory>

class TestStopwatch : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<frmMain> m_window;

    // ARCmdTabs_Click(2) selects the stopwatch panel, and the tests that switch away use 0 and 1.
    // The label follows the count only while panel 2 is shown.
    frmMain* start()
    {
        m_window.reset(modTKW::Main());
        m_window->ARCmdTabs_Click(2);
        return m_window.get();
    }

    // Which one of the three buttons in the shared place the user sees.
    static QString shownButton(frmMain* w)
    {
        QStringList shown;
        // The three buttons share one place, so normally exactly one is visible; if two ever were,
        // the join would show both names joined by '+'.
        for (ButtonPlus* b : {w->ARCmdGo, w->ARCmdStop, w->ARCmdClear}) {
            if (b->isVisible())
                shown << b->text();
        }
        return shown.join(QLatin1Char('+'));
    }

    // Advances the fake clock, then fires the tick by hand, as the real timer would after that
    // much time.
    void tickAfter(frmMain* w, qint64 msecs)
    {
        m_clock->advanceMsecs(msecs);
        w->tmrSWTicker_Timer();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = freshProgramFolder();
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2009, 1, 11), QTime(13, 0, 0)));
    }

    void cleanup()
    {
        // modTKW::resetState clears shared flags such as StopwatchRunning, so the next test starts
        // with the stopwatch stopped.
        m_window.reset();
        m_clock.reset();
        modTKW::resetState();
    }

    // The count is rounded to tenths before it is split, so 59,950 becomes 60.0 s and carries into
    // the minutes as 01:00.0. Past the hour the minutes keep counting, as in 4,512,300 giving
    // 75:12.3, but rows whose carry lands on 61 to 70 minutes expect 1:00:00.
    void elapsedText_data()
    {
        QTest::addColumn<qint32>("msecs");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "00:00.0";
        QTest::newRow("49 ms rounds down") << 49 << "00:00.0";
        QTest::newRow("50 ms rounds up") << 50 << "00:00.1";
        QTest::newRow("1,234") << 1234 << "00:01.2";
        QTest::newRow("59,949") << 59949 << "00:59.9";
        QTest::newRow("59,950 carries") << 59950 << "01:00.0";
        QTest::newRow("59,999 carries") << 59999 << "01:00.0";
        QTest::newRow("60,000") << 60000 << "01:00.0";
        QTest::newRow("754,321") << 754321 << "12:34.3";
        QTest::newRow("5 min 59.96 s") << 359960 << "06:00.0";
        QTest::newRow("9 min 59.95 s") << 599950 << "10:00.0";
        QTest::newRow("59 min 59.96 s") << 3599960 << "60:00.0";
        QTest::newRow("one hour") << 3600000 << "60:00.0";
        QTest::newRow("3,600,001") << 3600001 << "60:00.0";
        QTest::newRow("3,600,050") << 3600050 << "60:00.1";
        QTest::newRow("75 min 12.3 s") << 4512300 << "75:12.3";
        QTest::newRow("60 min 59.96 s") << 3659960 << "1:00:00";
        QTest::newRow("65 min 59.96 s") << 3959960 << "1:00:00";
        QTest::newRow("69 min 59.99 s") << 4199990 << "1:00:00";
        QTest::newRow("70 min 59.96 s") << 4259960 << "71:00.0";
        // Three and four digits of minutes still carry by the seconds alone.
        QTest::newRow("100 min 59.96 s") << 6059960 << "101:00.0";
        QTest::newRow("1006 min 12.3 s") << 60372300 << "1006:12.3";
        // INT_MAX is 2,147,483,647 ms, which rounds to 2,147,483.6 s, or 35791 minutes and 23.6 s;
        // the row covers the top of the range.
        QTest::newRow("largest count") << INT_MAX << "35791:23.6";
        // Each field of a negative count carries its own sign: -61,234 is -1 minute and -1.2 s.
        QTest::newRow("-1,234") << -1234 << "00:-01.2";
        QTest::newRow("-61,234") << -61234 << "-01:-01.2";
        QTest::newRow("-60,000") << -60000 << "-01:00.0";
        QTest::newRow("smallest count") << INT_MIN << "-35791:-23.6";
    }

    void elapsedText()
    {
        QFETCH(qint32, msecs);
        QFETCH(QString, text);
        QCOMPARE(Stopwatch::elapsedText(msecs), text);
    }

    // FormatElapsed can also end a run. At 3,600,000 ms the timer keeps going, but one millisecond
    // more stops it and clears StopwatchRunning, even though the text still reads 60:00.0.
    void formatElapsedEndsTheRunPastTheHour()
    {
        frmMain* w = start();
        w->ARCmdGo->click();
        QCOMPARE(w->FormatElapsed(3600000), QStringLiteral("60:00.0"));
        QVERIFY(w->tmrSWTicker.isActive());
        QVERIFY(modTKW::StopwatchRunning);
        QCOMPARE(w->FormatElapsed(3600001), QStringLiteral("60:00.0"));
        QVERIFY(!w->tmrSWTicker.isActive());
        QVERIFY(!modTKW::StopwatchRunning);
    }

    void goStopClear()
    {
        frmMain* w = start();
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("00:00.0"));
        QCOMPARE(shownButton(w), QStringLiteral("Go"));
        QVERIFY(!w->tmrSWTicker.isActive());
        QVERIFY(!modTKW::StopwatchRunning);
        // All three buttons must sit at exactly this rectangle, converted from twips; that is what
        // lets shownButton treat them as one control.
        const QRect place = twipsRect(1320, 1500, 1005, 375);
        for (ButtonPlus* b : {w->ARCmdGo, w->ARCmdStop, w->ARCmdClear})
            QCOMPARE(b->geometry(), place);

        m_clock->advanceMsecs(5000); // time before "Go" does not count
        w->ARCmdGo->click();
        QCOMPARE(shownButton(w), QStringLiteral("Stop"));
        QVERIFY(modTKW::StopwatchRunning);
        QVERIFY(w->tmrSWTicker.isActive());
        QCOMPARE(w->tmrSWTicker.interval(), 100);
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("00:00.0"));

        // 123 ticks of 100 ms reach 12.3 s. The extra 40 ms brings the clock to 12.34 s with no
        // tick, so the label still shows the last tick's reading.
        for (int i = 0; i < 123; ++i)
            tickAfter(w, 100);
        m_clock->advanceMsecs(40); // 12.34 s: "Stop" between two ticks
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("00:12.3"));
        // Stop swaps the shown button to Clear and halts the timer.
        w->ARCmdStop->click();
        QCOMPARE(shownButton(w), QStringLiteral("Clear"));
        QVERIFY(!modTKW::StopwatchRunning);
        QVERIFY(!w->tmrSWTicker.isActive());
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("00:12.3"));

        w->ARCmdClear->click();
        QCOMPARE(shownButton(w), QStringLiteral("Go"));
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("00:00.0"));

        // Every "Go" starts from zero.
        w->ARCmdGo->click();
        // A run after Clear counts from its own Go, not from the earlier 12.34 s.
        tickAfter(w, 1000);
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("00:01.0"));
    }

    // Here the real QTimer calls tmrSWTicker_Timer, and QTRY_COMPARE spins the event loop until a
    // tick samples the fake 500 ms. After Stop, another 500 ms of fake time and 250 ms of real
    // waiting must leave the label unchanged.
    void theRealTimerSamplesTheCounter()
    {
        frmMain* w = start();
        w->ARCmdGo->click();
        m_clock->advanceMsecs(500);
        QTRY_COMPARE(w->lblStopWatch->text(), QStringLiteral("00:00.5"));
        w->ARCmdStop->click();
        m_clock->advanceMsecs(500);
        QTest::qWait(250);
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("00:00.5"));
    }

    void aStopHandledInsideTheTickKeepsItsDisplay()
    {
        frmMain* w = start();
        w->ARCmdGo->click();
        tickAfter(w, 2000);
        // The user's "Stop" and "Clear" wait in the queue as the tick begins.
        QMetaObject::invokeMethod(w, &frmMain::ARCmdStop_Click, Qt::QueuedConnection);
        QMetaObject::invokeMethod(w, &frmMain::ARCmdClear_Click, Qt::QueuedConnection);
        tickAfter(w, 100);
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("00:00.0"));
        QCOMPARE(shownButton(w), QStringLiteral("Go"));
    }

    void theRunEndsAtTheFirstTickPastTheHour()
    {
        frmMain* w = start();
        w->ARCmdGo->click();
        // 3,599,900 ms is 59:59.9. The next tick reaches exactly one hour and keeps running; the
        // one after, an hour plus 100 ms, ends the run.
        m_clock->advanceMsecs(3599900);
        w->tmrSWTicker_Timer();
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("59:59.9"));
        tickAfter(w, 100);
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("60:00.0"));
        QVERIFY(w->tmrSWTicker.isActive());
        tickAfter(w, 100);
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("60:00.1"));
        QVERIFY(!w->tmrSWTicker.isActive());
        QVERIFY(!modTKW::StopwatchRunning);
        // An ended run still shows Stop; only the user's Stop moves on to Clear.
        QCOMPARE(shownButton(w), QStringLiteral("Stop"));
        // The ended run is quiet: no more readings.
        tickAfter(w, 100);
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("60:00.1"));
        w->ARCmdStop->click();
        QCOMPARE(shownButton(w), QStringLiteral("Clear"));
        w->ARCmdClear->click();
        QCOMPARE(shownButton(w), QStringLiteral("Go"));
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("00:00.0"));
    }

    // While panel 0 is shown the tick leaves the label alone but the timer keeps running. Back on
    // the stopwatch panel, the next tick shows the full 6.1 s since Go.
    void theDisplayRestsOnAnotherPanel()
    {
        frmMain* w = start();
        w->ARCmdGo->click();
        tickAfter(w, 1000);
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("00:01.0"));
        w->ARCmdTabs_Click(0);
        tickAfter(w, 5000);
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("00:01.0"));
        QVERIFY(w->tmrSWTicker.isActive());
        w->ARCmdTabs_Click(2);
        tickAfter(w, 100);
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("00:06.1"));
    }

    // Each row crosses the hour while another panel is shown. On return, the first tick shows the
    // formatted reading and only then ends the run.
    void aRunLeftUnwatchedShowsItsFullReading_data()
    {
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<QString>("text");
        QTest::newRow("75 min 12.3 s") << qint64(4512300) << "75:12.3";
        QTest::newRow("65 min 59.96 s") << qint64(3959960) << "1:00:00";
    }

    void aRunLeftUnwatchedShowsItsFullReading()
    {
        QFETCH(qint64, msecs);
        QFETCH(QString, text);
        frmMain* w = start();
        w->ARCmdGo->click();
        w->ARCmdTabs_Click(1);
        tickAfter(w, msecs);
        QVERIFY(w->tmrSWTicker.isActive());
        w->ARCmdTabs_Click(2);
        w->tmrSWTicker_Timer();
        QCOMPARE(w->lblStopWatch->text(), text);
        QVERIFY(!w->tmrSWTicker.isActive());
        QCOMPARE(shownButton(w), QStringLiteral("Stop"));
    }

    // While the window is minimized, each tick writes "TKW - " and the reading into the title
    // instead of the label: 1 s plus 186.4 s is 187.4 s, which is 03:07.4.
    void minimizedTheTitleShowsTheReading()
    {
        frmMain* w = start();
        w->ARCmdGo->click();
        tickAfter(w, 1000);
        w->setWindowState(Qt::WindowMinimized);
        tickAfter(w, 186400);
        QCOMPARE(w->windowTitle(), QStringLiteral("TKW - 03:07.4"));
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("00:01.0"));
        // The clock tick leaves the title to the running stopwatch.
        w->Timer1_Timer();
        QCOMPARE(w->windowTitle(), QStringLiteral("TKW - 03:07.4"));
        tickAfter(w, 100);
        QCOMPARE(w->windowTitle(), QStringLiteral("TKW - 03:07.5"));

        // Restoring puts the plain title back at once, and the label catches up on the next tick:
        // 187.5 s plus 0.1 s gives 03:07.6.
        w->setWindowState(Qt::WindowNoState);
        QCOMPARE(w->windowTitle(), QStringLiteral("Tickwell"));
        tickAfter(w, 100);
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("03:07.6"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Tickwell"));

        // Stopped, the clock tick writes the title again.
        w->setWindowState(Qt::WindowMinimized);
        w->ARCmdStop->click();
        w->Timer1_Timer();
        // Once the stopwatch is stopped, Timer1 writes the date-and-time title from the fake clock
        // again.
        QCOMPARE(w->windowTitle(), QStringLiteral(" 11-Jan-09 - 1:03:07 PM"));
    }

    // The title belongs to the stopwatch only while its panel is shown; a minimized window on
    // panel 0 keeps whatever title it has.
    void minimizedOnAnotherPanelTheTitleIsLeftAlone()
    {
        frmMain* w = start();
        w->ARCmdGo->click();
        w->ARCmdTabs_Click(0);
        w->setWindowState(Qt::WindowMinimized);
        w->setWindowTitle(QStringLiteral("untouched"));
        tickAfter(w, 1000);
        QCOMPARE(w->windowTitle(), QStringLiteral("untouched"));
    }

    void aRefusedCloseKeepsTheCount()
    {
        frmMain* w = start();
        w->ARCmdGo->click();
        tickAfter(w, 10000);
        modTKW::EggAlarmSounding = true; // the egg timer is ringing
        // With the egg alarm sounding the close is refused. The window stays loaded and the run
        // keeps counting, 10 s before and 2 s after, to 00:12.0.
        w->close();
        QCoreApplication::processEvents();
        QVERIFY(!w->isUnloaded());
        modTKW::EggAlarmSounding = false;
        tickAfter(w, 2000);
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("00:12.0"));
        // And a new run still starts from zero.
        w->ARCmdStop->click();
        w->ARCmdClear->click();
        w->ARCmdGo->click();
        tickAfter(w, 300);
        QCOMPARE(w->lblStopWatch->text(), QStringLiteral("00:00.3"));
    }

    // Focus moves to whichever button is shown next, so repeated Space presses cycle through Go,
    // Stop and Clear. Activation is awaited because keyClick goes to QApplication::focusWidget.
    void theKeyboardFollowsTheOneButton()
    {
        frmMain* w = start();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->ARCmdGo->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(shownButton(w), QStringLiteral("Stop"));
        QVERIFY(w->ARCmdStop->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(shownButton(w), QStringLiteral("Clear"));
        QVERIFY(w->ARCmdClear->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(shownButton(w), QStringLiteral("Go"));
        QVERIFY(w->ARCmdGo->hasFocus());
    }
};

TKW_TEST_MAIN(TestStopwatch)
#include "tst_stopwatch.moc"
