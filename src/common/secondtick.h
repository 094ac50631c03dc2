#pragma once

#include <functional>

class SecondBeat;

// What runs every second shares one timer: the plan's meter, the connection's second, the
// dial-up watch and the display, in that order, all in one wake-up. Each user holds a
// SecondTicker and starts and stops it like a timer of its own. Starting one re-phases the
// shared beat so that its first tick comes one second later, as with a timer of its own; the
// others have that one second stretched once. One beat per thread.
class SecondTicker {
public:
    // The order within one second.
    enum Rank { Plan, Connection, Dialer, Display, Checks };
    // `everySeconds` > 1 ticks on every n-th beat only, counted from the start.
    SecondTicker(Rank rank, std::function<void()> tick, int everySeconds = 1);
    ~SecondTicker();
    SecondTicker(const SecondTicker &) = delete;
    SecondTicker &operator=(const SecondTicker &) = delete;

    void start();
    void stop();
    bool isActive() const { return m_active; }
    Rank rank() const { return m_rank; }

    // Beats of this thread's shared timer so far (tests).
    static long long beats();
    // Whether this thread's shared timer runs (it runs while a ticker is active).
    static bool beating();
    // A shorter beat for tests (1000 by default).
    static void setBeatMs(int ms);

private:
    friend class SecondBeat;
    void beat();

    SecondBeat *m_beat; // the beat of the thread that made it
    Rank m_rank;
    std::function<void()> m_tick;
    int m_every;
    int m_count = 0;
    bool m_active = false;
};
