/*
 * Builds SNTP client requests, parses and checks server replies, and converts between NTP
 * timestamps and Unix nanoseconds. The caller sends request(t1), passes the reply bytes to parse,
 * then calls check with the same t1 before using the originate, receive and transmit stamps;
 * Measure turns the four stamps into an offset and a delay. Because the era is not on the wire,
 * toUnixNs picks the era nearest a reference moment and NtpDifference reads the wrapped 64-bit
 * difference as signed.
 */
#include "tools/sntppacket.h"

#include <cmath>
#include <cstring>

namespace {
// Seconds from 1900-01-01 to 1970-01-01.
constexpr qint64 kUnixEpochInNtp = 2208988800LL;
// The span of one era: 2^32 seconds, where the 32-bit seconds field wraps.
constexpr qint64 kEra = qint64(1) << 32;
constexpr qint64 kNsPerSecond = 1000000000LL;

quint32 readBE32(const uchar *p)
{
    // Big-endian: the first byte is the most significant, as on the wire.
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

void writeBE32(char *p, quint32 v)
{
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}

NtpTime readTimestamp(const uchar *p)
{
    return {readBE32(p), readBE32(p + 4)};
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // Rounds toward negative infinity, so moments before 1970 fall in the right second:
    // floorDiv(-1, 1000000000) is -1, where plain division gives 0.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

NtpTime NtpTime::fromUnixNs(qint64 ns)
{
    const qint64 secs = floorDiv(ns, kNsPerSecond);
    // Floored secs keep the remainder non-negative: ns = -1 gives secs = -1 and rest = 999999999.
    const qint64 rest = ns - secs * kNsPerSecond; // 0 .. 999999999
    // Scales nanoseconds to units of 2^-32 s, truncating; rest is below 1e9, so the shift fits in
    // 64 bits. Example: rest 500000000 gives 2^31.
    const quint64 fraction = (quint64(rest) << 32) / quint64(kNsPerSecond);
    // The mask keeps seconds modulo 2^32, dropping the era.
    return {quint32(quint64(secs + kUnixEpochInNtp) & 0xffffffffu), quint32(fraction)};
}

qint64 NtpTime::toUnixNs(qint64 nearNs) const
{
    const qint64 nearNtp = floorDiv(nearNs, kNsPerSecond) + kUnixEpochInNtp;
    // The era that brings these seconds nearest to the reference.
    const qint64 era = floorDiv(nearNtp - qint64(seconds) + kEra / 2, kEra);
    const qint64 full = qint64(seconds) + era * kEra - kUnixEpochInNtp;
    // Adding 2^31 before the shift rounds to the nearest nanosecond instead of truncating;
    // fraction 2^31 gives exactly 500000000.
    const qint64 nanos = qint64((quint64(fraction) * quint64(kNsPerSecond) + (1ULL << 31)) >> 32);
    return full * kNsPerSecond + nanos;
}

double NtpDifference(NtpTime a, NtpTime b)
{
    // Modular difference of the 64-bit fixed-point values, read as signed.
    const qint64 d = qint64(a.raw() - b.raw());
    return double(d) / 4294967296.0;
}

SntpMeasurement Measure(NtpTime t1, NtpTime t2, NtpTime t3, NtpTime t4)
{
    const double t2t1 = NtpDifference(t2, t1);
    const double t3t4 = NtpDifference(t3, t4);
    const double t4t1 = NtpDifference(t4, t1);
    const double t3t2 = NtpDifference(t3, t2);
    // Offset is the mean of the two one-way differences; delay is the round trip minus the
    // server's hold time. Example: t1=0, t2=5.1, t3=5.2, t4=0.3 give offset (5.1 + 4.9)/2 = 5.0
    // and delay 0.3 - 0.1 = 0.2.
    return {(t2t1 + t3t4) / 2.0, t4t1 - t3t2};
}

QByteArray SntpPacket::request(NtpTime transmit)
{
    // Every other byte stays zero; only the first byte and the transmit stamp at byte 40 are set.
    QByteArray packet(kSize, '\0');
    packet[0] = char(0x23); // LI 0, version 4, mode 3 (client)
    writeBE32(packet.data() + 40, transmit.seconds);
    writeBE32(packet.data() + 44, transmit.fraction);
    return packet;
}

bool SntpPacket::parse(const char *data, qsizetype size)
{
    // Recorded so check answers TooShort instead of judging fields left over from an earlier
    // parse.
    m_complete = size >= kSize;
    if (!m_complete)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(data);
    // The first byte packs leap (2 bits), version (3 bits) and mode (3 bits).
    leap = p[0] >> 6;
    version = (p[0] >> 3) & 7;
    mode = p[0] & 7;
    stratum = p[1];
    referenceId = readBE32(p + 12);
    originate = readTimestamp(p + 24);
    receive = readTimestamp(p + 32);
    transmit = readTimestamp(p + 40);
    return true;
}

SntpPacket::Fault SntpPacket::check(NtpTime t1) const
{
    if (!m_complete)
        return Fault::TooShort;
    if (mode != 4)
        return Fault::NotServerMode;
    if (version < 3 || version > 4)
        return Fault::BadVersion;
    // Tested before the stratum, so a refusal that does not echo our stamp is reported as
    // WrongOriginate.
    if (originate != t1)
        return Fault::WrongOriginate;
    // A refusal carries leap indicator 3 as well; its code matters more.
    if (stratum == 0)
        return Fault::KissOfDeath;
    if (stratum > 15)
        return Fault::BadStratum;
    if (leap == 3)
        return Fault::Unsynchronized;
    if (transmit.isZero())
        return Fault::ZeroTransmit;
    return Fault::None;
}

QString SntpPacket::kissCode() const
{
    QString code;
    // Takes the four reference-id bytes from the most significant down, drops any non-printable
    // byte, then trims surrounding spaces.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((referenceId >> shift) & 0xff);
        if (c >= 0x20 && c < 0x7f)
            code += QLatin1Char(c);
    }
    return code.trimmed();
}

const char *SntpPacket::faultName(Fault fault)
{
    switch (fault) {
    case Fault::None:
        return "valid";
    case Fault::TooShort:
        return "too short";
    case Fault::NotServerMode:
        return "not a server reply";
    case Fault::BadVersion:
        return "unknown version";
    case Fault::WrongOriginate:
        return "not an answer to our request";
    case Fault::KissOfDeath:
        return "refused by the server";
    case Fault::BadStratum:
        return "invalid stratum";
    case Fault::Unsynchronized:
        return "server clock not synchronized";
    case Fault::ZeroTransmit:
        return "no transmit time";
    }
    return "";
}
