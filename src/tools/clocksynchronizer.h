#pragma once

#include "tools/sntppacket.h"
#include "tools/timedate.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QTimer;
class QUdpSocket;

// Asks a time server for the time over SNTP and sets the system clock from the answer. One per
// program: the synchronizer window and the connect sequence (automatic mode) share it.
//
// A request goes idle → connecting (busy: the name is looked up) → requesting (busy, connected:
// the request is sent) → received (time received) or failed (error: time-out, socket error,
// refusal, cancel). Only a datagram from the asked address and port that passes the checks of
// a unicast client and echoes our transmit time is the answer; others are counted and dropped.
class ClockSynchronizer : public QObject {
    Q_OBJECT
public:
    struct Endpoint {
        QString host;
        quint16 port = 123;
    };
    // "host", "host:port", "[v6]:port" or a bare IPv6 address. Empty when valid, else why not.
    static QString parseServer(const QString &text, Endpoint *endpoint);

    explicit ClockSynchronizer(QObject *parent = nullptr);
    ~ClockSynchronizer() override;

    // Starts a request; ignored while one runs or the clock is being set. `automatic`: the connect
    // sequence's, which sets the clock at once when the answer comes.
    void requestTime(const QString &server, bool automatic);
    // Aborts a running request; false when none ran.
    bool cancel();
    // One second of the time-out timer (the timer calls it; tests call it by hand).
    void timeoutTick();
    void setTimeoutSeconds(int seconds) { m_timeoutSeconds = seconds; }
    int timeoutSeconds() const { return m_timeoutSeconds; }
    // Tests: the time-out timer never starts.
    void setTimerByHand(bool byHand) { m_timerByHand = byHand; }

    // Sets the system clock from the last answer, moving it by the server's offset as it stands
    // now. The system refuses while it keeps its own time: in manual mode `confirmDisableNtp`
    // is asked whether to turn that off first; in automatic mode nothing changes.
    void synchronize();
    std::function<bool()> confirmDisableNtp;

    bool busy() const { return m_busy; }
    bool connected() const { return m_connected; }
    bool timeReceived() const { return m_timeReceived; }
    bool error() const { return m_error; }
    bool automatic() const { return m_automatic; }
    bool settingClock() const { return m_setting; }
    // The program may not exit while a request or a clock setting runs.
    bool exitBlocked() const { return m_busy || m_setting; }
    const QString &serverName() const { return m_serverName; }
    const QHostAddress &serverAddress() const { return m_address; }
    quint16 serverPort() const { return m_port; }
    // Of the last answer: θ and δ in seconds, the server's stratum.
    double offset() const { return m_measurement.offset; }
    double delay() const { return m_measurement.delay; }
    int stratum() const { return m_stratum; }
    // The server's time now (nanoseconds since the Unix epoch, UTC): the answer's, advanced by
    // the time passed since; 0 before the first answer.
    qint64 serverUtcNs() const;
    // The correction of the local clock now, in microseconds.
    qint64 correctionUs() const;
    const QString &status() const { return m_status; }
    // Datagrams dropped during the last request, and why (distinct reasons).
    int droppedReplies() const { return m_dropped; }
    const QStringList &dropReasons() const { return m_dropReasons; }

    // Tests: the local clocks (UTC and monotonic, nanoseconds).
    void setClockSources(std::function<qint64()> utcNs, std::function<qint64()> monotonicNs);
    static qint64 systemUtcNs();
    static qint64 systemMonotonicNs();

signals:
    void statusChanged(const QString &text);
    // Busy, connected, received or error changed: buttons follow.
    void stateChanged();
    void requestFinished(bool answered);
    void synchronizeFinished(bool clockSet);
    // The system clock was moved by us.
    void clockSet();

private:
    void setStatus(const QString &text);
    void fail(const QString &text);
    void lookedUp(int id, const QList<QHostAddress> &addresses, const QString &error);
    void readDatagrams();
    void drop(const QString &reason);
    void answered(const SntpPacket &packet, NtpTime t4, qint64 t4Ns);
    void closeSocket();
    void startSetting();
    void applyTime(bool ntpTurnedOff);
    void finishSetting(bool ok, const QString &text);

    TimeDate *m_timedate;
    QTimer *m_timer;
    QUdpSocket *m_socket = nullptr;
    std::function<qint64()> m_utcNs;
    std::function<qint64()> m_monotonicNs;
    int m_lookupId = -1;
    bool m_timerByHand = false;
    int m_timeoutSeconds = 10;
    int m_ticks = 0;

    bool m_busy = false;
    bool m_connected = false;
    bool m_timeReceived = false;
    bool m_error = false;
    bool m_automatic = false;
    bool m_setting = false;
    QString m_serverName;
    QHostAddress m_address;
    quint16 m_port = 123;
    NtpTime m_t1;
    SntpMeasurement m_measurement;
    int m_stratum = 0;
    qint64 m_serverAtAnswerNs = 0;
    qint64 m_monotonicAtAnswerNs = 0;
    QString m_status;
    int m_dropped = 0;
    QStringList m_dropReasons;
};
