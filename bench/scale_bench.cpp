// Times what every change to the alarms costs the user: SaveAlarms,
// LoadAlarms and ListAlarms with a full table of 100 alarms, on a real file
// in a temporary folder and a real list widget (offscreen). Prints, per step
// and for the three together, the median and the worst in milliseconds:
//   step median worst
// Usage: scale_bench [REPETITIONS [half-repeating|third-off]]
//   half-repeating: every second alarm repeats on some days of the week;
//   third-off: every third alarm is off, and every second one repeats.

#include "AlarmTable.h"
#include "AppPaths.h"
#include "DateSerial.h"
#include "ListAlarms.h"
#include "modTKW.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Series {
    const char* name;
    std::vector<double> ms;

    void print()
    {
        std::sort(ms.begin(), ms.end());
        const size_t n = ms.size();
        const double median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
        std::printf("%s %.3f %.3f\n", name, median, ms.back());
    }
};

double msSince(QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const bool thirdOff = argc > 2 && qstrcmp(argv[2], "third-off") == 0;
    const bool halfRepeating = thirdOff || (argc > 2 && qstrcmp(argv[2], "half-repeating") == 0);

    // Nothing of the real user's is read or written, and no screen is needed.
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 2;
    const QString root = sandbox.path();
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_DIRS", "XDG_RUNTIME_DIR"}) {
        const QString path = QDir(root).filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        qputenv(name, path.toLocal8Bit());
    }
    QFile::setPermissions(QDir(root).filePath(QStringLiteral("XDG_RUNTIME_DIR")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    const QString folder = QDir(root).filePath(QStringLiteral("program folder"));
    QDir().mkpath(folder);
    AppPaths::setForTesting(folder, folder);
    modTKW::resetState();

    // A full table: one alarm a day at varied times, messages of the lengths
    // people type, some on two lines, each with a sound path.
    const QString sound = QDir(folder).filePath(QStringLiteral("SPKGLISS.WAV"));
    const QDateTime start(QDate::currentDate().addDays(1), QTime(6, 0));
    for (int i = 0; i < AlarmTable::UsableSlots; ++i) {
        const QDateTime due = start.addDays(i).addSecs((i * 3677) % 86400);
        QString message = QStringLiteral("Alarm %1: ").arg(i) + QString(i % 40, QLatin1Char('x'));
        if (i % 7 == 0)
            message += QStringLiteral("[vbCrLf]second line");
        const Recurrence repeat = halfRepeating && i % 2 ? Recurrence(quint8(1 + i % 127)) : Recurrence();
        modTKW::Alarms.set(i, {DateSerial::fromDateTime(due.date(), due.time()), message, sound, repeat,
                               thirdOff && i % 3 == 0});
    }

    QListWidget list;
    list.setFont(alarmListFont());
    list.resize(249, 86);
    list.show();
    QApplication::processEvents();

    Series save{"save", {}}, load{"load", {}}, listing{"list", {}}, total{"total", {}};
    const int warmUp = 5;
    for (int r = 0; r < warmUp + repetitions; ++r) {
        // Each round changes one alarm, as setting or deleting one would.
        modTKW::Alarms.AlarmMessage[99] = QStringLiteral("Changed in round %1").arg(r);

        QElapsedTimer all, step;
        all.start();
        step.start();
        modTKW::SaveAlarms();
        const double s = msSince(step);
        step.restart();
        modTKW::LoadAlarms();
        const double l = msSince(step);
        step.restart();
        ListAlarms(&list);
        const double t = msSince(step);
        const double a = msSince(all);
        QApplication::processEvents(); // the repaint comes after, outside the timing

        if (r < warmUp)
            continue;
        save.ms.push_back(s);
        load.ms.push_back(l);
        listing.ms.push_back(t);
        total.ms.push_back(a);
    }

    if (modTKW::Alarms.usedCount() != AlarmTable::UsableSlots || list.count() != AlarmTable::UsableSlots) {
        std::fprintf(stderr, "expected %d alarms, have %d in the table and %d in the list\n",
                     AlarmTable::UsableSlots, modTKW::Alarms.usedCount(), int(list.count()));
        return 1;
    }
    std::printf("repetitions %d\n", repetitions);
    for (Series* s : {&save, &load, &listing, &total})
        s->print();
    return 0;
}
