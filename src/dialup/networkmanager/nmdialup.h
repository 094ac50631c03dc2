/*
 * Declares a dial-up backend that drives NetworkManager over a QDBusConnection. Profiles loaded by
 * object path form the phone book, and dial hands out a DialHandle tracked as a Link. Slots for
 * device, active-connection and property signals update those links and profiles as states change.
 * Profiles live in m_profiles keyed by path, with m_order for phone-book order and m_pathByName
 * mapping names back to paths, so the three must stay in step. Entry creation, editing and
 * credential writes return false here.
 */
#pragma once

#include "dialup/dialupservice.h"
#include "dialup/linkcounters.h"
#include "dialup/networkmanager/nmprofile.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
#include <QVariantMap>
#include <map>

class QDBusMessage;
class QDBusObjectPath;
class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// NetworkManager as the dial-up service, over D-Bus: mobile, PPPoE and ADSL profiles (and metered
// ones) are the phone book, ActivateConnection dials, the device's states drive the dial. All
// calls have short limits, so a hung NetworkManager cannot freeze the program.
class NmDialupService : public DialupService {
    Q_OBJECT
public:
    static const QString kService;

    // `bus` is the system bus (a private one in tests).
    explicit NmDialupService(QDBusConnection bus, QObject *parent = nullptr);
    ~NmDialupService() override;

    QString backendName() const override { return QStringLiteral("NetworkManager"); }
    QString description() const override;
    // Either condition is enough: a non-empty version string counts as available even while
    // m_running is false.
    bool available() const override { return m_running || !m_version.isEmpty(); }
    QString notice() const override;

    QStringList entries() override;
    bool readEntry(const QString &name, DialupEntry *entry) override;
    // Entries are created and edited in nm-connection-editor.
    bool writeEntry(const QString &, const DialupEntry &) override { return false; }
    // Like writeEntry, this ignores its arguments and returns false; the wizard and editor methods
    // below are the only declared routes to new entries.
    bool createEntry(const QString &, const DialupEntry &, const DialupCredentials &) override
    {
        return false;
    }
    bool validateNewName(const QString &name) override;
    bool renameEntry(const QString &oldName, const QString &newName) override;
    bool deleteEntry(const QString &name) override;
    bool readCredentials(const QString &name, DialupCredentials *credentials) override;
    bool writeCredentials(const QString &, const DialupCredentials &) override { return false; }
    // There is no country list for this backend, so callers always get an empty list.
    QList<DialupCountry> countries() override { return {}; }
    QList<DialupDevice> devices() override;

    bool offersNewEntryWizard() const override;
    bool offersEntryEditor() const override;
    bool runNewEntryWizard() override;
    bool runEntryEditor(const QString &name) override;

    DialStart dial(const QString &entryName) override;
    bool hangUp(DialHandle handle, bool reportStates, int limitMs = kHangUpLimitMs) override;
    HandleState state(DialHandle handle) override;
    QList<ActiveConnection> activeConnections() override;
    bool addresses(DialHandle handle, LinkAddresses *addresses) override;
    bool statistics(DialHandle handle, LinkStatistics *statistics) override;

    // nm-connection-editor on PATH; empty when there is none.
    static QString editorPath();
    // How long an unlisted link stays active after NetworkManager left or came back.
    static constexpr int kRelistGraceMs = 10000;

private slots:
    void onNewConnection(const QDBusObjectPath &path);
    void onConnectionRemoved(const QDBusObjectPath &path);
    void onConnectionUpdated(const QDBusMessage &message);
    void onDeviceStateChanged(uint newState, uint oldState, uint reason,
                              const QDBusMessage &message);
    void onActiveStateChanged(uint state, uint reason, const QDBusMessage &message);
    void onPropertiesChanged(const QDBusMessage &message);
    void onServiceRegistered();
    void onServiceUnregistered();

private:
    // Per-handle record of one dial or adopted link: the D-Bus object paths that tie it to its
    // profile, active connection and device, plus its dial state, error and flags for a pending
    // reply, cancellation and failure. baseSent and baseReceived hold counter values recorded as a
    // baseline.
    struct Link {
        DialHandle handle = 0;
        QString entryName;
        QString uuid;
        QString profilePath;
        QString activePath;
        QString devicePath;
        // A new link starts in the OpenPort state until device signals move it on.
        int state = RasState::OpenPort;
        int error = 0;
        bool ours = false;
        bool awaitingReply = false;
        bool cancelled = false;
        bool failed = false;
        bool deviceConnectedSent = false;
        QString ipInterface;
        LinkCounters counters;
        quint64 baseSent = 0;
        quint64 baseReceived = 0;
        // unlistedSinceMs uses -1 as its unset value and is measured against kRelistGraceMs.
        qint64 startMs = 0; // wall clock, ms since the epoch
        qint64 unlistedSinceMs = -1;
    };

    // Each helper takes an explicit limitMs, so every round trip to NetworkManager carries its own
    // timeout. property and properties report success through the optional ok pointer instead of
    // returning a distinguishable empty value.
    QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                      const QVariantList &args, int limitMs) const;
    QVariant property(const QString &path, const QString &interface, const QString &name,
                      int limitMs, bool *ok = nullptr) const;
    QVariantMap properties(const QString &path, const QString &interface, int limitMs,
                           bool *ok = nullptr) const;

    void subscribe();
    bool loadProfiles(int limitMs);
    bool loadProfile(const QString &path, int limitMs);
    void rebuildNames();
    const NmProfile *profileByName(const QString &name) const;
    const NmProfile *profileByUuid(const QString &uuid) const;

    Link *linkOf(DialHandle handle);
    Link *linkOfActive(const QString &activePath);
    void post(const Link &link, int number, bool error, const QString &text = {},
              DialEventKind kind = DialEventKind::Dial);
    // Takes the handle rather than a Link reference, so the reply is matched back to its link
    // through linkOf.
    void onActivateReply(DialHandle handle, QDBusPendingCallWatcher *watcher);
    void linkUp(Link &link);
    void takeBaseline(Link &link, bool resume);
    void linkGone(Link &link);
    void refreshActive();
    bool readCounters(Link &link, quint64 *sent, quint64 *received);
    QString deviceFor(const QString &profilePath);
    bool runEditor(const QStringList &args, bool wantNewEntry);

    bool adoptMeteredProfile(const QString &uuid, const QVariantMap &activeProps);
    void rememberLink(const Link &link) const;
    void forgetLink(const Link &link) const;

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_running = false;
    QString m_version;
    QString m_notice;
    // std::map keeps profiles ordered by object path; m_order separately holds the phone-book
    // order of the entry paths.
    std::map<QString, NmProfile> m_profiles; // by object path
    QStringList m_order;                     // object paths of the entries, phone-book order
    QHash<QString, QString> m_pathByName;
    // Links are keyed by the DialHandle returned from dial, with m_lastHandle holding the last
    // handle given out.
    std::map<DialHandle, Link> m_links;
    DialHandle m_lastHandle = 0;
    bool m_activeDirty = true;
    QElapsedTimer m_sinceRefresh;
    // Both times stay -1 until the matching service event has been seen.
    qint64 m_goneAtMs = -1; // NetworkManager left
    qint64 m_backAtMs = -1; // NetworkManager came back
    int m_profileChanges = 0;
    QStringList m_meteredUuids; // profiles their device reported metered, kept in WPLinks.dat
};
