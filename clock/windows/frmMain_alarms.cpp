// The alarm panel's buttons: "Set New Alarm" and "Delete Alarm".
#include "frmMain.h"

#include "ActiveForm.h"
#include "DateSerial.h"
#include "Formats.h"
#include "ListAlarms.h"
#include "MessageBoxes.h"
#include "RunLog.h"
#include "frmSetAlarm.h"
#include "modTKW.h"

#include <QListWidget>

void frmMain::ARCmdSetAlarm_Click()
{
    WriteRunLog(QStringLiteral("Entering ARCmdSetAlarm_Click Sub"));
    frmSetAlarm dialog(this, lstAlarms);
    // A window kept on top would stand over the dialog's message boxes.
    const bool onTop = ActiveForm1->OnTop();
    if (onTop)
        ActiveForm1->setOnTop(false);
    execOwnDialog(dialog);
    if (onTop && !isUnloaded())
        ActiveForm1->setOnTop(true);
    WriteRunLog(QStringLiteral("Exiting ARCmdSetAlarm_Click Sub"));
}

QString frmMain::deleteConfirmationText(double due, const QString& message, const Recurrence& repeat)
{
    const DateSerial::WallClock when = DateSerial::toWallClock(due);
    const QString time = Formats::longTime(when.time);
    const QString date = Formats::shortDate(when.date);
    if (repeat.repeats()) {
        return QStringLiteral("Delete this repeating alarm and all its future occurrences?\n\n\nTime:  ") + time
            + QStringLiteral("\n\nNext:  ") + date + QStringLiteral("\n\nRepeats:  ") + repeat.spoken()
            + QStringLiteral("\n\nName:  ") + message + QStringLiteral("\n\n");
    }
    return QStringLiteral("Delete this alarm?\n\n\nTime:  ") + time + QStringLiteral("\n\nDate:  ") + date
        + QStringLiteral("\n\nName:  ") + message + QStringLiteral("\n\n");
}

void frmMain::ARCmdDeleteAlarm_Click()
{
    const QList<QListWidgetItem*> selected = lstAlarms->selectedItems();
    if (selected.isEmpty())
        return;
    const int s = lstAlarms->row(selected.first());
    if (s < 0 || s >= AlarmTable::UsableSlots || !modTKW::Alarms.isUsed(s))
        return;
    const AlarmRecord alarm = modTKW::Alarms.record(s);

    if (!MessageBoxes::instance().askYesNo(this, QStringLiteral("Delete Alarm?"),
                                           deleteConfirmationText(alarm.due, alarm.message, alarm.repeat)))
        return;
    if (isUnloaded())
        return;

    // The clock kept ticking while the box was open: an alarm that fired has
    // moved the others up. Delete the one that was shown, wherever it is now;
    // if it has fired itself, there is nothing left to delete. A repeating
    // alarm that fired has moved on to a later occurrence at the same time of
    // day; another series of the same name at another time is not it.
    auto same = [&](int slot) {
        return modTKW::Alarms.isUsed(slot) && modTKW::Alarms.AlarmMessage[slot] == alarm.message
            && modTKW::Alarms.AlarmSound[slot] == alarm.sound && modTKW::Alarms.AlarmRepeat[slot] == alarm.repeat;
    };
    auto unmoved = [&](int slot) { return same(slot) && modTKW::Alarms.AlarmDue[slot] == alarm.due; };
    auto movedOn = [&](int slot) {
        const double due = modTKW::Alarms.AlarmDue[slot];
        return alarm.repeat.repeats() && same(slot) && DateSerial::orderKey(due) > DateSerial::orderKey(alarm.due)
            && DateSerial::toWallClock(due).time == DateSerial::toWallClock(alarm.due).time;
    };
    int slot = unmoved(s) ? s : -1;
    for (int i = 0; slot < 0 && i < AlarmTable::UsableSlots; ++i) {
        if (unmoved(i))
            slot = i;
    }
    // The earliest later occurrence: the one the shown alarm became.
    for (int i = 0; slot < 0 && i < AlarmTable::UsableSlots; ++i) {
        if (movedOn(i))
            slot = i;
    }
    if (slot < 0)
        return;

    modTKW::Alarms.AlarmDue[slot] = 0;
    modTKW::SaveAlarms();
    modTKW::LoadAlarms();
    ListAlarms(lstAlarms);
}
