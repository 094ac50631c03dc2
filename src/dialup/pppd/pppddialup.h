#pragma once

#include "dialup/dialupservice.h"
#include "dialup/linkcounters.h"
#include "dialup/pppd/ppppeers.h"

#include <QElapsedTimer>
#include <QSet>
#include <map>
#include <memory>

class QProcess;

// pppd as the dial-up service: the peers in /etc/ppp/peers are the phone book, "pppd call NAME"
// dials, its log drives the states. A pppd started elsewhere (its /run/pppN.pid) is adopted.
class PppdDialupService : public DialupService {
    Q_OBJECT
public:
    explicit PppdDialupService(QObject *parent = nullptr);
    ~PppdDialupService() override;

    // pppd from PATH, /usr/sbin or /sbin; empty when there is none.
    static QString findPppd();
    // True when the peers folder holds at least one peer.
    static bool peersExist();
    // Why a user outside group dip cannot dial.
    static QString dipNotice();
    // The folder with pppN.pid files: /run, or WIREPENNY_PPP_RUN.
    static QString runDir();

    QString backendName() const override { return QStringLiteral("pppd"); }
    QString description() const override;
    bool available() const override { return !m_pppd.isEmpty(); }
    QString notice() const override;

    QStringList entries() override;
    bool readEntry(const QString &name, DialupEntry *entry) override;
    // The peer files belong to root: nothing is written, renamed or deleted.
    bool writeEntry(const QString &, const DialupEntry &) override { return false; }
    bool createEntry(const QString &, const DialupEntry &, const DialupCredentials &) override
    {
        return false;
    }
    bool validateNewName(const QString &) override { return false; }
    bool renameEntry(const QString &, const QString &) override { return false; }
    bool deleteEntry(const QString &) override { return false; }
    // Peer files belong to the system's administrator.
    bool canRenameEntries() const override { return false; }
    bool canDeleteEntries() const override { return false; }
    bool readCredentials(const QString &name, DialupCredentials *credentials) override;
    bool writeCredentials(const QString &, const DialupCredentials &) override { return false; }
    QList<DialupCountry> countries() override { return {}; }
    QList<DialupDevice> devices() override;

    DialStart dial(const QString &entryName) override;
    bool hangUp(DialHandle handle, bool reportStates, int limitMs = kHangUpLimitMs) override;
    HandleState state(DialHandle handle) override;
    QList<ActiveConnection> activeConnections() override;
    bool addresses(DialHandle handle, LinkAddresses *addresses) override;
    bool statistics(DialHandle handle, LinkStatistics *statistics) override;

private:
    struct Link {
        DialHandle handle = 0;
        QString entryName;
        std::unique_ptr<QProcess> process; // ours; null for an adopted pppd
        qint64 pid = 0;                    // adopted pppd
        int state = RasState::ConnectDevice;
        int error = 0;
        bool hangingUp = false;
        QString interfaceName;
        LinkCounters counters;
        QString client;
        QString server;
        quint32 speed = 0;
        qint64 upSinceMs = 0; // wall clock, ms since the epoch
        QByteArray pending;
        QString connectFailure;
    };

    const PppPeer *peer(const QString &name);
    Link *linkOf(DialHandle handle);
    void onOutput(DialHandle handle);
    void onLine(Link &link, const QString &line);
    void onFinished(DialHandle handle, int exitStatus, bool crashed);
    void post(const Link &link, int number, bool error, const QString &text = {});
    void scanAdopted();

    QString m_pppd;
    QString m_version;
    QString m_notice;
    QList<PppPeer> m_peers;
    bool m_peersUnreadable = false;
    QSet<QString> m_reported; // unreadable peer files already named in the dial log
    std::map<DialHandle, Link> m_links;
    DialHandle m_lastHandle = 0;
    QElapsedTimer m_lastScan;
};
