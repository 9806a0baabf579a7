#pragma once

#include <QFont>

class QListWidget;

// Refills the alarm list from the alarm table, one line per used slot in slot
// order, and selects the first line.
void ListAlarms(QListWidget* list);

// Courier New 8.25 pt with every character 7 pixels wide, as the column
// headings over the list are placed for; the metric clone is a fraction of a
// pixel narrower, which would leave the message column 10 pixels off.
QFont alarmListFont();
