#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

// When an alarm comes back: never, or at its time of day on a set of
// weekdays. Stored after the third field of an alarms.dat line as "repeat="
// and seven "0"/"1", Monday first. The rule knows dates only; the caller
// knows the clock and passes the moment to count from.
class Recurrence
{
public:
    // Bit 0 is Monday, bit 6 Sunday, as Qt::DayOfWeek minus one.
    static constexpr quint8 AllDays = 0x7F;
    static constexpr quint8 MondayToFriday = 0x1F;

    Recurrence() = default; // never
    explicit Recurrence(quint8 days)
        : m_days(days & AllDays)
    {
    }
    static Recurrence weekly(const QDate& date) { return Recurrence(quint8(1u << (date.dayOfWeek() - 1))); }

    bool repeats() const { return m_days != 0; }
    quint8 days() const { return m_days; }
    bool includes(int dayOfWeek) const { return dayOfWeek >= 1 && dayOfWeek <= 7 && (m_days >> (dayOfWeek - 1)) & 1; }
    bool operator==(const Recurrence&) const = default;

    // Exactly "repeat=" and seven "0"/"1" with at least one "1"; anything
    // else (a piece of a message that held the separator) is no repeat.
    static Recurrence parse(QStringView piece);
    // The stored piece; empty when the alarm does not repeat.
    QString format() const;

    // The first occurrence later than `after`, read as its own wall-clock
    // date and time: timeOfDay on the first included weekday. Counted in
    // calendar days, so 07:00 stays 07:00 across a daylight-saving change,
    // and a time a change skips or repeats is returned as that wall-clock
    // time, due once. A serial number (DateSerial); 0 when the rule never
    // repeats or the next occurrence lies beyond 9999.
    double next(const QDateTime& after, const QTime& timeOfDay) const;
    double next(const QDate& date, const QTime& time, const QTime& timeOfDay) const;

    // The clock was set back from `before` to `now`. A series that was on
    // time then (`due` its first occurrence after `before`) but now lies
    // more than one step of the rule beyond the first occurrence from now on
    // comes back to that occurrence, so the days in between are not
    // skipped; one set back by less keeps `due`, so nothing fires twice.
    // Returns the due number to keep.
    double afterSetBack(double due, const QDateTime& before, const QDateTime& now) const;

    // A few characters for the date column of the alarm list: "Daily",
    // "Mon-Fri", "Weekends", "Every Tue", or one letter per included day
    // ("M-W-F--").
    QString brief() const;
    // The rule in words: "every day", "Monday to Friday", "every Tuesday",
    // "Monday, Wednesday and Friday".
    QString spoken() const;

private:
    quint8 m_days = 0;
};
