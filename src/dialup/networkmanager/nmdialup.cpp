/*
 * Implements the dial-up service on NetworkManager over the system D-Bus. Profiles fetched with
 * ListConnections and GetSettings are kept by object path, and rebuildNames() derives unique,
 * sorted entry names from them after every change. Dials are Links keyed by handle: dial() starts
 * an asynchronous ActivateConnection, then StateChanged signals and refreshActive() polling move
 * each link through RAS states that post() reports. Counters come from sysfs or NetworkManager
 * statistics, and a per-UUID section in WPLinks.dat keeps start and baselines so a link found
 * again after a restart resumes its meter.
 */
#include "dialup/networkmanager/nmdialup.h"

#include "common/inifile.h"
#include "common/paths.h"
#include "dialup/entrynames.h"
#include "dialup/networkmanager/nmreasons.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDateTime>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cstdio>

// Lets NmSettings travel in QVariant and through qdbus_cast; the constructor also registers it
// with D-Bus.
Q_DECLARE_METATYPE(NmSettings)

const QString NmDialupService::kService = QStringLiteral("org.freedesktop.NetworkManager");

namespace {
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kManagerIface = QStringLiteral("org.freedesktop.NetworkManager");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kSettingsIface = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString kConnectionIface =
    QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString kDeviceIface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kActiveIface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kPropsIface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kLinksFile = QStringLiteral("WPLinks.dat");
const QString kMeteredSection = QStringLiteral("Metered");

// Timeouts in milliseconds for blocking calls: the first load, ordinary calls, each poll step and
// sleep in hangUp, and single property reads.
constexpr int kFirstLoadMs = 2000;
constexpr int kCallMs = 2000;
constexpr int kPollMs = 50;
constexpr int kReadMs = 250;
constexpr int kEditMs = 120000; // polkit may ask for a password
// activeConnections() refreshes at least this often even without a change signal.
constexpr qint64 kRefreshEveryMs = 5000;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void logProblem(const QString &text)
{
    std::fprintf(stderr, "wirepenny: NetworkManager: %s\n", text.toLocal8Bit().constData());
}

// Properties.Get answers with a value wrapped in QDBusVariant; one level is removed, anything else
// passes through.
QVariant unwrap(QVariant v)
{
    if (v.metaType() == QMetaType::fromType<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

// Accepts an object-path array still in marshalled form or a list already converted; any other
// value gives an empty list.
QStringList objectPaths(const QVariant &value)
{
    const QVariant v = unwrap(value);
    QList<QDBusObjectPath> list;
    if (v.metaType() == QMetaType::fromType<QDBusArgument>())
        list = qdbus_cast<QList<QDBusObjectPath>>(v.value<QDBusArgument>());
    else if (v.canConvert<QList<QDBusObjectPath>>())
        list = v.value<QList<QDBusObjectPath>>();
    QStringList out;
    for (const QDBusObjectPath &p : list)
        out.append(p.path());
    return out;
}

// Falls back to the string form, which is empty for an invalid value.
QString objectPath(const QVariant &value)
{
    const QVariant v = unwrap(value);
    if (v.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return v.value<QDBusObjectPath>().path();
    return v.toString();
}

// "/" is the object path NetworkManager uses for none; deviceFor also returns it when no device
// fits.
bool isNoObject(const QString &path)
{
    return path.isEmpty() || path == QLatin1String("/");
}

// Keeps a multi-line D-Bus error message on one line of the failure text.
QString localPart(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}
} // namespace

NmDialupService::NmDialupService(QDBusConnection bus, QObject *parent)
    : DialupService(parent), m_bus(std::move(bus))
{
    // Registration must come before the first reply that is cast to these types.
    qDBusRegisterMetaType<NmSettings>();
    qDBusRegisterMetaType<QList<QVariantMap>>();
    // Without a bus the object stays with m_running false and no watcher, and notice() gives the
    // reason.
    if (!m_bus.isConnected()) {
        m_notice =
            QStringLiteral("The system bus cannot be reached: %1").arg(m_bus.lastError().message());
        return;
    }
    m_watcher = new QDBusServiceWatcher(kService, m_bus,
                                        QDBusServiceWatcher::WatchForRegistration |
                                            QDBusServiceWatcher::WatchForUnregistration,
                                        this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this,
            &NmDialupService::onServiceRegistered);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            &NmDialupService::onServiceUnregistered);
    // Signals are connected before the first query so no change between query and connection is
    // missed.
    subscribe();
    bool ok = false;
    // Reading Version doubles as the check that NetworkManager answers at all.
    const QVariant version =
        property(kManagerPath, kManagerIface, QStringLiteral("Version"), kFirstLoadMs, &ok);
    m_running = ok;
    if (!ok) {
        m_notice = QStringLiteral("NetworkManager does not answer on the system bus.");
        return;
    }
    m_version = version.toString();
    // UUIDs of profiles adopted as metered earlier, read as the keys of the Metered section.
    m_meteredUuids = IniFile(SettingsFilePath(kLinksFile)).keys(kMeteredSection);
    loadProfiles(kFirstLoadMs);
    m_sinceRefresh.start();
}

NmDialupService::~NmDialupService() = default;

QString NmDialupService::description() const
{
    return m_version.isEmpty() ? QStringLiteral("NetworkManager, not running")
                               : QStringLiteral("NetworkManager ") + m_version;
}

QString NmDialupService::notice() const
{
    // Precedence: a bus problem, then a stopped service, then an empty phone book; an empty string
    // means nothing to report.
    if (!m_notice.isEmpty())
        return m_notice;
    if (!m_running)
        return QStringLiteral("NetworkManager stopped.");
    if (m_order.isEmpty())
        return QStringLiteral("NetworkManager has no mobile broadband, PPPoE or DSL connection. "
                              "Create one in the network settings (or nm-connection-editor).");
    return {};
}

// ---- D-Bus helpers --------------------------------------------------------------------------

QDBusMessage NmDialupService::call(const QString &path, const QString &interface,
                                   const QString &method, const QVariantList &args,
                                   int limitMs) const
{
    QDBusMessage msg = QDBusMessage::createMethodCall(kService, path, interface, method);
    msg.setArguments(args);
    // Blocks for at most limitMs; a failure or timeout comes back as an error message, which
    // callers detect by the reply type.
    return m_bus.call(msg, QDBus::Block, limitMs);
}

QVariant NmDialupService::property(const QString &path, const QString &interface,
                                   const QString &name, int limitMs, bool *ok) const
{
    const QDBusMessage reply =
        call(path, kPropsIface, QStringLiteral("Get"), {interface, name}, limitMs);
    // ok is false on an error or empty reply, and the value returned is then invalid.
    const bool good = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
    if (ok)
        *ok = good;
    return good ? unwrap(reply.arguments().first()) : QVariant();
}

QVariantMap NmDialupService::properties(const QString &path, const QString &interface, int limitMs,
                                        bool *ok) const
{
    const QDBusMessage reply =
        call(path, kPropsIface, QStringLiteral("GetAll"), {interface}, limitMs);
    const bool good = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
    if (ok)
        *ok = good;
    if (!good)
        return {};
    const QVariant v = reply.arguments().first();
    // GetAll's dictionary normally arrives marshalled and is demarshalled here.
    if (v.metaType() == QMetaType::fromType<QDBusArgument>())
        return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
    return v.toMap();
}

void NmDialupService::subscribe()
{
    // Profiles appearing and disappearing are reported by the settings object itself.
    m_bus.connect(kService, kSettingsPath, kSettingsIface, QStringLiteral("NewConnection"), this,
                  SLOT(onNewConnection(QDBusObjectPath)));
    m_bus.connect(kService, kSettingsPath, kSettingsIface, QStringLiteral("ConnectionRemoved"),
                  this, SLOT(onConnectionRemoved(QDBusObjectPath)));
    // An empty path subscribes to the signal from every object on that interface; the slots that
    // take a QDBusMessage use its path to tell which connection, device or active connection sent
    // it.
    m_bus.connect(kService, QString(), kConnectionIface, QStringLiteral("Updated"), this,
                  SLOT(onConnectionUpdated(QDBusMessage)));
    m_bus.connect(kService, QString(), kDeviceIface, QStringLiteral("StateChanged"), this,
                  SLOT(onDeviceStateChanged(uint, uint, uint, QDBusMessage)));
    m_bus.connect(kService, QString(), kActiveIface, QStringLiteral("StateChanged"), this,
                  SLOT(onActiveStateChanged(uint, uint, QDBusMessage)));
    // NetworkManager's own PropertiesChanged and the standard one both go to one slot, which
    // accepts either form.
    m_bus.connect(kService, kManagerPath, kManagerIface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QDBusMessage)));
    m_bus.connect(kService, kManagerPath, kPropsIface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QDBusMessage)));
}

// ---- phone book -----------------------------------------------------------------------------

bool NmDialupService::loadProfiles(int limitMs)
{
    // One budget covers the whole load: each profile gets what is left of limitMs but never less
    // than 50 ms. Example: limit 2000 with 1980 ms spent gives the next profile 50.
    QElapsedTimer timer;
    timer.start();
    const QDBusMessage reply =
        call(kSettingsPath, kSettingsIface, QStringLiteral("ListConnections"), {}, limitMs);
    // On failure the profiles known so far stay in place.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        logProblem(QStringLiteral("ListConnections: ") + reply.errorMessage());
        return false;
    }
    const QStringList paths = objectPaths(reply.arguments().first());
    // Cleared before reloading so profiles deleted meanwhile vanish.
    m_profiles.clear();
    for (const QString &path : paths)
        loadProfile(path, int(std::max<qint64>(50, limitMs - timer.elapsed())));
    rebuildNames();
    return true;
}

bool NmDialupService::loadProfile(const QString &path, int limitMs)
{
    const QDBusMessage reply =
        call(path, kConnectionIface, QStringLiteral("GetSettings"), {}, limitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        logProblem(QStringLiteral("GetSettings %1: %2").arg(path, reply.errorMessage()));
        // A profile that can no longer be read is dropped rather than kept stale.
        m_profiles.erase(path);
        return false;
    }
    const QVariant v = reply.arguments().first();
    // GetSettings must yield a map of settings to property maps; anything else is refused before
    // the cast.
    if (v.metaType() != QMetaType::fromType<QDBusArgument>() ||
        v.value<QDBusArgument>().currentSignature() != QLatin1String("a{sa{sv}}")) {
        logProblem(QStringLiteral("GetSettings %1: unexpected reply").arg(path));
        m_profiles.erase(path);
        return false;
    }
    NmProfile profile = ParseNmProfile(path, qdbus_cast<NmSettings>(v.value<QDBusArgument>()));
    // The metered mark survives restarts through the UUIDs loaded from WPLinks.dat.
    profile.meteredSeen = m_meteredUuids.contains(profile.uuid, Qt::CaseInsensitive);
    if (!profile.valid) {
        logProblem(QStringLiteral("profile %1 has no connection setting").arg(path));
        m_profiles.erase(path);
        return false;
    }
    m_profiles[path] = profile;
    return true;
}

void NmDialupService::rebuildNames()
{
    QStringList paths;
    QStringList raw;
    QStringList tags;
    // Only listed profiles become entries; paths, raw names and tags are appended in step, so
    // index i means one profile in all three lists.
    for (const auto &[path, p] : m_profiles) {
        if (!p.listed())
            continue;
        paths.append(path);
        raw.append(p.id);
        tags.append(p.uuid);
    }
    const QStringList names = UniqueEntryNames(raw, tags);
    m_pathByName.clear();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        m_profiles[paths[i]].name = names[i];
        m_pathByName.insert(names[i], paths[i]);
    }
    // m_order holds the paths sorted by their final names, and entries() follows it.
    std::sort(paths.begin(), paths.end(), [this](const QString &a, const QString &b) {
        return EntryNameLess(m_profiles[a].name, m_profiles[b].name);
    });
    m_order = paths;
    // Links keep their entry, found by UUID.
    for (auto &[handle, link] : m_links) {
        if (const NmProfile *p = profileByUuid(link.uuid))
            link.entryName = p->name;
    }
    // runEditor compares this counter to tell whether profiles were reloaded while the editor ran.
    ++m_profileChanges;
}

const NmProfile *NmDialupService::profileByName(const QString &name) const
{
    // Two steps, name to path and path to profile; null when either is missing.
    const auto path = m_pathByName.constFind(name);
    if (path == m_pathByName.cend())
        return nullptr;
    const auto it = m_profiles.find(*path);
    return it == m_profiles.end() ? nullptr : &it->second;
}

const NmProfile *NmDialupService::profileByUuid(const QString &uuid) const
{
    for (const auto &[path, p] : m_profiles) {
        // A linear search that skips unlisted profiles, so only profiles that are entries are
        // found.
        if (p.uuid == uuid && p.listed())
            return &p;
    }
    return nullptr;
}

QStringList NmDialupService::entries()
{
    QStringList names;
    names.reserve(m_order.size());
    for (const QString &path : m_order)
        names.append(m_profiles[path].name);
    return names;
}

bool NmDialupService::readEntry(const QString &name, DialupEntry *entry)
{
    const NmProfile *p = profileByName(name);
    if (!p)
        return false;
    *entry = p->entry;
    return true;
}

bool NmDialupService::readCredentials(const QString &name, DialupCredentials *credentials)
{
    const NmProfile *p = profileByName(name);
    if (!p)
        return false;
    credentials->userName = p->userName;
    // Cleared first so a failed or refused GetSecrets leaves an empty password while the call
    // still reports success.
    credentials->password.clear();
    if (p->secretSetting.isEmpty())
        return true;
    // Asked only when a window shows it: an agent may have to unlock a keyring.
    const QDBusMessage reply =
        call(p->path, kConnectionIface, QStringLiteral("GetSecrets"), {p->secretSetting}, kCallMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        const QVariant v = reply.arguments().first();
        if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const NmSettings secrets = qdbus_cast<NmSettings>(v.value<QDBusArgument>());
            // The secrets come in the same setting, key, value layout; the password is read under
            // the profile's secret setting.
            credentials->password =
                secrets.value(p->secretSetting).value(QStringLiteral("password")).toString();
        }
    }
    return true;
}

bool NmDialupService::validateNewName(const QString &name)
{
    // Example: "Work;2" cleans to "Work_2", which differs from its trimmed self, so it is refused;
    // surrounding spaces pass and are dropped when the name is used.
    return !name.trimmed().isEmpty() && CleanEntryName(name) == name.trimmed() &&
           !m_pathByName.contains(name.trimmed());
}

bool NmDialupService::renameEntry(const QString &oldName, const QString &newName)
{
    const NmProfile *p = profileByName(oldName);
    if (!p || !validateNewName(newName))
        return false;
    const QString path = p->path;
    // Update replaces the whole settings, so the current ones are fetched first and only
    // connection.id is changed.
    const QDBusMessage got =
        call(path, kConnectionIface, QStringLiteral("GetSettings"), {}, kCallMs);
    if (got.type() != QDBusMessage::ReplyMessage || got.arguments().isEmpty())
        return false;
    NmSettings settings = qdbus_cast<NmSettings>(got.arguments().first().value<QDBusArgument>());
    settings[QStringLiteral("connection")][QStringLiteral("id")] = newName.trimmed();
    const QDBusMessage reply = call(path, kConnectionIface, QStringLiteral("Update"),
                                    {QVariant::fromValue(settings)}, kEditMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return false;
    // The local copy is refreshed now instead of waiting for the Updated signal.
    loadProfile(path, kCallMs);
    rebuildNames();
    return true;
}

bool NmDialupService::deleteEntry(const QString &name)
{
    const NmProfile *p = profileByName(name);
    if (!p)
        return false;
    const QString path = p->path;
    const QDBusMessage reply = call(path, kConnectionIface, QStringLiteral("Delete"), {}, kEditMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return false;
    // Erased here at once; when ConnectionRemoved arrives later, erase finds nothing and no second
    // rebuild follows.
    m_profiles.erase(path);
    rebuildNames();
    return true;
}

QList<DialupDevice> NmDialupService::devices()
{
    QList<DialupDevice> out;
    const QDBusMessage reply =
        call(kManagerPath, kManagerIface, QStringLiteral("GetDevices"), {}, kCallMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    for (const QString &path : objectPaths(reply.arguments().first())) {
        bool ok = false;
        // A device whose properties cannot be read is skipped.
        const QVariantMap props = properties(path, kDeviceIface, kCallMs, &ok);
        if (!ok)
            continue;
        const uint type = props.value(QStringLiteral("DeviceType")).toUInt();
        const QString iface = props.value(QStringLiteral("Interface")).toString();
        QString kind;
        if (type == 8) {
            kind = QStringLiteral("modem");
        } else if (type == 5) {
            // Bluetooth: a modem only when it offers dial-up networking.
            const uint caps = property(path, kDeviceIface + QStringLiteral(".Bluetooth"),
                                       QStringLiteral("BtCapabilities"), kReadMs)
                                  .toUInt();
            if (caps & 1)
                kind = QStringLiteral("modem");
        } else if (type == 12) {
            kind = QStringLiteral("adsl");
        } else if (type == 1) {
            kind = QStringLiteral("pppoe");
        }
        // Device types matching none of the branches are left out of the list.
        if (!kind.isEmpty())
            out.append({iface, kind});
    }
    return out;
}

// ---- entry windows --------------------------------------------------------------------------

QString NmDialupService::editorPath()
{
    // Empty when the editor is not on the search path, which makes both offers false.
    return QStandardPaths::findExecutable(QStringLiteral("nm-connection-editor"));
}

bool NmDialupService::offersNewEntryWizard() const
{
    return m_running && !editorPath().isEmpty();
}

bool NmDialupService::offersEntryEditor() const
{
    return m_running && !editorPath().isEmpty();
}

bool NmDialupService::runEditor(const QStringList &args, bool wantNewEntry)
{
    const QString editor = editorPath();
    if (editor.isEmpty())
        return false;
    // The result is measured against these snapshots taken before the editor starts.
    const int changesBefore = m_profileChanges;
    const QStringList before = entries();
    QProcess process;
    QEventLoop loop;
    // The local event loop keeps D-Bus signals flowing, so profiles the editor creates or changes
    // are loaded while it runs; the loop ends when the process finishes or fails.
    connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start(editor, args);
    // A process that does not start within 5 s counts as no change.
    if (!process.waitForStarted(5000))
        return false;
    loop.exec();
    // Signals sent just before the editor ended may still be queued.
    QCoreApplication::processEvents();
    if (wantNewEntry) {
        // The wizard succeeded if any entry name exists now that was not there before.
        for (const QString &name : entries()) {
            if (!before.contains(name))
                return true;
        }
        return false;
    }
    // An edit counts as saved when rebuildNames ran at least once meanwhile.
    return m_profileChanges != changesBefore;
}

bool NmDialupService::runNewEntryWizard()
{
    return runEditor({QStringLiteral("--create"), QStringLiteral("--type=gsm")}, true);
}

bool NmDialupService::runEntryEditor(const QString &name)
{
    const NmProfile *p = profileByName(name);
    if (!p)
        return false;
    // The editor is pointed at the profile by its UUID.
    return runEditor({QStringLiteral("--edit=") + p->uuid}, false);
}

// ---- signals --------------------------------------------------------------------------------

void NmDialupService::onNewConnection(const QDBusObjectPath &path)
{
    // Names are rebuilt only when the new profile could be loaded.
    if (loadProfile(path.path(), kCallMs))
        rebuildNames();
}

void NmDialupService::onConnectionRemoved(const QDBusObjectPath &path)
{
    // erase returns the number removed, so a path already dropped, as by deleteEntry, changes
    // nothing.
    if (m_profiles.erase(path.path()))
        rebuildNames();
}

void NmDialupService::onConnectionUpdated(const QDBusMessage &message)
{
    // The message's path is the changed connection's; a profile that fails to reload is dropped by
    // loadProfile, so names are rebuilt either way.
    loadProfile(message.path(), kCallMs);
    rebuildNames();
}

void NmDialupService::onPropertiesChanged(const QDBusMessage &message)
{
    // NetworkManager's own signal carries a{sv}; the standard one starts with the interface.
    for (const QVariant &arg : message.arguments()) {
        QVariantMap changed;
        if (arg.metaType() == QMetaType::fromType<QDBusArgument>() &&
            arg.value<QDBusArgument>().currentSignature() == QLatin1String("a{sv}"))
            changed = qdbus_cast<QVariantMap>(arg.value<QDBusArgument>());
        else if (arg.metaType() == QMetaType::fromType<QVariantMap>())
            changed = arg.toMap();
        // Only a change of ActiveConnections matters, and the actual work waits for the next
        // refreshActive().
        if (changed.contains(QStringLiteral("ActiveConnections")))
            m_activeDirty = true;
    }
}

void NmDialupService::onDeviceStateChanged(uint newState, uint, uint reason,
                                           const QDBusMessage &message)
{
    for (auto &[handle, link] : m_links) {
        // Only links dialled here, on this device and still on their way up are followed; the
        // unnamed argument is the old state.
        if (link.devicePath != message.path() || !link.ours || link.failed || link.cancelled ||
            link.state == RasState::Connected || link.state == RasState::Disconnected)
            continue;
        if (newState == NmDeviceState::Failed) {
            // failed keeps later signals, from the device or the active connection, from reporting
            // the failure again.
            link.failed = true;
            link.error = NmDeviceReasonToRas(reason);
            link.state = RasState::Disconnected;
            post(link, link.error, true, RasFailureText(link.error, NmDeviceReasonWords(reason)));
            continue;
        }
        const int ras = NmDeviceStateToRas(newState);
        // States without a RAS counterpart and repeats of the current state post nothing.
        if (ras < 0 || ras == link.state)
            continue;
        // Recorded so linkUp() does not post DeviceConnected a second time.
        if (ras == RasState::DeviceConnected)
            link.deviceConnectedSent = true;
        link.state = ras;
        post(link, ras, false);
    }
}

void NmDialupService::onActiveStateChanged(uint state, uint reason, const QDBusMessage &message)
{
    // Any change makes the next activeConnections() re-read the list, also for links not matched
    // here.
    m_activeDirty = true;
    Link *link = linkOfActive(message.path());
    if (!link)
        return;
    if (state == NmActiveState::Activated) {
        if (link->state != RasState::Connected && !link->cancelled)
            linkUp(*link);
        return;
    }
    if (state != NmActiveState::Deactivated && state != NmActiveState::Deactivating)
        return;
    if (link->cancelled || link->state == RasState::Disconnected)
        return;
    if (link->state == RasState::Connected) {
        linkGone(*link); // the line dropped
        return;
    }
    // Links not dialled here are not reported as failures; refreshActive marks them down instead.
    if (link->ours && !link->failed) {
        // The device gave no reason of its own (or it came first): the active connection's.
        link->failed = true;
        link->error = NmActiveReasonToRas(reason);
        link->state = RasState::Disconnected;
        post(*link, link->error, true, RasFailureText(link->error, NmActiveReasonWords(reason)));
    }
}

void NmDialupService::onServiceUnregistered()
{
    // A repeated unregistration is ignored; links stay so refreshActive can keep metering them
    // while their interfaces remain.
    if (!m_running)
        return;
    m_running = false;
    // Starts the grace period refreshActive allows before dropping links whose interface is gone.
    m_goneAtMs = nowMs();
    emit logLine(QStringLiteral("NetworkManager stopped"));
}

void NmDialupService::onServiceRegistered()
{
    if (m_running)
        return;
    bool ok = false;
    // If NetworkManager does not answer yet, the service stays stopped until the next registration
    // signal.
    const QVariant version =
        property(kManagerPath, kManagerIface, QStringLiteral("Version"), kFirstLoadMs, &ok);
    if (!ok)
        return;
    m_running = true;
    m_notice.clear();
    m_version = version.toString();
    // Starts the window in which running links missing from NetworkManager's list are kept.
    m_backAtMs = nowMs();
    loadProfiles(kFirstLoadMs);
    m_activeDirty = true;
    emit logLine(QStringLiteral("NetworkManager %1 is back").arg(m_version));
}

// ---- links ----------------------------------------------------------------------------------

NmDialupService::Link *NmDialupService::linkOf(DialHandle handle)
{
    const auto it = m_links.find(handle);
    return it == m_links.end() ? nullptr : &it->second;
}

NmDialupService::Link *NmDialupService::linkOfActive(const QString &activePath)
{
    for (auto &[handle, link] : m_links) {
        // Searches by active connection path; a link still awaiting its reply has no path and
        // never matches.
        if (link.activePath == activePath)
            return &link;
    }
    return nullptr;
}

void NmDialupService::post(const Link &link, int number, bool error, const QString &text,
                           DialEventKind kind)
{
    DialStateEvent e;
    e.handle = link.handle;
    e.entryName = link.entryName;
    e.number = number;
    e.error = error;
    // An empty text falls back to the standard text for the number.
    e.text = text.isEmpty() ? RasStateText(number) : text;
    e.kind = kind;
    postStateEvent(e);
}

QString NmDialupService::deviceFor(const QString &profilePath)
{
    const QDBusMessage reply =
        call(kManagerPath, kManagerIface, QStringLiteral("GetDevices"), {}, kCallMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QStringLiteral("/");
    for (const QString &path : objectPaths(reply.arguments().first())) {
        // The first device whose AvailableConnections holds the profile is chosen; a failed
        // GetDevices or no match gives "/", which leaves the choice to NetworkManager.
        const QStringList available = objectPaths(
            property(path, kDeviceIface, QStringLiteral("AvailableConnections"), kReadMs));
        if (available.contains(profilePath))
            return path;
    }
    return QStringLiteral("/");
}

DialStart NmDialupService::dial(const QString &entryName)
{
    DialStart start;
    const NmProfile *p = profileByName(entryName);
    if (!p) {
        start.error = RasError::EntryNotFound;
        start.errorText = RasStateText(start.error);
        return start;
    }
    if (!m_running) {
        // With NetworkManager stopped, the dial fails as a busy device with the reason in the
        // text.
        start.error = RasError::DeviceInUse;
        start.errorText =
            RasFailureText(start.error, QStringLiteral("NetworkManager: not running"));
        return start;
    }
    const QString device = deviceFor(p->path);
    // Handles come from a counter that only grows.
    const DialHandle handle = ++m_lastHandle;
    // The link exists before the asynchronous call, so the reply and any early signal can find it;
    // awaitingReply marks it until onActivateReply runs.
    Link &link = m_links[handle];
    link.handle = handle;
    link.entryName = p->name;
    link.uuid = p->uuid;
    link.profilePath = p->path;
    link.devicePath = isNoObject(device) ? QString() : device;
    link.ours = true;
    link.awaitingReply = true;
    QDBusMessage msg = QDBusMessage::createMethodCall(kService, kManagerPath, kManagerIface,
                                                      QStringLiteral("ActivateConnection"));
    // Arguments: the profile, the device or "/" to let NetworkManager pick one, and "/" for no
    // specific object.
    msg << QVariant::fromValue(QDBusObjectPath(p->path))
        << QVariant::fromValue(QDBusObjectPath(device))
        << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")));
    // Waits up to 60 s; the lambda carries the handle, not a pointer, because the link may be gone
    // when the reply comes.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(msg, 60000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, handle](QDBusPendingCallWatcher *w) { onActivateReply(handle, w); });
    // The first progress event is posted at once, before NetworkManager answers.
    post(link, RasState::OpenPort, false);
    start.handle = handle;
    return start;
}

void NmDialupService::onActivateReply(DialHandle handle, QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    Link *link = linkOf(handle);
    const QDBusMessage reply = watcher->reply();
    // A link erased meanwhile leaves nothing to do.
    if (!link)
        return;
    link->awaitingReply = false;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // A dial already hung up that failed anyway is dropped without an event.
        if (link->cancelled) {
            m_links.erase(handle);
            return;
        }
        link->failed = true;
        // An unknown-connection error maps to EntryNotFound, any other error to DeviceInUse.
        link->error = reply.errorName().endsWith(QLatin1String("UnknownConnection"))
                          ? RasError::EntryNotFound
                          : RasError::DeviceInUse;
        link->state = RasState::Disconnected;
        post(*link, link->error, true,
             RasFailureText(link->error,
                            QStringLiteral("NetworkManager: ") + localPart(reply.errorMessage())));
        return;
    }
    link->activePath = objectPath(reply.arguments().first());
    m_activeDirty = true;
    if (link->cancelled) {
        // Hung up before NetworkManager answered: take the activation back.
        QDBusMessage msg = QDBusMessage::createMethodCall(kService, kManagerPath, kManagerIface,
                                                          QStringLiteral("DeactivateConnection"));
        msg << QVariant::fromValue(QDBusObjectPath(link->activePath));
        m_bus.asyncCall(msg, kCallMs);
        m_links.erase(handle);
        return;
    }
    bool ok = false;
    // If the active connection cannot be read now, later signals and refreshActive take over.
    const QVariantMap props = properties(link->activePath, kActiveIface, kCallMs, &ok);
    if (!ok)
        return;
    // Without a device found before dialling, the activation's first device is used.
    if (link->devicePath.isEmpty()) {
        const QStringList devices = objectPaths(props.value(QStringLiteral("Devices")));
        if (!devices.isEmpty())
            link->devicePath = devices.first();
    }
    // Activation may have finished before the path was known, when its StateChanged signal could
    // not be matched to this link.
    if (props.value(QStringLiteral("State")).toUInt() == NmActiveState::Activated &&
        link->state != RasState::Connected && !link->failed)
        linkUp(*link);
}

void NmDialupService::linkUp(Link &link)
{
    // The meter starts at "device connected": it always comes before "connected".
    if (!link.deviceConnectedSent) {
        link.deviceConnectedSent = true;
        post(link, RasState::DeviceConnected, false);
    }
    link.state = RasState::Connected;
    // A link dialled here always takes a fresh baseline, never a resumed one.
    takeBaseline(link, false);
    post(link, RasState::Connected, false);
}

// Start and counter baseline of a link: resumed from WPLinks.dat when this very link (UUID and
// object path) was known before, else now.
void NmDialupService::takeBaseline(Link &link, bool resume)
{
    if (!link.devicePath.isEmpty()) {
        // The IP interface, which may differ from the device's own, carries the traffic; the
        // device interface is the fallback.
        link.ipInterface =
            property(link.devicePath, kDeviceIface, QStringLiteral("IpInterface"), kReadMs)
                .toString();
        if (link.ipInterface.isEmpty())
            link.ipInterface =
                property(link.devicePath, kDeviceIface, QStringLiteral("Interface"), kReadMs)
                    .toString();
    }
    if (!link.ipInterface.isEmpty())
        link.counters.open(link.ipInterface);
    if (!link.counters.isOpen() && !link.devicePath.isEmpty()) {
        // Counters over D-Bus: NetworkManager refreshes them only when asked to.
        QDBusMessage msg = QDBusMessage::createMethodCall(kService, link.devicePath, kPropsIface,
                                                          QStringLiteral("Set"));
        // RefreshRateMs of 1000 makes the Statistics properties update each second; the call is
        // sent without waiting for its answer.
        msg << QString(kDeviceIface + QStringLiteral(".Statistics"))
            << QStringLiteral("RefreshRateMs")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(1000u)));
        m_bus.asyncCall(msg, kReadMs);
    }
    const IniFile links(SettingsFilePath(kLinksFile));
    // Resumes only when the stored Path equals the current active path, so an older link of the
    // same profile is not continued; Start defaults to now.
    if (resume && links.hasSection(link.uuid) &&
        links.readString(link.uuid, QStringLiteral("Path")) == link.activePath) {
        link.startMs = links.readInt64(link.uuid, QStringLiteral("Start"), nowMs());
        link.baseSent = quint64(links.readInt64(link.uuid, QStringLiteral("BaselineSent")));
        link.baseReceived = quint64(links.readInt64(link.uuid, QStringLiteral("BaselineReceived")));
        return;
    }
    link.startMs = nowMs();
    link.baseSent = link.baseReceived = 0;
    quint64 sent = 0;
    quint64 received = 0;
    // A pppN interface is new with each link: its counters start at zero.
    if (!link.ipInterface.startsWith(QLatin1String("ppp")) &&
        readCounters(link, &sent, &received)) {
        link.baseSent = sent;
        link.baseReceived = received;
    }
    // Stored so a restart of this program or of NetworkManager can resume the meter.
    rememberLink(link);
}

// A hotspot or a tethered phone: its device says the link is metered (1 yes, 3 guessed yes).
// The profile becomes an entry from now on, also after a restart.
bool NmDialupService::adoptMeteredProfile(const QString &uuid, const QVariantMap &activeProps)
{
    // Only the activation's first device is asked.
    const QStringList devices = objectPaths(activeProps.value(QStringLiteral("Devices")));
    if (devices.isEmpty() || uuid.isEmpty())
        return false;
    const uint metered =
        property(devices.first(), kDeviceIface, QStringLiteral("Metered"), kReadMs).toUInt();
    if (metered != 1 && metered != 3)
        return false;
    NmProfile *profile = nullptr;
    // Searches all profiles, listed or not; if several match, the last one met wins.
    for (auto &[path, p] : m_profiles)
        profile = p.uuid == uuid ? &p : profile;
    if (!profile)
        return false;
    profile->meteredSeen = true;
    // Kept in memory and in WPLinks.dat, so loadProfile marks the profile again after any reload
    // or restart.
    m_meteredUuids.append(uuid);
    IniFile links(SettingsFilePath(kLinksFile));
    links.writeBool(kMeteredSection, uuid, true);
    if (!links.save())
        logProblem(QStringLiteral("%1 cannot be written").arg(links.path()));
    // Rebuilt so the profile can appear as an entry; the caller then looks it up again by UUID.
    rebuildNames();
    return true;
}

void NmDialupService::rememberLink(const Link &link) const
{
    IniFile links(SettingsFilePath(kLinksFile));
    // One section per UUID, holding exactly the keys takeBaseline reads back.
    links.writeString(link.uuid, QStringLiteral("Path"), link.activePath);
    links.writeInteger(link.uuid, QStringLiteral("Start"), link.startMs);
    links.writeInteger(link.uuid, QStringLiteral("BaselineSent"), qint64(link.baseSent));
    links.writeInteger(link.uuid, QStringLiteral("BaselineReceived"), qint64(link.baseReceived));
    if (!links.save())
        logProblem(QStringLiteral("%1 cannot be written").arg(links.path()));
}

void NmDialupService::forgetLink(const Link &link) const
{
    IniFile links(SettingsFilePath(kLinksFile));
    // Nothing is written when the link was never remembered.
    if (!links.hasSection(link.uuid))
        return;
    links.eraseSection(link.uuid);
    links.save();
}

void NmDialupService::linkGone(Link &link)
{
    const bool wasUp = link.state == RasState::Connected;
    link.state = RasState::Disconnected;
    link.counters.close();
    // The stored baseline is dropped so a later link of this profile starts a fresh meter.
    forgetLink(link);
    // A drop is reported only for a link that was up.
    if (wasUp)
        post(link, RasState::Disconnected, false, {}, DialEventKind::Status);
}

bool NmDialupService::hangUp(DialHandle handle, bool reportStates, int limitMs)
{
    Link *link = linkOf(handle);
    // An unknown handle counts as already hung up.
    if (!link)
        return true;
    bool done = true;
    if (link->awaitingReply) {
        link->cancelled = true; // deactivated when NetworkManager answers
    } else if (!link->activePath.isEmpty() && m_running && link->state != RasState::Disconnected) {
        QElapsedTimer timer;
        timer.start();
        // The call itself may wait at least kPollMs, even when limitMs is smaller.
        call(kManagerPath, kManagerIface, QStringLiteral("DeactivateConnection"),
             {QVariant::fromValue(QDBusObjectPath(link->activePath))}, std::max(kPollMs, limitMs));
        done = false;
        // Blocking poll, no event loop: nothing else runs while we wait.
        while (timer.elapsed() < limitMs) {
            bool ok = false;
            const uint state =
                property(link->activePath, kActiveIface, QStringLiteral("State"), kPollMs, &ok)
                    .toUInt();
            // A failed read means the active connection object is gone, which counts as down.
            // Example: limitMs 1000 allows about 20 polls 50 ms apart; if none sees Deactivated,
            // done stays false.
            if (!ok || state == NmActiveState::Deactivated) {
                done = true;
                break;
            }
            QThread::msleep(kPollMs);
        }
    }
    if (reportStates)
        post(*link, RasState::Disconnected, false, {}, DialEventKind::HangUp);
    forgetLink(*link);
    // A link still awaiting its activation reply is kept, marked down, so onActivateReply finds it
    // and takes the activation back.
    if (link->awaitingReply) {
        link->state = RasState::Disconnected;
        return true;
    }
    m_links.erase(handle);
    m_activeDirty = true;
    return done;
}

HandleState NmDialupService::state(DialHandle handle)
{
    // An unknown handle gives a default-constructed state.
    HandleState s;
    if (const Link *link = linkOf(handle)) {
        s.state = link->state;
        s.error = link->error;
    }
    return s;
}

void NmDialupService::refreshActive()
{
    // Cleared first; the failure path below sets it again.
    m_activeDirty = false;
    m_sinceRefresh.start();
    const qint64 now = nowMs();
    if (!m_running) {
        // NetworkManager left: its links may well still carry traffic.
        for (auto &[handle, link] : m_links) {
            if (link.state != RasState::Connected)
                continue;
            const bool iface = LinkCounters::interfaceExists(link.ipInterface);
            // A Connected link is dropped only when its interface is gone and NetworkManager has
            // been away for at least kRelistGraceMs.
            if (!iface && now - m_goneAtMs >= kRelistGraceMs)
                linkGone(link);
        }
        return;
    }
    bool ok = false;
    const QStringList paths = objectPaths(
        property(kManagerPath, kManagerIface, QStringLiteral("ActiveConnections"), kReadMs, &ok));
    if (!ok) {
        m_activeDirty = true;
        return; // late or refused: keep what we know
    }
    QList<DialHandle> seen;
    for (const QString &path : paths) {
        bool good = false;
        const QVariantMap props = properties(path, kActiveIface, kReadMs, &good);
        if (!good)
            continue;
        const uint state = props.value(QStringLiteral("State")).toUInt();
        const QString uuid = props.value(QStringLiteral("Uuid")).toString();
        // Connections going down or already down are skipped here; the loop after this one deals
        // with links missing from the list.
        if (state != NmActiveState::Activating && state != NmActiveState::Activated)
            continue;
        const NmProfile *profile = profileByUuid(uuid);
        // An unknown profile may still be adopted when its device reports a metered link.
        if (!profile && state == NmActiveState::Activated && adoptMeteredProfile(uuid, props))
            profile = profileByUuid(uuid);
        if (!profile)
            continue;
        Link *link = linkOfActive(path);
        if (!link) {
            // NetworkManager restarted: the same link under a new path keeps its handle.
            for (auto &[handle, l] : m_links) {
                // The match must be a running link of the same UUID whose old path is no longer
                // listed and that no other path claimed this round.
                if (l.uuid == uuid && l.state == RasState::Connected && !seen.contains(handle) &&
                    !paths.contains(l.activePath)) {
                    link = &l;
                    break;
                }
            }
        }
        if (!link) {
            for (auto &[handle, l] : m_links) {
                if (l.uuid == uuid && l.awaitingReply)
                    link = &l;
            }
            if (link)
                continue; // our own dial, its reply is on the way
            // A connection started outside this program gets a link under a new handle; an
            // activated one resumes its stored baseline, an activating one waits as ConnectDevice.
            const DialHandle handle = ++m_lastHandle;
            link = &m_links[handle];
            link->handle = handle;
            link->entryName = profile->name;
            link->uuid = uuid;
            link->profilePath = profile->path;
            link->activePath = path;
            const QStringList devices = objectPaths(props.value(QStringLiteral("Devices")));
            link->devicePath = devices.isEmpty() ? QString() : devices.first();
            if (state == NmActiveState::Activated) {
                link->state = RasState::Connected;
                link->deviceConnectedSent = true;
                takeBaseline(*link, true);
                rememberLink(*link);
            } else {
                link->state = RasState::ConnectDevice;
            }
        } else if (link->activePath != path) {
            link->activePath = path;
        }
        // A link not dialled here, seen activating earlier, becomes Connected here; links dialled
        // here are moved by signals instead.
        if (state == NmActiveState::Activated && link->state != RasState::Connected &&
            !link->ours && !link->failed) {
            link->state = RasState::Connected;
            takeBaseline(*link, true);
            rememberLink(*link);
        }
        // A listed link no longer counts as missing.
        link->unlistedSinceMs = -1;
        seen.append(link->handle);
    }
    // True during kRelistGraceMs after NetworkManager came back.
    const bool justBack = m_backAtMs >= 0 && now - m_backAtMs < kRelistGraceMs;
    for (auto &[handle, link] : m_links) {
        // Skipped: links listed this round, dials awaiting their reply, links already down and
        // links never activated.
        if (seen.contains(handle) || link.awaitingReply || link.state == RasState::Disconnected ||
            link.activePath.isEmpty())
            continue;
        if (link.state != RasState::Connected) {
            // Links not dialled here that vanished before coming up are marked down without an
            // event; links dialled here are left to signals.
            if (!link.ours)
                link.state = RasState::Disconnected;
            continue;
        }
        if (link.unlistedSinceMs < 0)
            link.unlistedSinceMs = now;
        // Back after a restart, NetworkManager lists running links late.
        const bool keep = justBack && (LinkCounters::interfaceExists(link.ipInterface) ||
                                       now - m_backAtMs < kRelistGraceMs);
        // A running link missing from the list is dropped unless NetworkManager came back less
        // than kRelistGraceMs ago.
        if (!keep)
            linkGone(link);
    }
    // Keeps refreshing on every call until the grace window ends.
    if (justBack)
        m_activeDirty = true;
}

QList<ActiveConnection> NmDialupService::activeConnections()
{
    // Refreshes when a signal marked the list dirty, on the first call, once kRefreshEveryMs
    // passed, and on every call while NetworkManager is stopped.
    if (m_activeDirty || !m_sinceRefresh.isValid() || m_sinceRefresh.elapsed() >= kRefreshEveryMs ||
        !m_running)
        refreshActive();
    QList<ActiveConnection> out;
    for (const auto &[handle, link] : m_links) {
        // Links cancelled or down are left out.
        if (link.state != RasState::Disconnected && !link.cancelled)
            out.append({link.entryName, handle});
    }
    return out;
}

bool NmDialupService::addresses(DialHandle handle, LinkAddresses *addresses)
{
    Link *link = linkOf(handle);
    if (!link || !m_running)
        return false;
    QString config;
    // The active connection's IPv4 configuration is tried first, then the device's; "/" or empty
    // means none.
    if (!link->activePath.isEmpty())
        config = objectPath(
            property(link->activePath, kActiveIface, QStringLiteral("Ip4Config"), kReadMs));
    if (isNoObject(config) && !link->devicePath.isEmpty())
        config = objectPath(
            property(link->devicePath, kDeviceIface, QStringLiteral("Ip4Config"), kReadMs));
    if (isNoObject(config))
        return false;
    const QString iface = QStringLiteral("org.freedesktop.NetworkManager.IP4Config");
    const QVariant data = property(config, iface, QStringLiteral("AddressData"), kReadMs);
    QList<QVariantMap> list;
    // AddressData is a list of dictionaries, and only its first address is used.
    if (data.metaType() == QMetaType::fromType<QDBusArgument>())
        list = qdbus_cast<QList<QVariantMap>>(data.value<QDBusArgument>());
    if (list.isEmpty())
        return false;
    addresses->client = list.first().value(QStringLiteral("address")).toString();
    addresses->server = list.first().value(QStringLiteral("peer")).toString();
    if (addresses->server.isEmpty())
        addresses->server = property(config, iface, QStringLiteral("Gateway"), kReadMs).toString();
    if (addresses->server.isEmpty())
        addresses->server = QStringLiteral("0.0.0.0");
    return !addresses->client.isEmpty();
}

bool NmDialupService::readCounters(Link &link, quint64 *sent, quint64 *received)
{
    // Open sysfs counters come first; otherwise the device's Statistics properties, which need
    // NetworkManager running.
    if (link.counters.isOpen())
        return link.counters.read(sent, received);
    if (link.devicePath.isEmpty() || !m_running)
        return false;
    bool ok = false;
    const QVariantMap stats =
        properties(link.devicePath, kDeviceIface + QStringLiteral(".Statistics"), kReadMs, &ok);
    // A map without TxBytes counts as no reading.
    if (!ok || !stats.contains(QStringLiteral("TxBytes")))
        return false;
    *sent = stats.value(QStringLiteral("TxBytes")).toULongLong();
    *received = stats.value(QStringLiteral("RxBytes")).toULongLong();
    return true;
}

bool NmDialupService::statistics(DialHandle handle, LinkStatistics *statistics)
{
    Link *link = linkOf(handle);
    if (!link || link->state != RasState::Connected)
        return false;
    quint64 sent = 0;
    quint64 received = 0;
    if (!readCounters(*link, &sent, &received))
        return false; // late or gone: counters unchanged
    // Bytes since the baseline; a counter below its baseline, as after a reset, is reported whole.
    // Example: baseline 5000 and reading 3000 reports 3000.
    statistics->bytesSent = sent >= link->baseSent ? sent - link->baseSent : sent;
    statistics->bytesReceived =
        received >= link->baseReceived ? received - link->baseReceived : received;
    statistics->connectSpeed = 0;
    // Clamped so the duration is never negative.
    statistics->connectDurationMs = std::max<qint64>(0, nowMs() - link->startMs);
    return true;
}
