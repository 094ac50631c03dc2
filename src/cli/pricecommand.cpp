#include "cli/clicommands.h"
#include "cli/cliplans.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "tariff/tarif.h"
#include "tariff/tariffenv.h"

#include <QDateTime>
#include <optional>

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
    quint64 traffic = 0;
    QString Name() const override { return QStringLiteral("wirepenny-cli"); }
    QString AssignedPlan() const override { return {}; }
    bool IsOnline() const override { return false; }
    TDateTime StartMoment() const override { return 0; }
    quint64 TrafficBytes() const override { return traffic; }
    double AverageThroughput() const override { return 0; }
};

struct PriceArgs {
    QString plan;
    TDateTime from = 0;
    TDateTime to = 0;
    quint64 traffic = 0;
    std::optional<qint64> freeSeconds;
    std::optional<qint64> freeKB;
    bool live = false;
};

std::optional<TDateTime> parseMoment(const QString &text)
{
    const QDateTime d = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid())
        return std::nullopt;
    return dt::fromQDateTime(d);
}

std::optional<quint64> parseCount(const QString &text)
{
    bool ok = false;
    const quint64 v = text.toULongLong(&ok);
    if (!ok || text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return v;
}

// Empty on success, else the one-line complaint.
QString parse(const QStringList &args, PriceArgs &a)
{
    bool haveFrom = false;
    bool haveTo = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        auto value = [&](QString &v) {
            if (i + 1 >= args.size())
                return false;
            v = args[++i];
            return true;
        };
        QString v;
        if (arg == QLatin1String("--live")) {
            a.live = true;
        } else if (arg == QLatin1String("--from") || arg == QLatin1String("--to")) {
            if (!value(v))
                return arg + QStringLiteral(" needs a moment");
            const auto m = parseMoment(v);
            if (!m)
                return arg + QStringLiteral(": not a moment \"YYYY-MM-DD HH:MM:SS\": ") + v;
            (arg == QLatin1String("--from") ? a.from : a.to) = *m;
            (arg == QLatin1String("--from") ? haveFrom : haveTo) = true;
        } else if (arg == QLatin1String("--traffic") || arg == QLatin1String("--free-seconds") ||
                   arg == QLatin1String("--free-kb")) {
            if (!value(v))
                return arg + QStringLiteral(" needs a number");
            const auto n = parseCount(v);
            if (!n || (arg != QLatin1String("--traffic") && *n > quint64(1) << 40))
                return arg + QStringLiteral(": not a whole number: ") + v;
            if (arg == QLatin1String("--traffic"))
                a.traffic = *n;
            else if (arg == QLatin1String("--free-seconds"))
                a.freeSeconds = qint64(*n);
            else
                a.freeKB = qint64(*n);
        } else if (arg.startsWith(QLatin1Char('-'))) {
            return QStringLiteral("unknown option ") + arg;
        } else if (a.plan.isEmpty()) {
            a.plan = arg;
        } else {
            return QStringLiteral("more than one plan given: ") + arg;
        }
    }
    if (a.plan.isEmpty())
        return QStringLiteral("missing FILE_OR_NAME");
    if (!haveFrom || !haveTo)
        return QStringLiteral("--from and --to are required");
    if (a.to < a.from)
        return QStringLiteral("--to lies before --from");
    if (a.freeSeconds && a.freeKB)
        return QStringLiteral("--free-seconds and --free-kb exclude each other");
    return {};
}
} // namespace

int RunPriceCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << kHelp;
        return 0;
    }
    PriceArgs a;
    if (const QString problem = parse(args, a); !problem.isEmpty()) {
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
    PricedConnection connection;
    TTarif plan(&connection);
    if (!plan.LoadFile(path)) {
        err << "price: not a valid tariff plan: " << path << ": " << plan.LoadProblem() << "\n";
        return 1;
    }
    plan.SetIncluded(a.freeSeconds.value_or(0) * dt::kSecond, a.freeKB.value_or(0));

    const qint64 seconds = (dt::toMsec(a.to) - dt::toMsec(a.from)) / 1000;
    if (a.live) {
        Clock::setManual(a.from);
        plan.Start();
        for (qint64 i = 1; i <= seconds && plan.Running(); ++i) {
            connection.traffic =
                quint64((unsigned __int128)a.traffic * quint64(i) / quint64(seconds));
            Clock::advance(1);
            plan.Tick();
        }
    } else {
        connection.traffic = a.traffic;
        Clock::setManual(a.to);
        // The moments typed are taken literally: 1899-12-30 00:00:00 is a moment, not "now".
        plan.StartFrom(a.from);
        plan.Stop(a.to);
    }
    if (!plan.Loaded()) {
        err << "price: the plan does not cover the whole interval: " << path << "\n";
        return 1;
    }
    out << "impulses=" << plan.Impulses() << "\n"
        << "cost=" << IniFile::formatReal(plan.Cost()) << "\n"
        << "cost_mc=" << IniFile::formatReal(plan.CostMC()) << "\n"
        << "cost_ma=" << IniFile::formatReal(plan.CostMA()) << "\n"
        << "currency_mc=" << plan.CurrencyMC() << "\n"
        << "currency_ma=" << plan.CurrencyMA() << "\n";
    return 0;
}
