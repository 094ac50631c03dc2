/*
 * ConnectionTariffOwner answers the plan meter's questions by reading the TConnection it wraps,
 * and TConnection derives its start, duration and average speeds from the stored moments and the
 * count of metered seconds. While online, SecondsOnline is the measure. Once offline, the span
 * from the rebuilt start to EndMoment is used instead.
 */
#include "connections/connection.h"

#include "common/secondtick.h"
#include "connections/connections.h"
#include "tariff/tarif.h"

QString ConnectionTariffOwner::Name() const
{
    return m_c.EntryName;
}

QString ConnectionTariffOwner::AssignedPlan() const
{
    return AssignedPlanOf(m_c.EntryName);
}

bool ConnectionTariffOwner::IsOnline() const
{
    return m_c.Online;
}

TDateTime ConnectionTariffOwner::StartMoment() const
{
    return m_c.StartMoment;
}

quint64 ConnectionTariffOwner::TrafficBytes() const
{
    return m_c.TotalBytes();
}

double ConnectionTariffOwner::AverageThroughput() const
{
    return double(m_c.AverageSpeed());
}

void ConnectionTariffOwner::ImpulseCharged()
{
    // With extra safe monitoring every charged impulse rewrites the record of this period.
    if (m_c.Online && m_c.SafeRecording)
        m_c.WriteRecord(1, false);
}

int ConnectionTariffOwner::KeptRecordId() const
{
    return m_c.KeptRecordId();
}

// m_owner is declared before Tariff, so it already exists when its address is passed here. The
// placeholder (empty name) gets a meter with no owner, so no plan meter ever reads it.
TConnection::TConnection(const QString &entryName)
    : EntryName(entryName), ClientIP(QStringLiteral("0.0.0.0")),
      ServerIP(QStringLiteral("0.0.0.0")),
      Tariff(std::make_unique<TTarif>(entryName.isEmpty() ? nullptr : &m_owner)),
      SecondTimer(
          std::make_unique<SecondTicker>(SecondTicker::Connection, [this] { MeterSecond(); }))
{
}

TConnection::~TConnection() = default;

TDateTime TConnection::ConnectionStart() const
{
    if (Online)
        return StartMoment;
    // Offline, the start is rebuilt backwards from the end. For example, an end of 10:00:30 with
    // 30 seconds online gives 10:00:00, whatever StartMoment holds. With no end after the start,
    // StartMoment is used as it stands.
    if (EndMoment > StartMoment)
        return EndMoment - double(SecondsOnline) * dt::kSecond;
    return StartMoment;
}

TDateTime TConnection::CurrentMomentOf() const
{
    return ConnectionStart() + double(SecondsOnline) * dt::kSecond;
}

TDateTime TConnection::OnlineDuration() const
{
    if (Online)
        return double(SecondsOnline) * dt::kSecond;
    return EndMoment - ConnectionStart();
}

qint64 TConnection::OnlineSeconds() const
{
    if (Online)
        return SecondsOnline;
    // Offline, this is the whole milliseconds from the rebuilt start to the end, cut down to
    // seconds: 2500 ms gives 2, and a zero or negative span gives 0.
    const qint64 ms = dt::toMsec(EndMoment) - dt::toMsec(ConnectionStart());
    return ms > 0 ? ms / 1000 : 0;
}

quint64 TConnection::AverageSpeed() const
{
    const qint64 s = OnlineSeconds();
    // Bytes per second over OnlineSeconds, for example 3000 bytes over 4 s gives 750. Under one
    // second gives 0, which also keeps the division away from zero.
    return s < 1 ? 0 : TotalBytes() / quint64(s);
}

quint64 TConnection::AverageSendSpeed() const
{
    const qint64 s = OnlineSeconds();
    return s < 1 ? 0 : BytesSent / quint64(s);
}

quint64 TConnection::AverageReceiveSpeed() const
{
    const qint64 s = OnlineSeconds();
    return s < 1 ? 0 : BytesReceived / quint64(s);
}
