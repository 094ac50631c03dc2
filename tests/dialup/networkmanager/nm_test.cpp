/*
 * Tests NmDialupService on its own against python3-dbusmock's NetworkManager on a private bus. The
 * fixture starts the mock, builds the service on demand and records every stateEvent the service
 * emits. dialOrange dials the Orange profile and steps the modem's device state until
 * DeviceConnected is seen. The tests check which profiles become entries and in what order, the
 * sequence of state events, and traffic counted from the link's start. They also check failure
 * reasons in the event text, refused activations, a link surviving a NetworkManager restart, the
 * automatic backend choice, and a profile that becomes an entry through a device that reports
 * itself metered.
 */
#include "dialup/backendchoice.h"
#include "dialup/networkmanager/nmmock.h"

using namespace nmmock;

// The NetworkManager service against python3-dbusmock's NetworkManager on a private bus.
class NmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipped when dbus-daemon or python3-dbusmock is missing.
        if (!Mock::startBus())
            GTEST_SKIP() << "dbus-daemon or python3-dbusmock is not installed";
        ASSERT_TRUE(mock.start()) << "python3-dbusmock did not start";
    }

    void TearDown() override { service.reset(); }

    void makeService()
    {
        // Each call replaces the service with a new one on the same bus; events collected so far
        // are kept.
        service = std::make_unique<NmDialupService>(Mock::bus());
        QObject::connect(service.get(), &DialupService::stateEvent,
                         [this](const DialStateEvent &e) { events.push_back(e); });
    }

    QList<int> numbers() const
    {
        QList<int> out;
        // Event numbers in order of arrival, with states and errors mixed together.
        for (const DialStateEvent &e : events)
            out.append(e.number);
        return out;
    }

    bool seen(int number) const { return numbers().contains(number); }

    // Dials "Orange" and walks the device through its states until the call is answered.
    DialHandle dialOrange()
    {
        mock.addOrange();
        // Activation stops before completing, so the state steps below come from the test.
        mock.activationStopsAtActivating();
        makeService();
        // dial only starts the activation; its result is checked before any state event arrives.
        const DialStart start = service->dial(QStringLiteral("Orange"));
        EXPECT_TRUE(start.ok());
        EXPECT_TRUE(waitFor([&] { return !service->activeConnections().isEmpty(); }));
        for (uint state : {40u, 50u, 70u})
            mock.deviceState(state);
        // The three device states bring the events up to DeviceConnected.
        EXPECT_TRUE(waitFor([&] { return seen(RasState::DeviceConnected); }));
        return start.handle;
    }

    Mock mock;
    std::unique_ptr<NmDialupService> service;
    std::vector<DialStateEvent> events;
};

TEST_F(NmTest, OnlyDialAndMeteredProfilesInAStableOrder)
{
    // These profiles are kept: gsm, cdma, pppoe, adsl, a bluetooth profile of type dun, and a
    // wireless profile marked metered. These are left out: ethernet, a bluetooth profile of type
    // panu, and an unmarked wireless profile.
    mock.addProfile(QStringLiteral("Wired connection 1"), QStringLiteral("802-3-ethernet"),
                    QStringLiteral("e-1"));
    mock.addProfile(QStringLiteral("vodafone"), QStringLiteral("gsm"),
                    QStringLiteral("a1b2c3d4-0"));
    mock.addProfile(
        QStringLiteral("Phone"), QStringLiteral("bluetooth"), QStringLiteral("b-1"),
        {{QStringLiteral("bluetooth"), {{QStringLiteral("type"), QStringLiteral("dun")}}}});
    mock.addProfile(
        QStringLiteral("Headset"), QStringLiteral("bluetooth"), QStringLiteral("b-2"),
        {{QStringLiteral("bluetooth"), {{QStringLiteral("type"), QStringLiteral("panu")}}}});
    mock.addProfile(QStringLiteral("DSL"), QStringLiteral("pppoe"), QStringLiteral("c-1"));
    mock.addProfile(QStringLiteral("Hotspot"), QStringLiteral("802-11-wireless"),
                    QStringLiteral("d-1"),
                    {{QStringLiteral("connection"), {{QStringLiteral("metered"), 1}}}});
    mock.addProfile(QStringLiteral("Home Wi-Fi"), QStringLiteral("802-11-wireless"),
                    QStringLiteral("d-2"));
    mock.addProfile(QStringLiteral("Mobile"), QStringLiteral("gsm"), QStringLiteral("11112222-x"));
    // The two profiles named Mobile each get the part of their uuid before the first dash, added
    // in brackets.
    mock.addProfile(QStringLiteral("Mobile"), QStringLiteral("cdma"), QStringLiteral("33334444-y"));
    // The characters "=", "[" and "]" in the name become "_".
    mock.addProfile(QStringLiteral("a=b[c]"), QStringLiteral("adsl"), QStringLiteral("f-1"));
    makeService();
    EXPECT_EQ(service->backendName(), QStringLiteral("NetworkManager"));
    EXPECT_EQ(service->description(), QStringLiteral("NetworkManager 1.42.4"));
    // The order is alphabetical without regard to case: "a_b_c_" comes before "DSL", and
    // "vodafone" comes after "Phone".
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
    // A metered wireless profile is an entry, but not a dial-up one.
    EXPECT_FALSE(hotspot.dialUp);

    // A second start lists them in the same order, and a profile added meanwhile comes in.
    makeService();
    EXPECT_EQ(service->entries(), expected);
    mock.addProfile(QStringLiteral("Zain"), QStringLiteral("gsm"), QStringLiteral("z-1"));
    // The running service picks up a profile added after it started.
    EXPECT_TRUE(waitFor([&] { return service->entries().contains(QStringLiteral("Zain")); }));

    const QList<DialupDevice> devices = service->devices();
    // The mock offers one device, reported with type modem.
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices.first().type, QStringLiteral("modem"));
}

TEST_F(NmTest, DeviceStatesThenConnectedThenHangUp)
{
    const DialHandle handle = dialOrange();
    // Further device states move the connection on, and the active connection's state 2 completes
    // it.
    for (uint state : {80u, 90u, 100u})
        mock.emitSignal(kModem, kDeviceIface, QStringLiteral("StateChanged"), QStringLiteral("uuu"),
                        {u32(state), u32(70), u32(0)});
    mock.emitSignal(mock.activePath(), kActiveIface, QStringLiteral("StateChanged"),
                    QStringLiteral("uu"), {u32(2), u32(0)});
    ASSERT_TRUE(waitFor([&] { return seen(RasState::Connected); }));
    // Each step comes exactly once and in order, from opening the port to Connected.
    EXPECT_EQ(numbers(),
              QList<int>({RasState::OpenPort, RasState::PortOpened, RasState::ConnectDevice,
                          RasState::DeviceConnected, RasState::Authenticated, RasState::Projected,
                          RasState::Connected}));
    EXPECT_EQ(service->state(handle).state, RasState::Connected);

    // Traffic counts from the link's start: what the device moved before is not billed.
    mock.call(kModem, QStringLiteral("UpdateProperties"),
              {QString(kDeviceIface + QStringLiteral(".Statistics")),
               QVariantMap{{QStringLiteral("TxBytes"), QVariant::fromValue(quint64(5000))},
                           {QStringLiteral("RxBytes"), QVariant::fromValue(quint64(90000))}}});
    // The device's counters were just set to 5000 sent and 90000 received. The expected 4000 and
    // 40000 imply that 1000 and 50000 were taken as the start when the link came up.
    LinkStatistics st;
    ASSERT_TRUE(service->statistics(handle, &st));
    EXPECT_EQ(st.bytesSent, 4000u);
    EXPECT_EQ(st.bytesReceived, 40000u);

    const QList<ActiveConnection> active = service->activeConnections();
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active.first().handle, handle);
    EXPECT_EQ(active.first().entryName, QStringLiteral("Orange"));

    // After hangUp returns true, no active connection is left.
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
    // Each reason number maps to a RAS error, and to NetworkManager's words with the number
    // appended.
    const Case cases[] = {
        {23, RasError::Busy, "[NetworkManager: modem-busy, 23]"},
        {59, RasError::AuthenticationFailed, "[NetworkManager: sim-pin-incorrect, 59]"},
        {25, RasError::NoCarrier, "[NetworkManager: modem-no-carrier, 25]"}};
    for (const Case &c : cases) {
        events.clear();
        // A restart gives each case a NetworkManager without the previous activation.
        mock.stop();
        ASSERT_TRUE(mock.start());
        // dialOrange makes a new service, so the events cleared above only hold this dial's
        // states.
        const DialHandle handle = dialOrange();
        mock.emitSignal(kModem, kDeviceIface, QStringLiteral("StateChanged"), QStringLiteral("uuu"),
                        {u32(120), u32(70), u32(c.reason)});
        // Waits for the first event that carries an error after the failure.
        ASSERT_TRUE(waitFor([&] { return !events.empty() && events.back().error; }));
        EXPECT_EQ(events.back().number, c.error);
        EXPECT_TRUE(events.back().text.endsWith(QLatin1String(c.words)))
            << events.back().text.toStdString();
        // Hangs up before the next case restarts the mock.
        service->hangUp(handle, false, 500);
    }
}

TEST_F(NmTest, ActivationRefusedIsAnErrorEvent)
{
    mock.addProfile(QStringLiteral("Orange"), QStringLiteral("gsm"), QStringLiteral("o-1"));
    // The mock's ActivateConnection is replaced with one that raises UnknownConnection.
    mock.call(kManager, QStringLiteral("AddMethod"),
              {kNm, QStringLiteral("ActivateConnection"), QStringLiteral("ooo"),
               QStringLiteral("o"),
               QStringLiteral("raise dbus.exceptions.DBusException('gone', "
                              "name='org.freedesktop.NetworkManager.UnknownConnection')")});
    makeService();
    const DialStart start = service->dial(QStringLiteral("Orange"));
    // dial still succeeds, because the refusal arrives later as an error event.
    ASSERT_TRUE(start.ok());
    ASSERT_TRUE(waitFor([&] { return !events.empty() && events.back().error; }));
    EXPECT_EQ(events.back().number, RasError::EntryNotFound);
    // An unknown name fails at once with EntryNotFound.
    EXPECT_EQ(service->dial(QStringLiteral("Nope")).error, RasError::EntryNotFound);
}

TEST_F(NmTest, LinkOutlivesANetworkManagerRestart)
{
    const DialHandle handle = dialOrange();
    mock.emitSignal(mock.activePath(), kActiveIface, QStringLiteral("StateChanged"),
                    QStringLiteral("uu"), {u32(2), u32(0)});
    ASSERT_TRUE(waitFor([&] { return seen(RasState::Connected); }));
    QStringList log;
    // Log lines are collected to see when the service notices NetworkManager leaving and coming
    // back.
    QObject::connect(service.get(), &DialupService::logLine,
                     [&](const QString &l) { log.append(l); });

    mock.stop();
    ASSERT_TRUE(waitFor([&] { return log.contains(QStringLiteral("NetworkManager stopped")); }));
    // Still there while NetworkManager is away (within the grace time).
    ASSERT_EQ(service->activeConnections().size(), 1);
    EXPECT_EQ(service->activeConnections().first().handle, handle);

    ASSERT_TRUE(mock.start());
    // Orange is added again to the restarted mock, under a new uuid, and made available.
    const QString profile = mock.addProfile(QStringLiteral("Orange"), QStringLiteral("gsm"),
                                            QStringLiteral("0a1b2c3d-1111-2222-3333-444455556666"));
    mock.makeAvailable(profile);
    mock.activationStopsAtActivating();
    ASSERT_TRUE(waitFor([&] { return !log.filter(QStringLiteral("is back")).isEmpty(); }));
    // NetworkManager lists the running link again, under a new path: same handle.
    QDBusMessage m =
        QDBusMessage::createMethodCall(kNm, kManager, kNm, QStringLiteral("ActivateConnection"));
    // ActivateConnection is called with the new profile, the modem and "/" as its arguments, and a
    // normal reply is required.
    m << QVariant::fromValue(QDBusObjectPath(profile))
      << QVariant::fromValue(QDBusObjectPath(kModem))
      << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")));
    ASSERT_EQ(Mock::bus().call(m).type(), QDBusMessage::ReplyMessage);
    // The new active connection's state is set to 2 directly.
    mock.call(mock.activePath(), QStringLiteral("UpdateProperties"),
              {kActiveIface, QVariantMap{{QStringLiteral("State"), u32(2)}}});
    // The service has to match the new active connection to the old handle and report it
    // Connected.
    ASSERT_TRUE(waitFor([&] {
        const auto active = service->activeConnections();
        return active.size() == 1 && active.first().handle == handle &&
               service->state(handle).state == RasState::Connected;
    }));
    service->hangUp(handle, false, 1000);
}

TEST_F(NmTest, AutomaticChoicePicksNetworkManagerWhenItRuns)
{
    // The variable chooses the backend; with "auto", a running NetworkManager is picked.
    qputenv("WIREPENNY_DIALUP", "auto");
    EXPECT_TRUE(NetworkManagerRuns());
    const auto chosen = CreateDialupService(false);
    EXPECT_EQ(chosen->backendName(), QStringLiteral("NetworkManager"));
    EXPECT_EQ(DialupServiceLine(*chosen),
              QStringLiteral("Dial-up service: NetworkManager (NetworkManager 1.42.4)"));
    // With the mock stopped, NetworkManager no longer counts as running.
    mock.stop();
    EXPECT_FALSE(NetworkManagerRuns());
    // Forcing networkmanager while it is stopped still creates a service, but that service is
    // unavailable and carries a notice.
    qputenv("WIREPENNY_DIALUP", "networkmanager");
    const auto missing = CreateDialupService(false);
    EXPECT_FALSE(missing->available());
    EXPECT_FALSE(missing->notice().isEmpty());
    // qputenv is process-wide, so the choice is set once more before later tests run.
    qputenv("WIREPENNY_DIALUP", "sim");
}

TEST_F(NmTest, ProfileItsDeviceReportsMeteredBecomesAnEntry)
{
    const QString wlan = QStringLiteral("/org/freedesktop/NetworkManager/Devices/wlan0");
    const QVariant none = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")));
    // A wlan0 device object is added with a Metered value, while the profile below has no metered
    // setting of its own.
    mock.call(
        kManager, QStringLiteral("AddObject"),
        {wlan, kDeviceIface,
         QVariantMap{{QStringLiteral("DeviceType"), u32(2)},
                     {QStringLiteral("Interface"), QStringLiteral("wlan0")},
                     {QStringLiteral("State"), u32(100)},
                     {QStringLiteral("Metered"), u32(3)},
                     {QStringLiteral("ActiveConnection"), none},
                     {QStringLiteral("StateReason"), QVariant::fromValue(QDBusVariant(u32(0)))}},
         QVariant::fromValue(QList<QVariant>())});
    const QString phone =
        mock.addProfile(QStringLiteral("Phone AP"), QStringLiteral("802-11-wireless"),
                        QStringLiteral("9e8d7c6b-0000"));
    makeService();
    // While the profile is inactive, it is not an entry.
    EXPECT_FALSE(service->entries().contains(QStringLiteral("Phone AP")));
    // Once activated on wlan0, the profile is taken in as an active entry.
    mock.call(kManager, QStringLiteral("AddActiveConnection"),
              {QStringList{wlan}, phone, QStringLiteral("/"), QStringLiteral("ap"), u32(2)});
    ASSERT_TRUE(waitFor([&] { return service->activeConnections().size() == 1; }));
    EXPECT_EQ(service->activeConnections().first().entryName, QStringLiteral("Phone AP"));
    DialupEntry e;
    ASSERT_TRUE(service->readEntry(QStringLiteral("Phone AP"), &e));
    // The adopted profile is not dial-up.
    EXPECT_FALSE(e.dialUp);

    // Remembered: the next start lists it while it is down too.
    mock.call(kManager, QStringLiteral("RemoveActiveConnection"),
              {wlan, QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/ap")});
    // With the link gone, a new service still lists the profile.
    makeService();
    EXPECT_TRUE(service->entries().contains(QStringLiteral("Phone AP")));
}
