#pragma once

#include <QString>

// The login session the watchdog belongs to (XDG_SESSION_ID), as logind reports it. The
// watchdog stands down when its session is closing or gone, so it never restarts the main
// program into a logout.
class SessionWatch {
public:
    enum class State { Unknown, Live, Closing, Gone };

    // Reads XDG_SESSION_ID; without it (or without the system bus) every check says Unknown.
    SessionWatch();
    explicit SessionWatch(const QString &sessionId);

    // Asks logind now: Live, Closing ("closing"), Gone (no such session), or Unknown when
    // logind cannot be asked.
    State check() const;
    bool ended() const
    {
        const State s = check();
        return s == State::Closing || s == State::Gone;
    }

private:
    QString m_id;
};
