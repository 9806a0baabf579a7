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
// The nearest whole second; an invalid QDateTime when out of QDate's range
// or not finite.
QDateTime toDateTime(double serial);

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
