#pragma once

#include "common/datetime.h"
#include "dialup/dialupservice.h"
#include "tariff/tariffenv.h"

#include <QString>
#include <functional>
#include <memory>

class SecondTicker;
class TTarif;
class TConnection;

// The plan meter's view of its connection.
class ConnectionTariffOwner : public TariffOwner {
public:
    explicit ConnectionTariffOwner(TConnection &c) : m_c(c) {}
    QString Name() const override;
    QString AssignedPlan() const override;
    bool IsOnline() const override;
    TDateTime StartMoment() const override;
    quint64 TrafficBytes() const override;
    double AverageThroughput() const override;
    void ImpulseCharged() override;
    int KeptRecordId() const override;

private:
    TConnection &m_c;
};

// One phone-book entry as the program tracks it: its dial state, its online period with the
// traffic counters and speeds, the rules armed on it and the plan that prices it. Byte counters
// are 64-bit, so a long connection never wraps.
class TConnection {
public:
    using Event = std::function<void(TConnection &)>;

    // A connection without a name is the placeholder that lookups return when they find
    // nothing: no plan, nothing online or dialing.
    explicit TConnection(const QString &entryName = {});
    ~TConnection();
    TConnection(const TConnection &) = delete;
    TConnection &operator=(const TConnection &) = delete;

    bool IsPlaceholder() const { return EntryName.isEmpty(); }

    // Derived values.
    TDateTime ConnectionStart() const;
    TDateTime CurrentMomentOf() const;
    TDateTime OnlineDuration() const;
    qint64 OnlineSeconds() const;
    quint64 TotalBytes() const { return BytesSent + BytesReceived; }
    quint64 CurrentSpeed() const { return quint64(SentPerSecond) + ReceivedPerSecond; }
    quint64 AverageSpeed() const;
    quint64 AverageSendSpeed() const;
    quint64 AverageReceiveSpeed() const;

    // Everything that belongs to one online period back to its rest value (counters, speeds and
    // their maxima, moments, addresses, the plan meter's figures), and a new period number. Runs
    // when a dial starts and before an adopted connection is metered.
    void ResetPeriodValues();

    // Metering of an online period.
    void StartMetering();
    void StopMetering();
    // The second timer's work; tests call it by hand after moving the clock.
    void MeterSecond();
    void SampleTraffic();
    // Ends the online period when the service no longer lists the entry (line lost).
    void CheckStillActive();
    // The end of a lost line: recorded with reason 1, the offline actions, the display refreshed.
    void EndLostLine();
    void ClockChanged();
    // Writes the connection's record: a new one, or the one remembered for this online period.
    void WriteRecord(int reason, bool newRecord);
    // This online period's record when the table already counts it (safe recording, or a record
    // continued at adoption): its "ID", or minus its slot while it waits beside the table to be
    // written; 0 when none. The period sums take it as the record to leave out.
    int KeptRecordId() const;

    QString EntryName;
    DialHandle Handle = 0;
    int LastState = 0;
    bool Dialing = false;
    bool DeviceConnected = false;
    bool Online = false;
    int DialAttempts = 0;
    TDateTime StartMoment = 0;
    TDateTime EndMoment = 0;
    qint64 SecondsOnline = 0;
    bool SafeRecording = false;
    quint32 ConnectSpeed = 0;
    quint64 LastSentSample = 0;
    quint64 LastReceivedSample = 0;
    quint32 SentPerSecond = 0;
    quint32 ReceivedPerSecond = 0;
    quint64 BytesSent = 0;
    quint64 BytesReceived = 0;
    TDateTime LastActivity = 0;
    quint32 MaxSpeed = 0;
    quint32 MaxSendSpeed = 0;
    quint32 MaxReceiveSpeed = 0;
    QString ClientIP;
    QString ServerIP;

    bool IdleDisconnect = false;
    int IdleMinutes = 0;
    Event OnIdle;
    bool AlarmEnabled = false;
    TDateTime AlarmMoment = 0;
    // The deadline was set as a span from its arming ("After ..."): a clock change moves it.
    bool AlarmRelative = false;
    Event OnAlarm;
    bool TrafficLimitEnabled = false;
    quint8 TrafficLimitKind = 0; // 0 received, 1 sent, 2 both
    quint64 TrafficLimit = 0;
    Event OnTrafficLimit;
    bool PingEnabled = false;
    int PingInterval = 0;
    QString PingAddress;
    Event OnTick;

    // Counts the second timer's ticks; the line check runs on every second one.
    qint64 SecondTimerTag = 0;
    // Which online period this is, so the record writer never rewrites another one's record.
    qint64 PeriodId = 0;

private:
    // An adopted link whose newest record is the one an earlier run left at its exit while this
    // same link was up: that record is continued. Returns its connect moment, or 0.
    TDateTime continueExitRecord(TDateTime planStart);
    void reportPlanNotLoaded();

    ConnectionTariffOwner m_owner{*this};

public:
    std::unique_ptr<TTarif> Tariff;
    std::unique_ptr<SecondTicker> SecondTimer;
};

// The "ID" of the record the writer inserted last; -1 before the first insert.
int RememberedRecordId();
// True when the writer's last record is in the table or waits to be written to it.
bool RememberedRecordKept();
void ForgetRememberedRecord();
