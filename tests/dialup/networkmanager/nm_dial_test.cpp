/*
 * Drives the dialer and the connection list end to end over the NetworkManager service, against
 * python3-dbusmock on a private bus with a manual clock. SetUp builds the chain in a fixed order:
 * mock profiles, settings, plan assignments, a fresh SQLite table wired in through the hooks, the
 * connection list and finally the dialer. TearDown destroys the dialer first. Each simulated
 * second advances the clock, delivers pending D-Bus signals and runs the tariffs, meters and
 * dialer watch by hand. Redials, traffic and records are then checked as the user would see them.
 */
#include "common/clock.h"
#include "common/inifile.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "connections/dialer.h"
#include "database/connectiondb.h"
#include "dialup/networkmanager/nmmock.h"
#include "settings/settings.h"
#include "tariff/planfile.h"
#include "tariff/tarif.h"

#include <QFile>
#include <QTemporaryDir>

using namespace nmmock;

// The dialer and the meter on NetworkManager: redials, records, traffic and adoption as the
// user sees them.
class NmDialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without dbus-daemon or dbusmock, the test is skipped rather than failed.
        if (!Mock::startBus())
            GTEST_SKIP() << "dbus-daemon or python3-dbusmock is not installed";
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(nm.start());
        profile = nm.addOrange();
        nm.addProfile(QStringLiteral("Wired connection 1"), QStringLiteral("802-3-ethernet"),
                      QStringLiteral("e-1"));
        nm.addProfile(QStringLiteral("Hotspot"), QStringLiteral("802-11-wireless"),
                      QStringLiteral("h-1"),
                      {{QStringLiteral("connection"), {{QStringLiteral("metered"), 1}}}});
        // Activations stop before completing, so each test walks the device states itself.
        nm.activationStopsAtActivating();

        Clock::setManual(dt::encodeDateTime(2026, 3, 2, 10, 0, 0));
        MessageSeam::activate();
        FreeSettings();
        // No reconnect delay, automatic reconnecting on and three tries, so a busy line is
        // redialed at once.
        Settings().setInt(QStringLiteral("DelayReconectare"), 0);
        Settings().setBool(QStringLiteral("AutoReconectare"), true);
        Settings().setInt(QStringLiteral("NrRetryuriConectare"), 3);
        // Files left by earlier runs are removed, so the assignments and links start empty.
        QFile::remove(ConnectionAssignmentsPath());
        QFile::remove(SettingsFilePath(QStringLiteral("WPLinks.dat")));
        EnsureUserPlans();
        ForgetRememberedRecord();
        db = std::make_unique<ConnectionDatabase>(dir.filePath(QStringLiteral("db.sqlite")));
        // Only Opened is accepted here, not any other result that falls short of Failed.
        ASSERT_EQ(db->open(), DbOpenResult::Opened);
        service = std::make_unique<NmDialupService>(Mock::bus());
        ResetHooks();
        Hooks().service = service.get();
        Hooks().database = db.get();
        // Timers do not fire on their own; second() drives them.
        Hooks().timersByHand = true;
        IniFile assignments(ConnectionAssignmentsPath());
        // Every entry the service lists is priced with the plan Default. Profiles the service does
        // not list, such as the wired one, stay out of the connection list.
        for (const QString &entry : service->entries())
            assignments.writeString(QStringLiteral("Conexiuni"), entry, QStringLiteral("Default"));
        ASSERT_TRUE(assignments.save());
        list = std::make_unique<TConnections>();
        SetConnectionList(list.get());
        // Reload comes after the save, so the list sees the assignments.
        list->Reload();
        dialer = std::make_unique<TDialer>(*list, *service);
        // Redial waits process events instead of blocking, so D-Bus signals keep arriving during
        // them.
        dialer->SetRedialWaitStep([] { QCoreApplication::processEvents(); });
    }

    void TearDown() override
    {
        // Teardown runs in reverse order: the dialer holds the list and the service, and the
        // global list pointer is cleared before the list is destroyed.
        dialer.reset();
        SetConnectionList(nullptr);
        list.reset();
        ResetHooks();
        service.reset();
        MessageSeam::deactivate();
        Clock::useSystem();
    }

    // One metered second: the clock moves, the meters and the watch ticker run.
    void second()
    {
        Clock::advance(1.0);
        QCoreApplication::processEvents();
        // Running tariffs tick and online connections meter one second each; then the dialer
        // checks its watch.
        for (int i = 0; i < list->Count(); ++i) {
            TConnection &c = list->Items(i);
            if (c.Tariff->Running())
                c.Tariff->Tick();
            if (c.Online)
                c.MeterSecond();
        }
        dialer->WatchTick();
    }

    TConnection &orange() { return list->FindByName(QStringLiteral("Orange")); }

    // Walks the current activation up to "connected".
    void answerAndConnect()
    {
        // The device is walked through three states, then the active connection is given state 2;
        // the step ends once the list reports Orange online.
        ASSERT_TRUE(waitFor([&] { return !nm.activePath().isEmpty(); }));
        const QString active = nm.activePath();
        for (uint s : {40u, 50u, 70u})
            nm.deviceState(s);
        nm.activeState(active, 2);
        ASSERT_TRUE(waitFor([&] { return orange().Online; }));
    }

    QTemporaryDir dir;
    Mock nm;
    QString profile;
    std::unique_ptr<ConnectionDatabase> db;
    std::unique_ptr<NmDialupService> service;
    std::unique_ptr<TConnections> list;
    std::unique_ptr<TDialer> dialer;
};

TEST_F(NmDialTest, BusyIsRedialedThenTheDropGivesOneWholeRecord)
{
    EXPECT_EQ(list->Count(), 2); // Hotspot and Orange; the wired profile is not priced
    dialer->SetWindowVisible(true);
    dialer->SetSelectedName(QStringLiteral("Orange"));
    dialer->ConnectCommand();
    ASSERT_TRUE(waitFor([&] { return !nm.activePath().isEmpty(); }));
    nm.deviceState(50);
    nm.deviceState(120, 23);  // modem busy
    nm.drop(nm.activePath()); // NetworkManager forgets a failed activation
    // Two attempts means one redial after the busy failure.
    ASSERT_TRUE(waitFor([&] { return orange().DialAttempts == 2; }));
    EXPECT_TRUE(db->records(RecordFilter{}).isEmpty()); // a busy try is not a connection

    answerAndConnect();
    // The counters include 1000 sent and 50000 received, which the expectations below leave out as
    // the link's starting point.
    nm.traffic(1000 + 300000, 50000 + 2000000);
    for (int i = 0; i < 30; ++i)
        second();
    EXPECT_EQ(orange().BytesSent, 300000u); // from the link's start, not the device's
    EXPECT_EQ(orange().BytesReceived, 2000000u);

    // Dropping the active connection ends the link, and up to three seconds are allowed for the
    // drop to be noticed.
    nm.drop(nm.activePath());
    for (int i = 0; i < 3 && orange().Online; ++i)
        second();
    ASSERT_FALSE(orange().Online);
    const auto records = db->records(RecordFilter{});
    // The busy try leaves no row: there is one record for the whole connection, ended as lost.
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().conexiune, QStringLiteral("Orange"));
    EXPECT_EQ(records.first().motivDeconectare, int(ReasonConnectionLost));
    EXPECT_GT(records.first().durata, 0.0);
    EXPECT_GT(records.first().costMC, 0.0);
    EXPECT_EQ(records.first().bytesTransmisi, 300000);
}

TEST_F(NmDialTest, WrongPinIsNeverRedialed)
{
    dialer->SetWindowVisible(true);
    dialer->SetSelectedName(QStringLiteral("Orange"));
    dialer->ConnectCommand();
    ASSERT_TRUE(waitFor([&] { return !nm.activePath().isEmpty(); }));
    nm.deviceState(120, 59); // SIM PIN incorrect
    nm.drop(nm.activePath());
    // The test waits until dialing stops; the three seconds after that give any redial the chance
    // to start.
    ASSERT_TRUE(waitFor([&] { return !orange().Dialing; }));
    for (int i = 0; i < 3; ++i)
        second();
    EXPECT_EQ(orange().DialAttempts, 0); // reset with the buttons, never redialed
    // The log shows only one dial being started.
    EXPECT_EQ(dialer->Log().count(QStringLiteral("Start connecting on")), 1);
    EXPECT_TRUE(dialer->Log().contains(QStringLiteral("[NetworkManager: sim-pin-incorrect, 59]")));
}

TEST_F(NmDialTest, MeteredProfileUpElsewhereIsAdoptedBesideAWiredLink)
{
    // A wired link comes first in NetworkManager's list; the hotspot is brought up outside.
    const QString wired = nm.addProfile(QStringLiteral("Cable"), QStringLiteral("802-3-ethernet"),
                                        QStringLiteral("c-9"));
    // Both links are activated outside the dialer: the wired link first, then the hotspot, whose
    // path is fetched by its uuid.
    nm.call(kManager, QStringLiteral("AddActiveConnection"),
            {QStringList(), wired, QStringLiteral("/"), QStringLiteral("wired"), u32(2)});
    QDBusMessage m = QDBusMessage::createMethodCall(
        kNm, QStringLiteral("/org/freedesktop/NetworkManager/Settings"),
        QStringLiteral("org.freedesktop.NetworkManager.Settings"),
        QStringLiteral("GetConnectionByUuid"));
    m << QStringLiteral("h-1");
    const QString hotspot =
        Mock::bus().call(m).arguments().value(0).value<QDBusObjectPath>().path();
    nm.call(kManager, QStringLiteral("AddActiveConnection"),
            {QStringList(), hotspot, QStringLiteral("/"), QStringLiteral("hotspot"), u32(2)});
    // Only the hotspot is an entry, so only it is listed as active.
    ASSERT_TRUE(waitFor([&] { return service->activeConnections().size() == 1; }));
    // One second lets the list notice the hotspot and adopt it as online.
    second();
    TConnection &h = list->FindByName(QStringLiteral("Hotspot"));
    ASSERT_TRUE(h.Online);
    for (int i = 0; i < 5; ++i)
        second();
    nm.drop(QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/hotspot"));
    for (int i = 0; i < 3 && h.Online; ++i)
        second();
    // The adopted link ends with one record under the hotspot's name.
    ASSERT_FALSE(h.Online);
    const auto records = db->records(RecordFilter{});
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().conexiune, QStringLiteral("Hotspot"));
}
