/*
 * Starts python3-dbusmock's networkmanager template as a child process on the private test bus and
 * drives it through the org.freedesktop.DBus.Mock interface, so tests can add a modem, profiles
 * and traffic counters and emit state signals when they choose. startBus must run once before any
 * Mock is used: it registers NmSettings for marshalling, and bus() connects to the address that
 * privatebus reports. start launches the process, waits for the NetworkManager name and adds the
 * modem; stop terminates it and waits for the name to go, and the destructor calls stop. Most
 * helpers go through call, which blocks for up to five seconds and records a gtest failure on any
 * reply that is not a normal reply.
 */
#pragma once

#include "support/privatebus.h"

#include "dialup/networkmanager/nmdialup.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// NetworkManager as python3-dbusmock's template plays it, on a private bus: a modem device,
// profiles, activations that stop at "activating" so that tests walk the states themselves.
namespace nmmock {
inline const QString kNm = QStringLiteral("org.freedesktop.NetworkManager");
inline const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");
inline const QString kManager = QStringLiteral("/org/freedesktop/NetworkManager");
inline const QString kDeviceIface = QStringLiteral("org.freedesktop.NetworkManager.Device");
inline const QString kActiveIface =
    QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
inline const QString kModem = QStringLiteral("/org/freedesktop/NetworkManager/Devices/wwan0");
inline const QString kOrangeUuid = QStringLiteral("0a1b2c3d-1111-2222-3333-444455556666");

// Python body for the replacement ActivateConnection that activationStopsAtActivating installs:
// args[0] is the profile path and args[1] the device. It adds an active-connection object named
// after the current object count, with State 1 and the profile's uuid and id, appends it to the
// manager's ActiveConnections and returns its path. Nothing moves it further, so tests step it
// with activeState.
inline const char *const kActivate =
    "settings = objects[args[0]].settings\n"
    "p = dbus.ObjectPath('/org/freedesktop/NetworkManager/ActiveConnection/%d' % len(objects))\n"
    "self.AddObject(p, 'org.freedesktop.NetworkManager.Connection.Active', {\n"
    "  'State': dbus.UInt32(1), 'Uuid': settings['connection']['uuid'],\n"
    "  'Id': settings['connection']['id'], 'Connection': args[0],\n"
    "  'Devices': dbus.Array([args[1]], signature='o'), 'Ip4Config': dbus.ObjectPath('/')}, [])\n"
    "ac = self.Get('org.freedesktop.NetworkManager', 'ActiveConnections')\n"
    "ac.append(p)\n"
    "self.Set('org.freedesktop.NetworkManager', 'ActiveConnections', ac)\n"
    "ret = p\n";

// Checks done, pumps the Qt event loop for up to 20 ms and sleeps 5 ms on each turn, so queued
// D-Bus replies and signals get delivered. done is checked before the deadline, so a first check
// that passes returns true at once. It returns false once ms milliseconds pass without done
// becoming true.
inline bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Makes the value a uint QVariant so it marshals as D-Bus type u rather than int32.
inline QVariant u32(uint v)
{
    return QVariant::fromValue(v);
}

// One dbus-daemon for the test program, a mock NetworkManager that can be stopped and started.
class Mock {
public:
    // False when dbus-daemon or python3-dbusmock is missing (the tests then skip).
    static bool startBus()
    {
        qDBusRegisterMetaType<NmSettings>();
        return privatebus::start();
    }

    static QString &address() { return privatebus::address(); }

    // Qt hands back the existing connection when one named "nmtest" is already open, so repeated
    // calls share one connection to the private bus.
    static QDBusConnection bus()
    {
        return QDBusConnection::connectToBus(address(), QStringLiteral("nmtest"));
    }

    ~Mock() { stop(); }

    bool start()
    {
        m_process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The template registers on the system bus, so pointing DBUS_SYSTEM_BUS_ADDRESS at the
        // private bus makes it appear there and not on the machine's own bus.
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address());
        m_process->setProcessEnvironment(env);
        // stderr always reaches the test output; stdout is forwarded only when NMTEST_VERBOSE is
        // set.
        m_process->setProcessChannelMode(qEnvironmentVariableIsSet("NMTEST_VERBOSE")
                                             ? QProcess::ForwardedChannels
                                             : QProcess::ForwardedErrorChannel);
        // The -p JSON sets the template's Version property.
        m_process->start(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                          QStringLiteral("--template"), QStringLiteral("networkmanager"),
                          QStringLiteral("-p"), QStringLiteral("{\"Version\": \"1.42.4\"}")});
        if (!m_process->waitForStarted())
            return false;
        // A started process is not yet serving, so calls only work once the name is registered. A
        // failed query yields false, so polling simply goes on until the deadline.
        if (!waitFor([] { return bus().interface()->isServiceRegistered(kNm).value(); }))
            return false;
        // A new mock process holds none of the objects an earlier one had, so each start adds the
        // modem again.
        addModem();
        return true;
    }

    void stop()
    {
        if (!m_process)
            return;
        // Asks with SIGTERM first and kills only if the process has not ended within three
        // seconds.
        m_process->terminate();
        if (!m_process->waitForFinished(3000))
            m_process->kill();
        m_process.reset();
        // Waiting for the name to drop keeps a following start from mistaking the old instance for
        // the new one. The result is ignored, so a name that stays only costs the five-second
        // wait.
        waitFor([] { return !bus().interface()->isServiceRegistered(kNm).value(); });
    }

    QDBusMessage call(const QString &path, const QString &method, const QVariantList &args)
    {
        // Every call goes to the Mock interface at path. The reply is returned even on error so
        // callers can look at it.
        QDBusMessage m = QDBusMessage::createMethodCall(kNm, path, kMock, method);
        m.setArguments(args);
        const QDBusMessage reply = bus().call(m, QDBus::Block, 5000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << method.toStdString() << " " << reply.errorMessage().toStdString();
        return reply;
    }

    void emitSignal(const QString &path, const QString &iface, const QString &name,
                    const QString &signature, const QVariantList &args)
    {
        // EmitSignal takes its values as an array of variants, so each argument is boxed in
        // QDBusVariant; signature, such as "uu" for two uint32s, tells the mock how to send them.
        QVariantList wrapped;
        for (const QVariant &a : args)
            wrapped.append(QVariant::fromValue(QDBusVariant(a)));
        call(path, QStringLiteral("EmitSignal"), {iface, name, signature, wrapped});
    }

    void deviceState(uint state, uint reason = 0)
    {
        // Sends the new state first, then a fixed 30 as the old state whatever the device was in
        // before, then the reason.
        emitSignal(kModem, kDeviceIface, QStringLiteral("StateChanged"), QStringLiteral("uuu"),
                   {u32(state), u32(30), u32(reason)});
    }

    void activeState(const QString &path, uint state, uint reason = 0)
    {
        emitSignal(path, kActiveIface, QStringLiteral("StateChanged"), QStringLiteral("uu"),
                   {u32(state), u32(reason)});
    }

    void addModem()
    {
        // Object-path properties that point at nothing hold "/".
        const QVariant none = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")));
        // State 30 matches the old state that deviceState always reports. AvailableConnections
        // starts empty, so no profile is offered on the modem until makeAvailable runs.
        QVariantMap props{
            {QStringLiteral("DeviceType"), u32(8)},
            {QStringLiteral("Interface"), QStringLiteral("cdc-wdm0")},
            {QStringLiteral("IpInterface"), QStringLiteral("wwan-none")},
            {QStringLiteral("State"), u32(30)},
            {QStringLiteral("Ip4Config"), none},
            {QStringLiteral("ActiveConnection"), none},
            {QStringLiteral("StateReason"), QVariant::fromValue(QDBusVariant(u32(0)))},
            {QStringLiteral("AvailableConnections"),
             QVariant::fromValue(QList<QDBusObjectPath>())}};
        call(kManager, QStringLiteral("AddObject"),
             {kModem, kDeviceIface, props, QVariant::fromValue(QList<QVariant>())});
        // The traffic counters sit on a second interface of the same object, so they are added in
        // a separate call, starting at 1000 bytes sent and 50000 received.
        call(kModem, QStringLiteral("AddProperties"),
             {QString(kDeviceIface + QStringLiteral(".Statistics")),
              QVariantMap{{QStringLiteral("TxBytes"), QVariant::fromValue(quint64(1000))},
                          {QStringLiteral("RxBytes"), QVariant::fromValue(quint64(50000))},
                          {QStringLiteral("RefreshRateMs"), u32(0)}}});
    }

    void traffic(quint64 sent, quint64 received)
    {
        // Changes only the two byte counters; RefreshRateMs keeps the value addModem gave it.
        call(kModem, QStringLiteral("UpdateProperties"),
             {QString(kDeviceIface + QStringLiteral(".Statistics")),
              QVariantMap{{QStringLiteral("TxBytes"), QVariant::fromValue(sent)},
                          {QStringLiteral("RxBytes"), QVariant::fromValue(received)}}});
    }

    QString addProfile(const QString &id, const QString &type, const QString &uuid,
                       NmSettings extra = {})
    {
        // Starts from extra and overwrites connection.id, type and uuid. The result is the new
        // profile's object path, or an empty string when the reply carries none.
        NmSettings s = extra;
        s[QStringLiteral("connection")][QStringLiteral("id")] = id;
        s[QStringLiteral("connection")][QStringLiteral("type")] = type;
        s[QStringLiteral("connection")][QStringLiteral("uuid")] = uuid;
        QDBusMessage m = QDBusMessage::createMethodCall(
            kNm, QStringLiteral("/org/freedesktop/NetworkManager/Settings"),
            QStringLiteral("org.freedesktop.NetworkManager.Settings"),
            QStringLiteral("AddConnection"));
        m << QVariant::fromValue(s);
        const QDBusMessage reply = bus().call(m, QDBus::Block, 5000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).value<QDBusObjectPath>().path();
    }

    QString addOrange()
    {
        // Adds a gsm profile with number *99# under kOrangeUuid and makes it the modem's only
        // available connection.
        const QString profile = addProfile(
            QStringLiteral("Orange"), QStringLiteral("gsm"), kOrangeUuid,
            {{QStringLiteral("gsm"), {{QStringLiteral("number"), QStringLiteral("*99#")}}}});
        makeAvailable(profile);
        return profile;
    }

    void makeAvailable(const QString &profile)
    {
        // Replaces the whole AvailableConnections list with this one profile, so a second call
        // drops the profile added earlier.
        call(
            kModem, QStringLiteral("UpdateProperties"),
            {kDeviceIface,
             QVariantMap{{QStringLiteral("AvailableConnections"),
                          QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(profile)})}}});
    }

    void activationStopsAtActivating()
    {
        // Replaces the template's ActivateConnection, which takes three object paths and returns
        // one, with kActivate. Call it before the activation a test wants to step through.
        call(kManager, QStringLiteral("AddMethod"),
             {kNm, QStringLiteral("ActivateConnection"), QStringLiteral("ooo"), QStringLiteral("o"),
              QString::fromLatin1(kActivate)});
    }

    // The newest active connection.
    QString activePath()
    {
        // Reads the manager's ActiveConnections property. The value comes back as a variant
        // holding a raw QDBusArgument, which qdbus_cast turns into paths. The last path is the one
        // kActivate appended most recently; when the list is empty the result is an empty string.
        QDBusMessage m = QDBusMessage::createMethodCall(
            kNm, kManager, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        m << kNm << QStringLiteral("ActiveConnections");
        const QDBusMessage reply = bus().call(m);
        const QDBusArgument arg =
            reply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>();
        const auto list = qdbus_cast<QList<QDBusObjectPath>>(arg);
        return list.isEmpty() ? QString() : list.last().path();
    }

    // The line drops: NetworkManager forgets the active connection.
    void drop(const QString &active)
    {
        // The mock's RemoveActiveConnection takes the device path and then the active connection
        // path.
        call(kManager, QStringLiteral("RemoveActiveConnection"), {kModem, active});
    }

private:
    // Set between start and stop and null otherwise, which makes a second stop do nothing.
    std::unique_ptr<QProcess> m_process;
};
} // namespace nmmock
