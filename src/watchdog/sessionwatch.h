#pragma once

#include <QString>

// The login session the watchdog belongs to (XDG_SESSION_ID), as logind reports it. The
// watchdog stands down when its session is closing or gone, so it never restarts the main
// program into a logout.
//
// logind keeps a record of every session in /run/systemd/sessions/ID (KEY=VALUE lines, what
// sd-login's sd_session_get_state() reads). One small read per check keeps the watchdog free of
// a bus connection and its libraries for its whole life.
class SessionWatch {
public:
    enum class State { Unknown, Live, Closing, Gone };

    // Reads XDG_SESSION_ID; without it every check says Unknown.
    SessionWatch();
    // `recordFolder`: where logind keeps its session records (tests pass their own).
    explicit SessionWatch(const QString &sessionId,
                          const QString &recordFolder = QStringLiteral("/run/systemd/sessions"));

    // Live, Closing (STATE=closing), Gone (logind runs and has no record of the session), or
    // Unknown: no session id, an id that is no logind id, or no logind on this machine.
    State check() const;
    bool ended() const
    {
        const State s = check();
        return s == State::Closing || s == State::Gone;
    }

private:
    QString m_id;
    QString m_folder;
};
