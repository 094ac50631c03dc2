/*
 * A UDP time server for ClockSynchronizer tests. serve stamps each request's arrival on its
 * shifted clock, then answers with a 48-byte reply after holdMs through a single-shot timer. The
 * public fields steer the header, timing and faults, and requests and lastRequest record what
 * arrived. WaitFor runs the event loop so those timers and socket reads happen while a test waits.
 */
#pragma once

#include "tools/clocksynchronizer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <functional>
#include <memory>

// A time server on 127.0.0.1 (port chosen by the system) whose clock runs `offsetNs` ahead of
// the local one, holding each request `holdMs` before answering. `shape` can spoil the reply;
// `forgeFirst` sends a look-alike reply from another port before the real one.
class FakeSntpServer : public QObject {
public:
    FakeSntpServer()
    {
        // Port 0 lets the system choose, and port() reads the choice back.
        m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        m_forger.bind(QHostAddress(QHostAddress::LocalHost), 0);
        connect(&m_socket, &QUdpSocket::readyRead, this, &FakeSntpServer::serve);
    }

    quint16 port() const { return m_socket.localPort(); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

    qint64 offsetNs = 0;
    int holdMs = 0;
    bool silent = false;
    bool forgeFirst = false;
    int stratum = 2;
    int leap = 0;
    int version = 4;
    int mode = 4;
    std::function<void(QByteArray &reply)> shape;
    std::function<qint64()> nowNs = &ClockSynchronizer::systemUtcNs;
    int requests = 0;
    QByteArray lastRequest;

    static void put(QByteArray &packet, int offset, NtpTime t)
    {
        for (int i = 0; i < 4; ++i) {
            // Big-endian, most significant byte first: seconds at offset, fraction four bytes
            // later.
            packet[offset + i] = char(t.seconds >> (24 - 8 * i));
            packet[offset + 4 + i] = char(t.fraction >> (24 - 8 * i));
        }
    }

private:
    void serve()
    {
        while (m_socket.hasPendingDatagrams()) {
            const QNetworkDatagram request = m_socket.receiveDatagram();
            // Receive time on the server clock, taken before the hold.
            const qint64 t2Ns = nowNs() + offsetNs;
            ++requests;
            lastRequest = request.data();
            // Short datagrams are counted and kept but not answered.
            if (silent || lastRequest.size() < 48)
                continue;
            const QHostAddress to = request.senderAddress();
            const quint16 toPort = request.senderPort();
            auto reply = [this, t2Ns, to, toPort,
                          originate = lastRequest.mid(40, 8)](QUdpSocket &from, qint64 skew) {
                QByteArray r(48, '\0');
                // leap in bits 7 to 6, version in bits 5 to 3, mode in bits 2 to 0.
                r[0] = char((leap << 6) | (version << 3) | mode);
                r[1] = char(stratum);
                r.replace(24, 8, originate);
                put(r, 32, NtpTime::fromUnixNs(t2Ns + skew));
                // Transmit time is taken when the reply is sent, so it trails the receive time by
                // about holdMs.
                put(r, 40, NtpTime::fromUnixNs(nowNs() + offsetNs + skew));
                if (shape)
                    shape(r);
                from.writeDatagram(r, to, toPort);
            };
            if (forgeFirst)
                reply(m_forger, qint64(3600) * 1000000000); // an hour off
            QTimer::singleShot(holdMs, this, [this, reply] { reply(m_socket, 0); });
        }
    }

    QUdpSocket m_socket;
    QUdpSocket m_forger;
};

inline bool WaitFor(const std::function<bool()> &done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents waits at most 20 ms, and the short sleep keeps the loop from spinning.
        QThread::msleep(2);
    }
    return true;
}
