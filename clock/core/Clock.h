#pragma once

#include <QDate>
#include <QDateTime>
#include <QtGlobal>

// The one source of time for the whole program. Tests install a fake one,
// so nothing waits for a real second to pass.
class Clock
{
public:
    virtual ~Clock() = default;

    // Local wall-clock date and time, in whole seconds.
    virtual QDateTime now() const = 0;
    // Monotonic milliseconds since an arbitrary start; never goes back.
    virtual qint64 monotonicMsecs() const = 0;
    // Milliseconds past the current wall-clock second, 0 to 999. Clocks that
    // only move in whole seconds may keep the default.
    virtual int msecsIntoSecond() const { return 0; }

    QDate today() const { return now().date(); }
    int secondsSinceMidnight() const { return now().time().msecsSinceStartOfDay() / 1000; }

    static Clock& instance();
    // Replaces the clock for the whole program; nullptr restores the system one.
    // The caller keeps ownership.
    static void setInstance(Clock* clock);
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
    qint64 monotonicMsecs() const override;
    int msecsIntoSecond() const override;
};
