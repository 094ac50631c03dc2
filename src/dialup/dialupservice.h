#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// The system's dial-up connection service as the program uses it: a phone book of entries,
// devices, asynchronous dialing with state events, hang-up, addresses and statistics of a link.
// Backends implement it; the program only ever talks to this interface.

using DialHandle = quint64; // 0 = no connection

// Remote-access state numbers, as the service reports them.
namespace RasState {
inline constexpr int OpenPort = 0;
inline constexpr int PortOpened = 1;
inline constexpr int ConnectDevice = 2;
inline constexpr int DeviceConnected = 3;
inline constexpr int AllDevicesConnected = 4;
inline constexpr int Authenticate = 5;
inline constexpr int AuthNotify = 6;
inline constexpr int AuthRetry = 7;
inline constexpr int AuthCallback = 8;
inline constexpr int AuthChangePassword = 9;
inline constexpr int AuthProject = 10;
inline constexpr int AuthLinkSpeed = 11;
inline constexpr int AuthAck = 12;
inline constexpr int ReAuthenticate = 13;
inline constexpr int Authenticated = 14;
inline constexpr int PrepareForCallback = 15;
inline constexpr int WaitForModemReset = 16;
inline constexpr int WaitForCallback = 17;
inline constexpr int Projected = 18;
inline constexpr int Interactive = 4096;
inline constexpr int RetryAuthentication = 4097;
inline constexpr int CallbackSetByCaller = 4098;
inline constexpr int PasswordExpired = 4099;
inline constexpr int Connected = 8192;
inline constexpr int Disconnected = 8193;
} // namespace RasState

// Error codes of the service that the program and the simulator use.
namespace RasError {
inline constexpr int PortAlreadyOpen = 602;
inline constexpr int DeviceDoesNotExist = 608;
inline constexpr int EntryNotFound = 623;
inline constexpr int PortDisconnected = 628;
inline constexpr int RemoteDisconnected = 629;
inline constexpr int UserDisconnected = 631;
inline constexpr int DeviceInUse = 633;
inline constexpr int Unknown = 635;
inline constexpr int DeviceError = 651;
inline constexpr int Busy = 676;
inline constexpr int NoAnswer = 678;
inline constexpr int NoCarrier = 679;
inline constexpr int NoDialTone = 680;
inline constexpr int AuthenticationFailed = 691;
inline constexpr int PppTimeout = 718;
inline constexpr int NoAddress = 738;
} // namespace RasError

// The service's text for a state number or an error code (English, as the service words it).
QString RasStateText(int number);
bool IsRasError(int number); // 601 ... 800
// A failure text with the backend's own words for it: "... [NetworkManager: modem-busy, 23]".
QString RasFailureText(int code, const QString &backendWords);

// A device type counts as a modem when, lower-cased, it occurs within the word "modem".
bool IsModemType(const QString &deviceType);

// "+40 (21) 1234567" with regional settings, the number as typed otherwise; an empty country
// code counts as "0".
QString CanonicalPhoneNumber(bool useRegional, const QString &countryCode, const QString &areaCode,
                             const QString &localNumber);

struct DialupEntry {
    bool useCountryAndAreaCodes = false;
    int countryId = 0;
    int countryCode = 0;
    QString areaCode;
    QString localPhoneNumber;
    QString deviceName;
    QString deviceType;
    // False for a metered link that is not dialed (a hotspot, a tethered phone): it is priced
    // while up, but the modem checks leave it alone.
    bool dialUp = true;

    QString canonicalNumber() const;
};

struct DialupCredentials {
    QString userName;
    QString password;
};

struct DialupDevice {
    QString name;
    QString type;
};

struct DialupCountry {
    QString name;
    int id = 0;
    int code = 0;
};

struct ActiveConnection {
    QString entryName;
    DialHandle handle = 0;
};

struct HandleState {
    int state = RasState::Disconnected;
    int error = 0; // the error that stopped the dial, 0 when none
};

struct LinkAddresses {
    QString client;
    QString server;
};

struct LinkStatistics {
    quint64 bytesSent = 0;
    quint64 bytesReceived = 0;
    quint32 connectSpeed = 0; // bits per second
    qint64 connectDurationMs = 0;
};

// Result of starting a dial: a handle, or at once an error code with its text.
struct DialStart {
    DialHandle handle = 0;
    int error = 0;
    QString errorText;

    bool ok() const { return error == 0; }
};

enum class DialEventKind { Dial = 0, Status = 1, HangUp = 2 };

// One state change. `number` is the error code instead of the state when an error occurred.
struct DialStateEvent {
    DialHandle handle = 0;
    QString entryName;
    int number = 0;
    QString text;
    DialEventKind kind = DialEventKind::Dial;
    bool error = false;
};
Q_DECLARE_METATYPE(DialStateEvent)

// The windows that create and edit entries belong to the window layer; it installs them here.
struct EntryDialogs {
    std::function<bool()> newEntryWizard;                 // true when an entry was created
    std::function<bool(const QString &name)> entryEditor; // true when saved
};

class DialupService : public QObject {
    Q_OBJECT
public:
    static constexpr int kHangUpLimitMs = 3000;

    explicit DialupService(QObject *parent = nullptr);
    ~DialupService() override;

    virtual QString backendName() const = 0;
    // What runs behind the backend, with its version: "NetworkManager 1.42.4".
    virtual QString description() const = 0;
    virtual bool available() const = 0;
    // Why the phone book is empty or dialing cannot work (empty when nothing is wrong); shown
    // with the no-connection warning and in the dial log.
    virtual QString notice() const { return {}; }
    // True when the program's own entry wizard and editor should stand in for the system's.
    virtual bool usesOwnEntryForms() const { return false; }

    // Phone book. Entry names in the service's order, which stays the same between calls.
    virtual QStringList entries() = 0;
    virtual bool readEntry(const QString &name, DialupEntry *entry) = 0;
    virtual bool writeEntry(const QString &name, const DialupEntry &entry) = 0;
    virtual bool createEntry(const QString &name, const DialupEntry &entry,
                             const DialupCredentials &credentials) = 0;
    // A name the service accepts for a new entry: well formed and not taken.
    virtual bool validateNewName(const QString &name) = 0;
    virtual bool renameEntry(const QString &oldName, const QString &newName) = 0;
    virtual bool deleteEntry(const QString &name) = 0;
    // Whether the backend can rename or delete entries at all (the buttons are greyed if not).
    virtual bool canRenameEntries() const { return true; }
    virtual bool canDeleteEntries() const { return true; }
    virtual bool readCredentials(const QString &name, DialupCredentials *credentials) = 0;
    virtual bool writeCredentials(const QString &name, const DialupCredentials &credentials) = 0;
    virtual QList<DialupCountry> countries() = 0;
    virtual QList<DialupDevice> devices() = 0;

    // Entry windows: offered when the window layer installed them.
    void setEntryDialogs(EntryDialogs dialogs);
    virtual bool offersNewEntryWizard() const;
    virtual bool offersEntryEditor() const;
    virtual bool runNewEntryWizard();
    virtual bool runEntryEditor(const QString &name);

    // Connections. A dial reports its progress through stateEvent(), always delivered later
    // from the event loop, never from inside the call that caused it.
    virtual DialStart dial(const QString &entryName) = 0;
    // Hangs up and waits until the link is down or `limitMs` passed; true when confirmed. With
    // `reportStates` each state passed on the way is also sent as a hang-up event.
    virtual bool hangUp(DialHandle handle, bool reportStates, int limitMs = kHangUpLimitMs) = 0;
    virtual HandleState state(DialHandle handle) = 0;
    // Connections in progress or up, dialed by this program or any other.
    virtual QList<ActiveConnection> activeConnections() = 0;
    virtual bool addresses(DialHandle handle, LinkAddresses *addresses) = 0;
    virtual bool statistics(DialHandle handle, LinkStatistics *statistics) = 0;

signals:
    void stateEvent(const DialStateEvent &event);
    // A line for the dial log about the service itself ("NetworkManager stopped").
    void logLine(const QString &text);

protected:
    // Queues the event so that it reaches receivers from the event loop.
    void postStateEvent(const DialStateEvent &event);

private:
    EntryDialogs m_dialogs;
};

// "Dial-up service: NAME (DESCRIPTION)", as stderr, the dial log and About show it.
QString DialupServiceLine(const DialupService &service);
