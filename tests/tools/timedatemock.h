/*
 * Runs python3-dbusmock's timedated template as a child process on the private bus and reads its
 * state back over D-Bus, so tests can check what the clock code asked of it. start launches the
 * mock with NTP on or off, waits for the service name, adds a SetTimeCalls list property on a test
 * interface and installs a Python body for SetTime. setTimeCalls and ntp read properties through
 * property(). stop ends the process and waits for the name to leave the bus. startBus must have
 * succeeded before a Mock is started, since every connection here goes to its address.
 */
#pragma once

#include "fakesntp.h"
#include "support/privatebus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

// The system clock service as python3-dbusmock's template plays it, on a private bus that the
// program takes for the system bus. Its SetTime refuses while NTP is on, as the real service
// does, and records each call as "usec relative interactive".
namespace timedatemock {
// Both the dbusmock control calls and the Properties reads address this name and path.
inline const QString kService = QStringLiteral("org.freedesktop.timedate1");
inline const QString kPath = QStringLiteral("/org/freedesktop/timedate1");

// The bus and the mock end with the test program, also when it crashes.
using privatebus::address;
using privatebus::endWithParent;

// False when dbus-daemon or python3-dbusmock is missing (the tests then skip). Call before the
// first use of the system bus.
inline bool startBus()
{
    return privatebus::start();
}

// Qt reuses an open connection of the same name, so repeated bus() calls share one connection.
inline QDBusConnection bus()
{
    return QDBusConnection::connectToBus(address(), QStringLiteral("timedatetest"));
}

class Mock {
public:
    ~Mock() { stop(); }

    // Returns false if python3 does not start, if the name is not registered within WaitFor's
    // time, or if AddProperty is not answered with a reply. The NTP value goes in as template
    // parameters in JSON.
    bool start(bool ntp)
    {
        m_process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address());
        m_process->setProcessEnvironment(env);
        endWithParent(*m_process);
        // The mock's stderr is forwarded, so Python errors appear in the test output.
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
             QStringLiteral("timedated"), QStringLiteral("-p"),
             ntp ? QStringLiteral("{\"NTP\": true}") : QStringLiteral("{\"NTP\": false}")});
        if (!m_process->waitForStarted())
            return false;
        // Calls to the mock before its name is on the bus would fail, so the code waits here
        // first.
        if (!WaitFor([] { return bus().interface()->isServiceRegistered(kService).value(); }))
            return false;
        // The list starts with one empty entry. setTimeCalls removes it, so a caller sees an empty
        // list until SetTime records a call.
        const QDBusMessage added =
            call(QStringLiteral("AddProperty"),
                 {QStringLiteral("org.wirepenny.Test"), QStringLiteral("SetTimeCalls"),
                  QVariant::fromValue(QDBusVariant(QStringList{QStringLiteral("")}))});
        // The in-signature "xbb" is int64 usec, bool relative and bool interactive, with no out
        // arguments. The body reads NTP on each call, so it follows the property's current value.
        // It appends by reading, extending and writing back the whole list.
        call(QStringLiteral("AddMethod"),
             {kService, QStringLiteral("SetTime"), QStringLiteral("xbb"), QString(),
              QStringLiteral(
                  "if self.Get('org.freedesktop.timedate1', 'NTP'):\n"
                  "    raise dbus.exceptions.DBusException('Automatic time synchronization is "
                  "enabled', name='org.freedesktop.timedate1.AutomaticTimeSyncEnabled')\n"
                  "calls = self.Get('org.wirepenny.Test', 'SetTimeCalls')\n"
                  "calls.append('%d %d %d' % (args[0], args[1], args[2]))\n"
                  "self.Set('org.wirepenny.Test', 'SetTimeCalls', calls)\n")});
        return added.type() == QDBusMessage::ReplyMessage;
    }

    // Does nothing when no process is held, so the destructor after an explicit stop has no
    // effect.
    void stop()
    {
        if (!m_process)
            return;
        m_process->terminate();
        // Sends SIGTERM first and SIGKILL if the process has not exited after 3 s.
        if (!m_process->waitForFinished(3000))
            m_process->kill();
        m_process.reset();
        WaitFor([] { return !bus().interface()->isServiceRegistered(kService).value(); });
    }

    // Reads through the standard Properties.Get interface. An error or an empty reply gives an
    // invalid QVariant, which ntp() reads as false and setTimeCalls() as an empty list.
    QVariant property(const QString &iface, const QString &name)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(
            kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        m << iface << name;
        const QDBusMessage reply = bus().call(m, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    // SetTime calls as "usec relative interactive" (booleans as 0/1).
    QStringList setTimeCalls()
    {
        QStringList calls =
            property(QStringLiteral("org.wirepenny.Test"), QStringLiteral("SetTimeCalls"))
                .toStringList();
        // Drops the placeholder empty entry that start put in the list.
        calls.removeAll(QString());
        return calls;
    }

    bool ntp() { return property(kService, QStringLiteral("NTP")).toBool(); }

    // Calls a method on the dbusmock control interface. A failure is printed to stderr, and the
    // reply is returned either way for the caller to inspect.
    QDBusMessage call(const QString &method, const QVariantList &args)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(
            kService, kPath, QStringLiteral("org.freedesktop.DBus.Mock"), method);
        m.setArguments(args);
        const QDBusMessage reply = bus().call(m, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            std::fprintf(stderr, "timedated mock: %s failed: %s\n", qPrintable(method),
                         qPrintable(reply.errorMessage()));
        return reply;
    }

private:
    std::unique_ptr<QProcess> m_process;
};
} // namespace timedatemock
