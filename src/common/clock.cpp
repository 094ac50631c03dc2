#include "common/clock.h"

#include <QDateTime>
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
    return localFromUtcMs(QDateTime::currentMSecsSinceEpoch());
}

TDateTime Clock::localFromUtcMs(qint64 utcMs)
{
    // 1970-01-01 in the days-since-1899-12-30 reckoning.
    constexpr qint64 kUnixEpochMs = qint64(25569) * 86400000;
    constexpr qint64 kMinuteMs = 60000;
    // The zone's offset is asked for once per UTC minute: the C library looks at the zone file
    // on every local-time conversion, and the time is read several times a second. Zones change
    // their offset on whole minutes, so a daylight-saving change is seen on time and a clock
    // set to another moment reads its own offset; a newly chosen zone shows within a minute.
    struct Kept {
        qint64 from = 0;
        qint64 until = 0;
        qint64 offsetMs = 0;
    };
    thread_local Kept kept;
    if (utcMs < kept.from || utcMs >= kept.until) {
        kept.from = utcMs - ((utcMs % kMinuteMs) + kMinuteMs) % kMinuteMs;
        kept.until = kept.from + kMinuteMs;
        kept.offsetMs =
            qint64(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc()) * 1000;
    }
    return dt::fromMsec(utcMs + kept.offsetMs + kUnixEpochMs);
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
