/*
 * Runs "rate fetch". It accepts one optional URL and one optional --plan, and reads the plan
 * before anything is downloaded. It fetches the rates from the URL, or from the ServerCurs setting
 * when no URL is given, once HttpFetch::urlAllowed has accepted the address. It prints each
 * currency found. With a plan, it computes the plan's rate from the two plan currencies and
 * rewrites the file only when the value, in its written form, changes. Exit status is 2 for bad
 * arguments or plans, 1 for fetch, rate or write failures, 0 otherwise.
 */
#include "cli/clicommands.h"
#include "cli/cliplans.h"
#include "common/httpfetch.h"
#include "common/inifile.h"
#include "connections/exchangerate.h"
#include "connections/ratesource.h"
#include "settings/settings.h"
#include "tariff/planfile.h"

#include <QUrl>

namespace {
const char *const kFetchHelp =
    "usage: wirepenny-cli rate fetch [URL] [--plan FILE_OR_NAME]\n"
    "\n"
    "Fetches the bank's exchange rates (URL, default the option ServerCurs; https, or http to\n"
    "this machine) and prints \"CODE VALUE\" per currency found: lei for one unit.\n"
    "With --plan, computes that plan's rate as a connection does and writes it, printing\n"
    "\"Paritate OLD -> NEW\" or \"Paritate unchanged\".\n"
    "Exit status: 0 done, 1 fetch failed or a plan currency missing (plan untouched),\n"
    "2 bad arguments.\n";

const char *const kRateHelp = "usage: wirepenny-cli rate fetch [URL] [--plan FILE_OR_NAME]\n"
                              "\n"
                              "Commands:\n"
                              "  fetch   fetch the bank's exchange rates, update a plan's rate\n";

bool isHelp(const QString &arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}
} // namespace

int RunRateCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty()) {
        err << "rate: missing command (try: wirepenny-cli rate --help)\n";
        return 2;
    }
    if (isHelp(args.first())) {
        out << kRateHelp;
        return 0;
    }
    // "fetch" is the only subcommand accepted.
    if (args.first() != QLatin1String("fetch")) {
        err << "rate: unknown command \"" << args.first()
            << "\" (try: wirepenny-cli rate --help)\n";
        return 2;
    }
    QString url;
    QString planArg;
    const QStringList rest = args.mid(1);
    // Arguments are checked in order, so a help flag wins only when no earlier argument was
    // already refused.
    for (int i = 0; i < rest.size(); ++i) {
        const QString &arg = rest[i];
        if (isHelp(arg)) {
            out << kFetchHelp;
            return 0;
        }
        if (arg == QLatin1String("--plan")) {
            // Refuses --plan as the last word and a second --plan.
            if (i + 1 >= rest.size() || !planArg.isEmpty()) {
                err << "rate fetch: --plan takes one FILE_OR_NAME\n";
                return 2;
            }
            planArg = rest[++i];
        } else if (arg.startsWith(QLatin1Char('-')) || !url.isEmpty()) {
            err << "rate fetch: unexpected argument \"" << arg
                << "\" (try: wirepenny-cli rate fetch --help)\n";
            return 2;
        } else {
            url = arg;
        }
    }

    QString planPath;
    TPlanData plan;
    if (!planArg.isEmpty()) {
        planPath = ResolvePlanArgument(planArg);
        if (planPath.isEmpty()) {
            err << "rate fetch: no such plan file or plan name: " << planArg << "\n";
            return 2;
        }
        // The plan is read before the fetch, so a bad plan stops the command before any download.
        if (!ReadPlanFile(planPath, plan)) {
            err << "rate fetch: the plan cannot be read: " << planPath << "\n";
            return 2;
        }
    }
    // Settings are loaded only when they are needed for the default URL.
    if (url.isEmpty()) {
        LoadSettings();
        url = Settings().getString(QStringLiteral("ServerCurs"));
    }
    // fromUserInput may add a scheme to a bare host name; urlAllowed judges the result.
    const QUrl address = QUrl::fromUserInput(url);
    QString why;
    if (!HttpFetch::urlAllowed(address, &why)) {
        err << "rate fetch: " << why << "\n";
        return 2;
    }

    HttpFetch fetch;
    const HttpFetch::Result result = fetch.getAndWait(address);
    if (!result.ok) {
        err << "rate fetch: " << result.error << "\n";
        return 1;
    }
    const BankRates rates = ReadBankRates(result.body);
    for (auto it = rates.cbegin(); it != rates.cend(); ++it)
        out << it.key() << ' ' << IniFile::formatReal(it.value()) << '\n';
    if (planPath.isEmpty())
        return rates.isEmpty() ? 1 : 0;

    const double rate = PlanRateFromBank(rates, plan.MonedaCalcul, plan.MonedaAfisare);
    // Written as a negated comparison so that zero, negative and NaN values are all refused.
    if (!(rate > 0)) {
        err << "rate fetch: no value for " << plan.MonedaCalcul << " or " << plan.MonedaAfisare
            << "; the plan is unchanged\n";
        return 1;
    }
    // Compared as the file holds it: a value read back from 15 digits is not bit-equal.
    if (IniFile::formatReal(rate) == IniFile::formatReal(plan.Paritate)) {
        out << "Paritate unchanged\n";
        return 0;
    }
    // The plan file is written only here, after every check has passed, so any earlier failure
    // leaves it untouched.
    if (!WritePlanRateFile(planPath, rate)) {
        err << "rate fetch: cannot write " << planPath << "\n";
        return 1;
    }
    out << "Paritate " << IniFile::formatReal(plan.Paritate) << " -> " << IniFile::formatReal(rate)
        << '\n';
    return 0;
}
