#pragma once

#include "common/secondtick.h"
#include "dialup/dialupservice.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class TConnection;
class TConnections;

// The dialing logic behind the dialing window: dialing and redialing with the retry rules, the
// reaction to the service's state events, hang-up and its record, the dial-second counter and
// the watch ticker that runs the plug-and-play checks and adopts connections dialed elsewhere.
// The window shows what this holds (buttons, seconds, log) and forwards its commands here.
class TDialer : public QObject {
    Q_OBJECT
public:
    TDialer(TConnections &list, DialupService &service, QObject *parent = nullptr);
    ~TDialer() override;

    // The window tells whether it is visible and which entry is selected; DialTarget reads it.
    void SetWindowVisible(bool visible);
    bool WindowVisible() const { return m_windowVisible; }
    void SetSelectedName(const QString &name) { m_selected = name; }
    const QString &SelectedName() const { return m_selected; }

    // Reads the entry, checks its device (a warning, the entry editor, then an error when it
    // still has no modem) and gives its canonical phone number. Dialing is not prevented.
    QString EntryCheck(const QString &name);

    // Commands of the window.
    void ConnectCommand();
    void DisconnectCommand();
    void AutoConnect();
    void ResetDialButtons();

    void Dial(TConnection &c);
    // reason -1 is the default: 2 for an online connection.
    void HangUp(TConnection &c, bool reportStates, int reason = -1);
    void Redial(TConnection &c, bool hangUpFirst);

    void StateEvent(const DialStateEvent &event);
    // The dial-second counter; its timer calls it while a dial is under way.
    void ConnectTimerTick();
    // The watch ticker, every second from the end of start-up.
    void WatchTick();
    void StartWatchTicker();
    qint64 WatchTag() const { return m_watchTag; }

    // What the window shows.
    bool ConnectEnabled() const { return m_connectEnabled; }
    bool DisconnectEnabled() const { return m_disconnectEnabled; }
    QString ConnectCaption() const { return m_connectCaption; }
    bool SecondsVisible() const { return m_secondsVisible; }
    int DialSeconds() const { return m_dialSeconds; }
    bool ConnectTimerOn() const { return m_connectTimerOn; }
    void StopConnectTimer();
    void ResetDialSeconds();
    QString SecondsText() const;
    const QString &Log() const { return m_log; }
    // Appends to the dial log (a line ends with its own line break).
    void appendLog(const QString &text);

    // One step of the redial wait (100 ms); by default it runs the event loop for that long.
    // Tests replace it to move the manual clock instead.
    void SetRedialWaitStep(std::function<void()> step) { m_waitStep = std::move(step); }

signals:
    void logAppended(const QString &text);
    void buttonsChanged();
    // The Properties command (also after a rejected password).
    void propertiesRequested();
    // A connection came online: the window stops its counter and hides.
    void hideRequested();

private:
    void setConnectTimer(bool on);
    static QString eventPrefix(DialEventKind kind);

    TConnections &m_list;
    DialupService &m_service;
    bool m_windowVisible = false;
    QString m_selected;
    bool m_connectEnabled = true;
    bool m_disconnectEnabled = false;
    QString m_connectCaption;
    bool m_secondsVisible = false;
    int m_dialSeconds = 0;
    bool m_connectTimerOn = false;
    QString m_log;
    QTimer m_connectTimer;
    SecondTicker m_ticker;
    qint64 m_watchTag = 0;
    std::function<void()> m_waitStep;
};
