/*
 * Computes the egg timer's countdown from whole seconds of the day, with at most one midnight
 * crossed. It formats the remaining time for display. Ringing is a step machine: begin() arms it
 * with a stop time, then step() is called every 50 ms. Each cycle shows and beeps, hides half-way,
 * and at its end finishes or starts again. silence() takes effect only at that end.
 */
#include "EggTimer.h"

namespace EggTimer {

int duration(int hours, int minutes, int seconds)
{
    return hours * 3600 + minutes * 60 + seconds;
}

int remaining(int targetTime, int secondsSinceMidnight)
{
    int r = targetTime - secondsSinceMidnight;
    // Target 90000 (01:00 tomorrow), now 00:30 (1800): r is 88200, which is one day too many, so
    // 1800.
    if (r >= SecondsPerDay)
        r -= SecondsPerDay;
    return r;
}

QString remainingText(int remaining)
{
    const int h = remaining / 3600;
    const int m = (remaining - 3600 * h) / 60;
    const int s = remaining - 3600 * h - 60 * m;
    auto two = [](int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
    if (h != 0)
        return QString::number(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
    if (m != 0)
        return QString::number(m) + QLatin1Char(':') + two(s);
    // 3909 gives "1:05:09"; 45 gives ":45".
    return QLatin1Char(':') + QString::number(s);
}

QDateTime ringStopTime(const QDateTime& now, bool limited)
{
    if (limited)
        return now.addSecs(RingLimitSecs);
    return QDateTime(QDate(2099, 12, 31), QTime(0, 0, 0));
}

Ringing::Action Ringing::begin(const QDateTime& stopTime)
{
    m_stopTime = stopTime;
    m_step = 0;
    m_cycles = 0;
    // A silence that came before the ringing ends it at once and is cleared.
    if (m_silenced) {
        m_silenced = false;
        return Action::Finish;
    }
    m_cycles = 1;
    return Action::ShowAndBeep;
}

Ringing::Action Ringing::step(const QDateTime& now)
{
    ++m_step;
    // Step 5 hides; steps 6 to 9 do nothing; step 10 closes the cycle.
    if (m_step == ShownSteps)
        return Action::Hide;
    if (m_step < CycleSteps)
        return Action::None;
    // The end of a cycle: the limit is tested with whole seconds.
    if (now > m_stopTime)
        m_silenced = true;
    if (m_silenced) {
        m_silenced = false;
        return Action::Finish;
    }
    m_step = 0;
    ++m_cycles;
    return Action::ShowAndBeep;
}

} // namespace EggTimer
