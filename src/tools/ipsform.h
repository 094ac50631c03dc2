#pragma once

#include <QDialog>
#include <QHostAddress>

class QHostInfo;

class QLabel;
class QPushButton;

// "Info IPs & Hosts": the local host name, the link's local and server addresses and, on
// request, the server's name by a reverse lookup. Made for each opening, modal.
class TIPsForm : public QDialog {
    Q_OBJECT
public:
    struct Link {
        bool online = false;
        QString clientIp;
        QString serverIp;
    };
    explicit TIPsForm(const Link &link, QWidget *parent = nullptr);
    ~TIPsForm() override;

    // Opens the window modally on the link and destroys it afterwards; nothing when one is open.
    static void open(const Link &link, QWidget *parent);
    // Offline: the first address of an interface that is up and not the loopback, IPv4 before
    // a global IPv6 one; empty when there is none.
    static QString firstLocalAddress();

    // The reverse lookup of the server address ("Lookup").
    void lookup();

private Q_SLOTS:
    void hostInfoArrived(const QHostInfo &info);

private:
    void retranslate();
    void lookedUp(int id, const QString &name, bool found);

    Link m_link;
    QLabel *m_hostCaption;
    QLabel *m_localCaption;
    QLabel *m_serverCaption;
    QLabel *m_serverHostCaption;
    QLabel *m_host;
    QLabel *m_local;
    QLabel *m_server;
    QLabel *m_serverHost;
    QPushButton *m_lookup;
    QPushButton *m_ok;
    int m_lookupId = -1;
    bool m_looked = false;
};
