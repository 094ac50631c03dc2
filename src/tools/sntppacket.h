#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// An NTP timestamp: seconds since 1900-01-01 00:00 UTC modulo 2^32 (the era is not sent) and
// a binary fraction of a second.
struct NtpTime {
    quint32 seconds = 0;
    quint32 fraction = 0;

    quint64 raw() const { return (quint64(seconds) << 32) | fraction; }
    bool isZero() const { return seconds == 0 && fraction == 0; }
    bool operator==(const NtpTime &) const = default;

    // From nanoseconds since the Unix epoch (any era).
    static NtpTime fromUnixNs(qint64 ns);
    // Back to nanoseconds since the Unix epoch, in the era that puts it nearest to `nearNs`.
    qint64 toUnixNs(qint64 nearNs) const;
};

// a - b in seconds. Both are taken in the era that makes them nearest each other, so the
// difference is right across an era boundary as long as it is under 68 years.
double NtpDifference(NtpTime a, NtpTime b);

// What one exchange gives: the local clock's offset θ (positive when the local clock is behind
// the server) and the round-trip delay δ, both in seconds.
struct SntpMeasurement {
    double offset = 0;
    double delay = 0;
};
SntpMeasurement Measure(NtpTime t1, NtpTime t2, NtpTime t3, NtpTime t4);

// One SNTP datagram (48 bytes without extensions).
class SntpPacket {
public:
    static constexpr int kSize = 48;

    // Why a datagram is not taken as the answer to our request.
    enum class Fault {
        None,
        TooShort,
        NotServerMode,  // mode other than 4 (server)
        BadVersion,     // version other than 3 or 4
        WrongOriginate, // does not echo our transmit timestamp: not an answer to our request
        KissOfDeath,    // stratum 0: the server refuses (its code is in the reference id)
        BadStratum,     // above 15
        Unsynchronized, // leap indicator 3: the server's clock is not set
        ZeroTransmit,
    };

    // Client request: leap indicator 0, version 4, mode 3, `transmit` written as the transmit
    // timestamp (the server echoes it as the originate timestamp).
    static QByteArray request(NtpTime transmit);
    // False when the datagram is shorter than a packet.
    bool parse(const char *data, qsizetype size);

    // The answer checks of a unicast client against the request sent at `t1`.
    Fault check(NtpTime t1) const;
    // The kiss code (four ASCII letters, e.g. "RATE"), for a stratum 0 packet.
    QString kissCode() const;
    // English words for a fault, for messages and the command line.
    static const char *faultName(Fault fault);

    int leap = 0;
    int version = 0;
    int mode = 0;
    int stratum = 0;
    quint32 referenceId = 0;
    NtpTime originate; // T1 as the server saw it in our request
    NtpTime receive;   // T2
    NtpTime transmit;  // T3

private:
    bool m_complete = false;
};
