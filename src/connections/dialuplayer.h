#pragma once

#include "dialup/dialupservice.h"
#include "shell/shellconnections.h"

#include <QObject>
#include <memory>

class DialupService;
class KeepAlivePing;
class TConnectForm;
class TConnections;
class TDialer;

// The dial-up layer as the program creates it at start-up, in the place of the dialing window:
// the dial-up service, the connection list, the dialer with its window, the keep-alive ping.
// It answers the shell's questions about connections. The shell fills in the remaining
// Hooks() (tray balloons, main window, connection table) as its pieces come to exist.
class DialupLayer : public ShellConnections {
public:
    // `service` null: the backend chosen by CreateDialupService().
    explicit DialupLayer(std::unique_ptr<DialupService> service = {});
    ~DialupLayer() override;

    // False when the system offers no dial-up service: the user was told (ID_NO_RAS) and the
    // program should end.
    bool available() const { return m_available; }
    // The watch ticker runs from the end of start-up.
    void startWatchTicker();

    DialupService &service() { return *m_service; }
    TConnections &list() { return *m_list; }
    TDialer &dialer() { return *m_dialer; }
    TConnectForm &form() { return *m_form; }

    // ShellConnections
    bool listReady() const override;
    int count() const override;
    QString name(int index) const override;
    bool isOnline() const override;
    bool isDialing() const override;
    bool isEntryOnline(int index) const override;
    bool isEntryDialing(int index) const override;
    void showDialWindow(int index) override;
    void hangUp() override;
    void cancelDialing() override;
    QString dialStatus() const override;
    void stopMeteringAndRecord() override;

private:
    std::unique_ptr<DialupService> m_service;
    std::unique_ptr<TConnections> m_list;
    std::unique_ptr<TDialer> m_dialer;
    std::unique_ptr<TConnectForm> m_form;
    std::unique_ptr<KeepAlivePing> m_ping;
    bool m_available = false;
};
