#include "ListAlarms.h"

#include "modTKW.h"

#include <QListWidget>

void ListAlarms(QListWidget* list)
{
    if (!list)
        return;
    list->clear();
    list->addItems(alarmListLines(modTKW::Alarms));
    if (list->count() > 0)
        list->setCurrentRow(0);
}
