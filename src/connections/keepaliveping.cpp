/*
 * Checks whether a host answers, on a worker thread that leaves the caller's thread free. send()
 * runs at most one check at a time. pingOnce resolves the host to an IPv4 address and tries an
 * ICMP echo over a datagram ICMP socket. When no such socket can be opened or no IPv4 address is
 * found, it tries a TCP connection to port 80 instead. The result comes back through finished,
 * queued to this object's thread.
 */
#include "connections/keepaliveping.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#include <QThread>
#include <array>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
quint16 checksum(const unsigned char *data, size_t size)
{
    quint32 sum = 0;
    // Sums big-endian 16-bit words, with an odd last byte counted as the high byte. For example,
    // words 0xFFFF and 0x0001 sum to 0x10000, fold to 0x0001 and give 0xFFFE.
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += quint32(data[i] << 8 | data[i + 1]);
    if (size % 2)
        sum += quint32(data[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

// -1: no ICMP socket here (not allowed for this user); 0: no answer; 1: answered.
int icmpEcho(const QHostAddress &target, int timeoutMs)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0)
        return -1;
    const int ttl = 64;
    ::setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
    std::array<unsigned char, 8 + 56> packet{};
    packet[0] = ICMP_ECHO;
    packet[7] = 1; // sequence number 1; the kernel sets the identifier
    // The payload bytes hold their own offsets, 8 to 63.
    for (size_t i = 8; i < packet.size(); ++i)
        packet[i] = static_cast<unsigned char>(i);
    const quint16 sum = checksum(packet.data(), packet.size());
    packet[2] = static_cast<unsigned char>(sum >> 8);
    packet[3] = static_cast<unsigned char>(sum & 0xFF);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(target.toIPv4Address());
    int result = 0;
    if (::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr *>(&to),
                 sizeof to) == ssize_t(packet.size())) {
        pollfd p{fd, POLLIN, 0};
        // Any datagram read within the timeout counts as an answer.
        if (::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN)) {
            std::array<unsigned char, 256> reply{};
            result = ::recv(fd, reply.data(), reply.size(), 0) > 0 ? 1 : 0;
        }
    }
    ::close(fd);
    return result;
}
} // namespace

KeepAlivePing::KeepAlivePing(QObject *parent) : QObject(parent)
{
}

KeepAlivePing::~KeepAlivePing()
{
    // The worker uses this object, so it must finish before the object goes.
    if (m_thread)
        m_thread->wait();
}

bool KeepAlivePing::pingOnce(const QString &host, int timeoutMs)
{
    QHostAddress target(host);
    if (target.isNull()) {
        const QHostInfo info = QHostInfo::fromName(host);
        for (const QHostAddress &a : info.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                target = a;
                break;
            }
        }
    }
    if (target.protocol() == QAbstractSocket::IPv4Protocol) {
        const int echo = icmpEcho(target, timeoutMs);
        // An ICMP result, answered or not, is final; only a missing socket falls through to TCP.
        if (echo >= 0)
            return echo == 1;
    }
    QTcpSocket socket;
    socket.connectToHost(host, 80);
    const bool connected = socket.waitForConnected(timeoutMs);
    socket.abort();
    return connected;
}

bool KeepAlivePing::send(const QString &host)
{
    // Returns false while a check is still running.
    if (m_busy.exchange(true))
        return false;
    if (m_thread)
        m_thread->wait(); // the previous one has ended; reap it
    m_thread.reset(QThread::create([this, host] {
        const bool answered = pingOnce(host);
        m_busy = false;
        QMetaObject::invokeMethod(
            this, [this, answered] { emit finished(answered); }, Qt::QueuedConnection);
    }));
    m_thread->start();
    return true;
}
