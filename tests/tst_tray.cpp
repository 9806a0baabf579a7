/*
 * Tests the main window's tray and single-instance behaviour. This covers minimizing to the
 * notification area and back, the WakeUp command set into txtCommand, the tray menu and tooltip,
 * snoozed alarms added through AddSnoozedAlarm, and a second start handing WakeUp to the copy
 * already running. OtherCopy plays that running copy inside this process by holding the program
 * file's InstanceLock and answering on a Mailbox moved to its own thread. runHelper launches the
 * separate instance_helper program for checks across processes. Notification-area availability is
 * forced per test, off by default as under the offscreen platform, and cleanup clears the override
 * along with modTKW's shared state.
 */
#include "ActiveForm.h"
#include "AppPaths.h"
#include "FakeClock.h"
#include "FakeFileSystem.h"
#include "FakeMessageBoxes.h"
#include "ListAlarms.h"
#include "Main.h"
#include "NotificationArea.h"
#include "Settings.h"
#include "Mailbox.h"
#include "SnoozeRequest.h"
#include "TestSandbox.h"
#include "frmMain.h"
#include "modTKW.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

QString helperPath()
{
    // instance_helper must sit next to the test binary; initTestCase fails the run early if it
    // does not.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/instance_helper");
}

// Another copy of the program, from this process's point of view: it holds
// the lock of the same program file and listens on its own mailbox, on a
// thread of its own so it can answer while the second start waits.
class OtherCopy
{
public:
    // A fixed id, not a real process id; the mailbox and the settings records use it as text.
    static constexpr qint64 Id = 777001;

    // The lock is taken first. Without a mailbox this models a running copy that cannot be
    // reached.
    explicit OtherCopy(bool withMailbox = true)
        : m_lock(SingleInstance::currentProgramFile())
    {
        // Holding the lock is what makes a start in the test see another copy.
        QVERIFY(m_lock.tryLock() == InstanceLock::Result::Acquired);
        if (!withMailbox)
            return;
        m_box = new Mailbox;
        // The lambda's context object is m_box, so after moveToThread it runs on m_thread. The
        // mutex guards m_received against received() called on the test thread.
        QObject::connect(m_box, &Mailbox::commandReceived, m_box, [this](const QString& text) {
            const QMutexLocker lock(&m_mutex);
            m_received << text;
        });
        m_box->moveToThread(&m_thread);
        m_thread.start();
        bool listening = false;
        // listen runs on the mailbox's own thread. The blocking call waits for it, so listening is
        // set before it is checked.
        QMetaObject::invokeMethod(
            m_box, [&] { listening = m_box->listen(Id); }, Qt::BlockingQueuedConnection);
        QVERIFY(listening);
    }
    ~OtherCopy()
    {
        if (m_box) {
            // The mailbox is deleted on its own thread, and waited for, before that thread is
            // stopped.
            QMetaObject::invokeMethod(m_box, [this] { delete m_box; }, Qt::BlockingQueuedConnection);
            m_thread.quit();
            m_thread.wait();
        }
    }
    QStringList received() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_received;
    }

private:
    InstanceLock m_lock;
    QThread m_thread;
    Mailbox* m_box = nullptr;
    mutable QMutex m_mutex;
    QStringList m_received;
};

// This program's key, as the clock's would be.
QString ownKey()
{
    return SingleInstance::programKey(QCoreApplication::applicationFilePath());
}

// Returns -1 when the helper fails to start or to finish within the deadlines, so a hung helper
// fails the comparison. Waiting through QSignalSpy spins this process's event loop, which lets the
// window's mailbox answer the helper meanwhile.
int runHelper(const QStringList& args)
{
    QProcess p;
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(helperPath(), args);
    if (!p.waitForStarted(testDeadline(5000)) || !finished.wait(testDeadline(10000)))
        return -1;
    return p.exitCode();
}

// Used to show that a refused start left no window, dialog or box showing.
QList<QWidget*> visibleTopLevels()
{
    QList<QWidget*> shown;
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops) {
        if (w->isVisible())
            shown << w;
    }
    return shown;
}

} // namespace

class TestTray : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<frmMain> m_window;

    // modTKW::Main returns null when this start hands over to another copy or cannot tell; only a
    // real window is waited for.
    frmMain* start()
    {
        m_window.reset(modTKW::Main());
        if (m_window && !QTest::qWaitForWindowExposed(m_window.get()))
            qWarning("main window was not exposed");
        return m_window.get();
    }

    static void setCloseToTray(bool on)
    {
        SettingsStore::instance().writeBool(QStringLiteral("TKW"), QStringLiteral("Options"),
                                            QStringLiteral("CloseToTray"), on);
    }

    // "Normal" needs no step because start already shows the window; the hidden case is a shown
    // window hidden by hand.
    static void putInState(frmMain* w, const QString& state)
    {
        if (state == QLatin1String("Minimized")) {
            w->setWindowState(Qt::WindowMinimized);
        } else if (state == QLatin1String("InTray")) {
            NotificationArea::setAvailableForTesting(true);
            w->SendToTray();
        } else if (state == QLatin1String("Normal, hidden")) {
            w->hide(); // as while one of its dialogs is open
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(QFile::exists(helperPath())); }

    void init()
    {
        m_dir = freshProgramFolder();
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2009, 1, 11), QTime(13, 0, 0)));
        QFile::remove(testSandbox().configHome() + QStringLiteral("/Tickwell.ini"));
        NotificationArea::setAvailableForTesting(false); // as offscreen really is
    }

    void cleanup()
    {
        m_window.reset();
        m_clock.reset();
        modTKW::resetState();
        // nullopt drops the override and leaves availability to the platform.
        NotificationArea::setAvailableForTesting(std::nullopt);
    }

    void currentWindowState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("word");
        QTest::newRow("normal") << "Normal" << "Normal";
        QTest::newRow("normal, hidden") << "Normal, hidden" << "Normal";
        QTest::newRow("minimized") << "Minimized" << "Minimized";
        QTest::newRow("in the tray") << "InTray" << "InTray";
    }

    void currentWindowState()
    {
        QFETCH(QString, state);
        QFETCH(QString, word);
        frmMain* w = start();
        putInState(w, state);
        QCOMPARE(w->CurrentWindowState(), word);
        if (word == QLatin1String("InTray")) {
            // The clock tick looks for the notification area going away.
            NotificationArea::setAvailableForTesting(false);
            // Invoking the timeout signal runs whatever is connected to Timer1, as a real tick
            // would.
            QVERIFY(QMetaObject::invokeMethod(&w->Timer1, "timeout"));
            QCOMPARE(w->CurrentWindowState(), QStringLiteral("Minimized"));
        }
    }

    void wakeUpBringsTheWindowBack_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("normal") << "Normal";
        QTest::newRow("normal, hidden") << "Normal, hidden";
        QTest::newRow("minimized") << "Minimized";
        QTest::newRow("in the tray") << "InTray";
    }

    void wakeUpBringsTheWindowBack()
    {
        QFETCH(QString, state);
        frmMain* w = start();
        putInState(w, state);
        w->setWindowTitle(QStringLiteral(" Jan 11  1:00:00 PM"));
        // Hidden, the tick leaves the display alone; shown again, it is up to date at once.
        m_clock->advanceSecs(5);
        w->Timer1_Timer();
        if (w->isHidden())
            QCOMPARE(w->windowTitle(), QStringLiteral(" Jan 11  1:00:00 PM"));

        // Setting the text is enough for the window to act on it.
        w->txtCommand->setText(QStringLiteral("WakeUp"));
        if (state != QLatin1String("Minimized"))
            QCOMPARE(w->lblCurrentTime->text(), QStringLiteral("1:00:05 PM"));

        QCOMPARE(w->CurrentWindowState(), QStringLiteral("Normal"));
        QVERIFY(w->isVisible());
        QVERIFY(!w->isMinimized());
        QVERIFY(!w->ActiveForm1->isInTray());
        // Either no icon was ever made, or it has been hidden again.
        QVERIFY(!w->ActiveForm1->trayIcon() || !w->ActiveForm1->trayIcon()->isVisible());
        if (state == QLatin1String("Minimized") || state == QLatin1String("InTray"))
            QCOMPARE(w->windowTitle(), QStringLiteral("Tickwell"));
        // Offscreen keeps no active widget across a hide; the window level does.
        QTRY_COMPARE(QGuiApplication::focusWindow(), w->windowHandle());
        QVERIFY(w->txtCommand->text().isEmpty()); // ready for the next one
    }

    // Only the exact text WakeUp acts. Case changes, spaces, a carriage return, another command
    // word and markup are left in the box and change nothing.
    void otherTextsAreLeftAlone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("lower case") << "wakeup";
        QTest::newRow("upper case") << "WAKEUP";
        QTest::newRow("trailing space") << "WakeUp ";
        QTest::newRow("leading space") << " WakeUp";
        QTest::newRow("carriage return") << "WakeUp\r";
        QTest::newRow("exit word") << "DieNow";
        QTest::newRow("markup") << "<b>WakeUp</b>";
    }

    void otherTextsAreLeftAlone()
    {
        QFETCH(QString, text);
        frmMain* w = start();
        w->setWindowState(Qt::WindowMinimized);
        w->txtCommand->setText(text);
        QCOMPARE(w->CurrentWindowState(), QStringLiteral("Minimized"));
        QCOMPARE(w->txtCommand->text(), text); // left in the box
        // The next real one still works.
        w->txtCommand->setText(QStringLiteral("WakeUp"));
        QCOMPARE(w->CurrentWindowState(), QStringLiteral("Normal"));
    }

    void wakeUpKeepsOpenDialogInFront()
    {
        frmMain* w = start();
        QDialog about; // modeless, as About from the tray
        NotificationArea::setAvailableForTesting(true);
        w->SendToTray();
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // Focus on the About box shows the dialog was activated while the main window sat in the
        // tray.
        QTRY_COMPARE(QGuiApplication::focusWindow(), about.windowHandle());

        w->txtCommand->setText(QStringLiteral("WakeUp"));
        QTest::qWait(50); // every activation request has landed

        QVERIFY(w->isVisible());
        // Waking shows the main window but must not take focus from the open dialog.
        QCOMPARE(QGuiApplication::focusWindow(), about.windowHandle());
    }

    void wakeUpKeepsModalDialogInFront()
    {
        frmMain* w = start();
        QDialog dialog;
        bool hiddenMeanwhile = false;
        bool shownByWakeUp = false;
        QWindow* focus = nullptr;
        QWidget* modal = nullptr;
        // The single shot runs inside the dialog's event loop, so the checks happen while the
        // dialog is modal. Results go into variables and are checked after execOwnDialog returns.
        QTimer::singleShot(0, &dialog, [&] {
            hiddenMeanwhile = !w->isVisible(); // hidden while its dialog is open
            w->txtCommand->setText(QStringLiteral("WakeUp"));
            shownByWakeUp = w->isVisible();
            QTest::qWait(50);
            focus = QGuiApplication::focusWindow();
            modal = QApplication::activeModalWidget();
            dialog.reject();
        });
        // The main window is hidden while the dialog is open, and this returns once reject closes
        // the dialog.
        w->execOwnDialog(dialog);
        QVERIFY(hiddenMeanwhile);
        QVERIFY(shownByWakeUp);
        QCOMPARE(focus, dialog.windowHandle());
        QCOMPARE(modal, &dialog);
        QVERIFY(w->isVisible());
    }

    void sendToTray_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("fromMinimized");
        QTest::addColumn<QString>("word");
        QTest::newRow("tray, from normal") << true << false << "InTray";
        QTest::newRow("tray, from the taskbar") << true << true << "InTray";
        QTest::newRow("no tray, from normal") << false << false << "Minimized";
        QTest::newRow("no tray, from the taskbar") << false << true << "Minimized";
    }

    void sendToTray()
    {
        QFETCH(bool, tray);
        QFETCH(bool, fromMinimized);
        QFETCH(QString, word);
        NotificationArea::setAvailableForTesting(tray);
        frmMain* w = start();
        if (fromMinimized)
            w->setWindowState(Qt::WindowMinimized);

        w->SendToTray();

        QCOMPARE(w->CurrentWindowState(), word);
        // SendToTray does not switch on minimize-to-tray, so after RestoreFromTray a later
        // minimize goes to the taskbar.
        QVERIFY(!w->ActiveForm1->trayOnMinimize());
        QSystemTrayIcon* icon = w->ActiveForm1->trayIcon();
        // The icon is visible exactly when a notification area is available.
        QCOMPARE(icon && icon->isVisible(), tray);
        if (tray) {
            QCOMPARE(icon->toolTip(), QStringLiteral("Tickwell"));
            QCOMPARE(icon->contextMenu(), w->mnuPopup1);
            QVERIFY(!icon->icon().isNull());
        }

        // Back, and a later minimize goes to the taskbar.
        w->ActiveForm1->RestoreFromTray();
        w->setWindowState(Qt::WindowMinimized);
        QCOMPARE(w->CurrentWindowState(), QStringLiteral("Minimized"));
        QVERIFY(!icon || !icon->isVisible());
    }

    // Rows: the alarms at 13:00 on Sunday 11 January 2009 (a "-" in front: off), and the tray icon's tooltip.
    void trayToolTipNamesTheNextAlarm_data()
    {
        QTest::addColumn<QList<double>>("days"); // 11.5 is the 11th at noon
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("tip");
        QTest::newRow("none") << QList<double>{} << QStringList{} << "Tickwell";
        QTest::newRow("only one that is off") << QList<double>{11.6} << QStringList{"-Off"} << "Tickwell";
        // 11.5625 is the 11th at 13:30, after the clock's 13:00, so it comes next even though it
        // is listed second.
        QTest::newRow("later today") << QList<double>{12.25, 11.5625} << QStringList{"Later", "Call home"} << "Next alarm: Today 1:30:00 PM, Call home";
        // 11.6, the 11th at 14:24, is off; 12.3541666667 is the 12th at 8:30, so the tip says
        // Tomorrow.
        QTest::newRow("tomorrow, an earlier one off") << QList<double>{11.6, 12.3541666667} << QStringList{"-Off", "Dentist"} << "Next alarm: Tomorrow 8:30:00 AM, Dentist";
        // 14.75 is the 14th at 18:00, inside the week, so the day's name is used.
        QTest::newRow("this week") << QList<double>{14.75} << QStringList{"Train"} << "Next alarm: Wednesday 6:00:00 PM, Train";
        // 21.25 is ten days on, so the tip falls back to the full date.
        QTest::newRow("later") << QList<double>{21.25} << QStringList{"Trip"} << "Next alarm: 1/21/2009 6:00:00 AM, Trip";
        // [vbCrLf] becomes a space, and the long tip is cut with an ellipsis.
        QTest::newRow("long message on lines") << QList<double>{11.625} << QStringList{"Buy[vbCrLf]milk, bread, eggs, butter, cheese and a cake"}
                                               << QStringLiteral("Next alarm: Today 3:00:00 PM, Buy milk, bread, eggs, butter, cheese an\u2026");
    }

    void trayToolTipNamesTheNextAlarm()
    {
        QFETCH(QList<double>, days);
        QFETCH(QStringList, messages);
        QFETCH(QString, tip);
        // The expected texts use US English formats; the default locale is set back at the end.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        AlarmTable table;
        for (int i = 0; i < days.size(); ++i)
            table.set(i, {39813 + days[i], QString(messages[i]).remove(QRegularExpression("^-")), "/s.wav", {}, messages[i].startsWith('-')});
        QCOMPARE(frmMain::trayToolTipText(table, m_clock->now()), tip);
        // The running clock's icon follows a change, and the turn of the day.
        modTKW::Alarms = table;
        QVERIFY(modTKW::SaveAlarms());
        frmMain* w = start();
        QCoreApplication::processEvents(); // the first activation
        QCOMPARE(w->ActiveForm1->trayToolTip(), tip);
        // Toggling the first alarm changes which alarm comes next, and moving past midnight shifts
        // Today and Tomorrow; in both cases the icon's tip must match a fresh computation.
        if (table.usedCount() > 0 && !table.AlarmOff[0])
            w->turnAlarmOffOrOn(modTKW::Alarms.record(0), 0);
        m_clock->set(QDateTime(QDate(2009, 1, 12), QTime(0, 0, 1)));
        w->Timer1_Timer();
        QCOMPARE(w->ActiveForm1->trayToolTip(), frmMain::trayToolTipText(modTKW::Alarms, m_clock->now()));
        QLocale::setDefault(QLocale::system());
    }

    void trayMenu()
    {
        frmMain* w = start();
        QMenu* menu = w->mnuPopup1;
        QCOMPARE(menu->objectName(), QStringLiteral("mnuPopup1"));
        QCOMPARE(menu->title(), QStringLiteral("Popup1"));
        const QList<QAction*> items = menu->actions();
        // The popup keeps five entries in this order; separators at positions 1 and 3 are marked
        // by a null caption.
        QCOMPARE(items.size(), 5);
        const QStringList names = {"mnuRestore", "mnuSep1", "mnuAbout", "mnuSep2", "mnuClose"};
        const QStringList captions = {"&Restore", QString(), "&About Moravel...", QString(), "E&xit"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(items[i]->objectName(), names[i]);
            QCOMPARE(items[i]->isSeparator(), captions[i].isNull());
            if (!captions[i].isNull())
                QCOMPARE(items[i]->text(), captions[i]);
        }
    }

    void trayMenuRequestPopsUpTheMenu()
    {
        NotificationArea::setAvailableForTesting(true);
        frmMain* w = start();
        w->SendToTray();
        // TrayMenuRequest pops up mnuPopup1. A second request while the menu is open must not show
        // it again, which the spy on aboutToShow counts.
        Q_EMIT w->ActiveForm1->TrayMenuRequest();
        QTRY_VERIFY(w->mnuPopup1->isVisible());
        // Shown already by the tray itself: not a second time.
        QSignalSpy shows(w->mnuPopup1, &QMenu::aboutToShow);
        Q_EMIT w->ActiveForm1->TrayMenuRequest();
        QCOMPARE(shows.count(), 0);
        w->mnuPopup1->hide();
        QCOMPARE(w->CurrentWindowState(), QStringLiteral("InTray"));
    }

    void menuRestore()
    {
        NotificationArea::setAvailableForTesting(true);
        frmMain* w = start();
        w->SendToTray();
        w->mnuRestore->trigger();
        QCOMPARE(w->CurrentWindowState(), QStringLiteral("Normal"));
        QVERIFY(!w->ActiveForm1->trayIcon()->isVisible());
    }

    void menuAboutLeavesTheWindowInTheTray()
    {
        NotificationArea::setAvailableForTesting(true);
        frmMain* w = start();
        w->SendToTray();
        // About opens without restoring the window or ending the program.
        w->mnuAbout->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(w->CurrentWindowState(), QStringLiteral("InTray"));
        QVERIFY(w->ActiveForm1->trayIcon()->isVisible());
        QVERIFY(!w->isUnloaded());
    }

    void menuExit_data()
    {
        QTest::addColumn<bool>("eggRinging");
        QTest::newRow("ends the program") << false;
        QTest::newRow("not while the egg timer rings") << true;
    }

    void menuExit()
    {
        QFETCH(bool, eggRinging);
        NotificationArea::setAvailableForTesting(true);
        // With CloseToTray on, Exit still ends the program, unless the egg timer is ringing; then
        // the window stays in the tray and no ExitRequest is left pending.
        setCloseToTray(true);
        frmMain* w = start();
        QSignalSpy ended(w, &frmMain::unloaded);
        w->SendToTray();
        modTKW::EggAlarmSounding = eggRinging;

        w->mnuClose->trigger();
        // Two event-loop passes are given for the exit to finish.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        QCOMPARE(ended.count(), eggRinging ? 0 : 1);
        QCOMPARE(w->isUnloaded(), !eggRinging);
        QCOMPARE(w->ActiveForm1->trayIcon()->isVisible(), eggRinging);
        if (eggRinging) {
            QCOMPARE(w->CurrentWindowState(), QStringLiteral("InTray"));
            QVERIFY(modTKW::ExitRequest.isEmpty());
        }
    }

    void wakeUpAfterExitIsIgnored()
    {
        frmMain* w = start();
        w->mnuClose->trigger();
        QCoreApplication::processEvents();
        QVERIFY(w->isUnloaded());
        // Once unloaded, the window ignores WakeUp and stays hidden.
        w->txtCommand->setText(QStringLiteral("WakeUp"));
        QVERIFY(!w->isVisible());
    }

    void loadRecordsTheMailbox()
    {
        // A stale handle in the plain record must be replaced by this process's id on load.
        SettingsStore::instance().setActiveWindowHandle(QStringLiteral("12345"));
        frmMain* w = start();
        QVERIFY(w);
        const QString id = QString::number(QCoreApplication::applicationPid());
        // A store opened afresh, as a second copy would, sees it at once:
        // under this program file's key, and the plain one as before.
        IniSettingsStore fresh;
        QCOMPARE(fresh.activeWindowHandle(), id);
        QCOMPARE(fresh.activeWindowHandleOf(ownKey()), id);
        QCOMPARE(SingleInstance::recordedId(), id.toLongLong());
        QVERIFY(w->mailbox()->isListening());
        QCOMPARE(w->mailbox()->socketPath(), SingleInstance::mailboxPath(id.toLongLong()));
        // Left in place when the program ends.
        w->mnuClose->trigger();
        QCoreApplication::processEvents();
        // Destroying the window after exit must not clear the recorded id.
        m_window.reset();
        QCOMPARE(fresh.activeWindowHandle(), id);
    }

    // A popup's snoozed alarm goes through the usual save, load and list;
    // the popup hears OK only once it is in the file.
    void snoozedAlarmIsStoredOnce_data()
    {
        QTest::addColumn<int>("alarmsBefore");
        QTest::addColumn<bool>("askedTwice");
        QTest::addColumn<bool>("unwritable");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("alarmsAfter");
        // Rows give the alarms saved before, whether the same request is sent twice, whether
        // writing alarms.dat fails, the reply, and the count after. A repeated request with id
        // 77-1 stores one alarm, and a table already holding 100 answers FULL.
        QTest::newRow("stored") << 3 << false << false << QByteArray("OK") << 4;
        QTest::newRow("asked again after a lost answer") << 0 << true << false << QByteArray("OK") << 1;
        QTest::newRow("the table is full") << 100 << false << false << QByteArray("FULL") << 100;
        QTest::newRow("the file cannot be written") << 2 << false << true << QByteArray("FAILED") << 2;
    }

    void snoozedAlarmIsStoredOnce()
    {
        QFETCH(int, alarmsBefore);
        QFETCH(bool, askedTwice);
        QFETCH(bool, unwritable);
        QFETCH(QByteArray, reply);
        QFETCH(int, alarmsAfter);
        FakeMessageBoxes boxes;
        FakeFileSystem files;
        frmMain* w = start();
        for (int i = 0; i < alarmsBefore; ++i)
            modTKW::Alarms.set(i, {40000.5 + i, QStringLiteral("Old %1").arg(i), QString()});
        QVERIFY(modTKW::SaveAlarms());
        modTKW::LoadAlarms();
        ListAlarms(w->lstAlarms);
        // failWritesTo makes writes to alarms.dat fail until files.reset().
        if (unwritable)
            files.failWritesTo = QStringLiteral("alarms.dat");
        const SnoozeRequest request{QStringLiteral("77-1"), 39824.5, QStringLiteral("Tea[vbCrLf]now"),
                                    QStringLiteral("/snd/tea.wav")};
        QCOMPARE(w->AddSnoozedAlarm(request), reply);
        if (askedTwice)
            QCOMPARE(w->AddSnoozedAlarm(request), reply);
        QCOMPARE(modTKW::Alarms.usedCount(), alarmsAfter);
        files.reset();
        // The clock says why in its usual box; the popup says it could not snooze.
        QWidget* problem = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            problem = top->objectName() == QLatin1String("alarmFileProblem") ? top : problem;
        QCOMPARE(problem != nullptr, unwritable);
        delete problem;
        QFile file(modTKW::alarmFile().path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Each stored alarm is one line, so the file's newline count equals the table's count.
        QCOMPARE(bytes.count('\n'), alarmsAfter);
        QCOMPARE(w->lstAlarms->count(), alarmsAfter);
        // The snoozed alarm is first in the file, as a line with its fields joined by 0xA4, only
        // when the reply is OK.
        QCOMPARE(bytes.startsWith("39824.5\xa4Tea[vbCrLf]now\xa4/snd/tea.wav\r\n"), reply == "OK");
        if (unwritable) {
            // Asked again once the disk is back, the alarm is stored, once.
            QCOMPARE(w->AddSnoozedAlarm(request), QByteArray("OK"));
            QFile again(modTKW::alarmFile().path()); // a new file, put in place of the old
            QVERIFY(again.open(QIODevice::ReadOnly));
            // The retry must not store the alarm a second time.
            QCOMPARE(again.readAll().count("Tea[vbCrLf]now"), 1);
            QCOMPARE(modTKW::Alarms.usedCount(), alarmsAfter + 1);
        }
    }

    // The mailbox is open from load step 3, before the first activation reads
    // alarms.dat: a snooze then waits, and nothing in the file is lost.
    void snoozeBeforeTheFirstLoadWaits()
    {
        for (int i = 0; i < 3; ++i)
            modTKW::Alarms.set(i, {40000.5 + i, QStringLiteral("Old %1").arg(i), QString()});
        QVERIFY(modTKW::SaveAlarms());
        // resetState empties the in-memory table, so only the file still holds the three alarms.
        modTKW::resetState();
        m_window = std::make_unique<frmMain>();
        QVERIFY(m_window->Form_Load());
        const SnoozeRequest request{QStringLiteral("77-2"), 39824.5, QStringLiteral("Tea"), QString()};
        // Before Form_Activate loads alarms.dat the request is answered BUSY; after it the answer
        // is OK, and the file holds the three old alarms plus the snoozed one.
        QCOMPARE(m_window->AddSnoozedAlarm(request), QByteArray("BUSY"));
        m_window->Form_Activate();
        QCOMPARE(m_window->AddSnoozedAlarm(request), QByteArray("OK"));
        QFile file(modTKW::alarmFile().path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count('\n'), 4);
        // No backup file is left after the save.
        QVERIFY(!QFile::exists(modTKW::alarmFile().backupPath()));
    }

    void secondStartWakesTheRunningCopy()
    {
        OtherCopy other;
        const QString id = QString::number(OtherCopy::Id);
        // Records of another program folder's copy, or only the plain one, are not followed.
        SettingsStore::instance().setActiveWindowHandle(id);
        SettingsStore::instance().setActiveWindowHandleOf(SingleInstance::programKey(helperPath()), id);
        // start returns null because another copy holds the lock; with no record under this
        // program's key, no WakeUp is sent.
        QVERIFY(!start());
        QVERIFY(other.received().isEmpty());

        SettingsStore::instance().setActiveWindowHandleOf(ownKey(), id);
        // Now the record under ownKey points at OtherCopy's mailbox, so this start sends WakeUp
        // there and ends.
        QVERIFY(!start());

        QCOMPARE(other.received(), QStringList{QStringLiteral("WakeUp")});
        QVERIFY(visibleTopLevels().isEmpty());
        // The running copy's record is left as it was.
        QCOMPARE(SettingsStore::instance().activeWindowHandleOf(ownKey()), id);
        QCOMPARE(SettingsStore::instance().activeWindowHandle(), id);
    }

    // Whether another copy runs cannot be told: this one says why and ends,
    // rather than run a second writer of alarms.dat.
    void noLockNoClock()
    {
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
        // The scope guard restores both variables even when a check fails early.
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
            qputenv("XDG_CACHE_HOME", savedCache);
        });
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(helperPath())); // a file: no folder in it
        FakeMessageBoxes boxes;
        // The warning is expected. Exactly one message box explains the refusal, and nothing is
        // recorded under this program's key.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Tickwell: not started")));
        QVERIFY(!start());
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.lastText().startsWith(QStringLiteral("Tickwell cannot tell whether it is running already")),
                 qPrintable(boxes.lastText()));
        QVERIFY(visibleTopLevels().isEmpty());
        QCOMPARE(SettingsStore::instance().activeWindowHandleOf(ownKey()), QString());
    }

    // All rows run against a lock held by a copy with no mailbox: no record, a record with no
    // digits, and a record whose id has no mailbox.
    void secondStartReachingNothingStillEnds_data()
    {
        QTest::addColumn<QString>("record");
        QTest::newRow("no record") << QString();
        QTest::newRow("no digits") << "none";
        QTest::newRow("stale") << "1";
    }

    void secondStartReachingNothingStillEnds()
    {
        QFETCH(QString, record);
        OtherCopy other(false);
        if (!record.isNull())
            SettingsStore::instance().setActiveWindowHandleOf(ownKey(), record);
        QVERIFY(!start());
        QVERIFY(visibleTopLevels().isEmpty());
        // The record is left as found, whether absent or unusable.
        QCOMPARE(SettingsStore::instance().activeWindowHandleOf(ownKey()), record.isNull() ? QString() : record);
    }

    void aSecondProcessWakesThisWindow_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("minimized") << "Minimized";
        QTest::newRow("in the tray") << "InTray";
    }

    void aSecondProcessWakesThisWindow()
    {
        QFETCH(QString, state);
        frmMain* w = start();
        putInState(w, state);
        // The helper's prev mode sends WakeUp as a second start would, naming this program file,
        // and must exit with 0.
        QCOMPARE(runHelper({QStringLiteral("prev"), QStringLiteral("WakeUp"), QCoreApplication::applicationFilePath()}), 0);
        QCOMPARE(w->CurrentWindowState(), QStringLiteral("Normal"));
        QVERIFY(w->isVisible());
        QVERIFY(w->txtCommand->text().isEmpty());
    }

    void junkFromAnotherProcessChangesNothing()
    {
        frmMain* w = start();
        w->setWindowState(Qt::WindowMinimized);
        const QString id = QString::number(QCoreApplication::applicationPid());
        // The helper's send mode delivers other text to this process's mailbox: Hello lands in
        // txtCommand but, not being WakeUp, leaves the window minimized.
        QCOMPARE(runHelper({QStringLiteral("send"), id, QStringLiteral("Hello"), QStringLiteral("5000"),
                            QCoreApplication::applicationFilePath()}),
                 0);
        QCOMPARE(w->txtCommand->text(), QStringLiteral("Hello"));
        QCOMPARE(w->CurrentWindowState(), QStringLiteral("Minimized"));
    }
};

TKW_TEST_MAIN(TestTray)
#include "tst_tray.moc"
