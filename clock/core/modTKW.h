#pragma once

#include "AlarmFile.h"
#include "AlarmTable.h"

#include <QString>

// The clock program's module-level state and the routines all alarm work
// goes through. Lives for the whole run; tests call resetState().
namespace modTKW {

extern bool OnTopOption;
extern bool EggAlarmSounding;
extern bool StopwatchRunning;
extern QString ExitRequest; // "DieNow" once the tray menu's Exit was chosen
extern quint8 CurrentTab;   // 1 to 4
extern bool ClockTickBusy;

// AlarmDue, AlarmMessage and AlarmSound.
extern AlarmTable Alarms;
// Message and sound of the alarm being handed to the popup; each firing
// overwrites them.
extern QString FiringMessage;
extern QString FiringSound;

// The program folder with one trailing separator.
QString AppFolder();
// alarms.dat in the data folder, bound at first use.
AlarmFile& alarmFile();

// File to table. Never reads an older file over alarms a failed save still holds.
void LoadAlarms();
// Table to file, sorted, replacing the file atomically. False when the file
// was not written (the table keeps the alarms and saving is tried again).
bool SaveAlarms();

// True when the file can be opened for reading (it is closed again at once).
bool FileExists(const QString& path);
// Plays the WAV file once without waiting; a sound still playing is not cut
// off (then nothing plays) and there is no fallback sound. True when the
// sound was started.
bool PlayWav(const QString& path);

// Everything back to its value at program start; the alarm file is bound
// afresh to the data folder at next use.
void resetState();

} // namespace modTKW
