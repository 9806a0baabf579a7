#include "ListAlarms.h"

#include "AppFonts.h"
#include "modTKW.h"

#include <QFontMetricsF>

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

QFont alarmListFont()
{
    QFont font = AppFonts::courierNew(8.25);
    const qreal advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('x'));
    if (advance > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, 7.0 - advance);
    return font;
}
