// wpkill: stops Wirepenny of this user and data home, the watchdog first so it does not start
// it again. Exit status 0 when none runs at the end, 1 when one still does, 2 for bad
// arguments.
#include "common/identity.h"
#include "watchdog/stopper.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {
const char *const kUsage =
    "usage: wpkill [--wait SECONDS] | --help | --version\n"
    "\n"
    "Stops the running Wirepenny of this user and WIREPENNY_HOME: first its watchdog, then\n"
    "the program itself. Each is asked to close and given SECONDS (default 5) before it is\n"
    "killed.\n"
    "Exit status: 0 none runs at the end, 1 one still runs, 2 bad arguments.\n";
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    // Five seconds unless --wait gives another value; a later --wait replaces an earlier one.
    double seconds = 5;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << kUsage;
            return 0;
        }
        if (a == QLatin1String("--version") || a == QLatin1String("-v")) {
            out << "wpkill " << Identity::version() << '\n';
            return 0;
        }
        // A --wait with no value after it fails this test and ends as an unknown argument with
        // status 2.
        if (a == QLatin1String("--wait") && i + 1 < args.size()) {
            bool ok = false;
            seconds = args[++i].toDouble(&ok);
            // The value may have a fraction: 0.5 gives 500 ms below. The 3600 bound keeps
            // seconds*1000 at most 3,600,000, well inside int.
            if (ok && seconds >= 0 && seconds <= 3600)
                continue;
            err << "wpkill: --wait takes a number of seconds from 0 to 3600\n";
            return 2;
        }
        err << "wpkill: unknown argument \"" << a << "\"\n" << kUsage;
        return 2;
    }
    const int waitMs = int(seconds * 1000);
    const QString shield = QStringLiteral("TWPShieldForm");
    const QString main = QStringLiteral("TWirepennyMF");
    // The outcomes are not used. The exit status comes from the running() checks below, which also
    // see a program that only holds its instance lock.
    Stopper::stop(shield, waitMs);
    Stopper::stop(main, waitMs);
    // Either one still running gives status 1, the watchdog included.
    if (Stopper::running(main) || Stopper::running(shield)) {
        err << "wpkill: Wirepenny still runs\n";
        return 1;
    }
    return 0;
}
