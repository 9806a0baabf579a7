/*
 * Tests the main window's once-a-second clock tick. The cases cover how its timer is realigned to
 * whole seconds and when alarms read from alarms.dat fire. They also cover how fired alarms go to
 * a popup program, or to in-process popups when it cannot start, what the tick writes to the
 * caption and labels for each panel and window state, and how repeating alarms move on across
 * clock jumps and daylight-saving changes. Each test writes the alarm file before start, then
 * moves the fake clock and calls Timer1_Timer by hand. It checks the launcher's recorded starts,
 * the rewritten file and the alarm list. The helpers build file lines and popup arguments in the
 * program's own format.
 */
#include "AlarmText.h"
#include "AppPaths.h"
#include "ButtonPlus.h"
#include "DateSerial.h"
#include "FakeClock.h"
#include "FakeProcessLauncher.h"
#include "FakeSoundPlayer.h"
#include "Formats.h"
#include "Main.h"
#include "TestSandbox.h"
#include "TextEncoding.h"
#include "frmKlaxor.h"
#include "frmMain.h"
#include "modTKW.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>
#include <optional>

namespace {

// The separator between the fields of a file line and of a popup argument.
const QChar Sep(0x00A4);

// The date serial, as the alarm file stores it, for a time on the given day of the fixed test
// month. One day is 1.0, so one second is 1/86400.
double serialAt(int h, int m, int s, int day = 11)
{
    return DateSerial::fromDateTime(QDate(2009, 1, day), QTime(h, m, s));
}

// The popup's last argument: the due moment, in UTC whatever the zone.
QString dueAt(int h, int m, int s, int day = 11)
{
    // It begins with the separator so it can be appended right after the message and sound.
    return Sep + AlarmText::dueArgument(QDateTime(QDate(2009, 1, day), QTime(h, m, s)));
}

// Builds one file line: the due serial formatted in the C locale (so the decimal point does not
// depend on the machine), then the message and the sound, joined by Sep and ended with CR LF.
QString line(double due, const QString& message, const QString& sound = QStringLiteral("/snd/a.wav"))
{
    return DateSerial::format(due, QLocale::c()) + Sep + message + Sep + sound + QStringLiteral("\r\n");
}

} // namespace

class TestClockTick : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeClock> m_clock;
    // Records each popup start and can be set to fail.
    std::unique_ptr<FakeProcessLauncher> m_launcher;
    // Records each sound path played.
    std::unique_ptr<FakeSoundPlayer> m_sound;
    std::unique_ptr<frmMain> m_window;

    QString alarmsPath() const { return m_dir->path() + QStringLiteral("/alarms.dat"); }

    void writeAlarms(const QString& text)
    {
        QFile f(alarmsPath());
        // A failed open records the failure and returns from this helper only.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    QStringList fileLines()
    {
        QFile f(alarmsPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // A missing file, or one holding only line breaks, gives an empty list; the file is
        // decoded the same way the program decodes it.
        return TextEncoding::decode(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // Starts the clock as the program does, up to its first activation.
    frmMain* start()
    {
        // One pass of the event loop lets anything that Main queued run before the test starts
        // ticking by hand.
        m_window.reset(modTKW::Main());
        QCoreApplication::processEvents();
        return m_window.get();
    }

    // Collects the single argument of each start, in order. A start with any other argument count
    // turns the whole result into a marker list, so the comparison fails visibly.
    QStringList startedArguments() const
    {
        QStringList args;
        for (const auto& s : m_launcher->starts) {
            if (s.arguments.size() != 1)
                return {QStringLiteral("not one argument")};
            args << s.arguments.first();
        }
        return args;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = freshProgramFolder();
        // Starting one second before 13:00 means a 13:00:00 alarm is not due at start and becomes
        // due after advanceSecs(1).
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2009, 1, 11), QTime(12, 59, 59)));
        m_launcher = std::make_unique<FakeProcessLauncher>();
        m_sound = std::make_unique<FakeSoundPlayer>();
    }

    void cleanup()
    {
        m_window.reset();
        // The list is copied first, because deleting widgets changes the set of top-level windows;
        // any popup still open is deleted so it cannot leak into the next test.
        const auto popups = QApplication::topLevelWidgets();
        for (QWidget* w : popups)
            if (qobject_cast<frmKlaxor*>(w))
                delete w;
        m_launcher.reset();
        m_sound.reset();
        m_clock.reset();
        modTKW::resetState();
    }

    // The first interval aims 3 ms past the next whole second: started 300 ms past, 1000 - 300 + 3
    // = 703; at 999 ms, 1000 - 999 + 3 = 4; at 0 ms, a full 1003. After each first delay the tick
    // lands 3 ms past a second, and 800 ms later the clock is 803 ms past, giving 1000 - 803 + 3 =
    // 200.
    void ticksKeepToTheSeconds_data()
    {
        QTest::addColumn<int>("startMsecs");
        QTest::addColumn<int>("firstDelay");
        QTest::addColumn<int>("delayAfterJump");

        QTest::newRow("started on the second") << 0 << 1003 << 200;
        QTest::newRow("started just after a half second") << 540 << 463 << 200;
        QTest::newRow("started mid-way") << 300 << 703 << 200;
        QTest::newRow("started just before the second") << 999 << 4 << 200;
    }

    void ticksKeepToTheSeconds()
    {
        QFETCH(int, startMsecs);
        QFETCH(int, firstDelay);
        QFETCH(int, delayAfterJump);
        m_clock->advanceMsecs(startMsecs);
        frmMain* w = start();
        QVERIFY(w->Timer1.isActive());
        QCOMPARE(w->Timer1.interval(), firstDelay);
        m_clock->advanceMsecs(firstDelay);
        w->Timer1_Timer();
        // The tick landed 3 ms past the second, so the next interval is a full 1000.
        QCOMPARE(w->Timer1.interval(), 1000);
        // The wall clock set 0.3 s forward, as a time service or a resume does.
        m_clock->advanceMsecs(800);
        w->Timer1_Timer();
        QVERIFY(w->Timer1.isActive());
        // The interval is worked out from the clock's position, not from the previous interval.
        QCOMPARE(w->Timer1.interval(), delayAfterJump);
    }

    // A due within half a second of 13:00:00 counts as that second; 0.6 s late rounds to 13:00:01
    // and fires one tick later.
    void firesInTheFirstTickOfItsSecond_data()
    {
        QTest::addColumn<double>("due");
        QTest::addColumn<bool>("dueAt13");

        QTest::newRow("exact") << serialAt(13, 0, 0) << true;
        // Numbers as written to the file, a fraction of a second off either way.
        QTest::newRow("written 0.4 s late") << serialAt(13, 0, 0) + 0.4 / 86400 << true;
        QTest::newRow("written 0.4 s early") << serialAt(13, 0, 0) - 0.4 / 86400 << true;
        // A serial printed to 15 significant digits must still match 13:00:00.
        QTest::newRow("15 digits") << 39824.5416666667 << true;
        QTest::newRow("0.6 s late is the next second") << serialAt(13, 0, 0) + 0.6 / 86400 << false;
    }

    // The first tick, at 12:59:59, fires nothing; 13:00:00 fires if the due rounds to that second,
    // and 13:00:01 fires in either case, with a single start in total. The argument carries the
    // message, the sound and the due rounded to the second in which it fired.
    void firesInTheFirstTickOfItsSecond()
    {
        QFETCH(double, due);
        QFETCH(bool, dueAt13);
        writeAlarms(line(due, QStringLiteral("Lunch")));
        frmMain* w = start();
        w->Timer1_Timer();
        QVERIFY(m_launcher->starts.isEmpty()); // 12:59:59
        m_clock->advanceSecs(1);
        w->Timer1_Timer();
        QCOMPARE(m_launcher->starts.size(), dueAt13 ? 1 : 0);
        m_clock->advanceSecs(1);
        w->Timer1_Timer();
        QCOMPARE(m_launcher->starts.size(), 1);
        QCOMPARE(m_launcher->starts.first().program, frmMain::popupProgram());
        QCOMPARE(startedArguments(), QStringList{QStringLiteral("Lunch") + Sep + QStringLiteral("/snd/a.wav") + dueAt(13, 0, dueAt13 ? 0 : 1)});
        // A fired one-shot alarm is removed from both the file and the list.
        QVERIFY(fileLines().isEmpty());
        QCOMPARE(w->lstAlarms->count(), 0);
        // The busy flag is clear again once the tick has finished.
        QVERIFY(!modTKW::ClockTickBusy);
    }

    void popupProgramBesideTheClock()
    {
        // The popup program sits in the program folder, which here is the fresh test folder.
        QCOMPARE(frmMain::popupProgram(), m_dir->path() + QStringLiteral("/klaxor"));
    }

    // Two alarms due in the same second both fire on one tick. The later alarm stays in the file
    // and the list and ends up in slot 0 of the alarm arrays.
    void twoInOneSecondAndTheRestKept()
    {
        writeAlarms(line(serialAt(13, 0, 0), QStringLiteral("One")) + line(serialAt(13, 0, 0), QStringLiteral("Two"))
                    + line(serialAt(13, 0, 1), QStringLiteral("Later")));
        frmMain* w = start();
        m_clock->advanceSecs(1);
        w->Timer1_Timer();
        QCOMPARE(m_launcher->starts.size(), 2);
        QCOMPARE(fileLines(), QStringList{line(serialAt(13, 0, 1), QStringLiteral("Later")).trimmed()});
        QCOMPARE(w->lstAlarms->count(), 1);
        QCOMPARE(modTKW::Alarms.AlarmMessage[0], QStringLiteral("Later"));
    }

    // Alarms that fell due before start all fire on the first tick, in file order, which is also
    // due order. A message containing [vbCrLf] is passed on unchanged, and an empty sound leaves
    // only the message and due parts. The evening alarm stays, and a second tick fires nothing
    // more.
    void pastAlarmsFireAtTheFirstTickInDueOrder()
    {
        writeAlarms(line(serialAt(9, 0, 0, 9), QStringLiteral("First")) + line(serialAt(8, 0, 0, 10), QStringLiteral("Second"))
                    + line(serialAt(12, 0, 0), QStringLiteral("Third[vbCrLf]line two"), QString())
                    + line(serialAt(18, 0, 0), QStringLiteral("Evening")));
        frmMain* w = start();
        QCOMPARE(w->lstAlarms->count(), 4);
        w->Timer1_Timer();
        QCOMPARE(startedArguments(),
                 (QStringList{QStringLiteral("First") + Sep + QStringLiteral("/snd/a.wav") + dueAt(9, 0, 0, 9),
                              QStringLiteral("Second") + Sep + QStringLiteral("/snd/a.wav") + dueAt(8, 0, 0, 10),
                              QStringLiteral("Third[vbCrLf]line two") + Sep + dueAt(12, 0, 0)}));
        QCOMPARE(fileLines().size(), 1);
        QCOMPARE(w->lstAlarms->count(), 1);
        w->Timer1_Timer();
        QCOMPARE(m_launcher->starts.size(), 3);
    }

    // FireAlarm clears the slot's due and message but keeps its sound, and copies the message and
    // sound into the module's firing fields.
    void firingEmptiesTheSlotButKeepsTheSound()
    {
        frmMain* w = start();
        // Slot 4 is filled directly, with no file involved.
        modTKW::Alarms.set(4, {serialAt(12, 0, 0), QStringLiteral("Tea"), QStringLiteral("/snd/tea.wav")});
        w->FireAlarm(4);
        QCOMPARE(modTKW::Alarms.AlarmDue[4], 0.0);
        QVERIFY(modTKW::Alarms.AlarmMessage[4].isEmpty());
        QCOMPARE(modTKW::Alarms.AlarmSound[4], QStringLiteral("/snd/tea.wav"));
        QCOMPARE(modTKW::FiringMessage, QStringLiteral("Tea"));
        QCOMPARE(modTKW::FiringSound, QStringLiteral("/snd/tea.wav"));
    }

    // While ClockTickBusy is set, a tick neither fires nor updates the time label, which still
    // shows the start time; once it is cleared, the next tick fires the past alarm.
    void aBusyTickDoesNothing()
    {
        writeAlarms(line(serialAt(12, 0, 0), QStringLiteral("Past")));
        frmMain* w = start();
        modTKW::ClockTickBusy = true;
        m_clock->advanceSecs(5);
        w->Timer1_Timer();
        QVERIFY(m_launcher->starts.isEmpty());
        QCOMPARE(w->lblCurrentTime->text(), QStringLiteral("12:59:59 PM"));
        modTKW::ClockTickBusy = false;
        w->Timer1_Timer();
        QCOMPARE(m_launcher->starts.size(), 1);
    }

    // When the launcher fails, each alarm is still tried once and then shown in a non-modal popup
    // belonging to the window. Both popups play their sound, [vbCrLf] becomes a real newline, and
    // the markup stays plain text.
    void aPopupThatCannotStartIsShownByTheClock()
    {
        m_launcher->fails = true;
        writeAlarms(line(serialAt(12, 0, 0), QStringLiteral("<b>Dentist</b>[vbCrLf]at 3"))
                    + line(serialAt(12, 30, 0), QStringLiteral("Second one")));
        frmMain* w = start();
        w->Timer1_Timer();
        QCOMPARE(m_launcher->starts.size(), 2);
        QVERIFY(!modTKW::ClockTickBusy);
        QVERIFY(fileLines().isEmpty());
        const auto popups = w->ownPopups();
        QCOMPARE(popups.size(), 2);
        auto* first = qobject_cast<frmKlaxor*>(popups.first().data());
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QVERIFY(!first->isModal());
        QCOMPARE(first->windowTitle(), QStringLiteral("Tickwell Alarm !!!"));
        QCOMPARE(first->lblAlarmMsg->text(), QStringLiteral("<b>Dentist</b>\nat 3"));
        QCOMPARE(first->lblAlarmMsg->textFormat(), Qt::PlainText);
        // QTRY_COMPARE keeps the event loop running until both sounds have been recorded.
        QTRY_COMPARE(m_sound->played, (QStringList{QStringLiteral("/snd/a.wav"), QStringLiteral("/snd/a.wav")}));
        // The tick goes on while they are open.
        m_clock->advanceSecs(1);
        w->Timer1_Timer();
        QCOMPARE(w->lblCurrentTime->text(), QStringLiteral("1:00:00 PM"));
        // Closing with OK destroys the popup, and its guarded pointer in the list becomes null.
        first->ARCmdOK->click();
        QCoreApplication::processEvents();
        QTRY_VERIFY(popups.first().isNull());
    }

    // tab is the one-based panel number, while ARCmdTabs_Click takes it zero-based. An empty
    // caption means the tick leaves the title alone, and labels means it updates the time and date
    // labels.
    void display_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<bool>("stopwatchRunning");
        QTest::addColumn<bool>("eggRunning");
        QTest::addColumn<QString>("caption"); // empty: left alone
        QTest::addColumn<bool>("labels");

        const QString shortCaption = QStringLiteral(" Jan 11  1:00:00 PM");
        const QString mediumCaption = QStringLiteral(" 11-Jan-09 - 1:00:00 PM");
        const QString normal = QStringLiteral("Tickwell");
        QTest::newRow("clock normal") << 1 << false << false << false << normal << true;
        QTest::newRow("clock minimized") << 1 << true << false << false << shortCaption << false;
        QTest::newRow("alarms minimized") << 2 << true << false << false << shortCaption << false;
        QTest::newRow("stopwatch stopped normal") << 3 << false << false << false << normal << true;
        QTest::newRow("stopwatch stopped minimized") << 3 << true << false << false << mediumCaption << false;
        QTest::newRow("stopwatch running minimized") << 3 << true << true << false << QString() << false;
        QTest::newRow("stopwatch running normal") << 3 << false << true << false << QString() << false;
        QTest::newRow("egg minimized idle") << 4 << true << false << false << shortCaption << false;
        QTest::newRow("egg minimized counting") << 4 << true << false << true << QString() << false;
        QTest::newRow("egg normal") << 4 << false << false << false << QString() << false;
        // The stopwatch only owns the caption on its own panel.
        QTest::newRow("clock, stopwatch running") << 1 << true << true << false << shortCaption << false;
    }

    void display()
    {
        QFETCH(int, tab);
        QFETCH(bool, minimized);
        QFETCH(bool, stopwatchRunning);
        QFETCH(bool, eggRunning);
        QFETCH(QString, caption);
        QFETCH(bool, labels);

        frmMain* w = start();
        w->ARCmdTabs_Click(tab - 1);
        if (minimized)
            w->setWindowState(Qt::WindowMinimized);
        modTKW::StopwatchRunning = stopwatchRunning;
        if (eggRunning)
            w->tmrEgg.start(1000);
        // Sentinel values show which of the title and the labels the tick wrote.
        w->setWindowTitle(QStringLiteral("untouched"));
        w->lblCurrentTime->setText(QStringLiteral("untouched"));
        m_clock->advanceSecs(1);
        w->Timer1_Timer();
        // The egg timer is stopped right after the tick so it cannot fire later in the test.
        w->tmrEgg.stop();
        QCOMPARE(w->windowTitle(), caption.isEmpty() ? QStringLiteral("untouched") : caption);
        QCOMPARE(w->lblCurrentTime->text(), labels ? QStringLiteral("1:00:00 PM") : QStringLiteral("untouched"));
        if (labels)
            QCOMPARE(w->lblCurrentDate->text(), QStringLiteral("1/11/2009"));
    }

    // Rows: a repeating alarm as the clock moves; each step sets the clock, ticks and counts the popups so far.
    // A row with a zone runs in it, its steps being moments there; the others run in the zone of the run.
    void daylightSavingJumpFiresAfterTheJump_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("alarm");
        QTest::addColumn<QList<QDateTime>>("steps");
        QTest::addColumn<QList<int>>("fired");
        QTest::addColumn<QDateTime>("next");
        const QTimeZone ber("Europe/Berlin"), ny("America/New_York");
        // Local date-times on days of the fixed test month.
        const auto wall = [](int d, int h, int mi = 0, int s = 0) { return QDateTime(QDate(2009, 1, d), QTime(h, mi, s)); };
        // Appends a repeat field after the sound of a one-shot line.
        const auto daily = [](double due) { return line(due, QStringLiteral("Up")).trimmed() + Sep + QStringLiteral("repeat=1111111"); };
        const auto at = [](int y, int mo, int d, int h, int mi) { return DateSerial::fromDateTime(QDate(y, mo, d), QTime(h, mi)); };
        const auto in = [](const char* zone, int y, int mo, int d, int h, int mi = 0, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone(zone)); };
        // Expected next dues built in UTC stay the same whatever the zone.
        const auto on = [](int y, int mo, int d, int h, int mi = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC); }; // wall clock
        const QDateTime spring(QDate(2026, 3, 29), QTime(1, 59, 59), ber);
        // The local hour occurs twice that night, so the moment is built in UTC, which picks out
        // the first pass.
        const QDateTime autumn = QDateTime(QDate(2026, 10, 25), QTime(0, 29, 59), Qt::UTC).toTimeZone(ber); // CEST
        const QDateTime east(QDate(2009, 1, 11), QTime(7, 0), ber);
        // An empty zone runs the row in the zone of the test run.
        const QByteArray here;
        // The alarm was missed on several days while the program was off. The first tick fires it
        // once, and the next due is the first 07:00 still to come, not each missed day.
        QTest::newRow("missed while off") << here << daily(serialAt(7, 0, 0, 5)) << QList<QDateTime>{wall(11, 12, 59, 59), wall(11, 13)} << QList<int>{1, 1} << wall(12, 7);
        // 9 January 2009 was a Friday.
        QTest::newRow("missed over the weekend, Mon-Fri") << here << line(serialAt(7, 0, 0, 9), QStringLiteral("Up")).trimmed() + Sep + QStringLiteral("repeat=1111100")
                                                          << QList<QDateTime>{wall(12, 9)} << QList<int>{1} << wall(13, 7);
        // No fire before the due; a jump days past it fires once and moves the due to the next
        // morning.
        QTest::newRow("forward jump over several") << here << daily(serialAt(7, 0, 0, 12)) << QList<QDateTime>{wall(11, 13), wall(15, 12), wall(15, 13)} << QList<int>{0, 1, 1} << wall(16, 7);
        // After firing at 13:00, setting the clock back to 12:30 and returning to 13:00 fires
        // nothing, because the due has already moved a day on; the next day's 13:00 fires.
        QTest::newRow("backward jump") << here << daily(serialAt(13, 0, 0)) << QList<QDateTime>{wall(11, 13), wall(11, 12, 30), wall(11, 13), wall(12, 13)} << QList<int>{1, 1, 1, 2} << wall(13, 13);
        // 02:30 does not exist that night. One second after 01:59:59 the clock reads 03:00 and the
        // alarm fires; 1801 s later nothing more fires.
        QTest::newRow("skipped hour") << QByteArray("Europe/Berlin") << daily(at(2026, 3, 29, 2, 30)) << QList<QDateTime>{spring, spring.addSecs(1), spring.addSecs(1801)} << QList<int>{0, 1, 1} << on(2026, 3, 30, 2, 30);
        // The skipped 02:30 fires at 03:00, and the next day's real 02:30 fires again, giving a
        // count of 2.
        QTest::newRow("skipped hour, 2027") << QByteArray("Europe/Berlin") << daily(at(2027, 3, 28, 2, 30))
                                            << QList<QDateTime>{in("Europe/Berlin", 2027, 3, 28, 1, 59, 45), in("Europe/Berlin", 2027, 3, 28, 3, 0), in("Europe/Berlin", 2027, 3, 29, 2, 30)}
                                            << QList<int>{0, 1, 2} << on(2027, 3, 30, 2, 30);
        // Started after the skipped hour, the alarm fires once and moves to the next day.
        QTest::newRow("off through the skipped hour") << QByteArray("Europe/Berlin") << daily(at(2027, 3, 28, 2, 30)) << QList<QDateTime>{in("Europe/Berlin", 2027, 3, 28, 9, 0)} << QList<int>{1} << on(2027, 3, 29, 2, 30);
        // 14 March 2027 is a Sunday; the weekend after starts on the 20th.
        QTest::newRow("weekends, New York's skipped hour") << QByteArray("America/New_York") << line(at(2027, 3, 14, 2, 15), QStringLiteral("Up")).trimmed() + Sep + QStringLiteral("repeat=0000011")
                                                          << QList<QDateTime>{in("America/New_York", 2027, 3, 14, 1, 59, 59), in("America/New_York", 2027, 3, 14, 3, 0)} << QList<int>{0, 1} << on(2027, 3, 20, 2, 15);
        // Lord Howe puts its clocks half an hour forward, 02:00 to 02:30.
        QTest::newRow("skipped half hour") << QByteArray("Australia/Lord_Howe") << daily(at(2027, 10, 3, 2, 10))
                                           << QList<QDateTime>{in("Australia/Lord_Howe", 2027, 10, 3, 1, 59, 59), in("Australia/Lord_Howe", 2027, 10, 3, 2, 30)} << QList<int>{0, 1} << on(2027, 10, 4, 2, 10);
        // Santiago skips midnight: 5 September 2027 starts at 01:00.
        QTest::newRow("skipped midnight") << QByteArray("America/Santiago") << daily(at(2027, 9, 5, 0, 0))
                                          << QList<QDateTime>{in("America/Santiago", 2027, 9, 4, 23, 59, 59), in("America/Santiago", 2027, 9, 5, 1, 0)} << QList<int>{0, 1} << on(2027, 9, 6, 0, 0);
        // One second after the start is 02:30 on the first pass, which fires; 3601 s after the
        // start is 02:30 again on the repeated pass, which must not fire a second time.
        QTest::newRow("repeated hour") << QByteArray("Europe/Berlin") << daily(at(2026, 10, 25, 2, 30)) << QList<QDateTime>{autumn, autumn.addSecs(1), autumn.addSecs(3601)} << QList<int>{0, 1, 1} << on(2026, 10, 26, 2, 30);
        // Set forward a week, so it caught up to the 18th, then set back: the 11th still comes.
        QTest::newRow("set back by days") << QByteArray("Asia/Kathmandu") << daily(at(2027, 6, 11, 7, 0))
                                          << QList<QDateTime>{in("Asia/Kathmandu", 2027, 6, 11, 6, 0), in("Asia/Kathmandu", 2027, 6, 17, 8, 0), in("Asia/Kathmandu", 2027, 6, 11, 6, 59, 54), in("Asia/Kathmandu", 2027, 6, 11, 7, 0)}
                                          << QList<int>{0, 1, 1, 2} << on(2027, 6, 12, 7, 0);
        // Flying west: the wall clock goes back six hours; 07:00 stays 07:00.
        QTest::newRow("time zone change") << here << daily(serialAt(7, 0, 0)) << QList<QDateTime>{east, east.toTimeZone(ny), QDateTime(wall(11, 7).date(), QTime(7, 0), ny), QDateTime(wall(12, 7).date(), QTime(7, 0), ny)}
                                          << QList<int>{1, 1, 1, 2} << wall(13, 7);
        // A past one-shot fires once and leaves nothing behind, so the expected next due is
        // invalid.
        QTest::newRow("one-shot") << here << line(serialAt(7, 0, 0), QStringLiteral("Up")).trimmed() << QList<QDateTime>{wall(15, 12)} << QList<int>{1} << QDateTime();
        // Off: never fired, and kept where it was.
        QTest::newRow("off through the skipped hour, turned off") << QByteArray("Europe/Berlin") << daily(at(2027, 3, 28, 2, 30)) + QStringLiteral(" off")
                                                                  << QList<QDateTime>{in("Europe/Berlin", 2027, 3, 28, 9, 0), in("Europe/Berlin", 2027, 3, 30, 9, 0)} << QList<int>{0, 0} << on(2027, 3, 28, 2, 30);
        // A one-shot that is turned off stays at its original due and never fires.
        QTest::newRow("one-shot, off") << here << line(serialAt(7, 0, 0), QStringLiteral("Up")).trimmed() + Sep + QStringLiteral("off") << QList<QDateTime>{wall(15, 12)} << QList<int>{0} << wall(11, 7);
    }

    void daylightSavingJumpFiresAfterTheJump()
    {
        // Wall-clock time: 02:30 on a night that jumps from 02:00 to 03:00.
        const QDateTime before(QDate(2009, 3, 8), QTime(1, 59, 59));
        const double skipped = DateSerial::fromDateTime(QDate(2009, 3, 8), QTime(2, 30, 0));
        // The due is compared with the clock as wall-clock time, so a 02:30 due is met at 03:00
        // whether or not 02:30 existed that night.
        QVERIFY(!alarmIsDue(skipped, before));
        QVERIFY(alarmIsDue(skipped, QDateTime(QDate(2009, 3, 8), QTime(3, 0, 0))));
        // A zero serial marks an empty slot, as FireAlarm leaves it, and is never due.
        QVERIFY(!alarmIsDue(0, before));
        // Before 1900 the fraction runs forward from a negative day.
        const double old = DateSerial::fromDateTime(QDate(1850, 6, 1), QTime(18, 0, 0));
        QVERIFY(!alarmIsDue(old, QDateTime(QDate(1850, 6, 1), QTime(17, 59, 59))));
        QVERIFY(alarmIsDue(old, QDateTime(QDate(1850, 6, 1), QTime(18, 0, 0))));

        QFETCH(QByteArray, zone);
        QFETCH(QString, alarm);
        QFETCH(QList<QDateTime>, steps);
        QFETCH(QList<int>, fired);
        QFETCH(QDateTime, next);
        // The zone override lives until the test returns.
        std::optional<ScopedTimeZone> local;
        if (!zone.isEmpty()) {
            local.emplace(zone);
            // A zone missing from the system's time-zone data fails the row, naming the zone.
            QVERIFY2(local->isValid(), zone.constData());
        }
        // The system clock gives local time.
        const auto clockAt = [&](const QDateTime& t) { return zone.isEmpty() ? t : t.toLocalTime(); };
        writeAlarms(alarm + QStringLiteral("\r\n"));
        // The clock is set to the first step before Main reads the file.
        m_clock->set(clockAt(steps.first()));
        frmMain* w = start();
        // A time of day the zone skips that day is still listed.
        const auto listed = [&](const QTime& t) { return w->lstAlarms->count() == 1 && w->lstAlarms->item(0)->text().contains(Formats::longTime(t)); };
        // The listed time is the due's wall-clock time, and it is checked even on a day when the
        // zone skips it.
        QVERIFY(listed(DateSerial::toWallClock(parseAlarmLine(alarm, QLocale::c())->due).time));
        for (int i = 0; i < steps.size(); ++i) {
            m_clock->set(clockAt(steps[i]));
            w->Timer1_Timer();
            QVERIFY2(m_launcher->starts.size() == fired[i], qPrintable(steps[i].toString(Qt::ISODate)));
        }
        // The expected line has the new due and then the original line's last field, which is the
        // repeat field with any off suffix, or the sound for a one-shot.
        const QString kept = line(DateSerial::fromDateTime(next), QStringLiteral("Up")).trimmed() + alarm.mid(alarm.lastIndexOf(Sep));
        QCOMPARE(fileLines(), next.isValid() ? QStringList{kept} : QStringList());
        QVERIFY(next.isValid() ? listed(next.time()) : w->lstAlarms->count() == 0);
        // The window is destroyed here, while the zone override is still alive, so it never
        // outlives it.
        m_window.reset();
    }
};

TKW_TEST_MAIN(TestClockTick)
#include "tst_clocktick.moc"
