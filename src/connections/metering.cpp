// Metering of an online period: online time, traffic counters, speeds and the per-second rules.
#include "common/clock.h"
#include "common/secondtick.h"
#include "connections/connection.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "connections/connectiontexts.h"
#include "connections/dialactions.h"
#include "settings/settings.h"
#include "tariff/tarif.h"
#include "tariff/tariftexts.h"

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

void TConnection::ResetPeriodValues()
{
    PeriodId = ++lastPeriodId();
    StartMoment = 0;
    EndMoment = 0;
    SecondsOnline = 0;
    ConnectSpeed = 0;
    LastSentSample = 0;
    LastReceivedSample = 0;
    SentPerSecond = 0;
    ReceivedPerSecond = 0;
    BytesSent = 0;
    BytesReceived = 0;
    LastActivity = 0;
    MaxSpeed = 0;
    MaxSendSpeed = 0;
    MaxReceiveSpeed = 0;
    ClientIP = QStringLiteral("0.0.0.0");
    ServerIP = QStringLiteral("0.0.0.0");
    Tariff->ClearMeter();
}

void TConnection::StartMetering()
{
    if (IsPlaceholder())
        return;
    auto &hooks = Hooks();
    const TDateTime now = Clock::now();
    // A dial started by this program cleared the period's values when it began; an adopted
    // connection starts from nothing here.
    const bool adopted = !Dialing;
    if (adopted)
        ResetPeriodValues();
    Online = true;
    Dialing = false;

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
    // Idleness is measured on the connection's own counted clock.
    LastActivity = CurrentMomentOf();
    // The maxima belong to this period alone.
    MaxSpeed = 0;
    MaxSendSpeed = 0;
    MaxReceiveSpeed = 0;

    TDateTime planStart =
        StartMoment - Settings().getInt(QStringLiteral("DurataAutentificare")) * dt::kSecond;
    // The record an earlier run left at its exit for this same link goes on from where it was.
    const TDateTime continued = adopted ? continueExitRecord(planStart) : 0;
    if (continued != 0)
        planStart = continued;
    if (!Tariff->Running())
        Tariff->Start(planStart);
    if (!Tariff->Running())
        reportPlanNotLoaded();
    PlayOptionSound(QStringLiteral("IncarcaSunetOnline"), QStringLiteral("FisierSunetOnline"),
                    QStringLiteral("online.wav"));
    AlarmEnabled = false;
    AlarmRelative = false;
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
        WriteRecord(1, continued == 0);

    SecondTimerTag = 0;
    if (!hooks.timersByHand)
        SecondTimer->start();
    MeterSecond();
}

void TConnection::reportPlanNotLoaded()
{
    // Metering goes on without a price: the record gets the connection's own moments, duration
    // and traffic with cost 0. A balloon, so the dial and the connect sequence are not held up.
    auto &hooks = Hooks();
    if (!hooks.balloon)
        return;
    const QString plan = Tariff->PlanName().isEmpty() ? QStringLiteral("(?)") : Tariff->PlanName();
    hooks.balloon(BalloonKind::Error,
                  FillFormat(QStringLiteral("%s: %s"), {ConnText("ID_TARIFF_PLAN"), EntryName}),
                  TariffTexts::invalidPlanMessage(plan).split(QLatin1Char('\n')), 10, true);
}

void TConnection::StopMetering()
{
    const bool wasOnline = Online;
    Online = false;
    EndMoment = Clock::now();
    SecondTimer->stop();
    Tariff->Stop(0);
    // An answered call that never came online ends without the offline sound.
    if (wasOnline)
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
    // Inactivity, scheduled time and scheduled traffic: the limit rules' own checks.
    if (hooks.connectionChecks)
        hooks.connectionChecks(*this);
    if (!Online)
        return; // a rule ended the connection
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
        LastActivity = CurrentMomentOf();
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
    EndLostLine();
}

void TConnection::EndLostLine()
{
    auto &hooks = Hooks();
    LastState = RasState::Disconnected;
    if (Handle && hooks.service)
        hooks.service->hangUp(Handle, false); // frees what the service still holds for it
    Handle = 0;
    StopMetering();
    WriteRecord(1, false); // the record kept for this period, else a new one
    OfflineActions(*this);
    RefreshAfterOffline();
}

void TConnection::ClockChanged()
{
    if (!Online)
        return;
    // Moments on the connection's counted clock move with it: the last activity, and a
    // deadline set as a span from its arming. A deadline set as a time of day stays.
    const TDateTime before = StartMoment;
    StartMoment = Clock::now() - OnlineDuration();
    const TDateTime shift = StartMoment - before;
    LastActivity += shift;
    if (AlarmRelative)
        AlarmMoment += shift;
    Tariff->Resynchronize();
    if (Hooks().recomputeStatistics)
        Hooks().recomputeStatistics(Clock::now());
}
