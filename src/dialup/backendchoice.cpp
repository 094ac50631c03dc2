/*
 * Picks the dial-up backend and builds it. WantedDialupService yields a lower-cased name, taken
 * from the environment first, then the option, then "auto". CreateDialupService maps that name to
 * a backend. In "auto" mode it probes in a fixed order: NetworkManager on the system bus, then
 * pppd, then the simulator. A named real backend is built without any probe, so its availability
 * is left to the backend itself.
 */
#include "dialup/backendchoice.h"

#include "dialup/networkmanager/nmdialup.h"
#include "dialup/pppd/pppddialup.h"
#include "dialup/simulated/simulateddialup.h"
#include "settings/settings.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <cstdio>

namespace {
// The control server is started before the service is returned, so it is listening from the moment
// of creation; with `control` false it never listens.
std::unique_ptr<DialupService> simulator(bool control)
{
    auto sim = std::make_unique<SimulatedDialupService>();
    if (control)
        sim->startControlServer();
    return sim;
}

void complain(const QString &text)
{
    std::fprintf(stderr, "wirepenny: %s\n", text.toLocal8Bit().constData());
}
} // namespace

QString WantedDialupService()
{
    // Trimmed and lower-cased, so " PPPD " selects "pppd"; an unset or blank variable falls
    // through to the option.
    QString wanted = QString::fromLocal8Bit(qgetenv("WIREPENNY_DIALUP")).trimmed().toLower();
    if (wanted.isEmpty()) {
        try {
            // Settings may throw when no options are loaded; that case is treated like an empty
            // option.
            wanted = Settings().getString(QStringLiteral("ServiciuDialUp")).trimmed().toLower();
        } catch (const std::exception &) {
            wanted.clear(); // options not loaded (a tool): the automatic choice
        }
    }
    return wanted.isEmpty() ? QStringLiteral("auto") : wanted;
}

bool NetworkManagerRuns()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    // Without a system bus no call is attempted, and "auto" moves on to pppd.
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    call << NmDialupService::kService;
    // Blocks for at most 500 ms; a timeout or error reply is not a ReplyMessage and counts as not
    // running, and the empty-arguments check guards first().
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toBool();
}

std::unique_ptr<DialupService> CreateDialupService(bool control)
{
    const QString wanted = WantedDialupService();
    // Named backends are returned as they are, without the probes that "auto" uses.
    if (wanted == QLatin1String("simulator") || wanted == QLatin1String("sim"))
        return simulator(control);
    if (wanted == QLatin1String("networkmanager"))
        return std::make_unique<NmDialupService>(QDBusConnection::systemBus());
    if (wanted == QLatin1String("pppd"))
        return std::make_unique<PppdDialupService>();
    if (wanted != QLatin1String("auto")) {
        complain(
            QStringLiteral("unknown dial-up service \"%1\": the simulator is used").arg(wanted));
        return simulator(control);
    }
    if (NetworkManagerRuns())
        return std::make_unique<NmDialupService>(QDBusConnection::systemBus());
    // pppd needs both configured peers and a located binary (an empty path means none was found).
    if (PppdDialupService::peersExist() && !PppdDialupService::findPppd().isEmpty())
        return std::make_unique<PppdDialupService>();
    return simulator(control);
}
