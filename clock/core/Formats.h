#pragma once

#include <QDate>
#include <QLocale>
#include <QTime>

// The four named formats the clock shows dates and times in, all derived from
// the user's locale. QLocale() is the process default: the system locale
// unless a test pins another with QLocale::setDefault().
namespace Formats {

// The locale's long time pattern without any time-zone part: "1:00:00 PM" (en_US).
QString longTime(const QTime& time, const QLocale& locale = QLocale());
// The locale's short date pattern with a four-digit year: "1/11/2009" (en_US).
QString shortDate(const QDate& date, const QLocale& locale = QLocale());
// Day, abbreviated month, two-digit year: "11-Jan-09".
QString mediumDate(const QDate& date, const QLocale& locale = QLocale());
// Abbreviated month and day without a leading zero: "Jan 11".
QString monthDay(const QDate& date, const QLocale& locale = QLocale());

// The patterns behind longTime() and shortDate(), exposed for tests.
QString longTimePattern(const QLocale& locale);
QString shortDatePattern(const QLocale& locale);

} // namespace Formats
