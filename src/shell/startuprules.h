#pragma once

#include "common/datetime.h"

#include <QtGlobal>

// The first-run trigger: from the first activation of the program, a tick a second; a tick
// counts while nothing but the main window (or the online status window) is on screen, so the
// wizard never opens over another window. The third counted tick fires once.
class FirstRunTrigger {
public:
    // The first activation starts it; later activations change nothing.
    void activated();
    bool running() const { return m_running; }
    // True exactly once, on the third counted tick; the trigger then stops.
    bool tick(int visibleWindows, bool mainWindowVisible, bool onlineStatusVisible);

private:
    bool m_started = false;
    bool m_running = false;
    int m_counted = 0;
};

// Tells a moved wall clock from time that passed: our stand-in for the system's time-change
// message. A jump is a difference of more than two seconds between how far the wall clock and
// the monotonic clock moved since the last check.
class ClockJumpWatch {
public:
    ClockJumpWatch();
    bool check();

private:
    TDateTime m_wall;
    qint64 m_mono;
};
