/*
 * Applies ShieldPolicy's start rules in one method that each tick calls with the current time;
 * every decision rests on members carried from tick to tick.
 */
#include "watchdog/shieldpolicy.h"

#include <algorithm>

bool ShieldPolicy::tick(qint64 now, bool mainAnswers, bool startEnded)
{
    ++m_ticks;
    if (mainAnswers) {
        if (m_upSince < 0)
            m_upSince = now;
        if (m_started && m_answeredAt < 0)
            m_answeredAt = now;
        if (now - m_upSince >= kHealthyMs) {
            m_wait = kTickMs;
            m_started = false;
        }
        return false;
    }
    // Any tick without an answer restarts the count toward kHealthyMs.
    m_upSince = -1;
    // The first check comes on the third tick.
    if (m_ticks < 3)
        return false;
    if (m_started) {
        if (m_answeredAt < 0 && now - m_startedAt < kAnswerMs && !startEnded)
            return false; // still starting
        const bool failed = m_answeredAt < 0 || m_answeredAt - m_startedAt > kAnswerMs ||
                            now - m_startedAt < kShortLifeMs;
        m_started = false;
        if (failed) {
            // Doubling from 2000 ms gives 4000, 8000, 16000 and 32000, then 60000 in place of
            // 64000; the wait counts from this tick.
            m_wait = std::min(m_wait * 2, kMaxWaitMs);
            m_notBefore = now + m_wait;
        }
    }
    if (now < m_notBefore)
        return false;
    m_started = true;
    m_startedAt = now;
    m_answeredAt = -1;
    return true;
}
