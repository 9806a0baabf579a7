// Any bytes as alarms.dat: reading never fails hard, and what is read survives
// being saved and read again unchanged, so a re-save loses no alarm.
#include "AlarmFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const AlarmFile::Parsed first = AlarmFile::parse(bytes);
    if (first.table.usedCount() > AlarmTable::UsableSlots)
        abort();
    const QByteArray saved = AlarmFile::serialize(first.table, QLocale::c());
    const AlarmFile::Parsed second = AlarmFile::parse(saved);
    if (second.dropped != 0 || second.table.usedCount() != first.table.usedCount())
        abort();
    if (AlarmFile::serialize(second.table, QLocale::c()) != saved)
        abort();
    return 0;
}
