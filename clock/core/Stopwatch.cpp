#include "Stopwatch.h"

namespace Stopwatch {

namespace {

QString twoDigits(qint64 n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// A number of tenths as "ss.t": at least two digits before the point.
QString secondsText(qint64 tenths)
{
    return twoDigits(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10);
}

// Tenths of a second for a count of milliseconds, halves rounded up.
qint64 roundedTenths(qint64 msecs)
{
    return (msecs + 50) / 100;
}

} // namespace

QString elapsedText(qint32 msecs)
{
    const qint64 t = msecs;
    if (t >= 0 && t < 60000) {
        const qint64 tenths = roundedTenths(t);
        if (tenths == 600)
            return QStringLiteral("01:00.0");
        return QStringLiteral("00:") + secondsText(tenths);
    }

    const qint64 minutes = t / 60000; // both toward zero
    const qint64 rest = t % 60000;
    if (t < 0) {
        // Each part keeps its own sign, rounded away from zero.
        const QString minuteText = minutes < 0 ? QLatin1Char('-') + twoDigits(-minutes) : twoDigits(minutes);
        const QString restText = rest < 0 ? QLatin1Char('-') + secondsText(roundedTenths(-rest)) : secondsText(0);
        return minuteText + QLatin1Char(':') + restText;
    }

    const qint64 tenths = roundedTenths(rest);
    if (tenths < 600)
        return twoDigits(minutes) + QLatin1Char(':') + secondsText(tenths);
    // The seconds rounded up to 60.0.
    if (minutes >= 60 && minutes <= 69)
        return QStringLiteral("1:00:00");
    return twoDigits(minutes + 1) + QStringLiteral(":00.0");
}

} // namespace Stopwatch
