// wpshield: keeps Wirepenny running. Single instance per user and data home; every 2 s (from
// the third tick on) it starts the main program beside it when that does not answer. It ends
// on WM_CLOSE_REQUEST (the main program's "ForceRun" off, wpkill), SIGTERM, or when its login
// session is closing or gone.
#include "common/identity.h"
#include "common/paths.h"
#include "common/processhandle.h"
#include "shell/instancechannel.h"
#include "shell/termsignal.h"
#include "watchdog/sessionwatch.h"
#include "watchdog/shieldpolicy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>
#include <sys/wait.h>

namespace {
const char *const kUsage =
    "usage: wpshield [--help | --version]\n"
    "\n"
    "Keeps Wirepenny running for this user and WIREPENNY_HOME: every 2 seconds (the first\n"
    "time about 6 seconds after its start) it starts the wirepenny beside it when none answers.\n"
    "A start that does not answer within 10 s, or ends within 30 s, doubles the wait before\n"
    "the next one, up to 60 s. Only one runs at a time; it ends when asked to (wpkill, the\n"
    "ForceRun option switched off), on SIGTERM, or when its login session ends.\n";

// The programs we started are our children: each is collected once it has ended (also one
// replaced by a later start), so none lingers as a zombie. Nothing else here starts processes.
void reapEndedChildren()
{
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty()) {
        const QString &a = args.first();
        if (args.size() == 1 && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            QTextStream(stdout) << kUsage;
            return 0;
        }
        if (args.size() == 1 && (a == QLatin1String("--version") || a == QLatin1String("-v"))) {
            QTextStream(stdout) << "wpshield " << Identity::version() << '\n';
            return 0;
        }
        QTextStream(stderr) << "wpshield: unknown argument \"" << a << "\"\n" << kUsage;
        return 2;
    }
    InstanceChannel channel(QStringLiteral("TWPShieldForm"));
    if (!channel.listen())
        return 0; // one runs already
    QObject::connect(&channel, &InstanceChannel::closeRequested, &app,
                     [] { QCoreApplication::exit(0); });
    TermSignal term;
    QObject::connect(&term, &TermSignal::received, &app, [](int) { QCoreApplication::exit(0); });

    const SessionWatch session;
    ShieldPolicy policy;
    ProcessHandle lastStart;
    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    timer.setInterval(int(ShieldPolicy::kTickMs));
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        if (session.ended()) {
            QCoreApplication::exit(0);
            return;
        }
        const bool answers = InstanceChannel::isRunning(QStringLiteral("TWirepennyMF"), 500);
        const bool ended = lastStart.isValid() && lastStart.hasEnded();
        reapEndedChildren();
        if (!policy.tick(clock.elapsed(), answers, ended))
            return;
        // The main program lives beside us; without it nothing is ever started.
        const QString program = Paths::mainProgram();
        if (program.isEmpty())
            return;
        if (const qint64 pid = SpawnProcess(program, {}, QFileInfo(program).absolutePath()))
            lastStart = ProcessHandle(pid);
    });
    timer.start();
    return app.exec();
}
