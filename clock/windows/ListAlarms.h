#pragma once

#include <QFont>
#include <QString>

#include "Recurrence.h"

class QListWidget;

// Refills the alarm list from the alarm table, one line per used slot in slot
// order, and selects the first line. Lines of alarms that are off are grey.
void ListAlarms(QListWidget* list);

// An alarm as a screen reader reads its line: date, time and the whole
// message, its line breaks read as blanks; a repeating alarm's rule first,
// and "Off" before all for one that is off.
QString spokenAlarmLine(double due, const QString& message, const Recurrence& repeat = {}, bool off = false);

// Courier New 8.25 pt with every character 7 pixels wide, as the column
// headings over the list are placed for; the metric clone is a fraction of a
// pixel narrower, which would leave the message column 10 pixels off.
QFont alarmListFont();
