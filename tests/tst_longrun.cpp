// A month of use with the clock driven by a fake one: alarms set, deleted
// and fired by the hundred across midnights and a daylight-saving change,
// with the stopwatch running across every midnight and an egg timer ringing
// every day.
// Every alarm that is not deleted fires exactly once, in the first tick of
// its second, and nothing grows without bound.
#include "AppPaths.h"
#include "ButtonPlus.h"
#include "DateSerial.h"
#include "FakeBeeper.h"
#include "FakeClock.h"
#include "FakeMessageBoxes.h"
#include "FakeSoundPlayer.h"
#include "Formats.h"
#include "ListAlarms.h"
#include "Main.h"
#include "ProcessLauncher.h"
#include "TestSandbox.h"
#include "frmMain.h"
#include "modTKW.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <map>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define TKW_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TKW_ADDRESS_SANITIZER
#endif
#endif

namespace {

// Records who was started, and when by the clock.
class TimedLauncher final : public ProcessLauncher
{
public:
    TimedLauncher() { ProcessLauncher::setInstance(this); }
    ~TimedLauncher() override { ProcessLauncher::setInstance(nullptr); }
    std::map<QString, QList<qint64>> startedAt; // message -> epoch seconds

    bool startDetached(const QString&, const QStringList& arguments, QString*) override
    {
        const QString message = arguments.value(0).section(QChar(0x00A4), 0, 0);
        startedAt[message].append(Clock::instance().now().toSecsSinceEpoch());
        return true;
    }
};

qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.value(1).toLongLong() * 4;
}

// The first moment whose wall-clock time is at or after the given fields:
// the fields themselves, or the end of a daylight-saving gap they fall in.
qint64 firstEpochAtOrAfter(const QDate& date, const QTime& time)
{
    const double wanted = DateSerial::fromDateTime(date, time);
    qint64 lo = QDateTime(date.addDays(-1), QTime(0, 0)).toSecsSinceEpoch();
    qint64 hi = QDateTime(date.addDays(2), QTime(0, 0)).toSecsSinceEpoch();
    while (lo < hi) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (DateSerial::fromDateTime(QDateTime::fromSecsSinceEpoch(mid)) >= wanted)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

struct Planned {
    QString message;
    QDate date;
    QTime time;
    qint64 fireEpoch = 0;
    bool set = false;
    bool deleted = false;
};

} // namespace

class TestLongRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aMonthOfAlarms()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QTemporaryDir dir;
        AppPaths::setForTesting(dir.path(), dir.path());
        modTKW::resetState();
        const QDateTime start(QDate(2026, 3, 15), QTime(8, 0, 0));
        QCOMPARE(start.offsetFromUtc(), 3600); // the zone this test runs in
        FakeClock clock(start);
        TimedLauncher launcher;
        FakeSoundPlayer sound;
        FakeBeeper beeper;
        FakeMessageBoxes boxes;
        std::unique_ptr<frmMain> window(modTKW::Main());
        QCoreApplication::processEvents();

        // The plan: about ten alarms set a day, each due between a few
        // seconds and three days after it is set; some on the same second as
        // another, some at midnight, one in the hour the clocks skip; about
        // one in six deleted before it falls due.
        QRandomGenerator rng(20260315);
        QList<Planned> plan;
        std::multimap<qint64, std::pair<char, int>> actions; // epoch -> (set/delete, plan index)
        const qint64 t0 = start.toSecsSinceEpoch();
        const qint64 end = t0 + 31 * 86400;
        for (int i = 0; i < 310; ++i) {
            const qint64 setAt = t0 + 60 + qint64(rng.bounded(30 * 86400));
            QDateTime due = QDateTime::fromSecsSinceEpoch(setAt + 3 + rng.bounded(3 * 86400));
            Planned p;
            p.message = QStringLiteral("A%1").arg(i);
            p.date = due.date();
            p.time = due.time();
            if (i % 25 == 0)
                p.time = QTime(0, 0, 0);
            if (i % 31 == 0 && !plan.isEmpty()) {
                p.date = plan.last().date;
                p.time = plan.last().time;
            }
            p.fireEpoch = firstEpochAtOrAfter(p.date, p.time);
            if (p.fireEpoch <= setAt + 1)
                continue;
            plan.append(p);
            actions.insert({setAt, {'s', int(plan.size() - 1)}});
            if (rng.bounded(6) == 0)
                actions.insert({setAt + (p.fireEpoch - setAt) / 2, {'d', int(plan.size() - 1)}});
        }
        Planned gap;
        gap.message = QStringLiteral("in the skipped hour");
        gap.date = QDate(2026, 3, 29);
        gap.time = QTime(2, 30, 0);
        gap.fireEpoch = firstEpochAtOrAfter(gap.date, gap.time);
        QCOMPARE(QDateTime::fromSecsSinceEpoch(gap.fireEpoch).time(), QTime(3, 0, 0));
        plan.append(gap);
        actions.insert({QDateTime(QDate(2026, 3, 28), QTime(20, 0)).toSecsSinceEpoch(), {'s', int(plan.size() - 1)}});

        // Moments worth ticking around: every action, every fire, every
        // midnight, and an egg timer each day at noon unless an alarm is due then.
        enum Moment { Plain, Midnight, EggTimer };
        std::map<qint64, int> moments;
        for (const auto& [at, what] : actions)
            moments[at] = 0;
        for (const Planned& p : plan)
            moments[p.fireEpoch] = 0;
        for (QDate d = start.date().addDays(1); d <= start.date().addDays(31); d = d.addDays(1))
            moments[QDateTime(d, QTime(0, 0)).toSecsSinceEpoch()] = Midnight;
        for (QDate d = start.date().addDays(1); d <= start.date().addDays(30); d = d.addDays(1))
            moments.emplace(QDateTime(d, QTime(12, 0)).toSecsSinceEpoch(), EggTimer);
        int eggRings = 0;

        qint64 memoryAfterFirstDay = 0;
        int ticks = 0;
        auto tickAt = [&](qint64 epochMs) {
            clock.set(QDateTime::fromSecsSinceEpoch(epochMs / 1000));
            window->Timer1_Timer();
            ++ticks;
        };
        for (const auto& [at, kind] : moments) {
            if (at > end)
                break;
            const bool isMidnight = kind == Midnight;
            // Half-second ticks from a second before to a second after.
            for (qint64 ms = (at - 1) * 1000; ms <= (at + 1) * 1000; ms += 500) {
                tickAt(ms);
                if (isMidnight) {
                    // The stopwatch runs across midnight beside the alarms.
                    if (ms == (at - 1) * 1000)
                        window->ARCmdGo_Click();
                    window->tmrSWTicker_Timer();
                    if (ms == (at + 1) * 1000) {
                        QVERIFY(modTKW::StopwatchRunning);
                        window->ARCmdStop_Click();
                        window->ARCmdClear_Click();
                        QVERIFY(!modTKW::StopwatchRunning);
                    }
                }
                if (kind == EggTimer) {
                    // A one-second egg timer rings in this second, beside any alarm.
                    if (ms == (at - 1) * 1000) {
                        window->ARCmdTabs_Click(3);
                        window->cboHours->setCurrentIndex(0);
                        window->cboMinutes->setCurrentIndex(0);
                        window->cboSeconds->setCurrentIndex(1);
                        window->ARCmdStartET->click();
                        QCOMPARE(window->eggState(), frmMain::EggState::Counting);
                    }
                    window->tmrEgg_Timer();
                    if (ms == at * 1000) {
                        QCOMPARE(window->eggState(), frmMain::EggState::Ringing);
                        ++eggRings;
                        window->tmrEggRing.stop();
                        window->ARCmdShh->click();
                        for (int step = 0; step < 40 && window->eggState() != frmMain::EggState::Idle; ++step)
                            window->tmrEggRing_Timer();
                        QCOMPARE(window->eggState(), frmMain::EggState::Idle);
                        window->ARCmdTabs_Click(0);
                    }
                }
                if (ms == at * 1000) {
                    if (isMidnight)
                        QCOMPARE(window->lblCurrentDate->text(), Formats::shortDate(clock.today()));
                    const auto range = actions.equal_range(at);
                    for (auto it = range.first; it != range.second; ++it) {
                        Planned& p = plan[it->second.second];
                        if (it->second.first == 's') {
                            const int slot = modTKW::Alarms.firstFreeSlot();
                            if (slot < 0)
                                continue;
                            modTKW::Alarms.set(slot, {DateSerial::fromDateTime(p.date, p.time), p.message,
                                                      dir.filePath(QStringLiteral("a.wav"))});
                            p.set = true;
                        } else if (p.set) {
                            for (int s = 0; s < AlarmTable::UsableSlots; ++s) {
                                if (modTKW::Alarms.isUsed(s) && modTKW::Alarms.AlarmMessage[s] == p.message) {
                                    modTKW::Alarms.AlarmDue[s] = 0;
                                    p.deleted = true;
                                }
                            }
                        }
                        modTKW::SaveAlarms();
                        modTKW::LoadAlarms();
                        ListAlarms(window->lstAlarms);
                    }
                }
            }
            if (!memoryAfterFirstDay && at > t0 + 86400)
                memoryAfterFirstDay = residentKb();
        }

        int fired = 0;
        for (const Planned& p : plan) {
            const QList<qint64> starts = launcher.startedAt[p.message];
            if (!p.set || p.deleted) {
                QVERIFY2(starts.isEmpty(), qPrintable(p.message + QStringLiteral(" fired though never set or deleted")));
                continue;
            }
            if (p.fireEpoch > end)
                continue;
            QVERIFY2(starts.size() == 1, qPrintable(p.message + QStringLiteral(" fired %1 times").arg(starts.size())));
            QVERIFY2(starts.first() == p.fireEpoch,
                     qPrintable(p.message + QStringLiteral(" fired at ")
                                + QDateTime::fromSecsSinceEpoch(starts.first()).toString(Qt::ISODate)
                                + QStringLiteral(", due ")
                                + QDateTime::fromSecsSinceEpoch(p.fireEpoch).toString(Qt::ISODate)));
            ++fired;
        }
        QVERIFY(fired > 200);
        QVERIFY(eggRings >= 25);
        QVERIFY(!launcher.startedAt[gap.message].isEmpty());
        QVERIFY(boxes.shown.isEmpty());
        qInfo("%d alarms fired and %d egg timers rang over %d ticks; resident %lld kB after a day, %lld kB at the end",
              fired, eggRings, ticks, memoryAfterFirstDay, residentKb());
#ifdef TKW_ADDRESS_SANITIZER
        // The address sanitizer keeps freed memory in quarantine on purpose.
        return;
#endif
        // Flat: a month of firing adds no more than a few pages of allocator slack.
        QVERIFY(residentKb() - memoryAfterFirstDay < 4 * 1024);
    }
};

int main(int argc, char** argv)
{
    // A zone with a daylight-saving change inside the simulated month.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    testSandbox();
    QApplication app(argc, argv);
    TestLongRun tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_longrun.moc"
