#pragma once

#include "core/system/Clock.h"

// A clock that stands still until the test moves it, installed for the
// lifetime of the object.
class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime &time) : m_time(time) {}

    QDateTime now() const override { return m_time; }
    void set(const QDateTime &time) { m_time = time; }
    void advance(int seconds) { m_time = m_time.addSecs(seconds); }

private:
    QDateTime m_time;
    ScopedClock m_installed{*this};
};
