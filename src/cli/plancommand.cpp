#include "cli/clicommands.h"
#include "cli/cliplans.h"
#include "tariff/plancheck.h"

namespace {
const char *const kCheckHelp =
    "usage: wirepenny-cli plan check FILE_OR_NAME\n"
    "\n"
    "Loads a tariff plan (a .wp5 file, or a plan name of the plan folder) and lists its\n"
    "problems, one per line: version, numeric fields outside their ranges or not numbers\n"
    "(\"field: [Info] TVA=150: outside 0-100 (the plan cannot be used)\"), weekday times no\n"
    "band covers, overlapping bands, band periods below 1, special days without bands.\n"
    "Exit status: 0 clean, 1 problems found, 2 bad arguments.\n";

const char *const kPlanHelp = "usage: wirepenny-cli plan check FILE_OR_NAME\n"
                              "\n"
                              "Commands:\n"
                              "  check   list the problems of a tariff plan\n";

bool isHelp(const QString &arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}
} // namespace

int RunPlanCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty()) {
        err << "plan: missing command (try: wirepenny-cli plan --help)\n";
        return 2;
    }
    if (isHelp(args.first())) {
        out << kPlanHelp;
        return 0;
    }
    if (args.first() != QLatin1String("check")) {
        err << "plan: unknown command \"" << args.first()
            << "\" (try: wirepenny-cli plan --help)\n";
        return 2;
    }
    const QStringList rest = args.mid(1);
    if (rest.contains(QStringLiteral("--help")) || rest.contains(QStringLiteral("-h"))) {
        out << kCheckHelp;
        return 0;
    }
    if (rest.size() != 1 || rest.first().startsWith(QLatin1Char('-'))) {
        err << "plan check: expected one FILE_OR_NAME (try: wirepenny-cli plan check --help)\n";
        return 2;
    }
    const QString path = ResolvePlanArgument(rest.first());
    if (path.isEmpty()) {
        err << "plan check: no such plan file or plan name: " << rest.first() << "\n";
        return 2;
    }
    const QStringList problems = CheckPlanFile(path);
    for (const QString &p : problems)
        out << p << "\n";
    return problems.isEmpty() ? 0 : 1;
}
