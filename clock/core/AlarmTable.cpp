#include "AlarmTable.h"

#include "DateSerial.h"
#include "Formats.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

void AlarmTable::clear()
{
    AlarmDue.fill(0);
    AlarmMessage.fill(QString());
    AlarmSound.fill(QString());
    AlarmRepeat.fill(Recurrence());
    AlarmOff.fill(false);
    AlarmKept.fill(QString());
}

int AlarmTable::usedCount() const
{
    return int(std::count_if(AlarmDue.begin(), AlarmDue.begin() + UsableSlots, [](double d) { return d != 0; }));
}

int AlarmTable::firstFreeSlot() const
{
    for (int i = 0; i < UsableSlots; ++i) {
        if (!isUsed(i))
            return i;
    }
    return -1;
}

void AlarmTable::set(int slot, const AlarmRecord& record)
{
    AlarmDue[slot] = record.due;
    AlarmMessage[slot] = record.message;
    AlarmSound[slot] = record.sound;
    AlarmRepeat[slot] = record.repeat;
    AlarmOff[slot] = record.off;
    AlarmKept[slot] = record.kept;
}

namespace {

// The kept text split into the fourth field's items and what follows it
// (from its separator on).
struct KeptFields {
    QList<QStringView> items;
    QStringView later;
};

KeptFields splitKept(const QString& kept)
{
    KeptFields fields;
    if (kept.isEmpty())
        return fields;
    QStringView fourth = QStringView(kept).mid(1);
    const qsizetype cut = fourth.indexOf(AlarmFieldSeparator);
    if (cut >= 0) {
        fields.later = fourth.mid(cut);
        fourth = fourth.left(cut);
    }
    // Empty items too: two blanks in a row come back as two blanks.
    fields.items = fourth.split(QLatin1Char(' '));
    return fields;
}

bool isRepeatItem(QStringView item)
{
    return Recurrence::parse(item).repeats();
}

// Whether the fourth field is exactly what stateItems() writes, and not empty.
bool isStateItems(QStringView fourth, const Recurrence& repeat, bool off)
{
    constexpr qsizetype ruleSize = 14; // "repeat=" and seven flags
    if (repeat.repeats()) {
        if (fourth.size() < ruleSize || Recurrence::parse(fourth.left(ruleSize)) != repeat)
            return false;
        fourth = fourth.mid(ruleSize);
        return off ? fourth == QLatin1String(" off") : fourth.isEmpty();
    }
    return off && fourth == OffItem;
}

// The fourth field as this version writes it for the state alone.
QString stateItems(const Recurrence& repeat, bool off)
{
    QString items = repeat.format();
    if (off) {
        if (!items.isEmpty())
            items += QLatin1Char(' ');
        items += OffItem;
    }
    return items;
}

} // namespace

QString alarmLine(const AlarmRecord& record, const QLocale& locale)
{
    QString line = DateSerial::format(record.due, locale) + AlarmFieldSeparator + record.message
        + AlarmFieldSeparator + record.sound;
    if (record.kept.isEmpty()) {
        const QString items = stateItems(record.repeat, record.off);
        if (!items.isEmpty())
            line += AlarmFieldSeparator + items;
        return line;
    }
    const KeptFields fields = splitKept(record.kept);
    const QString rule = record.repeat.format();
    QStringList items;
    bool ruleDone = false;
    bool offDone = false;
    for (QStringView item : fields.items) {
        // Every item of a kind this version reads goes with the alarm's
        // state: one left behind would be read as the state next time.
        if (isRepeatItem(item)) {
            if (!ruleDone && !rule.isEmpty())
                items.append(rule);
            else if (ruleDone && !rule.isEmpty())
                items.append(item.toString());
            ruleDone = true;
            continue;
        }
        if (item == OffItem) {
            if (record.off)
                items.append(item.toString());
            offDone = true;
            continue;
        }
        items.append(item.toString());
    }
    if (!ruleDone && !rule.isEmpty())
        items.prepend(rule);
    if (!offDone && record.off)
        items.append(OffItem);
    if (!items.isEmpty() || !fields.later.isEmpty())
        line += AlarmFieldSeparator + items.join(QLatin1Char(' ')) + fields.later.toString();
    return line;
}

bool isUsableDue(double due)
{
    return std::isfinite(due) && std::abs(due) >= 0.5 / 86400 && DateSerial::inRange(due);
}

std::optional<AlarmRecord> parseAlarmLine(QStringView line, const QLocale& locale)
{
    const QList<QStringView> pieces = line.split(AlarmFieldSeparator);
    if (pieces.size() < 3)
        return std::nullopt;
    const std::optional<double> due = DateSerial::parse(pieces.at(0), locale);
    if (!due || !isUsableDue(*due))
        return std::nullopt;
    AlarmRecord record{*due, pieces.at(1).toString(), pieces.at(2).toString()};
    if (pieces.size() > 3) {
        const QStringView fourth = pieces.at(3);
        for (QStringView item : fourth.tokenize(QLatin1Char(' '))) {
            const Recurrence rule = record.repeat.repeats() ? Recurrence() : Recurrence::parse(item);
            if (rule.repeats())
                record.repeat = rule;
            else if (item == OffItem)
                record.off = true;
        }
        // Only what the state would not write again is kept: most lines
        // hold just that, and are written from the state alone.
        if (pieces.size() > 4 || !isStateItems(fourth, record.repeat, record.off)) {
            qsizetype third = -1;
            for (int n = 0; n < 3; ++n)
                third = line.indexOf(AlarmFieldSeparator, third + 1);
            record.kept = line.mid(third).toString();
        }
    }
    return record;
}

QStringList sortedAlarmLines(const AlarmTable& table, const QLocale& locale)
{
    struct Entry {
        double key;
        QString line;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < AlarmTable::UsableSlots; ++i) {
        if (!table.isUsed(i))
            continue;
        // Sorted by the number as written, not as held: two moments that
        // differ beyond the written digits read back equal, and must not
        // change places at the next save.
        const double due = table.AlarmDue[i];
        const double written = DateSerial::parse(DateSerial::format(due, QLocale::c())).value_or(due);
        entries.push_back({DateSerial::orderKey(written), alarmLine(table.record(i), locale)});
    }
    // Numeric order first: text order puts a bare-integer midnight after the
    // same day's later alarms, and breaks when the integer part grows a digit.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.key != b.key)
            return a.key < b.key;
        return QString::compare(a.line, b.line, Qt::CaseInsensitive) < 0;
    });
    QStringList lines;
    lines.reserve(int(entries.size()));
    for (const Entry& e : entries)
        lines.append(e.line);
    return lines;
}

namespace {

QString padded(QString text, int width)
{
    if (text.size() < width)
        return text.leftJustified(width);
    return text;
}

// The first `limit` characters as a reader counts them, "…" when there are more.
QString cutMessage(const QString& message, int limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, message);
    int count = 0;
    while (count < limit && finder.toNextBoundary() != -1)
        ++count;
    if (count < limit || finder.position() == -1 || finder.position() >= message.size())
        return message;
    return message.left(finder.position()) + QChar(0x2026);
}

} // namespace

QString alarmListLine(double due, const QString& message, int usedCount, const QLocale& locale,
                      const Recurrence& repeat, bool off)
{
    const DateSerial::WallClock when = DateSerial::toWallClock(due);
    QString line = off ? QStringLiteral("Off")
                       : repeat.repeats() ? repeat.brief() : Formats::shortDate(when.date, locale);
    line = line.size() < 11 ? line.leftJustified(11) : line + QLatin1Char(' ');
    line = padded(line + Formats::longTime(when.time, locale), 22);
    line += QLatin1Char(' ');
    line += cutMessage(message, usedCount < 7 ? 12 : 10);
    return line;
}

QStringList alarmListLines(const AlarmTable& table, const QLocale& locale)
{
    const int used = table.usedCount();
    QStringList lines;
    for (int i = 0; i < AlarmTable::UsableSlots; ++i) {
        if (table.isUsed(i))
            lines.append(alarmListLine(table.AlarmDue[i], table.AlarmMessage[i], used, locale, table.AlarmRepeat[i],
                                       table.AlarmOff[i]));
    }
    return lines;
}

int findShownAlarm(const AlarmTable& table, const AlarmRecord& shown, int slot)
{
    auto same = [&](int i) {
        return table.isUsed(i) && table.AlarmMessage[i] == shown.message && table.AlarmSound[i] == shown.sound
            && table.AlarmRepeat[i] == shown.repeat;
    };
    auto unmoved = [&](int i) { return same(i) && table.AlarmDue[i] == shown.due; };
    auto movedOn = [&](int i) {
        const double due = table.AlarmDue[i];
        return shown.repeat.repeats() && same(i) && DateSerial::orderKey(due) > DateSerial::orderKey(shown.due)
            && DateSerial::toWallClock(due).time == DateSerial::toWallClock(shown.due).time;
    };
    if (slot >= 0 && slot < AlarmTable::UsableSlots && unmoved(slot))
        return slot;
    for (int i = 0; i < AlarmTable::UsableSlots; ++i) {
        if (unmoved(i))
            return i;
    }
    // The earliest later occurrence: the one the shown alarm became.
    int found = -1;
    for (int i = 0; i < AlarmTable::UsableSlots; ++i) {
        if (movedOn(i) && (found < 0 || DateSerial::orderKey(table.AlarmDue[i]) < DateSerial::orderKey(table.AlarmDue[found])))
            found = i;
    }
    return found;
}

bool turnAlarmOn(AlarmRecord& alarm, const QDateTime& now)
{
    if (!alarmIsDue(alarm.due, now)) {
        alarm.off = false;
        return true;
    }
    const DateSerial::WallClock due = DateSerial::toWallClock(alarm.due);
    // Counted from the wall clock, so a time a daylight-saving change skips
    // keeps its date and time of day.
    const double next = due.isValid() ? alarm.repeat.next(now, due.time) : 0;
    if (next == 0)
        return false;
    alarm.due = next;
    alarm.off = false;
    return true;
}

bool skipNextAlarm(AlarmRecord& alarm)
{
    const DateSerial::WallClock due = DateSerial::toWallClock(alarm.due);
    const double next = due.isValid() ? alarm.repeat.next(due.date, due.time, due.time) : 0;
    if (next == 0)
        return false;
    alarm.due = next;
    return true;
}

bool alarmIsDue(double due, const QDateTime& now)
{
    if (due == 0)
        return false;
    const DateSerial::WallClock dueSecond = DateSerial::toWallClock(due);
    const double dueKey = dueSecond.isValid()
        ? DateSerial::orderKey(DateSerial::fromDateTime(dueSecond.date, dueSecond.time))
        : DateSerial::orderKey(due);
    return dueKey <= DateSerial::orderKey(DateSerial::fromDateTime(now));
}
