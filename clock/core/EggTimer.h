#pragma once

#include <QDateTime>
#include <QString>

// The egg timer's arithmetic. Only times of day in whole seconds enter it:
// the target is the time of day at "Start" plus the duration, and may lie
// past midnight (up to 172,798).
namespace EggTimer {

constexpr int SecondsPerDay = 86400;

// 0 to 86,399 for the three lists' values.
int duration(int hours, int minutes, int seconds);
// Seconds left until the target; one midnight passed is corrected for.
int remaining(int targetTime, int secondsSinceMidnight);
// Nothing left: the egg timer rings.
inline bool timeUp(int remaining)
{
    return remaining <= 0;
}
// What the countdown shows: "1:05:09", "5:09", ":45". Only for remaining > 0.
QString remainingText(int remaining);

// Seconds before the ringing at which the sound output is got ready.
constexpr int PrepareSoundSecs = 3;

// Whole seconds the ringing lasts at least when limited.
constexpr int RingLimitSecs = 30;
// When a ringing that begins now ends by itself: 30 seconds on with the
// limit, otherwise a date so far off it never comes.
QDateTime ringStopTime(const QDateTime& now, bool limited);

// The blink-and-beep cycle of the ringing, one step every 50 ms: "Time's Up"
// is shown with a beep at the start of each cycle, hidden after 250 ms, and
// at the end of the cycle (500 ms) the ringing ends when it was silenced or
// the stop time has passed. A silence therefore takes effect at the end of
// the cycle in progress.
class Ringing
{
public:
    static constexpr int StepMsecs = 50;
    static constexpr int ShownSteps = 5;
    static constexpr int CycleSteps = 10;

    enum class Action {
        None,
        ShowAndBeep, // a cycle begins
        Hide, // half-way through a cycle
        Finish, // the ringing is over; the window returns to idle
    };

    // The first cycle begins at once (ShowAndBeep), unless the ringing was
    // silenced before it began (Finish).
    Action begin(const QDateTime& stopTime);
    // Silenced by the user or by the limit; ends the ringing at the end of
    // the cycle in progress, and is cleared when it ends.
    void silence() { m_silenced = true; }
    bool silenced() const { return m_silenced; }
    // One 50 ms step, with the local date and time in whole seconds.
    Action step(const QDateTime& now);

    int cycles() const { return m_cycles; }
    QDateTime stopTime() const { return m_stopTime; }

private:
    QDateTime m_stopTime;
    int m_step = 0;
    int m_cycles = 0;
    bool m_silenced = false;
};

} // namespace EggTimer
