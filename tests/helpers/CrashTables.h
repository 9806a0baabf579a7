#pragma once

#include "AlarmTable.h"

// Two full tables of long lines that differ everywhere, so any mixture of
// the two files shows.
inline AlarmTable crashTestTable(int variant)
{
    AlarmTable table;
    for (int i = 0; i < AlarmTable::UsableSlots; ++i) {
        const QString message = QString(150, QChar(u'a' + (i + variant) % 26)) + QString::number(variant);
        table.set(i, {40000.25 + i + variant * 1000, message, QStringLiteral("/usr/share/sounds/alarm-%1.wav").arg(i)});
    }
    return table;
}
