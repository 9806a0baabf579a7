#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "Recurrence.h"

#include <array>
#include <optional>

// One alarm as it stands in a line of alarms.dat.
struct AlarmRecord {
    double due = 0;
    QString message;
    QString sound;
    Recurrence repeat; // none: a one-shot alarm
    bool off = false;  // kept, listed and saved, but never fired
    // Everything from the third separator on as the file held it, "" when
    // the line had three fields or its fourth holds just what the state
    // writes: items of the fourth field this version does not know, and any
    // later fields, go back into the file as they stood.
    QString kept;
};

// The alarm table: parallel arrays indexed by slot. Slots 0 to 99 are
// the alarms; slot 100 only ever receives the 101st line of a hand-edited
// file and is never listed, fired or saved. A due moment of 0 marks an empty slot.
struct AlarmTable {
    static constexpr int Slots = 101;
    static constexpr int UsableSlots = 100;

    std::array<double, Slots> AlarmDue{};
    std::array<QString, Slots> AlarmMessage;
    std::array<QString, Slots> AlarmSound;
    std::array<Recurrence, Slots> AlarmRepeat;
    std::array<bool, Slots> AlarmOff{};
    std::array<QString, Slots> AlarmKept;

    void clear();
    bool isUsed(int slot) const { return AlarmDue[slot] != 0; }
    int usedCount() const;      // among the usable slots
    int firstFreeSlot() const;  // -1 when all usable slots are taken
    void set(int slot, const AlarmRecord& record);
    AlarmRecord record(int slot) const
    {
        return {AlarmDue[slot], AlarmMessage[slot], AlarmSound[slot], AlarmRepeat[slot], AlarmOff[slot], AlarmKept[slot]};
    }
};

// The separator between the fields of a line, and of the popup's argument text.
inline constexpr QChar AlarmFieldSeparator(0x00A4);
// Line breaks of a message are stored as this literal text.
inline constexpr QLatin1StringView StoredLineBreak("[vbCrLf]");

// Whether an alarm is due at the wall-clock moment now (whole seconds): its
// due moment, rounded to the nearest second, has been reached. Rounding
// matters because the stored number can come back a fraction of a second
// late, which would fire the alarm a whole second late. Compared as
// wall-clock time, so a time that a daylight-saving jump skips fires at the
// first tick after the jump. An empty slot (0) is never due.
bool alarmIsDue(double due, const QDateTime& now);

// Turns the alarm on at the wall-clock moment now. A repeating alarm whose
// due moment has passed moves to its first occurrence after now, so the days
// it was off do not fire; one still to come (skipped, or starting on a
// later day) keeps it. False, and the alarm left as it was, when a one-shot
// alarm's moment has passed or a series has no occurrence left: the user
// has to pick a new moment.
bool turnAlarmOn(AlarmRecord& alarm, const QDateTime& now);
// Moves a repeating alarm to the occurrence after its next. False, and
// nothing changed, for a one-shot alarm or one with no later occurrence.
bool skipNextAlarm(AlarmRecord& alarm);

// Where the alarm a window showed is now: the clock kept ticking while the
// user looked, and an alarm that fired moved the others up. `slot` first
// if it still holds it, else the same alarm anywhere, else, for a repeating
// alarm that has moved on (fired or skipped), its earliest later occurrence
// at the same time of day; another series of the same name at another time
// is not it. Off or on does not matter. -1 when it is gone.
int findShownAlarm(const AlarmTable& table, const AlarmRecord& shown, int slot);

// Whether a due number can stand in a line of alarms.dat: finite, 1601 to
// 9999, and not 0 to the nearest second (0 marks an empty slot, and a number
// that small would be written back too long to read). Every way an alarm
// comes into the table checks it, so none is dropped at the next load.
bool isUsableDue(double due);

// The item of the fourth field that marks an alarm that is off.
inline constexpr QLatin1StringView OffItem("off");

// "due¤message¤sound", the due number written for the locale, then a fourth
// field of items separated by one blank when there is any: "repeat=…" for
// an alarm that repeats, "off" for one that is off, and the items kept from
// the file where they stood. A known item replaces the first of its kind
// where that stood; a new one goes first (the rule) or last ("off").
QString alarmLine(const AlarmRecord& record, const QLocale& locale = QLocale());

// A line that is not three or more fields with a usable due number first
// (not 0, finite, 1601 to 9999) gives nullopt. Of the fourth field's items
// the first exact repeat rule and "off" are understood; the rest of the
// line from the third separator on is kept as it stands. The due number may
// use ".", "," or the locale's own separator.
std::optional<AlarmRecord> parseAlarmLine(QStringView line, const QLocale& locale = QLocale());

// The used slots' lines in file order: by due moment, then by the line text
// without regard to case.
QStringList sortedAlarmLines(const AlarmTable& table, const QLocale& locale = QLocale());

// One line of the alarm list: short date padded to 11 characters, long time
// padded to 22 in all, a blank and the message cut to 12 characters (10 when
// 7 or more alarms are listed) with "…" when it is longer. A date or time
// longer than its column pushes the rest right and keeps a blank before it.
// A repeating alarm shows its rule in the date column instead, and one that
// is off shows "Off" there.
QString alarmListLine(double due, const QString& message, int usedCount, const QLocale& locale = QLocale(),
                      const Recurrence& repeat = {}, bool off = false);
QStringList alarmListLines(const AlarmTable& table, const QLocale& locale = QLocale());
