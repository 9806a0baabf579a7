#pragma once

#include <QDateTime>
#include <QLocale>
#include <optional>

// Date-time serial numbers: days since 30 December 1899, the fraction being
// the time of day. Built from the local calendar date and wall-clock fields
// only, never through UTC, so a daylight-saving change cannot shift them.
// Before 1899-12-30 the number is negative and the fraction still counts
// forward from midnight: -1.25 is 29 December 1899, 06:00.
namespace DateSerial {

double fromDateTime(const QDate& date, const QTime& time);
inline double fromDateTime(const QDateTime& t)
{
    return fromDateTime(t.date(), t.time());
}
// A wall-clock date and time of day, in no zone: what an alarm's due number
// stands for. Unlike a local QDateTime it is valid in a daylight-saving gap,
// where an alarm still has its date and time of day.
struct WallClock {
    QDate date;
    QTime time;
    bool isValid() const { return date.isValid() && time.isValid(); }
};

// The nearest whole second; invalid when out of QDate's range or not finite.
WallClock toWallClock(double serial);
// The same as a local moment: invalid also where the local zone skips that
// time, so alarm code works with toWallClock().
QDateTime toDateTime(double serial);

// The due number `seconds` from now: as many real seconds on, and never
// fewer on the wall clock. In the hour a daylight-saving change repeats,
// real seconds alone would give a wall-clock time already past, due at once.
double fromNow(const QDateTime& now, qint64 seconds);

// A number that grows with the moment a serial number stands for; serial
// numbers themselves run backwards within a day before 1900.
double orderKey(double serial);

// The first and last moments the clock accepts: 1601-01-01 00:00:00 to
// 9999-12-31 23:59:59.
double minimum();
double maximum();
bool inRange(double serial);

// Plain decimal notation, at most 15 significant digits, trailing zeros and
// point dropped, ASCII digits and no grouping: 39824.5416666667. The decimal
// separator is the locale's when that is "." or ","; any other (the Arabic
// "٫") is written as ".", so the text stays Windows-1252 and every locale
// reads it.
QString format(double serial, const QLocale& locale = QLocale());
// The separator format() writes for the locale.
QString writtenDecimalPoint(const QLocale& locale);
// Accepts "." or "," as the decimal point whatever the locale, and the
// locale's own separator too; an optional sign and exponent, ASCII digits;
// no grouping, no other characters (blanks around are allowed). nullopt for
// anything else, nan and inf included.
std::optional<double> parse(QStringView text, const QLocale& locale = QLocale());

} // namespace DateSerial
