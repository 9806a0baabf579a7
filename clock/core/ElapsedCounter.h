#pragma once

#include "Clock.h"

// Counts milliseconds on the monotonic clock, so changing the wall clock
// cannot disturb a running stopwatch.
class ElapsedCounter
{
public:
    ElapsedCounter() { Restart(); }
    void Restart() { m_start = Clock::instance().monotonicMsecs(); }
    qint32 Elapsed() const { return qint32(qMin<qint64>(Clock::instance().monotonicMsecs() - m_start, INT32_MAX)); }

private:
    qint64 m_start = 0;
};
