// Speeds of the dial-up services: what the meter reads every second, the watch ticker's
// questions, the phone book and pppd's log parser.
#include "dialup/linkcounters.h"
#include "dialup/networkmanager/nmdialup.h"
#include "dialup/pppd/ppplog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {
// D-Bus name that the mock claims and that NmDialupService talks to.
const QString kNm = QStringLiteral("org.freedesktop.NetworkManager");

// NetworkManager as python3-dbusmock plays it, on a private bus, with one activated mobile
// link over a modem whose counters come over D-Bus, and `profiles` mobile profiles.
struct MockNm {
    // The private bus daemon and the python3 mock serving on it; the destructor kills both.
    QProcess daemon;
    QProcess mock;
    // Address of the private bus, as dbus-daemon prints it.
    QString address;
    std::unique_ptr<NmDialupService> service;
    // Handle of the link dialled in start(), used by the statistics and state benchmarks.
    DialHandle handle = 0;

    // Brings up the private bus, the mock, one modem and the given number of gsm profiles, then
    // dials the first profile. It returns false if a wait times out, the daemon prints nothing, or
    // the modem cannot be added; the caller then drops the whole object.
    bool start(int profiles)
    {
        // Registered before any NmSettings is wrapped in a QVariant for AddConnection.
        qDBusRegisterMetaType<NmSettings>();
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address")});
        // With --print-address the daemon writes its address as its first line; up to 5 s are
        // allowed for it to appear.
        if (!daemon.waitForStarted() || !daemon.waitForReadyRead(5000))
            return false;
        address = QString::fromLocal8Bit(daemon.readLine().trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The mock gets the private bus as its system bus, so whatever it registers on the system
        // bus lands on the private daemon.
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
        mock.setProcessEnvironment(env);
        mock.setStandardOutputFile(QProcess::nullDevice()); // its call log would fill the pipe
        mock.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                    QStringLiteral("networkmanager"), QStringLiteral("-p"),
                    QStringLiteral("{\"Version\": \"1.42.4\"}")});
        // One named connection to the private bus, used for the setup calls and later handed to
        // the service.
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("bench"));
        QDeadlineTimer deadline(10000);
        // The mock starts asynchronously, so the code polls every 20 ms, for up to 10 s, until the
        // mock owns the name.
        while (!bus.interface()->isServiceRegistered(kNm).value()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        const QString modem = QStringLiteral("/org/freedesktop/NetworkManager/Devices/wwan0");
        const QString device = QStringLiteral("org.freedesktop.NetworkManager.Device");
        // Calls a method of the mock's control interface on path. It returns true only for a
        // normal reply and false for an error reply.
        auto mockCall = [&](const QString &path, const QString &method, const QVariantList &args) {
            QDBusMessage m = QDBusMessage::createMethodCall(
                kNm, path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
            m.setArguments(args);
            return bus.call(m).type() == QDBusMessage::ReplyMessage;
        };
        // Device properties of the modem, typed explicitly as unsigned integers, a variant and
        // object paths so they marshal with those D-Bus types.
        QVariantMap props{{QStringLiteral("DeviceType"), QVariant::fromValue(8u)},
                          {QStringLiteral("Interface"), QStringLiteral("cdc-wdm0")},
                          {QStringLiteral("IpInterface"), QStringLiteral("")},
                          {QStringLiteral("State"), QVariant::fromValue(30u)},
                          {QStringLiteral("StateReason"), QVariant::fromValue(QDBusVariant(0u))},
                          {QStringLiteral("ActiveConnection"),
                           QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))},
                          {QStringLiteral("AvailableConnections"),
                           QVariant::fromValue(QList<QDBusObjectPath>())}};
        // Only this call's result is checked, since the later calls all act on this device.
        if (!mockCall(QStringLiteral("/org/freedesktop/NetworkManager"),
                      QStringLiteral("AddObject"),
                      {modem, device, props, QVariant::fromValue(QList<QVariant>())}))
            return false;
        // Adds a Statistics interface to the modem with fixed counters: 1000 bytes sent and 50000
        // received.
        mockCall(modem, QStringLiteral("AddProperties"),
                 {QString(device + QStringLiteral(".Statistics")),
                  QVariantMap{{QStringLiteral("TxBytes"), QVariant::fromValue(quint64(1000))},
                              {QStringLiteral("RxBytes"), QVariant::fromValue(quint64(50000))}}});
        // Each profile gets the id "Mobile i" and a uuid made of i padded to eight digits. For
        // example, i = 7 gives "00000007-uuid".
        for (int i = 0; i < profiles; ++i) {
            NmSettings s;
            s[QStringLiteral("connection")] = {
                {QStringLiteral("id"), QStringLiteral("Mobile %1").arg(i)},
                {QStringLiteral("type"), QStringLiteral("gsm")},
                {QStringLiteral("uuid"),
                 QStringLiteral("%1-uuid").arg(i, 8, 10, QLatin1Char('0'))}};
            QDBusMessage m = QDBusMessage::createMethodCall(
                kNm, QStringLiteral("/org/freedesktop/NetworkManager/Settings"),
                QStringLiteral("org.freedesktop.NetworkManager.Settings"),
                QStringLiteral("AddConnection"));
            m << QVariant::fromValue(s);
            // The reply's first argument is the path of the new settings object; for i = 0 it
            // becomes the modem's only available connection.
            const QDBusMessage reply = bus.call(m);
            if (i == 0) // the modem carries the first profile: its counters come over D-Bus
                mockCall(
                    modem, QStringLiteral("UpdateProperties"),
                    {device,
                     QVariantMap{{QStringLiteral("AvailableConnections"),
                                  QVariant::fromValue(QList<QDBusObjectPath>{
                                      reply.arguments().value(0).value<QDBusObjectPath>()})}}});
        }
        // The service is built only after the mock holds the modem and the profiles.
        service = std::make_unique<NmDialupService>(bus);
        const DialStart started = service->dial(QStringLiteral("Mobile 0"));
        handle = started.handle;
        QDeadlineTimer up(10000);
        // Dialling completes through bus traffic, so events are processed in 20 ms slices until
        // Connected or until 10 s pass.
        while (service->state(handle).state != RasState::Connected && !up.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return service->state(handle).state == RasState::Connected;
    }

    // The service is dropped before the mock and the bus daemon are killed, so it is gone before
    // the bus it uses.
    ~MockNm()
    {
        service.reset();
        mock.kill();
        mock.waitForFinished();
        daemon.kill();
        daemon.waitForFinished();
    }
};

// One mock serves all D-Bus benchmarks; it is built on first use with 200 profiles. A failed start
// leaves null, and each caller then skips.
MockNm *mockNm()
{
    static std::unique_ptr<MockNm> nm = [] {
        auto m = std::make_unique<MockNm>();
        if (!m->start(200))
            m.reset();
        return m;
    }();
    return nm.get();
}

// Reports the median and the 99th percentile of per-call times in microseconds. With 2000 samples,
// p50 is element 1000 and p99 is element 1980 of the sorted list. The min keeps the index in
// range, so a single sample serves as both.
void percentiles(benchmark::State &state, std::vector<double> &us)
{
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}
} // namespace

// Reads the loopback interface's counters, so this benchmark needs neither the bus nor the mock.
static void BM_StatisticsSysfs(benchmark::State &state)
{
    LinkCounters counters;
    if (!counters.open(QStringLiteral("lo"))) {
        state.SkipWithError("no /sys/class/net/lo");
        return;
    }
    quint64 sent = 0;
    quint64 received = 0;
    for (auto _ : state) {
        counters.read(&sent, &received);
        benchmark::DoNotOptimize(sent);
    }
}
BENCHMARK(BM_StatisticsSysfs);

static void BM_StatisticsDBus(benchmark::State &state)
{
    MockNm *nm = mockNm();
    if (!nm) {
        state.SkipWithError("dbus-daemon or python3-dbusmock missing");
        return;
    }
    std::vector<double> us;
    // Each call is timed on its own, besides the library's total, to get the spread of call times.
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        LinkStatistics st;
        benchmark::DoNotOptimize(nm->service->statistics(nm->handle, &st));
        us.push_back(t.nsecsElapsed() / 1000.0);
    }
    percentiles(state, us);
}
// A fixed 2000 calls give the percentiles the same sample size on every run.
BENCHMARK(BM_StatisticsDBus)->Iterations(2000);

static void BM_ActiveConnections(benchmark::State &state)
{
    MockNm *nm = mockNm();
    if (!nm) {
        state.SkipWithError("dbus-daemon or python3-dbusmock missing");
        return;
    }
    nm->service->activeConnections(); // the cache is filled by the signals and this first call
    for (auto _ : state)
        benchmark::DoNotOptimize(nm->service->activeConnections());
}
BENCHMARK(BM_ActiveConnections);

static void BM_State(benchmark::State &state)
{
    MockNm *nm = mockNm();
    if (!nm) {
        state.SkipWithError("dbus-daemon or python3-dbusmock missing");
        return;
    }
    // Asks the service for the state of the dialled link each round.
    for (auto _ : state)
        benchmark::DoNotOptimize(nm->service->state(nm->handle));
}
BENCHMARK(BM_State);

static void BM_Entries200(benchmark::State &state)
{
    MockNm *nm = mockNm();
    if (!nm) {
        state.SkipWithError("dbus-daemon or python3-dbusmock missing");
        return;
    }
    // Lists entries with 200 profiles present on the mock.
    for (auto _ : state)
        benchmark::DoNotOptimize(nm->service->entries());
    // Reports how many entries the service lists, read once after the loop.
    state.counters["entries"] = double(nm->service->entries().size());
}
BENCHMARK(BM_Entries200);

static void BM_PppLogParser(benchmark::State &state)
{
    // Eight log lines of different kinds, all parsed in every round.
    const QStringList lines{
        QStringLiteral(
            "Script /usr/sbin/chat -v -f /etc/chatscripts/gprs finished (pid 1234), status = 0x0"),
        QStringLiteral("Serial connection established."),
        QStringLiteral("Using interface ppp0"),
        QStringLiteral("Connect: ppp0 <--> /dev/ttyUSB0"),
        QStringLiteral(
            "sent [LCP ConfReq id=0x1 <asyncmap 0x0> <magic 0x5a1c5ee7> <pcomp> <accomp>]"),
        QStringLiteral("PAP authentication succeeded"),
        QStringLiteral("local  IP address 10.64.64.64"),
        QStringLiteral("remote IP address 10.112.112.112"),
    };
    qint64 n = 0;
    for (auto _ : state) {
        for (const QString &line : lines)
            benchmark::DoNotOptimize(ParsePppLogLine(line));
        n += lines.size();
    }
    // Items processed are lines, so the report gives a rate per line.
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_PppLogParser);

int main(int argc, char **argv)
{
    // The application object exists before mockNm() runs, since start() processes events and
    // connects to buses.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
