/*
 * Checks the egg timer: the pure EggTimer arithmetic and ringing steps directly, then the main
 * window's egg panel driven through a FakeClock and a FakeBeeper. Each window check advances the
 * fake clock and calls the timer slots by hand, so ticks happen at known moments. shownState reads
 * the panel's state only from what is visible, enabled and running. init builds a fresh folder,
 * clock and beeper before each check; cleanup destroys the window first, then the fakes, then
 * resets modTKW state.
 */
#include "ARButton.h"
#include "ActiveForm.h"
#include "AppPaths.h"
#include "ButtonPlus.h"
#include "EggTimer.h"
#include "FakeBeeper.h"
#include "FakeClock.h"
#include "Main.h"
#include "NotificationArea.h"
#include "Settings.h"
#include "TestSandbox.h"
#include "Twips.h"
#include "frmMain.h"
#include "modTKW.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Action = EggTimer::Ringing::Action;

class TestEggTimer : public QObject
{
    Q_OBJECT

private:
    // Replaced in each init; keeps the folder from freshProgramFolder alive for the whole check.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeBeeper> m_beeper;
    // Reset first in cleanup, ahead of the beeper and the clock.
    std::unique_ptr<frmMain> m_window;

    // The tab index is zero-based: 3 opens the egg panel, after which modTKW::CurrentTab reads 4,
    // as later checks expect.
    frmMain* start(int tab = 3)
    {
        m_window.reset(modTKW::Main());
        m_window->ARCmdTabs_Click(tab);
        return m_window.get();
    }

    // Writes TKW/Options/EggLimit; "False" lets the ringing go on until silenced.
    static void setEggLimit(const QString& value)
    {
        SettingsStore::instance().writeString(QStringLiteral("TKW"), QStringLiteral("Options"),
                                              QStringLiteral("EggLimit"), value);
    }

    // Each list's items start at "0", so the index equals the number chosen.
    static void setDuration(frmMain* w, int h, int m, int s)
    {
        w->cboHours->setCurrentIndex(h);
        w->cboMinutes->setCurrentIndex(m);
        w->cboSeconds->setCurrentIndex(s);
    }

    // The clock moves before the tick slot runs, so the tick sees the new time without waiting for
    // the real timer.
    void tickAfter(frmMain* w, qint64 msecs)
    {
        m_clock->advanceMsecs(msecs);
        w->tmrEgg_Timer();
    }

    // The ringing is driven step by step here, with the clock moving 50 ms
    // a step, not by its real timer.
    void takeOverTheRinging(frmMain* w)
    {
        // The ringing timer runs at 50 ms. Stopping it leaves the manual steps below as the only
        // thing that moves the ringing.
        QCOMPARE(w->eggState(), frmMain::EggState::Ringing);
        QVERIFY(w->tmrEggRing.isActive());
        QCOMPARE(w->tmrEggRing.interval(), 50);
        w->tmrEggRing.stop();
    }

    // Steps until the ringing ends; the steps taken, or -1 past the limit.
    int stepUntilIdle(frmMain* w, int limit)
    {
        // i counts from 1, so the value returned is the number of steps taken, including the one
        // that ended it.
        for (int i = 1; i <= limit; ++i) {
            m_clock->advanceMsecs(50);
            w->tmrEggRing_Timer();
            if (w->eggState() != frmMain::EggState::Ringing)
                return i;
        }
        return -1;
    }

    // Counts down a duration of s seconds to its ringing.
    void ringAfter(frmMain* w, int seconds)
    {
        // One tick covering the whole duration is the tick that starts the ringing.
        setDuration(w, 0, 0, seconds);
        w->ARCmdStartET->click();
        tickAfter(w, seconds * 1000);
        takeOverTheRinging(w);
    }

    // Collects the names of disabled controls: four buttons by object name, then each tab by its
    // caption.
    static QStringList lockedOut(frmMain* w)
    {
        QStringList names;
        for (QWidget* c : {static_cast<QWidget*>(w->ARCmdQuit), static_cast<QWidget*>(w->ARCmdOptions),
                           static_cast<QWidget*>(w->cmdAbout), static_cast<QWidget*>(w->ARCmdHelp)}) {
            if (!c->isEnabled())
                names << c->objectName();
        }
        for (ARButton* tab : w->ARCmdTabs) {
            if (!tab->isEnabled())
                names << tab->text();
        }
        return names;
    }

    // Idle, Counting or Ringing, by what the panel shows.
    static QString shownState(frmMain* w)
    {
        // lists needs all six list controls and labels shown and noLists needs all six hidden, so
        // a mix matches neither state.
        const bool lists = w->cboHours->isVisible() && w->cboMinutes->isVisible() && w->cboSeconds->isVisible()
                           && w->lblHr->isVisible() && w->lblMin->isVisible() && w->lblSec->isVisible();
        const bool noLists = !w->cboHours->isVisible() && !w->cboMinutes->isVisible() && !w->cboSeconds->isVisible()
                             && !w->lblHr->isVisible() && !w->lblMin->isVisible() && !w->lblSec->isVisible();
        QStringList buttons;
        for (ButtonPlus* b : {w->ARCmdStartET, w->ARCmdStopET, w->ARCmdShh}) {
            if (b->isVisible())
                buttons << b->objectName();
        }
        if (lists && buttons == QStringList{QStringLiteral("ARCmdStartET")} && !w->lblCountDown->isVisible()
            && !w->lblEggReady->isVisible() && !w->tmrEgg.isActive() && lockedOut(w).isEmpty()
            && !modTKW::EggAlarmSounding)
            return QStringLiteral("Idle");
        if (noLists && buttons == QStringList{QStringLiteral("ARCmdStopET")} && w->lblCountDown->isVisible()
            && !w->lblEggReady->isVisible() && w->tmrEgg.isActive() && lockedOut(w).isEmpty()
            && !modTKW::EggAlarmSounding)
            return QStringLiteral("Counting");
        // Ringing shows an empty countdown label, stops the countdown timer and disables all eight
        // controls.
        if (noLists && buttons == QStringList{QStringLiteral("ARCmdShh")} && w->lblCountDown->isVisible()
            && w->lblCountDown->text().isEmpty() && !w->tmrEgg.isActive() && lockedOut(w).size() == 8
            && modTKW::EggAlarmSounding)
            return QStringLiteral("Ringing");
        // Any other combination returns a description, so a failing comparison shows which part
        // differs.
        return QStringLiteral("mixed: lists %1, buttons %2, countdown %3 \"%4\", ready %5, tmrEgg %6, locked %7, "
                              "sounding %8")
            .arg(lists)
            .arg(buttons.join(QLatin1Char(',')))
            .arg(w->lblCountDown->isVisible())
            .arg(w->lblCountDown->text())
            .arg(w->lblEggReady->isVisible())
            .arg(w->tmrEgg.isActive())
            .arg(lockedOut(w).join(QLatin1Char(',')))
            .arg(modTKW::EggAlarmSounding);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = freshProgramFolder();
        // Starts at 13:00:00 on 11 January 2009; the window-title checks depend on this moment.
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2009, 1, 11), QTime(13, 0, 0)));
        m_beeper = std::make_unique<FakeBeeper>();
    }

    void cleanup()
    {
        m_window.reset();
        m_beeper.reset();
        m_clock.reset();
        modTKW::resetState();
    }

    // ---- Arithmetic ----

    void remainingText_data()
    {
        QTest::addColumn<int>("remaining");
        QTest::addColumn<QString>("text");
        // With hours, minutes and seconds are padded to two digits. Under an hour minutes are
        // unpadded, and under a minute a bare colon precedes unpadded seconds, as in ":9".
        QTest::newRow("23:59:59") << 86399 << "23:59:59";
        QTest::newRow("1:05:09") << 3909 << "1:05:09";
        QTest::newRow("1:00:00") << 3600 << "1:00:00";
        QTest::newRow("59:59") << 3599 << "59:59";
        QTest::newRow("5:09") << 309 << "5:09";
        QTest::newRow("5:00") << 300 << "5:00";
        QTest::newRow("1:00") << 60 << "1:00";
        QTest::newRow(":45") << 45 << ":45";
        QTest::newRow(":10") << 10 << ":10";
        QTest::newRow(":9") << 9 << ":9";
        QTest::newRow(":1") << 1 << ":1";
    }

    void remainingText()
    {
        QFETCH(int, remaining);
        QFETCH(QString, text);
        QCOMPARE(EggTimer::remainingText(remaining), text);
        // Every row is above zero, so none counts as time up.
        QVERIFY(!EggTimer::timeUp(remaining));
    }

    void remaining_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("now");
        QTest::addColumn<int>("remaining");
        // Both values are seconds since midnight; a target past 86400 belongs to the next day.
        // From `now` 0 the longest target gives 122399 - 86400 - 0 = 35999, while from 86399
        // (still the first day) it gives 122399 - 86399 = 36000.
        QTest::newRow("same day") << 46800 + 300 << 46800 << 300;
        QTest::newRow("due") << 46800 << 46800 << 0;
        QTest::newRow("overdue") << 46800 << 46805 << -5;
        QTest::newRow("longest, at the start") << 36000 + 86399 << 36000 << 86399;
        QTest::newRow("longest, before midnight") << 36000 + 86399 << 86399 << 36000;
        QTest::newRow("longest, after midnight") << 36000 + 86399 << 0 << 35999;
        QTest::newRow("longest, due") << 36000 + 86399 << 35999 << 0;
        QTest::newRow("30 s from 23:59:50") << 86390 + 30 << 86390 << 30;
        QTest::newRow("30 s, at midnight") << 86390 + 30 << 0 << 20;
        QTest::newRow("30 s, due") << 86390 + 30 << 20 << 0;
    }

    void remaining()
    {
        QFETCH(int, target);
        QFETCH(int, now);
        QFETCH(int, remaining);
        QCOMPARE(EggTimer::remaining(target, now), remaining);
        // timeUp is true exactly when remaining is zero or below.
        QCOMPARE(EggTimer::timeUp(remaining), remaining <= 0);
    }

    void ringStopTime()
    {
        const QDateTime now(QDate(2009, 1, 11), QTime(23, 59, 45));
        // With the limit, ringing stops 30 s after `now`, here across midnight to 00:00:15.
        QCOMPARE(EggTimer::ringStopTime(now, true), QDateTime(QDate(2009, 1, 12), QTime(0, 0, 15)));
        // Without the limit the stop time is 31 December 2099, far enough off to ring until
        // silenced.
        QCOMPARE(EggTimer::ringStopTime(now, false), QDateTime(QDate(2099, 12, 31), QTime(0, 0, 0)));
    }

    void ringingCycle()
    {
        EggTimer::Ringing ringing;
        const QDateTime t0(QDate(2009, 1, 11), QTime(13, 0, 0));
        // begin returns ShowAndBeep at once, the first beep of the first cycle.
        QCOMPARE(ringing.begin(t0.addSecs(30)), Action::ShowAndBeep);
        QList<Action> actions;
        for (int i = 0; i < 20; ++i)
            actions << ringing.step(t0);
        // A cycle is ten steps: hide on the fifth, show and beep on the tenth. At 50 ms a step
        // that is 250 ms shown, 250 ms hidden and a beep every 500 ms.
        const QList<Action> cycle = {Action::None, Action::None, Action::None, Action::None, Action::Hide,
                                     Action::None, Action::None, Action::None, Action::None, Action::ShowAndBeep};
        QCOMPARE(actions, cycle + cycle);
        // The beep from begin plus the two from the steps make 3 cycles.
        QCOMPARE(ringing.cycles(), 3);
        // At the stop time itself it goes on; one second later it ends.
        for (int i = 0; i < 9; ++i)
            ringing.step(t0.addSecs(30));
        QCOMPARE(ringing.step(t0.addSecs(30)), Action::ShowAndBeep);
        for (int i = 0; i < 9; ++i)
            ringing.step(t0.addSecs(31));
        QCOMPARE(ringing.step(t0.addSecs(31)), Action::Finish);
        // Ending by time leaves the silenced flag clear.
        QVERIFY(!ringing.silenced());
    }

    void silencedBeforeItBegins()
    {
        EggTimer::Ringing ringing;
        // Silenced before it begins, begin returns Finish at once and clears the flag again.
        ringing.silence();
        QCOMPARE(ringing.begin(QDateTime(QDate(2099, 12, 31), QTime(0, 0))), Action::Finish);
        QVERIFY(!ringing.silenced());
    }

    // ---- Idle and counting ----

    void idleAtLoad()
    {
        frmMain* w = start();
        QCOMPARE(shownState(w), QStringLiteral("Idle"));
        for (QComboBox* list : {w->cboHours, w->cboMinutes, w->cboSeconds})
            QCOMPARE(list->currentText(), QStringLiteral("0"));
        QCOMPARE(w->cboHours->count(), 24);
        QCOMPARE(w->cboMinutes->count(), 60);
        QCOMPARE(w->cboSeconds->count(), 60);
        QCOMPARE(w->tmrEgg.interval(), 1000);
        // The three buttons share one rectangle; shownState requires exactly one of them to be
        // visible.
        const QRect place = twipsRect(1320, 1500, 1005, 375);
        for (ButtonPlus* b : {w->ARCmdStartET, w->ARCmdStopET, w->ARCmdShh})
            QCOMPARE(b->geometry(), place);
    }

    void startWithNothingChosenDoesNothing()
    {
        frmMain* w = start();
        w->ARCmdStartET->click();
        QCOMPARE(shownState(w), QStringLiteral("Idle"));
        QCOMPARE(w->eggState(), frmMain::EggState::Idle);
        // An all-zero duration starts nothing, and the countdown label keeps 0:00:00.
        QCOMPARE(w->lblCountDown->text(), QStringLiteral("0:00:00"));
    }

    void theCountdownShowsAtOnce_data()
    {
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("s");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("five minutes") << 0 << 5 << 0 << "5:00" << "4:59";
        QTest::newRow("one hour") << 1 << 0 << 0 << "1:00:00" << "59:59";
        QTest::newRow("45 seconds") << 0 << 0 << 45 << ":45" << ":44";
        QTest::newRow("1:05:10") << 1 << 5 << 10 << "1:05:10" << "1:05:09";
        QTest::newRow("one minute ten") << 0 << 1 << 10 << "1:10" << "1:09";
        QTest::newRow("longest") << 23 << 59 << 59 << "23:59:59" << "23:59:58";
    }

    void theCountdownShowsAtOnce()
    {
        QFETCH(int, h);
        QFETCH(int, m);
        QFETCH(int, s);
        QFETCH(QString, first);
        QFETCH(QString, second);
        frmMain* w = start();
        setDuration(w, h, m, s);
        w->ARCmdStartET->click();
        QCOMPARE(shownState(w), QStringLiteral("Counting"));
        // The first text appears on the click itself, before any tick.
        QCOMPARE(w->lblCountDown->text(), first);
        tickAfter(w, 1000);
        QCOMPARE(w->lblCountDown->text(), second);
        QCOMPARE(shownState(w), QStringLiteral("Counting"));
    }

    void theLastSecondsThenTheRinging()
    {
        frmMain* w = start();
        setDuration(w, 0, 0, 10);
        w->ARCmdStartET->click();
        QStringList shown{w->lblCountDown->text()};
        for (int i = 0; i < 9; ++i) {
            tickAfter(w, 1000);
            shown << w->lblCountDown->text();
        }
        // Ten seconds show :10 at the start, then :9 to :1 over nine ticks, with no beep yet.
        QCOMPARE(shown.join(QLatin1Char(' ')), QStringLiteral(":10 :9 :8 :7 :6 :5 :4 :3 :2 :1"));
        QCOMPARE(m_beeper->beeps, 0);
        // The sound output was got ready at :3, :2 and :1.
        QCOMPARE(m_beeper->prepares, 3);
        // The tenth tick reaches zero: it rings and beeps at once.
        tickAfter(w, 1000);
        QCOMPARE(w->eggState(), frmMain::EggState::Ringing);
        QCOMPARE(shownState(w), QStringLiteral("Ringing"));
        QVERIFY(w->lblEggReady->isVisible());
        QCOMPARE(m_beeper->beeps, 1);
    }

    void theLongestCountdownPassesMidnight()
    {
        // Started at 10:00:00, 23:59:59 ends at 09:59:59 the next day. At 23:59:59 on the first
        // day ten hours remain, :1 shows at 09:59:58 and it rings at 09:59:59.
        m_clock->set(QDateTime(QDate(2009, 1, 11), QTime(10, 0, 0)));
        frmMain* w = start();
        setDuration(w, 23, 59, 59);
        w->ARCmdStartET->click();
        QCOMPARE(w->lblCountDown->text(), QStringLiteral("23:59:59"));
        m_clock->set(QDateTime(QDate(2009, 1, 11), QTime(23, 59, 59)));
        w->tmrEgg_Timer();
        QCOMPARE(w->lblCountDown->text(), QStringLiteral("10:00:00"));
        m_clock->set(QDateTime(QDate(2009, 1, 12), QTime(0, 0, 0)));
        w->tmrEgg_Timer();
        QCOMPARE(w->lblCountDown->text(), QStringLiteral("9:59:59"));
        m_clock->set(QDateTime(QDate(2009, 1, 12), QTime(9, 59, 58)));
        w->tmrEgg_Timer();
        QCOMPARE(w->lblCountDown->text(), QStringLiteral(":1"));
        QCOMPARE(w->eggState(), frmMain::EggState::Counting);
        m_clock->set(QDateTime(QDate(2009, 1, 12), QTime(9, 59, 59)));
        w->tmrEgg_Timer();
        QCOMPARE(w->eggState(), frmMain::EggState::Ringing);
    }

    void thirtySecondsAcrossMidnight()
    {
        // From 23:59:50, ten seconds pass before midnight and twenty remain after it.
        m_clock->set(QDateTime(QDate(2009, 1, 11), QTime(23, 59, 50)));
        frmMain* w = start();
        setDuration(w, 0, 0, 30);
        w->ARCmdStartET->click();
        QCOMPARE(w->lblCountDown->text(), QStringLiteral(":30"));
        tickAfter(w, 10000);
        QCOMPARE(m_clock->now(), QDateTime(QDate(2009, 1, 12), QTime(0, 0, 0)));
        QCOMPARE(w->lblCountDown->text(), QStringLiteral(":20"));
        tickAfter(w, 19000);
        QCOMPARE(w->lblCountDown->text(), QStringLiteral(":1"));
        tickAfter(w, 1000);
        QCOMPARE(m_clock->now().time(), QTime(0, 0, 20));
        QCOMPARE(w->eggState(), frmMain::EggState::Ringing);
    }

    void stopWhileCountingThenStartAgain()
    {
        frmMain* w = start();
        setDuration(w, 0, 5, 0);
        w->ARCmdStartET->click();
        tickAfter(w, 3000);
        QCOMPARE(w->lblCountDown->text(), QStringLiteral("4:57"));
        w->ARCmdStopET->click();
        QCOMPARE(shownState(w), QStringLiteral("Idle"));
        QCOMPARE(w->lblCountDown->text(), QStringLiteral("4:57")); // hidden, unchanged
        QCOMPARE(w->cboMinutes->currentText(), QStringLiteral("5"));
        // Ticks already queued do nothing now.
        tickAfter(w, 1000);
        QCOMPARE(shownState(w), QStringLiteral("Idle"));
        w->ARCmdStartET->click();
        // Starting again uses the lists' 5:00, not the 4:57 the stop left behind.
        QCOMPARE(w->lblCountDown->text(), QStringLiteral("5:00"));
    }

    void aStopHandledInsideTheLastTickPreventsTheRinging()
    {
        frmMain* w = start();
        setDuration(w, 0, 0, 2);
        w->ARCmdStartET->click();
        m_clock->advanceSecs(2);
        // The user's "Stop" waits in the queue as the tick that would ring begins.
        QMetaObject::invokeMethod(w, &frmMain::ARCmdStopET_Click, Qt::QueuedConnection);
        w->tmrEgg_Timer();
        QCOMPARE(w->eggState(), frmMain::EggState::Idle);
        QCOMPARE(shownState(w), QStringLiteral("Idle"));
        QCOMPARE(m_beeper->beeps, 0);
    }

    void theRealTimerCountsDown()
    {
        frmMain* w = start();
        setDuration(w, 0, 0, 2);
        w->ARCmdStartET->click();
        QCOMPARE(w->lblCountDown->text(), QStringLiteral(":2"));
        m_clock->advanceSecs(1);
        // QTRY_COMPARE spins the event loop, so the real one-second timer fires and reads the
        // moved fake clock.
        QTRY_COMPARE(w->lblCountDown->text(), QStringLiteral(":1"));
        m_clock->advanceSecs(1);
        QTRY_COMPARE(w->eggState(), frmMain::EggState::Ringing);
        w->ARCmdShh->click();
        QTRY_COMPARE(w->eggState(), frmMain::EggState::Idle);
    }

    void minimizedTheTitleShowsTheRemainingTime()
    {
        frmMain* w = start();
        setDuration(w, 0, 5, 0);
        w->ARCmdStartET->click();
        w->setWindowState(Qt::WindowMinimized);
        tickAfter(w, 1000);
        // Minimized on the egg panel, each countdown tick puts the remaining time in the title.
        QCOMPARE(w->windowTitle(), QStringLiteral("TKW - 4:59"));
        // The clock tick leaves it alone while the countdown runs.
        w->Timer1_Timer();
        QCOMPARE(w->windowTitle(), QStringLiteral("TKW - 4:59"));
        w->setWindowState(Qt::WindowNoState);
        // Restoring puts "Tickwell" back at once, and later ticks leave it.
        QCOMPARE(w->windowTitle(), QStringLiteral("Tickwell"));
        tickAfter(w, 1000);
        QCOMPARE(w->windowTitle(), QStringLiteral("Tickwell"));
        QCOMPARE(w->lblCountDown->text(), QStringLiteral("4:58"));
        // Stopped, the clock tick writes the title again.
        w->setWindowState(Qt::WindowMinimized);
        w->ARCmdStopET->click();
        w->Timer1_Timer();
        // Two one-second ticks put the clock at 13:00:02; once stopped, Timer1 writes its
        // date-and-time title.
        QCOMPARE(w->windowTitle(), QStringLiteral(" Jan 11  1:00:02 PM"));
    }

    void minimizedOnAnotherPanelTheTitleIsLeftToTheClock()
    {
        frmMain* w = start();
        setDuration(w, 0, 5, 0);
        w->ARCmdStartET->click();
        w->ARCmdTabs_Click(0);
        w->setWindowState(Qt::WindowMinimized);
        w->setWindowTitle(QStringLiteral("untouched"));
        tickAfter(w, 1000);
        // On another panel the countdown tick leaves the title alone; only Timer1 rewrites it,
        // here at 13:00:01.
        QCOMPARE(w->windowTitle(), QStringLiteral("untouched"));
        w->Timer1_Timer();
        QCOMPARE(w->windowTitle(), QStringLiteral(" Jan 11  1:00:01 PM"));
    }

    // ---- Ringing ----

    void theWindowComesToTheFrontOnTheEggPanelBeforeTheFirstBeep_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("how");
        // Twelve rows: four tabs, each with the window normal, minimized or in the tray.
        for (int tab = 0; tab < 4; ++tab) {
            QTest::addRow("tab %d, normal", tab) << tab << "normal";
            QTest::addRow("tab %d, minimized", tab) << tab << "minimized";
            QTest::addRow("tab %d, in the tray", tab) << tab << "tray";
        }
    }

    void theWindowComesToTheFrontOnTheEggPanelBeforeTheFirstBeep()
    {
        QFETCH(int, tab);
        QFETCH(QString, how);
        frmMain* w = start();
        setDuration(w, 0, 0, 5);
        w->ARCmdStartET->click();
        w->ARCmdTabs_Click(tab);
        // Offscreen has no notification area; without one the window would stay on the taskbar.
        NotificationArea::setAvailableForTesting(how == QLatin1String("tray") ? std::optional<bool>(true) : std::nullopt);
        const auto realTray = qScopeGuard([] { NotificationArea::setAvailableForTesting(std::nullopt); });
        if (how == QLatin1String("tray"))
            w->ActiveForm1->setTrayOnMinimize(true);
        if (how != QLatin1String("normal"))
            w->setWindowState(Qt::WindowMinimized);
        // Minimized to the tray, the window is hidden.
        QCOMPARE(w->isVisible(), how != QLatin1String("tray"));

        QString atFirstBeep;
        // Records the window's state at the first beep only; later beeps return at once.
        m_beeper->onBeep = [&] {
            if (!atFirstBeep.isEmpty())
                return;
            atFirstBeep = QStringLiteral("visible %1, minimized %2, tab %3, panel %4, notice %5")
                              .arg(w->isVisible())
                              .arg(w->isMinimized())
                              .arg(modTKW::CurrentTab)
                              .arg(w->Picture1[4]->isVisible())
                              .arg(w->lblEggReady->isVisible());
        };
        tickAfter(w, 5000);
        // By the first beep the window is visible, restored, on tab 4 with the egg panel and its
        // notice shown.
        QCOMPARE(atFirstBeep, QStringLiteral("visible 1, minimized 0, tab 4, panel 1, notice 1"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Tickwell"));
        QCOMPARE(shownState(w), QStringLiteral("Ringing"));
    }

    void blinksAndBeepsTwiceASecond()
    {
        frmMain* w = start();
        QList<qint64> beepTimes;
        m_beeper->onBeep = [&] { beepTimes << m_clock->monotonicMsecs(); };
        ringAfter(w, 1);
        // t0 is read after ringAfter, whose begin already beeped at this same moment.
        const qint64 t0 = m_clock->monotonicMsecs();
        QString shown;
        for (int i = 0; i < 20; ++i) {
            shown += w->lblEggReady->isVisible() ? QLatin1Char('#') : QLatin1Char('.');
            m_clock->advanceMsecs(50);
            w->tmrEggRing_Timer();
        }
        // Five shown samples, then five hidden, match the hide on the fifth step of each cycle.
        QCOMPARE(shown, QStringLiteral("#####.....#####....."));
        // Three beeps: from begin, after ten steps and after twenty.
        QCOMPARE(beepTimes, (QList<qint64>{t0, t0 + 500, t0 + 1000}));
        QCOMPARE(shownState(w), QStringLiteral("Ringing"));
    }

    void withTheLimitItEndsAfterThirtySeconds_data()
    {
        // The fake clock starts at different milliseconds into a second, so the 30 s end must not
        // depend on where in the second the ringing began.
        QTest::addColumn<int>("phase"); // milliseconds into a wall-clock second
        for (int phase : {0, 1, 250, 500, 950, 999})
            QTest::addRow("%d ms into the second", phase) << phase;
    }

    void withTheLimitItEndsAfterThirtySeconds()
    {
        QFETCH(int, phase);
        m_clock->advanceMsecs(phase);
        frmMain* w = start();
        ringAfter(w, 1);
        const int steps = stepUntilIdle(w, 1000);
        QVERIFY(steps > 0);
        const int msecs = steps * 50;
        // The ringing must end between 30 and 31.5 seconds after it began, whatever the phase.
        QVERIFY2(msecs >= 30000 && msecs <= 31500, qPrintable(QString::number(msecs)));
        // One beep for each 500 ms rung.
        QCOMPARE(m_beeper->beeps, msecs / 500);
        QCOMPARE(shownState(w), QStringLiteral("Idle"));
        // The lists show the last duration again.
        QCOMPARE(w->cboSeconds->currentText(), QStringLiteral("1"));
        QVERIFY(!w->EggSilenced());
    }

    void withoutTheLimitItRingsUntilSilenced()
    {
        setEggLimit(QStringLiteral("False"));
        frmMain* w = start();
        ringAfter(w, 3);
        // 6000 steps are five minutes. 601 beeps are the first beep plus two a second for 300
        // seconds.
        QCOMPARE(stepUntilIdle(w, 20 * 60 * 5), -1); // five minutes
        QCOMPARE(m_beeper->beeps, 601);
        w->ARCmdShh->click();
        // After Silence it ends within one cycle and adds no beep.
        const int steps = stepUntilIdle(w, 10);
        QVERIFY(steps > 0);
        QCOMPARE(m_beeper->beeps, 601);
        QCOMPARE(shownState(w), QStringLiteral("Idle"));
        QCOMPARE(w->cboSeconds->currentText(), QStringLiteral("3"));
    }

    void theLimitIsReadAfreshAtEachRinging()
    {
        setEggLimit(QStringLiteral("False"));
        frmMain* w = start();
        ringAfter(w, 1);
        setEggLimit(QStringLiteral("True")); // too late for this one
        // The setting changed mid-ringing: this ringing is still unlimited, outlasting 800 steps
        // (40 s).
        QCOMPARE(stepUntilIdle(w, 20 * 40), -1);
        w->ARCmdShh->click();
        QVERIFY(stepUntilIdle(w, 10) > 0);

        ringAfter(w, 1);
        // The next ringing reads True and ends within those 40 s.
        QVERIFY(stepUntilIdle(w, 20 * 40) > 0);
    }

    void theSilenceButtonEndsItWithinACycle_data()
    {
        QTest::addColumn<int>("stepsIn"); // 50 ms steps since the cycle's beep
        for (int k : {0, 1, 4, 5, 6, 9})
            QTest::addRow("%d ms into the cycle", k * 50) << k;
    }

    void theSilenceButtonEndsItWithinACycle()
    {
        QFETCH(int, stepsIn);
        setEggLimit(QStringLiteral("False"));
        frmMain* w = start();
        ringAfter(w, 1);
        // 30 + k steps are three whole cycles plus k, leaving the ringing k steps into a cycle.
        QCOMPARE(stepUntilIdle(w, 30 + stepsIn), -1);
        const int beeps = m_beeper->beeps;
        QTest::mouseClick(w->ARCmdShh, Qt::LeftButton);
        QVERIFY(w->EggSilenced());
        // It ends at the next cycle boundary, 10 - k steps on, in place of that cycle's beep.
        QCOMPARE(stepUntilIdle(w, 10), 10 - stepsIn);
        QCOMPARE(m_beeper->beeps, beeps);
        QCOMPARE(shownState(w), QStringLiteral("Idle"));
        QVERIFY(!w->EggSilenced());
        QCOMPARE(w->eggState(), frmMain::EggState::Idle);
    }

    void theOtherButtonsDoNotRespondWhileItRings()
    {
        frmMain* w = start();
        ringAfter(w, 1);
        // Four buttons first, then the four tab captions in order.
        QCOMPARE(lockedOut(w), (QStringList{QStringLiteral("ARCmdQuit"), QStringLiteral("ARCmdOptions"),
                                            QStringLiteral("cmdAbout"), QStringLiteral("ARCmdHelp"),
                                            QStringLiteral("Clock"), QStringLiteral("Alarms"),
                                            QStringLiteral("Stopwatch"), QStringLiteral("Egg Timer")}));
        QSignalSpy ended(w, &frmMain::unloaded);
        QTest::mouseClick(w->ARCmdTabs[0], Qt::LeftButton);
        QTest::mouseClick(w->ARCmdQuit, Qt::LeftButton);
        QCoreApplication::processEvents();
        // The clicks on tab 0 and Quit are ignored: CurrentTab stays 4 and the window is not
        // unloaded.
        QCOMPARE(int(modTKW::CurrentTab), 4);
        QCOMPARE(ended.count(), 0);
        w->ARCmdShh->click();
        QVERIFY(stepUntilIdle(w, 10) > 0);
        QVERIFY(lockedOut(w).isEmpty());
        QTest::mouseClick(w->ARCmdTabs[0], Qt::LeftButton);
        // Once ringing ends, tab 0 works again and CurrentTab becomes 1.
        QCOMPARE(int(modTKW::CurrentTab), 1);
    }

    void nothingClosesTheWindowWhileItRings_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("close box") << QStringLiteral("close box");
        QTest::newRow("Quit") << QStringLiteral("Quit");
        QTest::newRow("tray Exit") << QStringLiteral("tray Exit");
    }

    void nothingClosesTheWindowWhileItRings()
    {
        QFETCH(QString, route);
        frmMain* w = start();
        ringAfter(w, 1);
        QSignalSpy ended(w, &frmMain::unloaded);
        if (route == QLatin1String("close box")) {
            w->close();
        } else if (route == QLatin1String("Quit")) {
            w->ARCmdQuit->click();
        } else {
            // The tray Exit route sets ExitRequest to "DieNow" and calls Form_Unload directly with
            // its cancel flag.
            modTKW::ExitRequest = QStringLiteral("DieNow");
            bool ignored = false;
            w->Form_Unload(ignored);
        }
        // Two rounds of events let any queued closing work run before the checks.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(ended.count(), 0);
        QVERIFY(w->isVisible());
        QCOMPARE(shownState(w), QStringLiteral("Ringing"));
        // It goes on ringing, and once it has ended the close box works again.
        const int beeps = m_beeper->beeps;
        // Twenty steps are two cycles, so two more beeps.
        QCOMPARE(stepUntilIdle(w, 20), -1);
        QCOMPARE(m_beeper->beeps, beeps + 2);
        w->ARCmdShh->click();
        QVERIFY(stepUntilIdle(w, 10) > 0);
        w->close();
        QCoreApplication::processEvents();
        // After the ringing ends, the close box unloads the window once.
        QCOMPARE(ended.count(), 1);
    }

    void theRestOfTheWindowKeepsWorkingWhileItRings()
    {
        // Real timers, no stepping by hand: the ringing holds nothing up.
        frmMain* w = start(2);
        w->ARCmdGo->click();
        w->ARCmdTabs_Click(3);
        setDuration(w, 0, 0, 1);
        w->ARCmdStartET->click();
        m_clock->advanceSecs(1);
        w->tmrEgg_Timer();
        QCOMPARE(w->eggState(), frmMain::EggState::Ringing);
        QSignalSpy clockTicks(&w->Timer1, &QTimer::timeout);
        QSignalSpy stopwatchTicks(&w->tmrSWTicker, &QTimer::timeout);

        // A modal loop inside the ringing (a dialog or a menu) stalls nothing.
        int beepsInDialog = 0;
        // Opens a modal QMessageBox from the event loop. Inside its exec loop the inner single
        // shot waits for two more beeps, then accepts the box, so the ringing must keep going
        // inside a nested loop.
        QTimer::singleShot(0, w, [&] {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Tickwell"), QStringLiteral("modal"));
            QTimer::singleShot(0, &box, [&] {
                const int before = m_beeper->beeps;
                QTRY_VERIFY_WITH_TIMEOUT(m_beeper->beeps >= before + 2, testDeadline(3000));
                beepsInDialog = m_beeper->beeps - before;
                box.accept();
            });
            box.exec();
        });
        QTRY_VERIFY_WITH_TIMEOUT(beepsInDialog >= 2, testDeadline(5000));
        // The clock ticks once a second: two beeps may come before its first.
        QTRY_VERIFY_WITH_TIMEOUT(clockTicks.count() >= 1, testDeadline(2000));
        // The stopwatch kept ticking through the ringing and the dialog.
        QVERIFY(stopwatchTicks.count() >= 5);
        QVERIFY(modTKW::StopwatchRunning);

        QTest::mouseClick(w->ARCmdShh, Qt::LeftButton);
        // Silence ends the ringing within one cycle, well inside 600 ms.
        QTRY_COMPARE_WITH_TIMEOUT(w->eggState(), frmMain::EggState::Idle, testDeadline(600));
        QCOMPARE(shownState(w), QStringLiteral("Idle"));
        QVERIFY(!w->tmrEggRing.isActive());
    }

    void theKeyboardFollowsTheOneButton()
    {
        frmMain* w = start();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        setDuration(w, 0, 0, 1);
        w->ARCmdStartET->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Space on Start moves the focus to Stop, the only button then shown.
        QVERIFY(w->ARCmdStopET->hasFocus());
        tickAfter(w, 1000);
        takeOverTheRinging(w);
        // When the ringing starts, the focus follows to Silence, and after silencing it returns to
        // Start.
        QVERIFY(w->ARCmdShh->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(stepUntilIdle(w, 10) > 0);
        QVERIFY(w->ARCmdStartET->hasFocus());
    }
};

TKW_TEST_MAIN(TestEggTimer)
#include "tst_eggtimer.moc"
