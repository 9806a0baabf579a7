// The alarm scan of the clock tick, and the hand-over of each due alarm to
// its own popup process.
#include "frmMain.h"

#include "AlarmText.h"
#include "AppPaths.h"
#include "Clock.h"
#include "DateSerial.h"
#include "ListAlarms.h"
#include "LogonStart.h"
#include "ProcessLauncher.h"
#include "frmKlaxor.h"
#include "modTKW.h"

#include <QDir>

QString frmMain::popupProgram()
{
    return QDir(AppPaths::programFolder()).filePath(QStringLiteral("klaxor") + executableSuffix());
}

void frmMain::ScanAlarms()
{
    bool changed = false;
    // Reading the wall clock looks up the time zone, so it is read once per
    // tick, and again after each firing, which takes time.
    QDateTime now = Clock::instance().now();
    // Set back (not a daylight-saving change, which leaves the moment
    // alone): repeating alarms moved far ahead come back.
    if (m_lastScan.isValid() && now < m_lastScan)
        changed = pullBackSeries(m_lastScan, now);
    for (int i = 0; i < AlarmTable::UsableSlots; ++i) {
        // An alarm that is off stays where it is, however long ago its moment was.
        if (!modTKW::Alarms.AlarmOff[i] && alarmIsDue(modTKW::Alarms.AlarmDue[i], now)) {
            FireAlarm(i);
            changed = true;
            now = Clock::instance().now();
        }
    }
    m_lastScan = now;
    if (changed) {
        modTKW::SaveAlarms();
        modTKW::LoadAlarms();
        ListAlarms(lstAlarms);
    }
}

bool frmMain::pullBackSeries(const QDateTime& before, const QDateTime& now)
{
    bool moved = false;
    for (int i = 0; i < AlarmTable::UsableSlots; ++i) {
        double& due = modTKW::Alarms.AlarmDue[i];
        if (due == 0)
            continue;
        const double kept = modTKW::Alarms.AlarmRepeat[i].afterSetBack(due, before, now);
        if (kept != due) {
            due = kept;
            moved = true;
        }
    }
    return moved;
}

void frmMain::FireAlarm(int slot)
{
    modTKW::FiringMessage = modTKW::Alarms.AlarmMessage[slot];
    modTKW::FiringSound = modTKW::Alarms.AlarmSound[slot];
    // One argument, no shell: no blank, quote or other character of a
    // message can be read as anything but text. The due moment goes last,
    // so a popup that tells when it was missed still reads the rest as ever.
    QString argumentText = modTKW::FiringMessage + AlarmFieldSeparator + modTKW::FiringSound;
    const QString dueText = AlarmText::dueArgument(DateSerial::toDateTime(modTKW::Alarms.AlarmDue[slot]));
    if (!dueText.isEmpty())
        argumentText += AlarmFieldSeparator + dueText;
    QString reason;
    if (!ProcessLauncher::instance().startDetached(popupProgram(), {argumentText}, &reason))
        showAlarmHere(argumentText);

    // A repeating alarm moves on to its first occurrence after now: those
    // missed while the clock was off, asleep or set forward fire once, here.
    const Recurrence repeat = modTKW::Alarms.AlarmRepeat[slot];
    // Its time of day comes from the wall clock: as a local moment, a time
    // that a daylight-saving change skips would not exist, and the series
    // would end.
    const DateSerial::WallClock due = DateSerial::toWallClock(modTKW::Alarms.AlarmDue[slot]);
    const double next = due.isValid() ? repeat.next(Clock::instance().now(), due.time) : 0;
    if (next != 0) {
        modTKW::Alarms.AlarmDue[slot] = next;
        return;
    }
    modTKW::Alarms.AlarmDue[slot] = 0;
    modTKW::Alarms.AlarmMessage[slot].clear();
}

void frmMain::showAlarmHere(const QString& argumentText)
{
    // The popup program could not be started, yet the alarm must reach the
    // user: the same window, shown by the clock itself and not modal, so the
    // tick and the other due alarms go on.
    QStringList arguments;
    const int count = AlarmText::ParseCommandLine(argumentText, arguments);
    auto* popup = new frmKlaxor;
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setModal(false);
    popup->loadAlarm(count >= 1 ? AlarmText::messageFromArgument(arguments[1]) : QString(),
                     AlarmText::soundFromArguments(arguments), AlarmText::dueFromArguments(arguments));
    popup->show();
    m_ownPopups.append(popup);
}
