#pragma once

class QListWidget;

// Refills the alarm list from the alarm table, one line per used slot in slot
// order, and selects the first line.
void ListAlarms(QListWidget* list);
