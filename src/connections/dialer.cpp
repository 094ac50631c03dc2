/*
 * TDialer drives dialing for the connection targeted by the dial window and keeps the button state
 * and the log that the window shows. Dial starts a call through DialupService. StateEvent then
 * follows the service's state events: it starts metering and the connected actions, and decides on
 * redial or hang-up after a failure. The one-second connect timer counts the dial seconds and can
 * force a redial. WatchTick, fed by a shared second ticker, runs the periodic plan and entry
 * checks and adopts a connection that came online without this dialer. The constructor installs
 * the hangUp and dialWindowOnline hooks and the dial-window selection callback, and the destructor
 * removes them. Button changes are signalled through buttonsChanged, and log text through
 * logAppended.
 */
#include "connections/dialer.h"

#include "common/clock.h"
#include "common/format.h"
#include "common/messagebox.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "connections/connectiontexts.h"
#include "connections/dialactions.h"
#include "settings/settings.h"
#include "tariff/tarif.h"

#include <QEventLoop>
#include <algorithm>

namespace {
int intOption(const char *name)
{
    return Settings().getInt(QString::fromLatin1(name));
}

bool boolOption(const char *name)
{
    return Settings().getBool(QString::fromLatin1(name));
}
} // namespace

TDialer::TDialer(TConnections &list, DialupService &service, QObject *parent)
    : QObject(parent), m_list(list), m_service(service), m_connectCaption(ConnText("ID_CONNECT")),
      m_ticker(SecondTicker::Dialer, [this] { WatchTick(); })
{
    m_connectTimer.setInterval(1000);
    connect(&m_connectTimer, &QTimer::timeout, this, &TDialer::ConnectTimerTick);
    connect(&m_service, &DialupService::stateEvent, this, &TDialer::StateEvent);
    connect(&m_service, &DialupService::logLine, this,
            [this](const QString &text) { appendLog(text + QLatin1Char('\n')); });
    // The log opens with a line describing the service, followed by its notice when it has one.
    appendLog(DialupServiceLine(m_service) + QLatin1Char('\n'));
    if (!m_service.notice().isEmpty())
        appendLog(m_service.notice() + QLatin1Char('\n'));
    // The default wait step runs a local event loop for 100 ms, so the window keeps working during
    // the reconnect pause. Redial counts its delay in these 100 ms steps.
    m_waitStep = [] {
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // The selection is reported only while the window is visible; otherwise nullopt is returned.
    SetDialWindowSelection([this]() -> std::optional<QString> {
        if (m_windowVisible)
            return m_selected;
        return std::nullopt;
    });
    auto &hooks = Hooks();
    hooks.hangUp = [this](TConnection &c, bool report, int reason) { HangUp(c, report, reason); };
    hooks.dialWindowOnline = [this] {
        StopConnectTimer();
        emit hideRequested();
    };
}

// The hooks and the selection callback are cleared so that no callback reaches this object after
// it is gone.
TDialer::~TDialer()
{
    SetDialWindowSelection({});
    Hooks().hangUp = nullptr;
    Hooks().dialWindowOnline = nullptr;
}

void TDialer::SetWindowVisible(bool visible)
{
    m_windowVisible = visible;
}

// Returns the entry's canonical number. An entry that is dialed without a modem device gets a
// warning and the entry editor, and is then read again. If it still has no modem device, an error
// is shown, but the number is returned all the same.
QString TDialer::EntryCheck(const QString &name)
{
    DialupEntry entry;
    m_service.readEntry(name, &entry);
    const QString phone = entry.canonicalNumber();
    // A metered link that is not dialed (a hotspot) needs no modem.
    if (IsModemType(entry.deviceType) || !entry.dialUp)
        return phone;
    MsgWarning(FillFormat(ConnText("ID_CONN_HAS_NO_MODEM"), {name}));
    m_service.runEntryEditor(name);
    entry = DialupEntry{};
    m_service.readEntry(name, &entry);
    if (!IsModemType(entry.deviceType))
        MsgError(FillFormat(ConnText("ID_CONN_NOT_CONFIGURED"), {name}));
    return entry.canonicalNumber();
}

void TDialer::appendLog(const QString &text)
{
    m_log += text;
    emit logAppended(text);
}

// m_connectTimerOn records the on state even when Hooks().timersByHand keeps the QTimer stopped.
void TDialer::setConnectTimer(bool on)
{
    m_connectTimerOn = on;
    if (on && !Hooks().timersByHand)
        m_connectTimer.start();
    else
        m_connectTimer.stop();
}

void TDialer::StopConnectTimer()
{
    setConnectTimer(false);
}

void TDialer::ResetDialSeconds()
{
    m_dialSeconds = 0;
    emit buttonsChanged();
}

QString TDialer::SecondsText() const
{
    return QString::number(m_dialSeconds) + QLatin1Char(' ') + ConnText("ID_SECONDS");
}

void TDialer::ResetDialButtons()
{
    m_connectEnabled = true;
    m_connectCaption = ConnText("ID_CONNECT");
    m_disconnectEnabled = false;
    DialTarget().DialAttempts = 0;
    m_secondsVisible = false;
    emit buttonsChanged();
}

void TDialer::AutoConnect()
{
    if (!IsDialing() && boolOption("ConectareAutomata"))
        ConnectCommand();
}

// Attempts restart from zero. A target already dialing is hung up and redialed after the delay.
// Otherwise the Connect button becomes Reconnect and a new dial starts.
void TDialer::ConnectCommand()
{
    m_disconnectEnabled = true;
    TConnection &c = DialTarget();
    c.DialAttempts = 0;
    if (c.Dialing) {
        Redial(c, true);
        return;
    }
    m_connectCaption = ConnText("ID_RECONNECT");
    emit buttonsChanged();
    Dial(c);
}

void TDialer::DisconnectCommand()
{
    HangUp(DialTarget(), true, -1);
    ResetDialButtons();
}

// An online or placeholder connection is left alone. The attempt count is raised before the log
// line, so the first attempt logs "#1".
void TDialer::Dial(TConnection &c)
{
    if (c.Online || c.IsPlaceholder())
        return;
    m_dialSeconds = 0;
    m_secondsVisible = true;
    setConnectTimer(true);
    ++c.DialAttempts;
    appendLog(QStringLiteral("\n#") + QString::number(c.DialAttempts) + QStringLiteral("  ") +
              FillFormat(ConnText("ID_START_CONNECTING_ON_AT"),
                         {c.EntryName, FormatDateAndTime(Clock::now())}) +
              QLatin1Char('\n'));
    c.Handle = 0;
    // Handle 0 and state Disconnected mark a fresh attempt, before the service assigns a handle.
    c.LastState = RasState::Disconnected;
    // A new call: nothing of the previous online period may reach this one's record or meter.
    c.ResetPeriodValues();
    c.Dialing = true;
    c.DeviceConnected = false;
    if (Hooks().updateMenuImages)
        Hooks().updateMenuImages();
    PlayOptionSound(QStringLiteral("IncarcaSunetLaConectare"),
                    QStringLiteral("FisierSunetLaConectare"), QStringLiteral("connect.wav"));
    emit buttonsChanged();

    const DialStart start = m_service.dial(c.EntryName);
    if (!start.ok()) {
        // The connection stays in the dialing state until it is hung up or redialed.
        appendLog(QStringLiteral("Dialling Failed - ") + start.errorText + QLatin1Char('\n'));
        if (Hooks().beep)
            Hooks().beep();
        ResetDialButtons();
        return;
    }
    c.Handle = start.handle;
}

// Stops both the dial-seconds timer and the connection's own second timer. A nonzero handle is
// hung up through the service, within kHangUpLimitMs, and then cleared.
void TDialer::HangUp(TConnection &c, bool reportStates, int reason)
{
    m_dialSeconds = 0;
    m_secondsVisible = false;
    setConnectTimer(false);
    c.SecondTimer->stop();
    if (c.Handle != 0) {
        m_service.hangUp(c.Handle, reportStates, DialupService::kHangUpLimitMs);
        c.Handle = 0;
    }
    if (c.Dialing) {
        if (c.DeviceConnected) {
            // An answered call that never came online is recorded as failed, with its cost.
            c.StopMetering();
            c.WriteRecord(0, true);
        } else {
            PlayOptionSound(QStringLiteral("IncarcaSunetLaDeconectare"),
                            QStringLiteral("FisierSunetLaDeconectare"),
                            QStringLiteral("disconnect.wav"));
        }
    }
    if (c.Online) {
        c.StopMetering();
        // A reason below zero is written as 2.
        c.WriteRecord(reason < 0 ? 2 : reason, false); // the period's kept record, else new
        OfflineActions(c);
    }
    c.Dialing = false;
    c.DeviceConnected = false;
    RefreshAfterOffline();
    emit buttonsChanged();
}

// The buttons stay disabled during the wait. The loop is a do-while, so it waits at least one
// step: a delay of 0 waits 100 ms, and a delay of 250 waits three steps, or 300 ms.
void TDialer::Redial(TConnection &c, bool hangUpFirst)
{
    m_connectEnabled = false;
    m_disconnectEnabled = false;
    emit buttonsChanged();
    if (hangUpFirst)
        HangUp(c, false, -1);
    // The wait runs the event loop; the list may be reloaded meanwhile, so find the
    // connection again afterwards.
    const QString name = c.EntryName;
    const int delay = intOption("DelayReconectare");
    int waited = 0;
    do {
        m_waitStep();
        waited += 100;
    } while (waited < delay);
    m_connectEnabled = true;
    m_disconnectEnabled = true;
    emit buttonsChanged();
    TConnection &again = m_list.FindByName(name);
    if (again.Dialing || again.Online)
        return; // something else has dialed it during the wait
    // Dial does nothing when the entry found again is a placeholder.
    Dial(again);
}

QString TDialer::eventPrefix(DialEventKind kind)
{
    switch (kind) {
    case DialEventKind::Dial:
        return QStringLiteral("Dial: ");
    case DialEventKind::Status:
        return QStringLiteral("Status: ");
    case DialEventKind::HangUp:
        return QStringLiteral("Hangup: ");
    }
    return {};
}

// Events always act on the dial target, and a state equal to the last one recorded is ignored. The
// connected state starts metering and the connected actions. DeviceConnected starts the tariff
// early. States from 601 to 800, PasswordExpired and Disconnected end the attempt. Such an end
// leads to a hang-up, a redial, or, on an authentication failure, a warning followed by the
// properties window.
void TDialer::StateEvent(const DialStateEvent &event)
{
    TConnection &c = DialTarget();
    const int s = event.number;
    if (s == c.LastState)
        return;
    // A late event of an attempt already hung up must not steer the current one.
    if (event.handle != 0 && c.Handle != 0 && event.handle != c.Handle)
        return;
    appendLog(eventPrefix(event.kind) + event.text + QStringLiteral(" (") + QString::number(s) +
              QStringLiteral(")\n"));
    if (c.Dialing) {
        if (s == RasState::Connected) {
            c.LastState = s; // re-entry through the connect actions sees it as handled
            c.StartMetering();
            ConnectedActions(CurrentConnection());
        } else {
            if (s == RasState::DeviceConnected) {
                c.DeviceConnected = true;
                // The update callback is removed while the call is still authenticating;
                // ConnectedActions sets it again once the connection is online.
                c.Tariff->SetOnUpdate({});
                // The tariff is started back-dated by DurataAutentificare seconds: with 30, it is
                // started 30 seconds before now.
                c.Tariff->Start(Clock::now() - intOption("DurataAutentificare") * dt::kSecond);
            }
            if ((s > 600 && s <= 800) || s == RasState::PasswordExpired ||
                s == RasState::Disconnected) {
                c.LastState = s;
                if (s == RasError::AuthenticationFailed) {
                    HangUp(c, false, -1);
                    ResetDialButtons();
                    MsgWarning(ConnText("ID_INVALID_USR_OR_PSWD"));
                    emit propertiesRequested();
                } else if (boolOption("AutoReconectare") &&
                           c.DialAttempts <= intOption("NrRetryuriConectare")) {
                    Redial(c, true);
                } else {
                    HangUp(c, false, -1);
                    ResetDialButtons();
                }
            }
        }
    }
    // DialTarget() is called anew because the handlers above run the event loop, during which the
    // list may be reloaded and c may no longer refer to the target.
    DialTarget().LastState = s;
}

void TDialer::ConnectTimerTick()
{
    ++m_dialSeconds;
    emit buttonsChanged();
    // After VAutoReconectareXSec dial seconds with no device answer, the call is redialed. The
    // hang-up and the new dial both set the seconds back to 0.
    if (boolOption("AutoReconectareXSec") && m_dialSeconds >= intOption("VAutoReconectareXSec") &&
        !DialTarget().DeviceConnected)
        Redial(DialTarget(), true);
}

void TDialer::StartWatchTicker()
{
    // Under Hooks().timersByHand the ticker is never started, so WatchTick has to be called from
    // outside.
    if (!Hooks().timersByHand)
        m_ticker.start();
}

void TDialer::WatchTick()
{
    // m_watchTag counts ticks. With an interval of 5, each check runs on ticks 5, 10, 15 and so
    // on.
    ++m_watchTag;
    if (boolOption("PlugAndPlayEngine")) {
        // An interval of 0 has no multiples: the check is skipped.
        const int plans = intOption("CheckConnectionsInterval");
        if (boolOption("CheckConnections") && plans > 0 && m_watchTag % plans == 0)
            m_list.CheckPlanAssignments();
        const int entries = intOption("CheckNewOrLostConnectionsInterval");
        if (boolOption("CheckNewOrLostConnections") && entries > 0 && m_watchTag % entries == 0)
            m_list.CheckNewOrLostConnections();
    }
    // Only while nothing is online does the dialer look for a connection opened without it.
    if (IsOnline())
        return;
    // The first active connection the list holds: others (a wired link) have no plan.
    const QList<ActiveConnection> active = m_service.activeConnections();
    // Takes the first active connection whose name matches an entry in the list; active
    // connections with no matching entry are passed over.
    const auto held =
        std::find_if(active.cbegin(), active.cend(), [this](const ActiveConnection &a) {
            return !m_list.FindByName(a.entryName).IsPlaceholder();
        });
    if (held == active.cend())
        return;
    TConnection &c = m_list.FindByName(held->entryName);
    // Our own dial belongs to the state events: a state read here would make the handler drop
    // the same state as a repeat (device connected, then no record of a failed call).
    if (c.Dialing)
        return;
    // The adopted connection takes the service's handle and current state. Metering and the
    // connected actions start only when that state is Connected and the connection is not yet
    // online.
    c.Handle = held->handle;
    const HandleState state = m_service.state(c.Handle);
    c.LastState = state.state;
    if (state.state == RasState::Connected && !c.Online) {
        c.StartMetering();
        ConnectedActions(c);
    }
}
