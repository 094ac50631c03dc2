#pragma once

#include <QtGlobal>

// When the watchdog starts the main program. Ticked every 2 s with the moment (milliseconds of
// a monotonic clock) and whether the main program answers:
// - nothing happens before the third tick;
// - a missing program is started, unless a start is still under way (less than 10 s old, not
//   answered yet and its process still there);
// - a start that did not answer within 10 s, or whose program was gone again within 30 s,
//   doubles the wait before the next start (2 s, 4 s, ... up to 60 s);
// - a program that has been up for 60 s brings the wait back to 2 s.
class ShieldPolicy {
public:
    static constexpr qint64 kTickMs = 2000;
    static constexpr qint64 kAnswerMs = 10000;
    static constexpr qint64 kShortLifeMs = 30000;
    static constexpr qint64 kMaxWaitMs = 60000;
    static constexpr qint64 kHealthyMs = 60000;

    // True when the program should be started now. `startEnded`: the process of the last
    // start has ended (it may have answered and gone between two ticks).
    bool tick(qint64 nowMs, bool mainAnswers, bool startEnded = false);

    qint64 waitMs() const { return m_wait; }
    int ticks() const { return m_ticks; }

private:
    int m_ticks = 0;
    qint64 m_wait = kTickMs;
    bool m_started = false; // a start of ours whose outcome is not judged yet
    qint64 m_startedAt = 0;
    qint64 m_answeredAt = -1; // when that start first answered (-1 not yet)
    qint64 m_upSince = -1;    // since when the program answers without a break
    qint64 m_notBefore = 0;   // earliest next start
};
