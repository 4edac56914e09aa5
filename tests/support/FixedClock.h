#pragma once

#include "core/system/Clock.h"

// A clock that stands still until the test moves it, installed for the
// lifetime of the object.
class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime &time) : m_time(time), m_previous(InstallClock(this)) {}
    ~FixedClock() override { InstallClock(m_previous); }
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;

    QDateTime now() const override { return m_time; }
    void set(const QDateTime &time) { m_time = time; }
    void advance(int seconds) { m_time = m_time.addSecs(seconds); }

private:
    QDateTime m_time;
    Clock *m_previous;
};
