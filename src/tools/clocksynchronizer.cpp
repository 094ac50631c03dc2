/*
 * Runs one SNTP exchange and can then set the system clock from its answer. requestTime parses the
 * server text, starts the one-second time-out timer and looks the name up. lookedUp binds a UDP
 * socket of the address's family, stamps t1 and sends the request. readDatagrams screens each
 * reply, and answered anchors the server's time to the monotonic clock. m_busy covers a request
 * and m_setting covers a clock setting, and requestTime refuses while either is set. synchronize
 * and startSetting go through TimeDate's asynchronous NTP calls to applyTime, and finishSetting
 * ends that path.
 */
#include "tools/clocksynchronizer.h"

#include "common/clock.h"
#include "tools/tooltexts.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <cmath>
#include <ctime>

namespace {
// Joins a timespec's seconds and nanoseconds into one nanosecond count.
constexpr qint64 kNsPerSecond = 1000000000LL;

// Turns a packet fault into the reason text that drop records.
QString faultText(SntpPacket::Fault fault)
{
    return QString::fromLatin1(SntpPacket::faultName(fault));
}
} // namespace

// Returns an empty string on success, and only then writes *endpoint. "[fe80::1]:1234" gives host
// fe80::1 and port 1234. "pool.example:5" has one colon and splits there. "::1" has more than one
// colon, so it is kept whole as the host and the port stays 123. "host:" and "[h]:" fail with
// ID_BAD_PORT.
QString ClockSynchronizer::parseServer(const QString &text, Endpoint *endpoint)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return ClockText("ID_NO_SERVER");
    QString host = s;
    QString port;
    if (s.startsWith(QLatin1Char('['))) {
        const qsizetype close = s.indexOf(QLatin1Char(']'));
        if (close < 0)
            return ClockText("ID_BAD_SERVER").arg(s);
        // Takes the text between the brackets, so "[]" yields an empty host, which the check below
        // rejects.
        host = s.mid(1, close - 1);
        const QString rest = s.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return ClockText("ID_BAD_SERVER").arg(s);
            port = rest.mid(1);
            if (port.isEmpty())
                return ClockText("ID_BAD_PORT");
        }
    } else if (s.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = s.indexOf(QLatin1Char(':'));
        host = s.left(colon);
        port = s.mid(colon + 1);
        if (port.isEmpty())
            return ClockText("ID_BAD_PORT");
    } // more than one colon: a bare IPv6 address
    // Rejects an empty host and any host with a space or a slash before any lookup is tried.
    if (host.isEmpty() || host.contains(QLatin1Char(' ')) || host.contains(QLatin1Char('/')))
        return ClockText("ID_BAD_SERVER").arg(s);
    Endpoint e;
    e.host = host;
    if (!port.isEmpty()) {
        bool ok = false;
        const uint value = port.toUInt(&ok);
        // toUInt fails on signs and letters, and 0 is refused, so only 1 to 65535 passes.
        if (!ok || value < 1 || value > 65535)
            return ClockText("ID_BAD_PORT");
        e.port = quint16(value);
    }
    *endpoint = e;
    return {};
}

// Under a manual Clock the value has millisecond resolution, scaled to nanoseconds. Otherwise it
// is CLOCK_REALTIME.
qint64 ClockSynchronizer::systemUtcNs()
{
    if (Clock::isManual())
        return dt::toQDateTime(Clock::now()).toMSecsSinceEpoch() * 1000000;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

// Measures the time passed since an answer; setting the wall clock does not move it.
qint64 ClockSynchronizer::systemMonotonicNs()
{
    if (Clock::isManual())
        return Clock::monotonicMs() * 1000000;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

// The clock sources start as the system ones; setClockSources can swap them, and every time stamp
// below goes through them.
ClockSynchronizer::ClockSynchronizer(QObject *parent)
    : QObject(parent), m_timedate(new TimeDate(this)), m_timer(new QTimer(this)),
      m_utcNs(&ClockSynchronizer::systemUtcNs), m_monotonicNs(&ClockSynchronizer::systemMonotonicNs)
{
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &ClockSynchronizer::timeoutTick);
}

ClockSynchronizer::~ClockSynchronizer()
{
    // m_lookupId is non-negative only while a lookup is pending, so only that lookup is aborted.
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
}

void ClockSynchronizer::setClockSources(std::function<qint64()> utcNs,
                                        std::function<qint64()> monotonicNs)
{
    m_utcNs = std::move(utcNs);
    m_monotonicNs = std::move(monotonicNs);
}

void ClockSynchronizer::setStatus(const QString &text)
{
    m_status = text;
    emit statusChanged(text);
}

// All per-request state is reset and m_busy is set before parsing, so even a bad server text ends
// through fail with fresh flags and a stateChanged pair.
void ClockSynchronizer::requestTime(const QString &server, bool automatic)
{
    // Silently ignored while busy or setting, so a running exchange's t1 and socket are never
    // replaced.
    if (m_busy || m_setting)
        return;
    m_automatic = automatic;
    m_error = false;
    m_connected = false;
    m_timeReceived = false;
    m_dropped = 0;
    m_dropReasons.clear();
    m_address.clear();
    // Holds the typed text until the parse succeeds and replaces it with the bare host.
    m_serverName = server.trimmed();
    m_busy = true;
    emit stateChanged();

    Endpoint endpoint;
    const QString invalid = parseServer(server, &endpoint);
    if (!invalid.isEmpty()) {
        fail(ClockText("ID_ERROR").arg(invalid));
        return;
    }
    m_serverName = endpoint.host;
    m_port = endpoint.port;
    setStatus(ClockText("ID_CONNECTING_ON").arg(m_serverName));
    m_ticks = 0;
    // In by-hand mode the timer stays stopped and timeoutTick is driven from outside.
    if (!m_timerByHand)
        m_timer->start();
    // Drops any socket left over before the new lookup can create one.
    closeSocket();
    // The answer may come at once (an address literal); the id is known before it is handled.
    m_lookupId = QHostInfo::lookupHost(m_serverName, this, [this](const QHostInfo &info) {
        // The error text is empty on success; lookedUp turns an empty one into "-".
        lookedUp(info.lookupId(), info.addresses(),
                 info.error() == QHostInfo::NoError ? QString() : info.errorString());
    });
}

// A result whose id is not the current one, or that comes after fail or cancel cleared m_busy, is
// ignored. Only the first address is tried.
void ClockSynchronizer::lookedUp(int id, const QList<QHostAddress> &addresses, const QString &error)
{
    if (id != m_lookupId || !m_busy)
        return;
    m_lookupId = -1;
    if (addresses.isEmpty()) {
        fail(ClockText("ID_ERROR")
                 .arg(ClockText("ID_HOST_NOT_FOUND")
                          .arg(m_serverName, error.isEmpty() ? QStringLiteral("-") : error)));
        return;
    }
    m_address = addresses.first();
    m_socket = new QUdpSocket(this);
    const bool v6 = m_address.protocol() == QAbstractSocket::IPv6Protocol;
    // Binds an ephemeral port on the wildcard address of the server's family, so the request can
    // be sent to and answered from that address.
    if (!m_socket->bind(
            v6 ? QHostAddress(QHostAddress::AnyIPv6) : QHostAddress(QHostAddress::AnyIPv4), 0)) {
        fail(ClockText("ID_ERROR").arg(m_socket->errorString()));
        return;
    }
    connect(m_socket, &QUdpSocket::readyRead, this, &ClockSynchronizer::readDatagrams);
    // Acts only while a request runs and the socket exists, so errors after closeSocket do
    // nothing.
    connect(m_socket, &QUdpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_busy && m_socket)
            fail(ClockText("ID_ERROR").arg(m_socket->errorString()));
    });
    // IPv6 addresses are bracketed so the port stays readable, e.g. "[::1]:123".
    const QString where = v6 ? QStringLiteral("[%1]:%2").arg(m_address.toString()).arg(m_port)
                             : QStringLiteral("%1:%2").arg(m_address.toString()).arg(m_port);
    setStatus(ClockText("ID_CONNECTED_ON").arg(where));
    m_connected = true;
    emit stateChanged();
    setStatus(ClockText("ID_REQUESTING_TIME"));
    // t1 is read just before the packet is built. The same m_t1 is later handed to packet.check
    // and to Measure as the originate time.
    m_t1 = NtpTime::fromUnixNs(m_utcNs());
    const QByteArray request = SntpPacket::request(m_t1);
    // A short or failed write ends the request as a failure.
    if (m_socket->writeDatagram(request, m_address, m_port) != request.size())
        fail(ClockText("ID_ERROR").arg(m_socket->errorString()));
}

void ClockSynchronizer::readDatagrams()
{
    // m_socket is tested on each pass because fail and answered close it from inside this loop.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        // Reads at most twice the packet size of each datagram.
        const QNetworkDatagram datagram = m_socket->receiveDatagram(SntpPacket::kSize * 2);
        // t4 is read right after receipt, before any checks, so checking time does not enter the
        // delay.
        const qint64 t4Ns = m_utcNs();
        if (!m_busy)
            return;
        QHostAddress sender = datagram.senderAddress();
        // TolerantConversion lets an IPv4-mapped IPv6 sender match an IPv4 server. For IPv6 a
        // second try copies the server's scope id onto the sender before comparing.
        bool sameAddress = sender.isEqual(m_address, QHostAddress::TolerantConversion);
        if (!sameAddress && m_address.protocol() == QAbstractSocket::IPv6Protocol) {
            sender.setScopeId(m_address.scopeId());
            sameAddress = sender == m_address;
        }
        if (!sameAddress || datagram.senderPort() != m_port) {
            drop(ClockText("ID_WRONG_SENDER"));
            continue;
        }
        const QByteArray data = datagram.data();
        SntpPacket packet;
        packet.parse(data.constData(), data.size());
        const SntpPacket::Fault fault = packet.check(m_t1);
        // A kiss-of-death reply ends the request at once. Every other fault only drops that
        // datagram and keeps waiting until the time-out.
        if (fault == SntpPacket::Fault::KissOfDeath) {
            fail(ClockText("ID_ERROR").arg(ClockText("ID_KISS").arg(packet.kissCode())));
            return;
        }
        if (fault != SntpPacket::Fault::None) {
            drop(faultText(fault));
            continue;
        }
        // The first acceptable reply ends the loop; anything still queued is discarded when
        // answered closes the socket.
        answered(packet, NtpTime::fromUnixNs(t4Ns), t4Ns);
        return;
    }
}

// Every dropped datagram is counted, but each reason is recorded once: three wrong-sender replies
// give m_dropped 3 and a single reason.
void ClockSynchronizer::drop(const QString &reason)
{
    ++m_dropped;
    if (!m_dropReasons.contains(reason))
        m_dropReasons.append(reason);
}

// The timer and socket go first, so no late tick or datagram acts on a finished request. With t4Ns
// 1000e9 ns and an offset of 0.25 s, m_serverAtAnswerNs is 1000.25e9. The monotonic stamp taken
// next lets serverUtcNs advance that value later. In automatic mode, setting the clock follows
// requestFinished.
void ClockSynchronizer::answered(const SntpPacket &packet, NtpTime t4, qint64 t4Ns)
{
    m_timer->stop();
    closeSocket();
    m_measurement = Measure(m_t1, packet.receive, packet.transmit, t4);
    m_stratum = packet.stratum;
    m_serverAtAnswerNs = t4Ns + qint64(std::llround(m_measurement.offset * 1e9));
    m_monotonicAtAnswerNs = m_monotonicNs();
    m_timeReceived = true;
    m_busy = false;
    setStatus(ClockText("ID_TIME_RECEIVED"));
    emit stateChanged();
    emit requestFinished(true);
    if (m_automatic)
        startSetting();
}

void ClockSynchronizer::timeoutTick()
{
    if (!m_busy)
        return;
    // With the default 10 seconds, the tenth tick after requestTime fails the request.
    if (++m_ticks < m_timeoutSeconds)
        return;
    // The dropped count and its distinct reasons are appended, so a time-out caused by rejected
    // replies says why.
    QString text = ClockText("ID_TIMEOUT").arg(m_timeoutSeconds);
    if (m_dropped > 0)
        text += QLatin1Char(' ') + ClockCount("ID_DROPPED", m_dropped)
                                       .arg(m_dropped)
                                       .arg(m_dropReasons.join(QStringLiteral(", ")));
    fail(text);
}

// Every failed or aborted request ends here. It can run before any lookup or socket exists, hence
// the guarded abort and closeSocket.
void ClockSynchronizer::fail(const QString &text)
{
    m_timer->stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    closeSocket();
    m_error = true;
    m_busy = false;
    setStatus(text);
    emit stateChanged();
    emit requestFinished(false);
}

// Routes through fail, so listeners see the same stateChanged and requestFinished(false) as on any
// failure.
bool ClockSynchronizer::cancel()
{
    if (!m_busy)
        return false;
    fail(ClockText("ID_SYNC_ABORTED"));
    return true;
}

// Disconnects from this first so nothing queued reaches us. deleteLater is used because
// closeSocket can run inside the socket's own readyRead or errorOccurred handling.
void ClockSynchronizer::closeSocket()
{
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->close();
    m_socket->deleteLater();
    m_socket = nullptr;
}

// Advances the anchored server time by monotonic time passed. An anchor of 1000.25e9 ns and 2e9 ns
// passed give 1002.25e9, whatever the wall clock did meanwhile.
qint64 ClockSynchronizer::serverUtcNs() const
{
    if (m_serverAtAnswerNs == 0)
        return 0;
    return m_serverAtAnswerNs + (m_monotonicNs() - m_monotonicAtAnswerNs);
}

// Server now minus local now, rounded half away from zero: 1500 ns gives 2 µs, -1500 ns gives -2
// µs and 1499 ns gives 1 µs.
qint64 ClockSynchronizer::correctionUs() const
{
    if (!m_timeReceived && m_serverAtAnswerNs == 0)
        return 0;
    const qint64 ns = serverUtcNs() - m_utcNs();
    return ns >= 0 ? (ns + 500) / 1000 : -((-ns + 500) / 1000);
}

// Only the user's click reaches this method.
void ClockSynchronizer::synchronize()
{
    // The user's own click, also on the answer to an automatic request: asked, not automatic.
    if (!m_setting)
        m_automatic = false;
    startSetting();
}

// Needs a received answer and ignores a second call while setting. With NTP off the time is
// applied directly. With NTP on, an automatic run stops; otherwise confirmDisableNtp must exist
// and return true before NTP is turned off and the time applied.
void ClockSynchronizer::startSetting()
{
    if (!m_timeReceived) {
        setStatus(ClockText("ID_PRESS_FIRST_REQUEST_TIME"));
        emit synchronizeFinished(false);
        return;
    }
    if (m_setting)
        return;
    m_setting = true;
    emit stateChanged();
    m_timedate->readNtp([this](const TimeDate::NtpState &state, const QString &error) {
        if (!error.isEmpty()) {
            finishSetting(false, ClockText("ID_ERROR").arg(error));
            return;
        }
        if (!state.ntp) {
            applyTime(false);
            return;
        }
        // The service refuses to set the clock while it keeps its own time.
        if (m_automatic) {
            finishSetting(false, ClockText("ID_NTP_ON_AUTO"));
            return;
        }
        if (!confirmDisableNtp || !confirmDisableNtp()) {
            finishSetting(false, ClockText("ID_CLOCK_NOT_CHANGED"));
            return;
        }
        m_timedate->setNtp(false, true, [this](const QString &error) {
            if (!error.isEmpty())
                finishSetting(false, ClockText("ID_ERROR").arg(error));
            else
                applyTime(true);
        });
    });
}

void ClockSynchronizer::applyTime(bool ntpTurnedOff)
{
    // correctionUs is computed when this call is made, after the asynchronous NTP steps, so time
    // spent in them is already included.
    m_timedate->setTime(correctionUs(), true, !m_automatic,
                        [this, ntpTurnedOff](const QString &error) {
                            if (error.isEmpty()) {
                                finishSetting(true, ClockText("ID_TIME_CORRECTED"));
                                return;
                            }
                            QString text = ClockText("ID_ERROR").arg(error);
                            // When NTP was turned off for this attempt and setting the time then
                            // fails, the message adds that NTP stays off.
                            if (ntpTurnedOff)
                                text += QLatin1Char(' ') + ClockText("ID_NTP_LEFT_OFF");
                            finishSetting(false, text);
                        });
}

// m_setting is cleared before any signal, so handlers see a settled state and may start a new
// request. clockSet is emitted only on success and before synchronizeFinished.
void ClockSynchronizer::finishSetting(bool ok, const QString &text)
{
    m_setting = false;
    setStatus(text);
    emit stateChanged();
    if (ok)
        emit clockSet();
    emit synchronizeFinished(ok);
}
