// Metering of an online period: online time, traffic counters, speeds and the per-second rules.
#include "common/clock.h"
#include "connections/connection.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "connections/dialactions.h"
#include "settings/settings.h"
#include "tariff/tarif.h"

#include <QTimer>
#include <algorithm>

namespace {
qint64 &lastPeriodId()
{
    static qint64 id = 0;
    return id;
}

quint32 clampU32(quint64 v)
{
    return quint32(std::min<quint64>(v, 0xFFFFFFFFu));
}

// Whole seconds from one moment to a later one, cut like a clock.
qint64 wholeSeconds(TDateTime from, TDateTime to)
{
    return (dt::toMsec(to) - dt::toMsec(from)) / 1000;
}

// Bytes moved since the last sample; a counter that went back was restarted by the service.
quint32 delta(quint64 now, quint64 before)
{
    return now >= before ? clampU32(now - before) : 0;
}
} // namespace

void TConnection::StartMetering()
{
    if (IsPlaceholder())
        return;
    auto &hooks = Hooks();
    const TDateTime now = Clock::now();
    Online = true;
    Dialing = false;
    PeriodId = ++lastPeriodId();

    // A connection adopted late starts at its real beginning.
    LinkStatistics st;
    const bool haveStats = hooks.service && Handle && hooks.service->statistics(Handle, &st);
    if (haveStats) {
        StartMoment = now - double(st.connectDurationMs) * dt::kMillisecond;
        SecondsOnline = wholeSeconds(StartMoment, now);
    } else {
        StartMoment = now;
        SecondsOnline = 0;
    }

    LinkAddresses addresses;
    if (hooks.service && Handle && hooks.service->addresses(Handle, &addresses)) {
        ClientIP = addresses.client;
        ServerIP = addresses.server;
    }
    if (haveStats) {
        ConnectSpeed = st.connectSpeed;
        LastSentSample = st.bytesSent;
        LastReceivedSample = st.bytesReceived;
    }
    LastActivity = now;
    MaxSpeed = clampU32(CurrentSpeed());
    MaxSendSpeed = SentPerSecond;
    MaxReceiveSpeed = ReceivedPerSecond;

    if (!Tariff->Running())
        Tariff->Start(StartMoment -
                      Settings().getInt(QStringLiteral("DurataAutentificare")) * dt::kSecond);
    PlayOptionSound(QStringLiteral("IncarcaSunetOnline"), QStringLiteral("FisierSunetOnline"),
                    QStringLiteral("online.wav"));
    AlarmEnabled = false;
    TrafficLimitEnabled = false;

    if (hooks.recomputeStatistics)
        hooks.recomputeStatistics(ConnectionStart());
    if (hooks.applyGraphMode)
        hooks.applyGraphMode();

    IdleDisconnect = Settings().getBool(QStringLiteral("ADInactivitate"));
    IdleMinutes = Settings().getInt(QStringLiteral("VADInactivitate"));
    PingEnabled = Settings().getBool(QStringLiteral("Ping"));
    PingInterval = Settings().getInt(QStringLiteral("PingTimeout"));
    PingAddress = Settings().getString(QStringLiteral("AdresaPing"));
    if (hooks.armRules)
        hooks.armRules(*this);

    SafeRecording = Settings().getBool(QStringLiteral("ContorizareDBSigura"));
    if (SafeRecording)
        WriteRecord(1, true);

    SecondTimerTag = 0;
    if (!hooks.timersByHand)
        SecondTimer->start();
    MeterSecond();
}

void TConnection::StopMetering()
{
    Online = false;
    EndMoment = Clock::now();
    SecondTimer->stop();
    Tariff->Stop(0);
    PlayOptionSound(QStringLiteral("IncarcaSunetOffline"), QStringLiteral("FisierSunetOffline"),
                    QStringLiteral("offline.wav"));
}

void TConnection::MeterSecond()
{
    ++SecondTimerTag;
    if (SecondTimerTag % 2 == 0)
        CheckStillActive();
    if (!Online)
        return;
    auto &hooks = Hooks();
    ++SecondsOnline;
    SampleTraffic();
    if (hooks.trafficDisplay)
        hooks.trafficDisplay(*this);

    if (IdleDisconnect &&
        wholeSeconds(LastActivity, CurrentMomentOf()) >= qint64(IdleMinutes) * 60 && OnIdle)
        OnIdle(*this);
    if (AlarmEnabled && CurrentMomentOf() >= AlarmMoment) {
        AlarmEnabled = false;
        if (OnAlarm)
            OnAlarm(*this);
    }
    if (TrafficLimitEnabled) {
        const quint64 counter = TrafficLimitKind == 0   ? BytesReceived
                                : TrafficLimitKind == 1 ? BytesSent
                                                        : TotalBytes();
        if (counter >= TrafficLimit) {
            TrafficLimitEnabled = false;
            if (OnTrafficLimit)
                OnTrafficLimit(*this);
        }
    }
    // An interval of 0 has no multiples: no ping.
    if (PingEnabled && PingInterval > 0 && OnlineSeconds() % PingInterval == 0 &&
        CurrentSpeed() == 0 && hooks.ping)
        hooks.ping(PingAddress);
    if (OnTick)
        OnTick(*this);
}

void TConnection::SampleTraffic()
{
    LinkStatistics st;
    auto *service = Hooks().service;
    if (!service || !Handle || !service->statistics(Handle, &st))
        return; // counters stay as they are
    BytesSent = st.bytesSent;
    BytesReceived = st.bytesReceived;
    SentPerSecond = delta(BytesSent, LastSentSample);
    ReceivedPerSecond = delta(BytesReceived, LastReceivedSample);
    LastSentSample = BytesSent;
    LastReceivedSample = BytesReceived;
    if (quint64(SentPerSecond) + ReceivedPerSecond > 1024)
        LastActivity = Clock::now();
    MaxSpeed = std::max(MaxSpeed, clampU32(CurrentSpeed()));
    MaxSendSpeed = std::max(MaxSendSpeed, SentPerSecond);
    MaxReceiveSpeed = std::max(MaxReceiveSpeed, ReceivedPerSecond);
}

void TConnection::CheckStillActive()
{
    auto &hooks = Hooks();
    if (!hooks.service || !Online)
        return;
    for (const ActiveConnection &a : hooks.service->activeConnections()) {
        if (a.entryName == EntryName)
            return;
    }
    // The line is gone: record the period as lost; it is not redialed.
    LastState = RasState::Disconnected;
    if (Handle)
        hooks.service->hangUp(Handle, false); // frees what the service still holds for it
    Handle = 0;
    StopMetering();
    WriteRecord(1, !SafeRecording);
    OfflineActions(*this);
    RefreshAfterOffline();
}

void TConnection::ClockChanged()
{
    if (!Online)
        return;
    StartMoment = Clock::now() - OnlineDuration();
    Tariff->Resynchronize();
    if (Hooks().recomputeStatistics)
        Hooks().recomputeStatistics(Clock::now());
}
