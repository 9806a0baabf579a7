#pragma once

#include "Clock.h"

// A clock that only moves when told to. Installs itself for its lifetime.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(const QDateTime& start = QDateTime(QDate(2009, 1, 11), QTime(13, 0, 0)))
        : m_now(start)
    {
        Clock::setInstance(this);
    }
    ~FakeClock() override { Clock::setInstance(nullptr); }

    QDateTime now() const override { return m_now; }
    qint64 monotonicMsecs() const override { return m_msecs; }
    int msecsIntoSecond() const override { return int(m_msecs % 1000); }

    void set(const QDateTime& t) { m_now = t; }
    // Moves both the wall clock and the monotonic counter; the wall clock
    // only shows whole seconds.
    void advanceMsecs(qint64 ms)
    {
        const qint64 before = m_msecs / 1000;
        m_msecs += ms;
        m_now = m_now.addSecs(m_msecs / 1000 - before);
    }
    void advanceSecs(int s) { advanceMsecs(qint64(s) * 1000); }

private:
    QDateTime m_now;
    qint64 m_msecs = 0;
};
