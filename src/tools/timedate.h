#pragma once

#include <QObject>
#include <QString>
#include <functional>

// The system clock service (org.freedesktop.timedate1 on the system bus). Every call is
// asynchronous; the callback runs on the calling thread's event loop with an empty error text
// on success, else the service's message (a refused authorization, the service missing).
class TimeDate : public QObject {
    Q_OBJECT
public:
    explicit TimeDate(QObject *parent = nullptr);

    struct NtpState {
        bool ntp = false;          // the system keeps its own time (automatic synchronization)
        bool synchronized = false; // and its clock is synchronized now
    };
    using Done = std::function<void(const QString &error)>;

    void readNtp(std::function<void(const NtpState &state, const QString &error)> done);
    void setNtp(bool on, bool interactive, Done done);
    // Moves the clock by `usec` microseconds (relative) or sets it to `usec` since the epoch.
    void setTime(qint64 usec, bool relative, bool interactive, Done done);
};
