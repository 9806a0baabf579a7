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

    // The monotonic moment of the last Restart, to carry a count over.
    qint64 start() const { return m_start; }
    void setStart(qint64 monotonicMsecs) { m_start = monotonicMsecs; }

private:
    qint64 m_start = 0;
};
