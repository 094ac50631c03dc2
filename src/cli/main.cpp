// wirepenny-cli: checking and pricing tariff plans, driving the dial-up simulator.
#include "cli/clicommands.h"
#include "common/identity.h"
#include "dialup/simulated/simcontrol.h"
#include "settings/autostart.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
const char *const kHelp = "usage: wirepenny-cli COMMAND [ARGS...]\n"
                          "       wirepenny-cli --help | --version\n"
                          "\n"
                          "Commands:\n"
                          "  db stats|export|recalc    statistics, export and recalculation of "
                          "the connection database\n"
                          "  plan check FILE_OR_NAME   list the problems of a tariff plan\n"
                          "  price FILE_OR_NAME ...    price a connection with a tariff plan\n"
                          "  dialup                    the dial-up service and its entries\n"
                          "  clock check|sync SERVER   a time server's offset; set the clock\n"
                          "  option list|get|set ...   read and change the settings\n"
                          "  rate fetch [URL] ...      fetch the bank's exchange rates\n"
                          "  sim ARGS...               drive the running program's dial-up "
                          "simulator\n"
                          "\n"
                          "Run \"wirepenny-cli COMMAND --help\" for the arguments of a command.\n";

const char *const kSimHelp =
    "usage: wirepenny-cli sim ARGS...\n"
    "\n"
    "Sends ARGS to the simulated dial-up service of the running Wirepenny (of this user and\n"
    "WIREPENNY_HOME) and prints its answer.\n"
    "Exit status: 0 done, 1 command refused, 2 no program answers or bad arguments.\n";

// Only the missing-argument and help cases are handled here; any other argument list goes whole,
// first word included, to RunSimCommand, whose status is returned unchanged.
int runSim(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty()) {
        err << "sim: missing arguments (try: wirepenny-cli sim --help)\n";
        return 2;
    }
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        out << kSimHelp;
        return 0;
    }
    return RunSimCommand(args, out, err);
}

// The first argument picks the command and the rest goes to it. Help and version are matched
// before the command names, and every comparison is exact and case-sensitive, so "DB" ends in the
// unknown-command error with status 2.
int dispatch(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty()) {
        err << "wirepenny-cli: missing command (try: wirepenny-cli --help)\n";
        return 2;
    }
    const QString &command = args.first();
    // With a single argument this is an empty list, and each subcommand reports its own
    // missing-argument error.
    const QStringList rest = args.mid(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        out << kHelp;
        return 0;
    }
    if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
        out << Identity::versionLine() << '\n';
        return 0;
    }
    if (command == QLatin1String("db"))
        return RunDbCommand(rest, out, err);
    if (command == QLatin1String("plan"))
        return RunPlanCommand(rest, out, err);
    if (command == QLatin1String("price"))
        return RunPriceCommand(rest, out, err);
    if (command == QLatin1String("option"))
        return RunOptionCommand(rest, out, err);
    if (command == QLatin1String("rate"))
        return RunRateCommand(rest, out, err);
    if (command == QLatin1String("sim"))
        return runSim(rest, out, err);
    if (command == QLatin1String("dialup"))
        return RunDialupCommand(rest, out, err);
    if (command == QLatin1String("clock"))
        return RunClockCommand(rest, out, err);
    err << "wirepenny-cli: unknown command \"" << command << "\" (try: wirepenny-cli --help)\n";
    return 2;
}
} // namespace

int main(int argc, char **argv)
{
    // The application object is built first because app.arguments() below reads the command line
    // through it.
    QCoreApplication app(argc, argv);
    // Saved settings keep the start-up entries in step, as the program's own saves do.
    InstallStartupEntriesWriter();
    // Both streams buffer their text, so output and errors interleave only where a command flushes
    // explicitly.
    QTextStream out(stdout);
    QTextStream err(stderr);
    // mid(1) drops the program name: "wirepenny-cli plan check x" gives dispatch ["plan", "check",
    // "x"].
    const int status = dispatch(app.arguments().mid(1), out, err);
    // Both streams are flushed before main returns, so every buffered line is written before the
    // process ends with the command's status.
    out.flush();
    err.flush();
    return status;
}
