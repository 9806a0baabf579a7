/*
 * Converts between local dates and times and serial day numbers, and reads and writes those
 * numbers as text. The conversions work on whole seconds of wall-clock time. orderKey() gives the
 * comparable form that fromNow() and inRange() rely on. format() and parse() are the text pair
 * used for stored due numbers: format() writes "." or "," (see writtenDecimalPoint()), and parse()
 * accepts "." and "," as well as the locale's own separator.
 */
#include "DateSerial.h"

#include <charconv>
#include <cmath>
#include <string>

namespace DateSerial {
namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kSecondsPerDay = 86400.0;
} // namespace

double fromDateTime(const QDate& date, const QTime& time)
{
    const double days = double(kEpoch.daysTo(date));
    // Milliseconds are dropped by the integer division, and an invalid time counts as midnight.
    // Before the epoch the fraction is subtracted: 29 December 1899 06:00 gives days -1 and
    // fraction 0.25, so -1.25.
    const double fraction = (time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0) / kSecondsPerDay;
    return days < 0 ? days - fraction : days + fraction;
}

WallClock toWallClock(double serial)
{
    if (!std::isfinite(serial) || std::fabs(serial) > 4.0e6)
        return {};
    // Truncating toward zero and taking the magnitude of the rest undoes fromDateTime for both
    // signs: -1.25 gives day -1 and 21600 seconds, 06:00.
    double days = std::trunc(serial);
    qint64 seconds = std::llround(std::fabs(serial - days) * kSecondsPerDay);
    if (seconds >= qint64(kSecondsPerDay)) {
        // Rounded up to the next midnight; the next day is later for both signs.
        days += 1;
        seconds = 0;
    }
    return {kEpoch.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(int(seconds * 1000))};
}

QDateTime toDateTime(double serial)
{
    const WallClock wall = toWallClock(serial);
    return wall.isValid() ? QDateTime(wall.date, wall.time) : QDateTime();
}

double fromNow(const QDateTime& now, qint64 seconds)
{
    // In an hour the zone repeats, at 01:59:30 on the first pass, 60 real seconds land on 01:00:30
    // of the second pass. The UTC sum gives 02:00:30, and the larger orderKey wins.
    const double real = fromDateTime(now.addSecs(seconds));
    // UTC has no changes: plain wall-clock arithmetic.
    const QDateTime wall = QDateTime(now.date(), now.time(), Qt::UTC).addSecs(seconds);
    const double onWall = fromDateTime(wall.date(), wall.time());
    return orderKey(real) >= orderKey(onWall) ? real : onWall;
}

double orderKey(double serial)
{
    // Keeps the whole days and adds the fraction's magnitude, so -1.25 (06:00) gives -0.75 and
    // -1.5 (12:00) gives -0.5, rising with the time of day.
    const double days = std::trunc(serial);
    return days + std::fabs(serial - days);
}

double minimum()
{
    return fromDateTime(QDate(1601, 1, 1), QTime(0, 0, 0));
}

double maximum()
{
    return fromDateTime(QDate(9999, 12, 31), QTime(23, 59, 59));
}

bool inRange(double serial)
{
    if (!std::isfinite(serial))
        return false;
    const double key = orderKey(serial);
    // Half a second of slack: a written number is rounded to 15 digits.
    const double slack = 0.5 / kSecondsPerDay;
    return key >= orderKey(minimum()) - slack && key <= orderKey(maximum()) + slack;
}

QString writtenDecimalPoint(const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    if (point == QLatin1String(".") || point == QLatin1String(","))
        return point;
    return QStringLiteral(".");
}

QString format(double serial, const QLocale& locale)
{
    if (!std::isfinite(serial))
        return QStringLiteral("0");
    // Scientific form rounds to exactly 15 significant digits, independent of
    // the C locale; the digits are then laid out in plain notation.
    char buf[40];
    // Precision 14 after the point means 15 significant digits, for example
    // "3.98245416666667e+04".
    const auto res = std::to_chars(buf, buf + sizeof buf, serial, std::chars_format::scientific, 14);
    std::string sci(buf, res.ptr);
    const bool negative = sci.front() == '-';
    if (negative)
        sci.erase(0, 1);
    const auto ePos = sci.find('e');
    const int exponent = std::stoi(sci.substr(ePos + 1));
    // Drops the point after the first digit: "398245416666667", with exponent 4.
    std::string digits = sci.substr(0, 1) + sci.substr(2, ePos - 2); // 15 digits, no point

    std::string intPart;
    std::string fracPart;
    if (exponent >= 0) {
        // Fewer digits than the integer part needs are padded with zeros; otherwise the first
        // exponent+1 digits are the integer part, giving "39824" and "5416666667".
        if (int(digits.size()) <= exponent + 1) {
            intPart = digits + std::string(exponent + 1 - digits.size(), '0');
        } else {
            intPart = digits.substr(0, exponent + 1);
            fracPart = digits.substr(exponent + 1);
        }
    } else {
        intPart = "0";
        // A negative exponent puts -exponent-1 zeros after "0.": 0.25 is "2.50000000000000e-01",
        // which gives "0.25" once the trailing zeros go.
        fracPart = std::string(-exponent - 1, '0') + digits;
    }
    while (!fracPart.empty() && fracPart.back() == '0')
        fracPart.pop_back();

    QString out = QString::fromLatin1(intPart);
    if (!fracPart.empty())
        out += writtenDecimalPoint(locale) + QString::fromLatin1(fracPart);
    // Keeps a negative number that rounds to zero from being written as "-0".
    if (negative && out != QLatin1String("0"))
        out.prepend(QLatin1Char('-'));
    return out;
}

std::optional<double> parse(QStringView text, const QLocale& locale)
{
    const QString localePoint = locale.decimalPoint();
    const QStringView t = text.trimmed();
    if (t.isEmpty() || t.size() > 64)
        return std::nullopt;
    std::string s;
    s.reserve(t.size());
    int i = 0;
    // Reads past the end as 0, which no test below matches, so the scan stops there without a
    // bounds check.
    auto at = [&](int k) { return k < t.size() ? t.at(k).unicode() : char16_t(0); };
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    if (at(i) == u'-' || at(i) == u'+')
        s += char(t.at(i++).unicode());
    int mantissaDigits = 0;
    while (isDigit(at(i))) {
        s += char(at(i++));
        ++mantissaDigits;
    }
    // The locale separator may be more than one character, so its length is what is skipped.
    const bool localeSeparator = !localePoint.isEmpty() && t.mid(i).startsWith(localePoint);
    if (at(i) == u'.' || at(i) == u',' || localeSeparator) {
        s += '.';
        i += (at(i) == u'.' || at(i) == u',') ? 1 : int(localePoint.size());
        while (isDigit(at(i))) {
            s += char(at(i++));
            ++mantissaDigits;
        }
    }
    // Rejects text with no digits, such as "-" or ".".
    if (mantissaDigits == 0)
        return std::nullopt;
    if (at(i) == u'e' || at(i) == u'E') {
        s += 'e';
        ++i;
        if (at(i) == u'-' || at(i) == u'+')
            s += char(at(i++));
        // An exponent mark must be followed by digits.
        if (!isDigit(at(i)))
            return std::nullopt;
        while (isDigit(at(i)))
            s += char(at(i++));
    }
    if (i != t.size())
        return std::nullopt;
    double value = 0;
    const char* first = s.data();
    // from_chars takes no leading '+', so it is stepped over.
    if (*first == '+')
        ++first;
    const auto res = std::from_chars(first, s.data() + s.size(), value);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace DateSerial
