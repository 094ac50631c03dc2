#include "common/clock.h"

#include <QElapsedTimer>

#include <cmath>

namespace {
struct ManualState {
    bool active = false;
    qint64 wallMs = 0;
    qint64 monoMs = 0;
};

ManualState &state()
{
    static ManualState s;
    return s;
}
} // namespace

TDateTime Clock::now()
{
    if (state().active)
        return dt::fromMsec(state().wallMs);
    return dt::fromQDateTime(QDateTime::currentDateTime());
}

qint64 Clock::monotonicMs()
{
    if (state().active)
        return state().monoMs;
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void Clock::setManual(TDateTime now)
{
    auto &s = state();
    s.active = true;
    s.wallMs = dt::toMsec(now);
}

void Clock::advance(double seconds)
{
    const auto ms = std::llround(seconds * 1000.0);
    state().wallMs += ms;
    state().monoMs += ms;
}

void Clock::setWallClock(TDateTime now)
{
    state().wallMs = dt::toMsec(now);
}

void Clock::useSystem()
{
    state() = ManualState{};
}

bool Clock::isManual()
{
    return state().active;
}
