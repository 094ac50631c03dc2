// wirepenny-cli clock: asks a time server for the local clock's error and sets the clock.
#include "cli/clicommands.h"
#include "tools/clocksynchronizer.h"

#include <QEventLoop>
#include <cmath>

namespace {
const char *const kHelp =
    "usage: wirepenny-cli clock check SERVER[:PORT] [--timeout S]\n"
    "       wirepenny-cli clock sync SERVER[:PORT] [--timeout S] [--disable-ntp]\n"
    "\n"
    "check: one SNTP exchange with SERVER (a name, an address, [IPv6]:PORT; port 123 by default)\n"
    "and prints, one per line:\n"
    "  offset +S.SSS   seconds the local clock is behind the server (negative: ahead)\n"
    "  delay N ms      round-trip time of the exchange\n"
    "  stratum N       the server's distance from its reference clock\n"
    "sync: the same, then moves the system clock by the offset (org.freedesktop.timedate1). The\n"
    "system refuses while it keeps its own time by automatic synchronization: --disable-ntp turns\n"
    "that off first; without it nothing is changed.\n"
    "--timeout S: seconds to wait for a valid answer, 1 to 600 (default 10).\n"
    "Exit status: 0 done, 1 no valid answer or the clock was not set (the reason follows on\n"
    "standard error), 2 bad arguments.\n";

// Formats the absolute value with three decimals, then prefixes the sign. A "-" is shown only when
// the rounded text is not "0.000", so -0.0004 prints "+0.000". For example, -1.23456 prints
// "-1.235".
QString offsetText(double seconds)
{
    // "." whatever the locale; the sign always shown.
    QString text = QString::number(std::fabs(seconds), 'f', 3);
    return (seconds < 0 && text != QLatin1String("0.000") ? QLatin1Char('-') : QLatin1Char('+')) +
           text;
}
} // namespace

int RunClockCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // Help is looked for anywhere in the arguments before anything else is checked, so "clock sync
    // --help" prints the help even without a server.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        out << kHelp;
        return 0;
    }
    // Writes the complaint together with the hint and yields exit status 2.
    const auto usage = [&err](const QString &why) {
        err << "clock: " << why << " (try: wirepenny-cli clock --help)\n";
        return 2;
    };
    if (args.isEmpty())
        return usage(QStringLiteral("missing check or sync"));
    const QString sub = args.first();
    const bool sync = sub == QLatin1String("sync");
    if (!sync && sub != QLatin1String("check"))
        return usage(QStringLiteral("unknown subcommand \"%1\"").arg(sub));
    QString server;
    int timeout = 10;
    bool disableNtp = false;
    // The loop starts at 1 because the first argument is the subcommand. --disable-ntp is
    // recognized only for sync; with check it falls through to "unknown option". The first
    // non-option argument becomes the server, and a second one is refused.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--timeout")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("--timeout needs a number of seconds"));
            bool ok = false;
            // The pre-increment consumes the value. Values such as "0", "601" or "abc" fall
            // outside 1 to 600 or fail to convert, and are refused.
            timeout = args[++i].toInt(&ok);
            if (!ok || timeout < 1 || timeout > 600)
                return usage(QStringLiteral("--timeout must be 1 to 600 seconds"));
        } else if (sync && a == QLatin1String("--disable-ntp")) {
            disableNtp = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("unknown option %1").arg(a));
        } else if (server.isEmpty()) {
            server = a;
        } else {
            return usage(QStringLiteral("one server only"));
        }
    }
    ClockSynchronizer::Endpoint endpoint;
    // parseServer returns its complaint as text, empty when the server is valid. It is also
    // reached with an empty server when none was given.
    const QString invalid = ClockSynchronizer::parseServer(server, &endpoint);
    if (!invalid.isEmpty())
        return usage(invalid);

    ClockSynchronizer clock;
    clock.setTimeoutSeconds(timeout);
    // The synchronizer asks this callback before disabling automatic time keeping; the answer is
    // the --disable-ntp flag.
    clock.confirmDisableNtp = [disableNtp] { return disableNtp; };
    QEventLoop loop;
    bool answered = false;
    // Connected before the request is made, so a finish signalled at any point is seen.
    QObject::connect(&clock, &ClockSynchronizer::requestFinished, &loop, [&](bool ok) {
        answered = ok;
        loop.quit();
    });
    clock.requestTime(server, false);
    // The loop runs only while a request is pending. If the request has already finished, quit was
    // called before exec and would not end a later exec.
    if (clock.busy())
        loop.exec();
    if (!answered) {
        err << "clock: " << clock.status() << "\n";
        return 1;
    }
    out << "offset " << offsetText(clock.offset()) << "\n";
    // The delay is in seconds and printed in whole milliseconds; for example, 0.0234 prints 23.
    out << "delay " << std::llround(clock.delay() * 1000.0) << " ms\n";
    out << "stratum " << clock.stratum() << "\n";
    // Flushed so the figures appear before sync's outcome or error.
    out.flush();
    if (!sync)
        return 0;

    bool set = false;
    // The first handler is removed, so the second run of the loop ends only on
    // synchronizeFinished.
    QObject::disconnect(&clock, nullptr, &loop, nullptr);
    QObject::connect(&clock, &ClockSynchronizer::synchronizeFinished, &loop, [&](bool ok) {
        set = ok;
        loop.quit();
    });
    clock.synchronize();
    // The same guard as above: wait only while the clock is still being set.
    if (clock.settingClock())
        loop.exec();
    if (!set) {
        err << "clock: " << clock.status() << "\n";
        return 1;
    }
    out << clock.status() << "\n";
    return 0;
}
