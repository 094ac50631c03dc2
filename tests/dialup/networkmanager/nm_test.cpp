#include "dialup/backendchoice.h"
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
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

// NetworkManager as python3-dbusmock's template plays it, on a private bus.
namespace {
const QString kNm = QStringLiteral("org.freedesktop.NetworkManager");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");
const QString kManager = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kDeviceIface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kActiveIface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kModem = QStringLiteral("/org/freedesktop/NetworkManager/Devices/wwan0");

// Activation that stops at "activating": the test walks the states itself.
const char *const kActivate =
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

bool waitFor(const std::function<bool()> &done, int ms = 5000)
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

QVariant u32(uint v)
{
    return QVariant::fromValue(v);
}
} // namespace

class NmTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qDBusRegisterMetaType<NmSettings>();
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) != 0)
            return; // no python3-dbusmock: the tests skip
        daemon = new QProcess;
        daemon->start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address")});
        if (!daemon->waitForStarted() || !daemon->waitForReadyRead(5000))
            return;
        address = QString::fromLocal8Bit(daemon->readLine().trimmed());
        // NetworkRuns() and the automatic choice look at the "system" bus: ours.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toLocal8Bit());
    }

    static void TearDownTestSuite()
    {
        if (daemon) {
            daemon->kill();
            daemon->waitForFinished();
            delete daemon;
            daemon = nullptr;
        }
    }

    void SetUp() override
    {
        if (address.isEmpty())
            GTEST_SKIP() << "dbus-daemon or python3-dbusmock is not installed";
        startMock();
        ASSERT_TRUE(bus().isConnected());
        ASSERT_TRUE(waitFor([&] { return bus().interface()->isServiceRegistered(kNm).value(); }))
            << "python3-dbusmock did not start";
        addModem();
    }

    void TearDown() override
    {
        service.reset();
        stopMock();
    }

    static QDBusConnection bus()
    {
        return QDBusConnection::connectToBus(address, QStringLiteral("nmtest"));
    }

    void startMock()
    {
        mock = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
        mock->setProcessEnvironment(env);
        mock->setProcessChannelMode(qEnvironmentVariableIsSet("NMTEST_VERBOSE")
                                        ? QProcess::ForwardedChannels
                                        : QProcess::ForwardedErrorChannel);
        mock->start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                     QStringLiteral("networkmanager"), QStringLiteral("-p"),
                     QStringLiteral("{\"Version\": \"1.42.4\"}")});
        ASSERT_TRUE(mock->waitForStarted());
    }

    void stopMock()
    {
        if (!mock)
            return;
        mock->terminate();
        if (!mock->waitForFinished(3000))
            mock->kill();
        mock.reset();
        waitFor([&] { return !bus().interface()->isServiceRegistered(kNm).value(); });
    }

    QDBusMessage mockCall(const QString &path, const QString &method, const QVariantList &args)
    {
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
        QVariantList wrapped;
        for (const QVariant &a : args)
            wrapped.append(QVariant::fromValue(QDBusVariant(a)));
        mockCall(path, QStringLiteral("EmitSignal"), {iface, name, signature, wrapped});
    }

    void addModem()
    {
        QVariantMap props{
            {QStringLiteral("DeviceType"), u32(8)},
            {QStringLiteral("Interface"), QStringLiteral("cdc-wdm0")},
            {QStringLiteral("IpInterface"), QStringLiteral("wwan-none")},
            {QStringLiteral("State"), u32(30)},
            {QStringLiteral("Ip4Config"),
             QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))},
            {QStringLiteral("ActiveConnection"),
             QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))},
            {QStringLiteral("StateReason"), QVariant::fromValue(QDBusVariant(u32(0)))},
            {QStringLiteral("AvailableConnections"),
             QVariant::fromValue(QList<QDBusObjectPath>())}};
        mockCall(kManager, QStringLiteral("AddObject"),
                 {kModem, kDeviceIface, props, QVariant::fromValue(QList<QVariant>())});
        mockCall(kModem, QStringLiteral("AddProperties"),
                 {QString(kDeviceIface + QStringLiteral(".Statistics")),
                  QVariantMap{{QStringLiteral("TxBytes"), QVariant::fromValue(quint64(1000))},
                              {QStringLiteral("RxBytes"), QVariant::fromValue(quint64(50000))},
                              {QStringLiteral("RefreshRateMs"), u32(0)}}});
    }

    QString addProfile(const QString &id, const QString &type, const QString &uuid,
                       NmSettings extra = {})
    {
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

    void makeAvailable(const QString &profile)
    {
        mockCall(
            kModem, QStringLiteral("UpdateProperties"),
            {kDeviceIface,
             QVariantMap{{QStringLiteral("AvailableConnections"),
                          QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(profile)})}}});
    }

    void activationStopsAtActivating()
    {
        mockCall(kManager, QStringLiteral("AddMethod"),
                 {kNm, QStringLiteral("ActivateConnection"), QStringLiteral("ooo"),
                  QStringLiteral("o"), QString::fromLatin1(kActivate)});
    }

    void makeService()
    {
        service = std::make_unique<NmDialupService>(bus());
        QObject::connect(service.get(), &DialupService::stateEvent,
                         [this](const DialStateEvent &e) { events.push_back(e); });
    }

    QList<int> numbers() const
    {
        QList<int> out;
        for (const DialStateEvent &e : events)
            out.append(e.number);
        return out;
    }

    bool seen(int number) const { return numbers().contains(number); }

    // Dials "Orange" and walks the device through its states until the device is answered.
    DialHandle dialOrange()
    {
        const QString profile = addProfile(
            QStringLiteral("Orange"), QStringLiteral("gsm"),
            QStringLiteral("0a1b2c3d-1111-2222-3333-444455556666"),
            {{QStringLiteral("gsm"), {{QStringLiteral("number"), QStringLiteral("*99#")}}}});
        makeAvailable(profile);
        activationStopsAtActivating();
        makeService();
        const DialStart start = service->dial(QStringLiteral("Orange"));
        EXPECT_TRUE(start.ok());
        EXPECT_TRUE(waitFor([&] { return !service->activeConnections().isEmpty(); }));
        for (uint state : {40u, 50u, 70u})
            emitSignal(kModem, kDeviceIface, QStringLiteral("StateChanged"), QStringLiteral("uuu"),
                       {u32(state), u32(30), u32(0)});
        EXPECT_TRUE(waitFor([&] { return seen(RasState::DeviceConnected); }));
        return start.handle;
    }

    QString activePath()
    {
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

    inline static QProcess *daemon = nullptr;
    inline static QString address;
    std::unique_ptr<QProcess> mock;
    std::unique_ptr<NmDialupService> service;
    std::vector<DialStateEvent> events;
};

TEST_F(NmTest, OnlyDialAndMeteredProfilesInAStableOrder)
{
    addProfile(QStringLiteral("Wired connection 1"), QStringLiteral("802-3-ethernet"),
               QStringLiteral("e-1"));
    addProfile(QStringLiteral("vodafone"), QStringLiteral("gsm"), QStringLiteral("a1b2c3d4-0"));
    addProfile(QStringLiteral("Phone"), QStringLiteral("bluetooth"), QStringLiteral("b-1"),
               {{QStringLiteral("bluetooth"), {{QStringLiteral("type"), QStringLiteral("dun")}}}});
    addProfile(QStringLiteral("Headset"), QStringLiteral("bluetooth"), QStringLiteral("b-2"),
               {{QStringLiteral("bluetooth"), {{QStringLiteral("type"), QStringLiteral("panu")}}}});
    addProfile(QStringLiteral("DSL"), QStringLiteral("pppoe"), QStringLiteral("c-1"));
    addProfile(QStringLiteral("Hotspot"), QStringLiteral("802-11-wireless"), QStringLiteral("d-1"),
               {{QStringLiteral("connection"), {{QStringLiteral("metered"), 1}}}});
    addProfile(QStringLiteral("Home Wi-Fi"), QStringLiteral("802-11-wireless"),
               QStringLiteral("d-2"));
    addProfile(QStringLiteral("Mobile"), QStringLiteral("gsm"), QStringLiteral("11112222-x"));
    addProfile(QStringLiteral("Mobile"), QStringLiteral("cdma"), QStringLiteral("33334444-y"));
    addProfile(QStringLiteral("a=b[c]"), QStringLiteral("adsl"), QStringLiteral("f-1"));
    makeService();
    EXPECT_EQ(service->backendName(), QStringLiteral("NetworkManager"));
    EXPECT_EQ(service->description(), QStringLiteral("NetworkManager 1.42.4"));
    const QStringList expected{QStringLiteral("a_b_c_"),
                               QStringLiteral("DSL"),
                               QStringLiteral("Hotspot"),
                               QStringLiteral("Mobile [11112222]"),
                               QStringLiteral("Mobile [33334444]"),
                               QStringLiteral("Phone"),
                               QStringLiteral("vodafone")};
    EXPECT_EQ(service->entries(), expected);
    DialupEntry hotspot;
    ASSERT_TRUE(service->readEntry(QStringLiteral("Hotspot"), &hotspot));
    EXPECT_FALSE(hotspot.dialUp);

    // A second start lists them in the same order, and a profile added meanwhile comes in.
    makeService();
    EXPECT_EQ(service->entries(), expected);
    addProfile(QStringLiteral("Zain"), QStringLiteral("gsm"), QStringLiteral("z-1"));
    EXPECT_TRUE(waitFor([&] { return service->entries().contains(QStringLiteral("Zain")); }));

    const QList<DialupDevice> devices = service->devices();
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices.first().type, QStringLiteral("modem"));
}

TEST_F(NmTest, DeviceStatesThenConnectedThenHangUp)
{
    const DialHandle handle = dialOrange();
    for (uint state : {80u, 90u, 100u})
        emitSignal(kModem, kDeviceIface, QStringLiteral("StateChanged"), QStringLiteral("uuu"),
                   {u32(state), u32(70), u32(0)});
    emitSignal(activePath(), kActiveIface, QStringLiteral("StateChanged"), QStringLiteral("uu"),
               {u32(2), u32(0)});
    ASSERT_TRUE(waitFor([&] { return seen(RasState::Connected); }));
    EXPECT_EQ(numbers(),
              QList<int>({RasState::OpenPort, RasState::PortOpened, RasState::ConnectDevice,
                          RasState::DeviceConnected, RasState::Authenticated, RasState::Projected,
                          RasState::Connected}));
    EXPECT_EQ(service->state(handle).state, RasState::Connected);

    // Traffic counts from the link's start: what the device moved before is not billed.
    mockCall(kModem, QStringLiteral("UpdateProperties"),
             {QString(kDeviceIface + QStringLiteral(".Statistics")),
              QVariantMap{{QStringLiteral("TxBytes"), QVariant::fromValue(quint64(5000))},
                          {QStringLiteral("RxBytes"), QVariant::fromValue(quint64(90000))}}});
    LinkStatistics st;
    ASSERT_TRUE(service->statistics(handle, &st));
    EXPECT_EQ(st.bytesSent, 4000u);
    EXPECT_EQ(st.bytesReceived, 40000u);

    const QList<ActiveConnection> active = service->activeConnections();
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active.first().handle, handle);
    EXPECT_EQ(active.first().entryName, QStringLiteral("Orange"));

    EXPECT_TRUE(service->hangUp(handle, false, 2000));
    EXPECT_TRUE(service->activeConnections().isEmpty());
}

TEST_F(NmTest, FailuresCarryNetworkManagerWords)
{
    struct Case {
        uint reason;
        int error;
        const char *words;
    };
    const Case cases[] = {
        {23, RasError::Busy, "[NetworkManager: modem-busy, 23]"},
        {59, RasError::AuthenticationFailed, "[NetworkManager: sim-pin-incorrect, 59]"},
        {25, RasError::NoCarrier, "[NetworkManager: modem-no-carrier, 25]"}};
    for (const Case &c : cases) {
        events.clear();
        stopMock();
        startMock();
        ASSERT_TRUE(waitFor([&] { return bus().interface()->isServiceRegistered(kNm).value(); }));
        addModem();
        const DialHandle handle = dialOrange();
        emitSignal(kModem, kDeviceIface, QStringLiteral("StateChanged"), QStringLiteral("uuu"),
                   {u32(120), u32(70), u32(c.reason)});
        ASSERT_TRUE(waitFor([&] { return !events.empty() && events.back().error; }));
        EXPECT_EQ(events.back().number, c.error);
        EXPECT_TRUE(events.back().text.endsWith(QLatin1String(c.words)))
            << events.back().text.toStdString();
        service->hangUp(handle, false, 500);
    }
}

TEST_F(NmTest, ActivationRefusedIsAnErrorEvent)
{
    addProfile(QStringLiteral("Orange"), QStringLiteral("gsm"), QStringLiteral("o-1"));
    mockCall(kManager, QStringLiteral("AddMethod"),
             {kNm, QStringLiteral("ActivateConnection"), QStringLiteral("ooo"), QStringLiteral("o"),
              QStringLiteral("raise dbus.exceptions.DBusException('gone', "
                             "name='org.freedesktop.NetworkManager.UnknownConnection')")});
    makeService();
    const DialStart start = service->dial(QStringLiteral("Orange"));
    ASSERT_TRUE(start.ok());
    ASSERT_TRUE(waitFor([&] { return !events.empty() && events.back().error; }));
    EXPECT_EQ(events.back().number, RasError::EntryNotFound);
    EXPECT_EQ(service->dial(QStringLiteral("Nope")).error, RasError::EntryNotFound);
}

TEST_F(NmTest, LinkOutlivesANetworkManagerRestart)
{
    const DialHandle handle = dialOrange();
    emitSignal(activePath(), kActiveIface, QStringLiteral("StateChanged"), QStringLiteral("uu"),
               {u32(2), u32(0)});
    ASSERT_TRUE(waitFor([&] { return seen(RasState::Connected); }));
    QStringList log;
    QObject::connect(service.get(), &DialupService::logLine,
                     [&](const QString &l) { log.append(l); });

    stopMock();
    ASSERT_TRUE(waitFor([&] { return log.contains(QStringLiteral("NetworkManager stopped")); }));
    // Still there while NetworkManager is away (within the grace time).
    ASSERT_EQ(service->activeConnections().size(), 1);
    EXPECT_EQ(service->activeConnections().first().handle, handle);

    startMock();
    ASSERT_TRUE(waitFor([&] { return bus().interface()->isServiceRegistered(kNm).value(); }));
    addModem();
    const QString profile = addProfile(QStringLiteral("Orange"), QStringLiteral("gsm"),
                                       QStringLiteral("0a1b2c3d-1111-2222-3333-444455556666"));
    makeAvailable(profile);
    activationStopsAtActivating();
    ASSERT_TRUE(waitFor([&] { return !log.filter(QStringLiteral("is back")).isEmpty(); }));
    // NetworkManager lists the running link again, under a new path: same handle.
    QDBusMessage m =
        QDBusMessage::createMethodCall(kNm, kManager, kNm, QStringLiteral("ActivateConnection"));
    m << QVariant::fromValue(QDBusObjectPath(profile))
      << QVariant::fromValue(QDBusObjectPath(kModem))
      << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")));
    ASSERT_EQ(bus().call(m).type(), QDBusMessage::ReplyMessage);
    mockCall(activePath(), QStringLiteral("UpdateProperties"),
             {kActiveIface, QVariantMap{{QStringLiteral("State"), u32(2)}}});
    ASSERT_TRUE(waitFor([&] {
        const auto active = service->activeConnections();
        return active.size() == 1 && active.first().handle == handle &&
               service->state(handle).state == RasState::Connected;
    }));
    service->hangUp(handle, false, 1000);
}

TEST_F(NmTest, AutomaticChoicePicksNetworkManagerWhenItRuns)
{
    qputenv("WIREPENNY_DIALUP", "auto");
    EXPECT_TRUE(NetworkManagerRuns());
    const auto chosen = CreateDialupService(false);
    EXPECT_EQ(chosen->backendName(), QStringLiteral("NetworkManager"));
    EXPECT_EQ(DialupServiceLine(*chosen),
              QStringLiteral("Dial-up service: NetworkManager (NetworkManager 1.42.4)"));
    stopMock();
    EXPECT_FALSE(NetworkManagerRuns());
    qputenv("WIREPENNY_DIALUP", "networkmanager");
    const auto missing = CreateDialupService(false);
    EXPECT_FALSE(missing->available());
    EXPECT_FALSE(missing->notice().isEmpty());
    qputenv("WIREPENNY_DIALUP", "sim");
}
