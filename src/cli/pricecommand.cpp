/*
 * Runs the "price" command. It parses the arguments, finds the plan file and loads it into a
 * TTarif bound to a stub connection that supplies only a traffic count. It then prices the
 * interval in one of two ways: as a live meter ticking once a second on the manual clock, or at
 * once from start to hang-up. The figures are printed as key=value lines. Exit status is 2 for bad
 * arguments or an unknown plan, 1 when the plan cannot be loaded or does not cover the interval,
 * and 0 otherwise.
 */
#include "cli/clicommands.h"
#include "cli/cliplans.h"
#include "cli/priceargs.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "tariff/tarif.h"
#include "tariff/tariffenv.h"


namespace {
const char *const kHelp =
    "usage: wirepenny-cli price FILE_OR_NAME --from \"YYYY-MM-DD HH:MM:SS\"\n"
    "                           --to \"YYYY-MM-DD HH:MM:SS\" [--traffic BYTES]\n"
    "                           [--free-seconds N | --free-kb N] [--live]\n"
    "\n"
    "Prices a connection with a tariff plan (a .wp5 file, or a plan name of the plan folder)\n"
    "and prints key=value lines: impulses, cost (calculation currency, without VAT), cost_mc,\n"
    "cost_ma, currency_mc, currency_ma.\n"
    "\n"
    "  --traffic BYTES    bytes sent and received (traffic plans)\n"
    "  --free-seconds N   time still included when the connection starts (default 0)\n"
    "  --free-kb N        kilobytes still included when the connection starts (default 0)\n"
    "  --live             run the one-second meter from --from to --to (traffic growing\n"
    "                     evenly) and read it before it stops; without it, the figures are\n"
    "                     those recorded at hang-up\n"
    "Exit status: 0 priced, 1 the plan is not usable, 2 bad arguments.\n";

// The connection as priced: only its traffic matters.
struct PricedConnection : TariffOwner {
    // Read by the plan through TrafficBytes; in live mode the loop raises it before each tick.
    quint64 traffic = 0;
    QString Name() const override { return QStringLiteral("wirepenny-cli"); }
    QString AssignedPlan() const override { return {}; }
    bool IsOnline() const override { return false; }
    TDateTime StartMoment() const override { return 0; }
    quint64 TrafficBytes() const override { return traffic; }
    double AverageThroughput() const override { return 0; }
};
} // namespace

int RunPriceCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << kHelp;
        return 0;
    }
    PriceArgs a;
    if (const QString problem = ParsePriceArgs(args, a); !problem.isEmpty()) {
        err << "price: " << problem << " (try: wirepenny-cli price --help)\n";
        return 2;
    }
    const QString path = ResolvePlanArgument(a.plan);
    if (path.isEmpty()) {
        err << "price: no such plan file or plan name: " << a.plan << "\n";
        return 2;
    }

    // Nothing recorded counts: what is included is what the options say.
    SetPeriodSums(nullptr);
    // Declared before the plan, which keeps a pointer to it, so the connection is destroyed after
    // the plan.
    PricedConnection connection;
    TTarif plan(&connection);
    if (!plan.LoadFile(path)) {
        err << "price: not a valid tariff plan: " << path << ": " << plan.LoadProblem() << "\n";
        return 1;
    }
    // Seconds become a TDateTime span by multiplying by kSecond; for example, 90 gives 90/86400 of
    // a day.
    plan.SetIncluded(a.freeSeconds.value_or(0) * dt::kSecond, a.freeKB.value_or(0));

    // Whole seconds between the moments; for example, 10:00:00 to 10:01:30 gives 90.
    const qint64 seconds = (dt::toMsec(a.to) - dt::toMsec(a.from)) / 1000;
    if (a.live) {
        Clock::setManual(a.from);
        plan.Start();
        // One tick per second on the manual clock. The loop ends early once the plan stops
        // running, and it never runs when the interval is 0 seconds.
        for (qint64 i = 1; i <= seconds && plan.Running(); ++i) {
            // Traffic grows evenly: 1000 bytes over 4 seconds gives 250, 500, 750 and 1000 at the
            // four ticks. The 128-bit product keeps traffic times i from overflowing 64 bits.
            connection.traffic =
                quint64((unsigned __int128)a.traffic * quint64(i) / quint64(seconds));
            Clock::advance(1);
            plan.Tick();
        }
    } else {
        connection.traffic = a.traffic;
        // The manual clock reads the hang-up moment while the whole interval is priced in one
        // step.
        Clock::setManual(a.to);
        // The moments typed are taken literally: 1899-12-30 00:00:00 is a moment, not "now".
        plan.StartFrom(a.from);
        plan.Stop(a.to);
    }
    // Checked after pricing, because a plan can load from its file and still fail over the
    // interval given.
    if (!plan.Loaded()) {
        err << "price: the plan does not cover the whole interval: " << path << "\n";
        return 1;
    }
    // Reals are printed with IniFile::formatReal, the same form the rate command compares and
    // writes.
    out << "impulses=" << plan.Impulses() << "\n"
        << "cost=" << IniFile::formatReal(plan.Cost()) << "\n"
        << "cost_mc=" << IniFile::formatReal(plan.CostMC()) << "\n"
        << "cost_ma=" << IniFile::formatReal(plan.CostMA()) << "\n"
        << "currency_mc=" << plan.CurrencyMC() << "\n"
        << "currency_ma=" << plan.CurrencyMA() << "\n";
    return 0;
}
