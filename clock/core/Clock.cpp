#include "Clock.h"

#include <QElapsedTimer>

namespace {
Clock* g_override = nullptr;
}

Clock& Clock::instance()
{
    static SystemClock systemClock;
    return g_override ? *g_override : systemClock;
}

void Clock::setInstance(Clock* clock)
{
    g_override = clock;
}

QDateTime SystemClock::now() const
{
    // Cut to the second as a moment: setting the time of day afresh would
    // pick the first of the two passes through an hour the zone repeats.
    const QDateTime t = QDateTime::currentDateTime();
    return t.addMSecs(-t.time().msec());
}

qint64 SystemClock::monotonicMsecs() const
{
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

int SystemClock::msecsIntoSecond() const
{
    // Zone offsets are whole seconds, so UTC's milliseconds are local ones,
    // and reading them needs no zone look-up.
    return int(QDateTime::currentMSecsSinceEpoch() % 1000);
}
