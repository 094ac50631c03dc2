/*
 * Runs the "plan" command with two subcommands. check resolves a file or plan name with
 * ResolvePlanArgument and prints each problem CheckPlanFile returns. import-kppp parses its own
 * options, converts a KPPP rule file with ImportKpppRules using the current year, and prints
 * errors and left-out items on standard error. It then picks a target in the plan folder or at a
 * given path and writes the plan document there unless the file exists and --force is absent.
 * RunPlanCommand routes to either and handles the shared help and unknown-command cases.
 */
#include "cli/clicommands.h"
#include "cli/cliplans.h"
#include "common/clock.h"
#include "common/paths.h"
#include "tariff/kpppimport.h"
#include "tariff/plancheck.h"
#include "tariff/plandocument.h"
#include "tariff/planfile.h"

#include <QFileInfo>

namespace {
const char *const kCheckHelp =
    "usage: wirepenny-cli plan check FILE_OR_NAME\n"
    "\n"
    "Loads a tariff plan (a .wp5 file, or a plan name of the plan folder) and lists its\n"
    "problems, one per line: version, numeric fields outside their ranges or not numbers\n"
    "(\"field: [Info] TVA=150: outside 0-100 (the plan cannot be used)\"), weekday times no\n"
    "band covers, overlapping bands, band periods below 1, special days without bands.\n"
    "Exit status: 0 clean, 1 problems found, 2 bad arguments.\n";

const char *const kImportHelp =
    "usage: wirepenny-cli plan import-kppp RULEFILE [--output NAME_OR_PATH] [--force]\n"
    "\n"
    "Makes a tariff plan from a KPPP rule file and prints the path written. The last rule\n"
    "that matches a moment prices it, \"default\" every other moment. Prices and lengths\n"
    "the plan cannot hold (a third \"use\" value, flat_init_costs, per_connection,\n"
    "minimum_costs) are left out, one line each on standard error and in the plan's comments.\n"
    "\n"
    "  --output NAME_OR_PATH  a plan name (no \"/\") in the plan folder, or a path (\".wp5\"\n"
    "                         is added unless it ends so); default: the rule file's name=\n"
    "  --force                replace an existing plan file\n"
    "Exit status: 0 written, 1 refused (nothing written), 2 bad arguments or no such file.\n";

const char *const kPlanHelp = "usage: wirepenny-cli plan COMMAND ...\n"
                              "\n"
                              "Commands:\n"
                              "  check         list the problems of a tariff plan\n"
                              "  import-kppp   make a tariff plan from a KPPP rule file\n";

bool isHelp(const QString &arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

// --force may appear anywhere and --output takes the next word. A trailing "--output" with no word
// after it starts with '-' and so ends as an unexpected argument; a second positional argument is
// rejected the same way. A help flag anywhere returns 0 before any file is checked.
int RunPlanImportKppp(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString rules;
    QString output;
    bool force = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (isHelp(a)) {
            out << kImportHelp;
            return 0;
        }
        if (a == QLatin1String("--force")) {
            force = true;
        } else if (a == QLatin1String("--output") && i + 1 < args.size()) {
            output = args[++i];
        } else if (a.startsWith(QLatin1Char('-')) || !rules.isEmpty()) {
            err << "plan import-kppp: unexpected argument \"" << a
                << "\" (try: wirepenny-cli plan import-kppp --help)\n";
            return 2;
        } else {
            rules = a;
        }
    }
    if (rules.isEmpty()) {
        err << "plan import-kppp: expected a RULEFILE (try: wirepenny-cli plan import-kppp "
               "--help)\n";
        return 2;
    }
    if (!QFileInfo(rules).isFile()) {
        err << "plan import-kppp: no such file: " << rules << "\n";
        return 2;
    }
    // The import's errors are always printed, but its left-out lines only when the import
    // succeeded.
    const KpppImport imported = ImportKpppRules(rules, dt::decodeDate(Clock::now()).year);
    for (const QString &line : imported.errors)
        err << line << "\n";
    if (!imported.ok)
        return 1;
    for (const QString &line : imported.leftOut)
        err << line << "\n";

    QString target;
    // name is used only when --output has no '/'; with a '/', the given path goes to
    // PlanSaveTarget instead.
    const QString name = output.isEmpty() ? imported.planName : output;
    if (output.contains(QLatin1Char('/'))) {
        target = PlanSaveTarget(output);
    } else {
        if (!IsValidPlanName(name)) {
            err << "plan import-kppp: \"" << name << "\" cannot be a plan name\n";
            // A bad name from the rule file gives status 1, since the arguments were fine; a bad
            // name given with --output gives status 2.
            return output.isEmpty() ? 1 : 2;
        }
        // The user plan folder is prepared before a target inside it is built.
        EnsureUserPlans();
        target = Paths::planFolder() + QLatin1Char('/') + name + QStringLiteral(".wp5");
    }
    // An existing file is left alone without --force, with status 1 and nothing written.
    if (QFileInfo::exists(target) && !force) {
        err << "plan import-kppp: " << target << " exists (use --force to replace it)\n";
        return 1;
    }
    QString error;
    if (!WritePlanDocument(imported.doc, target, &error)) {
        err << "plan import-kppp: " << target << ": " << error << "\n";
        return 1;
    }
    // Only a successful write prints anything on standard output: the path of the plan file.
    out << target << "\n";
    return 0;
}
} // namespace

int RunPlanCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty()) {
        err << "plan: missing command (try: wirepenny-cli plan --help)\n";
        return 2;
    }
    // Only the first word is tested for help here; the words after each subcommand are checked
    // again by that subcommand.
    if (isHelp(args.first())) {
        out << kPlanHelp;
        return 0;
    }
    if (args.first() == QLatin1String("import-kppp"))
        return RunPlanImportKppp(args.mid(1), out, err);
    if (args.first() != QLatin1String("check")) {
        err << "plan: unknown command \"" << args.first()
            << "\" (try: wirepenny-cli plan --help)\n";
        return 2;
    }
    const QStringList rest = args.mid(1);
    // A help flag anywhere after "check" prints the check help rather than checking a file.
    if (rest.contains(QStringLiteral("--help")) || rest.contains(QStringLiteral("-h"))) {
        out << kCheckHelp;
        return 0;
    }
    // Exactly one argument is accepted, and it must not start with '-', so "plan check -x" is
    // rejected rather than looked up as a plan.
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
    // Any reported problem makes the status 1; a plan with no problems gives 0.
    return problems.isEmpty() ? 0 : 1;
}
