/*
 * Two startup rules: a trigger that fires once after three qualifying ticks, armed by the first
 * activation, and a watch that compares how far the wall clock and the monotonic clock moved
 * between calls, to spot a changed clock.
 */
#include "shell/startuprules.h"

#include "common/clock.h"

#include <cmath>

void FirstRunTrigger::activated()
{
    if (m_started)
        return;
    m_started = true;
    m_running = true;
}

bool FirstRunTrigger::tick(int visibleWindows, bool mainWindowVisible, bool onlineStatusVisible)
{
    if (!m_running)
        return false;
    const bool counts =
        visibleWindows == 0 || (visibleWindows == 1 && mainWindowVisible) || onlineStatusVisible;
    // Ticks that do not count leave the tally as it is, so the three counted ticks need not be
    // consecutive.
    if (counts && ++m_counted >= 3) {
        m_running = false;
        return true;
    }
    return false;
}

ClockJumpWatch::ClockJumpWatch() : m_wall(Clock::now()), m_mono(Clock::monotonicMs())
{
}

bool ClockJumpWatch::check()
{
    const TDateTime wall = Clock::now();
    const qint64 mono = Clock::monotonicMs();
    const double wallMs = (wall - m_wall) * 86400000.0;
    const double monoMs = double(mono - m_mono);
    m_wall = wall;
    m_mono = mono;
    return std::abs(wallMs - monoMs) > 2000.0;
}
