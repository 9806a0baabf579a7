/*
 * Reads and writes the seven-day mask stored as "repeat=" plus seven digits, and works out a
 * repeating alarm's next due serial number from a given moment. It also adjusts a due number after
 * the clock was set back, and names the rule in short and in words. Every day loop runs from bit 0
 * (Monday) to bit 6 (Sunday), so the name tables below are indexed by bit.
 */
#include "Recurrence.h"

#include "DateSerial.h"

#include <cmath>

namespace {

const QLatin1StringView kPrefix("repeat=");
const char* const kShort[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kLong[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
// Bits 5 and 6: Saturday and Sunday.
constexpr quint8 kWeekends = 0x60;

} // namespace

Recurrence Recurrence::parse(QStringView piece)
{
    // Exactly fourteen characters. For example "repeat=1010100" sets bits 0, 2 and 4, giving
    // Monday, Wednesday and Friday; "repeat=0000000" gives an empty mask, equal to the default
    // that never repeats.
    if (piece.size() != kPrefix.size() + 7 || !piece.startsWith(kPrefix))
        return {};
    quint8 days = 0;
    for (int i = 0; i < 7; ++i) {
        const QChar c = piece.at(kPrefix.size() + i);
        if (c == QLatin1Char('1'))
            days |= quint8(1u << i);
        else if (c != QLatin1Char('0'))
            return {};
    }
    return Recurrence(days);
}

QString Recurrence::format() const
{
    if (!repeats())
        return {};
    QString text = kPrefix.toString();
    for (int i = 0; i < 7; ++i)
        text += QLatin1Char(((m_days >> i) & 1) ? '1' : '0');
    return text;
}

double Recurrence::next(const QDateTime& after, const QTime& timeOfDay) const
{
    return after.isValid() ? next(after.date(), after.time(), timeOfDay) : 0;
}

double Recurrence::next(const QDate& date, const QTime& time, const QTime& timeOfDay) const
{
    if (!repeats() || !date.isValid() || !time.isValid() || !timeOfDay.isValid())
        return 0;
    // Whole seconds on both sides, as the clock tick compares them.
    const QTime at = QTime::fromMSecsSinceStartOfDay(timeOfDay.msecsSinceStartOfDay() / 1000 * 1000);
    const QTime now = QTime::fromMSecsSinceStartOfDay(time.msecsSinceStartOfDay() / 1000 * 1000);
    QDate day = date;
    // The result must be strictly later. With now at 07:00:00.4 and a 07:00 alarm, both truncate
    // to 07:00:00, so today is already past and the search starts tomorrow.
    if (at <= now)
        day = day.addDays(1);
    // A non-empty mask always matches within seven consecutive days, so the loop breaks; the date
    // becomes invalid only at the end of QDate's range.
    for (int i = 0; i < 7 && day.isValid(); ++i, day = day.addDays(1)) {
        if (includes(day.dayOfWeek()))
            break;
    }
    if (!day.isValid() || day > QDate(9999, 12, 31))
        return 0;
    return DateSerial::fromDateTime(day, at);
}

double Recurrence::afterSetBack(double due, const QDateTime& before, const QDateTime& now) const
{
    const DateSerial::WallClock at = DateSerial::toWallClock(due);
    if (!repeats() || !at.isValid() || !now.isValid())
        return due;
    // To the second: a due number read back from the file is a hair off.
    const auto key = [](double serial) { return std::llround(DateSerial::orderKey(serial) * 86400); };
    // A series set to start on a later day was not on time at `before`.
    const double onTime = next(before, at.time);
    if (onTime == 0 || key(due) > key(onTime))
        return due;
    // From now on, now's own second included.
    const QTime nowTime = now.time();
    // Counting from one second before now lets an occurrence at exactly now's second count; just
    // after midnight it counts from yesterday's 23:59:59.
    const double first = nowTime.msecsSinceStartOfDay() >= 1000
        ? next(now.date(), nowTime.addSecs(-1), at.time)
        : next(now.date().addDays(-1), QTime(23, 59, 59), at.time);
    const DateSerial::WallClock firstAt = DateSerial::toWallClock(first);
    const double second = firstAt.isValid() ? next(firstAt.date, firstAt.time, at.time) : 0;
    // Example for a daily 07:00 rule: before is Wed 08:00 and due is Thu 07:00. Set back to Mon
    // 10:00, first is Tue 07:00 and second is Wed 07:00; due lies beyond second, so Tue 07:00 is
    // returned. Set back to Wed 06:00 instead, second is Thu 07:00 and due is kept.
    if (first == 0 || second == 0 || key(due) <= key(second))
        return due;
    return first;
}

QString Recurrence::brief() const
{
    switch (m_days) {
    case 0:
        return {};
    case AllDays:
        return QStringLiteral("Daily");
    case MondayToFriday:
        return QStringLiteral("Mon-Fri");
    case kWeekends:
        return QStringLiteral("Weekends");
    default:
        break;
    }
    QString letters;
    int count = 0;
    for (int i = 0; i < 7; ++i) {
        const bool on = (m_days >> i) & 1;
        count += on;
        // For example, mask 0x15 gives "M-W-F--".
        letters += on ? QLatin1Char("MTWTFSS"[i]) : QLatin1Char('-');
    }
    if (count == 1) {
        for (int i = 0; i < 7; ++i) {
            if ((m_days >> i) & 1)
                return QStringLiteral("Every ") + QLatin1String(kShort[i]);
        }
    }
    return letters;
}

QString Recurrence::spoken() const
{
    switch (m_days) {
    case 0:
        return {};
    case AllDays:
        return QStringLiteral("every day");
    case MondayToFriday:
        return QStringLiteral("Monday to Friday");
    default:
        break;
    }
    QStringList names;
    for (int i = 0; i < 7; ++i) {
        if ((m_days >> i) & 1)
            names << QLatin1String(kLong[i]);
    }
    if (names.size() == 1)
        return QStringLiteral("every ") + names.first();
    // Weekends have no special phrase here: 0x60 reads "Saturday and Sunday".
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}
