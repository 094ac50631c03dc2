#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <csignal>
#include <sys/prctl.h>

// One private dbus-daemon per test program, taken for the system bus by the code under test,
// for python3-dbusmock's service templates.
namespace privatebus {

// A helper process ends with the test program, also when it crashes.
inline void endWithParent(QProcess &p)
{
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

inline QString &address()
{
    static QString a;
    return a;
}

// Starts the bus once and points DBUS_SYSTEM_BUS_ADDRESS at it. False when dbus-daemon or
// python3-dbusmock is missing (the tests then skip).
inline bool start()
{
    if (!address().isEmpty())
        return true;
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) != 0)
        return false;
    static QProcess daemon;
    endWithParent(daemon);
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address")});
    if (!daemon.waitForStarted() || !daemon.waitForReadyRead(5000))
        return false;
    address() = QString::fromLocal8Bit(daemon.readLine().trimmed());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address().toLocal8Bit());
    // Ended with the application object, before static objects go: a QProcess destroyed while
    // its program runs complains, and Qt's logging is already gone by then.
    qAddPostRoutine([] {
        daemon.kill();
        daemon.waitForFinished(2000);
    });
    return true;
}

} // namespace privatebus
