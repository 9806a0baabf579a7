/*
 * Holds the clock program's shared state as namespace globals and sends alarm loading, saving and
 * sound through AlarmFile and SoundPlayer. The AlarmFile is made at the first alarmFile() call and
 * kept until resetState() drops it.
 */
#include "modTKW.h"

#include "AppPaths.h"
#include "Sound.h"

#include <QFile>

#include <memory>

namespace modTKW {

bool OnTopOption = false;
bool EggAlarmSounding = false;
bool StopwatchRunning = false;
QString ExitRequest;
quint8 CurrentTab = 1;
bool ClockTickBusy = false;
AlarmTable Alarms;
QString FiringMessage;
QString FiringSound;

namespace {
std::unique_ptr<AlarmFile> g_alarmFile;
}

QString AppFolder()
{
    return AppPaths::AppFolder();
}

AlarmFile& alarmFile()
{
    if (!g_alarmFile)
        g_alarmFile = std::make_unique<AlarmFile>(AppPaths::dataFolder() + QStringLiteral("alarms.dat"));
    return *g_alarmFile;
}

void LoadAlarms()
{
    alarmFile().load(Alarms);
}

bool SaveAlarms()
{
    return alarmFile().save(Alarms);
}

bool FileExists(const QString& path)
{
    QFile file(path);
    // The empty-path test comes first, so no open is tried for an empty path. The QFile closes
    // itself as it goes out of scope.
    return !path.isEmpty() && file.open(QIODevice::ReadOnly);
}

bool PlayWav(const QString& path)
{
    return SoundPlayer::instance().play(path);
}

void resetState()
{
    OnTopOption = false;
    EggAlarmSounding = false;
    StopwatchRunning = false;
    ExitRequest.clear();
    CurrentTab = 1;
    ClockTickBusy = false;
    Alarms.clear();
    FiringMessage.clear();
    FiringSound.clear();
    // Dropping the file object makes the next alarmFile() call build a new one.
    g_alarmFile.reset();
}

} // namespace modTKW
