#pragma once

#include "dialup/dialupservice.h"
#include "dialup/simulated/simphonebook.h"

#include <QHash>
#include <QTimer>
#include <map>
#include <vector>

class SimControlServer;

// A dial-up service without a telephone line: its own phone book, two devices, and dials that
// walk the remote-access states with realistic delays or fail as the entry's outcome list says.
// Time comes from Clock's monotonic reading. On the system clock a timer wakes the service only
// when a dial's next state is due (an idle or connected line costs no wake-ups; traffic is
// counted when it is read); on a manual clock it polls every tickInterval() ms. Tests switch the
// timer off and call tick() after moving the manual clock.
class SimulatedDialupService : public DialupService {
    Q_OBJECT
public:
    // An empty path means the phone book in the settings folder.
    explicit SimulatedDialupService(const QString &phoneBookPath = {}, QObject *parent = nullptr);
    ~SimulatedDialupService() override;

    static QString defaultPhoneBookPath();

    QString backendName() const override { return QStringLiteral("simulator"); }
    QString description() const override { return QStringLiteral("simulated modem line"); }
    bool available() const override { return true; }
    bool usesOwnEntryForms() const override { return true; }

    QStringList entries() override;
    bool readEntry(const QString &name, DialupEntry *entry) override;
    bool writeEntry(const QString &name, const DialupEntry &entry) override;
    bool createEntry(const QString &name, const DialupEntry &entry,
                     const DialupCredentials &credentials) override;
    bool validateNewName(const QString &name) override;
    bool renameEntry(const QString &oldName, const QString &newName) override;
    bool deleteEntry(const QString &name) override;
    bool readCredentials(const QString &name, DialupCredentials *credentials) override;
    bool writeCredentials(const QString &name, const DialupCredentials &credentials) override;
    QList<DialupCountry> countries() override;
    QList<DialupDevice> devices() override;

    DialStart dial(const QString &entryName) override;
    bool hangUp(DialHandle handle, bool reportStates, int limitMs = kHangUpLimitMs) override;
    HandleState state(DialHandle handle) override;
    QList<ActiveConnection> activeConnections() override;
    bool addresses(DialHandle handle, LinkAddresses *addresses) override;
    bool statistics(DialHandle handle, LinkStatistics *statistics) override;

    // Runs every step that is due by now and brings the traffic counters up to date.
    void tick();
    // 0 stops the automatic timer (tests drive tick() by hand). Default 100 ms: the polling
    // period on a manual clock and the shortest wait between two wake-ups.
    void setTickInterval(int ms);
    int tickInterval() const { return m_tickMs; }

    // Outside control: the arguments after "sim". Returns the one-line answer; *ok false for
    // an error.
    QString control(const QStringList &args, bool *ok);
    // Serves control() on the per-user local socket; false when it cannot listen.
    bool startControlServer();
    SimControlServer *controlServer() const { return m_server; }

    SimPhoneBook &phoneBook() { return m_book; }

private:
    struct Step {
        qint64 atMs;
        int number;
        bool error;
    };
    struct Link {
        DialHandle handle = 0;
        QString entryName;
        QString device;
        bool ours = false; // dialed through dial(): reports its states
        int state = RasState::OpenPort;
        int error = 0;
        std::vector<Step> steps;
        size_t next = 0;
        qint64 connectedAtMs = -1;
        qint64 countedSeconds = 0;
        quint64 sent = 0;
        quint64 received = 0;
        quint32 speed = 0;
        SimTraffic traffic;
        QString clientIp;
    };

    Link *linkOf(DialHandle handle);
    Link *linkOfEntry(const QString &name);
    bool deviceBusy(const QString &device) const;
    DialHandle newHandle();
    std::vector<Step> plan(const SimEntry &entry, int outcome) const;
    int nextOutcome(const SimEntry &entry);
    void runDueSteps(Link &link, qint64 nowMs);
    void settleTraffic(Link &link, qint64 nowMs);
    void post(const Link &link, int number, bool error, DialEventKind kind);
    void updateTimer();
    static bool wellFormedName(const QString &name);

    QString cmdUp(const QStringList &args, bool *ok);
    QString cmdDrop(const QStringList &args, bool *ok);
    QString cmdTraffic(const QStringList &args, bool *ok);
    QString cmdOutcome(const QStringList &args, bool *ok);
    QString cmdAdd(const QStringList &args, bool *ok);
    QString cmdRemove(const QStringList &args, bool *ok);
    QString cmdList();

    SimPhoneBook m_book;
    std::map<DialHandle, Link> m_links;
    QHash<QString, int> m_attempts; // per lower-cased entry name: dials since its outcome was set
    DialHandle m_lastHandle = 0;
    int m_addressCounter = 0;
    QTimer m_timer;
    int m_tickMs = 100;
    SimControlServer *m_server = nullptr;
};
