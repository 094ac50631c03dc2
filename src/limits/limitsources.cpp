/*
 * Keeps the process-wide limit sources in one static record created on first use. Setters store
 * pointers without taking ownership, and getters read them back. The online connection is asked of
 * the installed function at each call.
 */
#include "limits/limitsources.h"

#include "limits/connectionlimits.h"

namespace {
struct Sources {
    const LimitStatistics *statistics = nullptr;
    LimitWindows *windows = nullptr;
    OnlineConnectionSource online;
};

Sources &sources()
{
    static Sources s;
    return s;
}
} // namespace

// Modes 0 and 1 pick one direction, and any other value adds both, so 300 received and 200 sent
// give 500.
quint64 LimitConnection::TrafficCounter(int mode) const
{
    switch (mode) {
    case 0:
        return BytesReceived();
    case 1:
        return BytesSent();
    default:
        return BytesReceived() + BytesSent();
    }
}

void SetLimitStatistics(const LimitStatistics *statistics)
{
    sources().statistics = statistics;
}

const LimitStatistics &CurrentLimitStatistics()
{
    static const DisplayLimitStatistics fallback;
    return sources().statistics ? *sources().statistics : fallback;
}

void SetLimitWindows(LimitWindows *windows)
{
    sources().windows = windows;
}

LimitWindows *CurrentLimitWindows()
{
    return sources().windows;
}

void SetOnlineConnectionSource(OnlineConnectionSource source)
{
    sources().online = std::move(source);
}

LimitConnection *OnlineLimitConnection()
{
    LimitConnection *c = sources().online ? sources().online() : nullptr;
    return c && c->IsOnline() ? c : nullptr;
}
