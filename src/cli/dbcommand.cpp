/*
 * Implements "wirepenny-cli db". RunDbCommand first answers help, then parse fills a DbArgs from
 * the arguments and rejects bad combinations. The existing database is opened, never created. The
 * invoicing day comes from --invoicing-day or from the plans assigned in WPCon.dat, read through
 * AssignedPlans. Then one of runStats, runExport or runRecalc does the work; export and recalc
 * share the record filter built by makeFilter. Exit status 2 means bad arguments or no database
 * file, 1 means a refusal or failure, and 0 means done.
 */
#include "cli/clicommands.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "connections/connections.h"
#include "database/connectiondb.h"
#include "database/connectionplans.h"
#include "database/invoicing.h"
#include "database/listcolumns.h"
#include "database/listexport.h"
#include "database/periodrange.h"
#include "database/recalc.h"
#include "database/stats.h"
#include "tariff/planfile.h"
#include "tariff/tarif.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <memory>
#include <optional>

namespace {

const char *const kHelp =
    "usage: wirepenny-cli db stats|export|recalc [OPTIONS]\n"
    "\n"
    "Reads the connection database (never creates or repairs it).\n"
    "\n"
    "  stats [--date DAY]                      figures of the invoicing period up to DAY\n"
    "  export --html FILE | --csv FILE [FILTERS] the database list as HTML or CSV\n"
    "  recalc [--plan NAME_OR_FILE] [--dry-run] [FILTERS]  price the records again\n"
    "\n"
    "Options of every subcommand:\n"
    "  --db FILE            the database file (default: the user's database)\n"
    "  --invoicing-day N    invoicing day 1-31 (default: the day of the one plan assigned in\n"
    "                       WPCon.dat; 31 with none or several)\n"
    "Filters (export, recalc):\n"
    "  --user PREFIX        user names beginning with PREFIX, in any letter case\n"
    "  --connection PREFIX  connection names beginning with PREFIX, in any letter case\n"
    "  --from DAY --to DAY  connect days, YYYY-MM-DD, inclusive, each optional\n"
    "  --period today|last-week|current-month|last-month|all   (default all)\n"
    "\n"
    "Run \"wirepenny-cli db SUBCOMMAND --help\" for more.\n"
    "Exit status: 0 done, 1 refused or failed, 2 bad arguments or no database.\n";

const char *const kStatsHelp =
    "usage: wirepenny-cli db stats [--date DAY] [--db FILE] [--invoicing-day N]\n"
    "\n"
    "Prints key=value lines with the statistics of the invoicing period that contains DAY\n"
    "(YYYY-MM-DD, default today), up to the end of DAY: day, period_start, period_end,\n"
    "days_so_far, period_days, period_count, period_cost_mc, period_cost_ma, currency_mc,\n"
    "currency_ma, period_duration_s, period_traffic_mb, today_count, today_cost_ma,\n"
    "today_duration_s, today_traffic_mb, record_cost_ma, record_cost_day, record_duration_s,\n"
    "record_duration_day, record_traffic_mb, record_traffic_day, average_cost_ma,\n"
    "average_duration_s, average_traffic_mb, projected_cost_ma.\n"
    "Days are YYYY-MM-DD (empty for none), spans in seconds, amounts with \".\".\n"
    "The projection is the period's cost so far times the period's days divided by the days\n"
    "so far, without the subscription.\n"
    "Exit status: 0 done, 1 the database cannot be read, 2 bad arguments or no database.\n";

const char *const kExportHelp =
    "usage: wirepenny-cli db export --html FILE | --csv FILE [FILTERS] [--db FILE]\n"
    "                               [--invoicing-day N]\n"
    "\n"
    "Writes the filtered records in insertion order. FILE \"-\" is standard output.\n"
    "  --html FILE   the database window's HTML export with its stored columns and a totals\n"
    "                table (UTF-8, CR LF)\n"
    "  --csv FILE    every stored field, raw values: UTF-8 without BOM, RFC 4180, CR LF;\n"
    "                moments as local YYYY-MM-DD HH:MM:SS, \"Durata\" in seconds\n"
    "Filters: --user PREFIX, --connection PREFIX, --from DAY, --to DAY, --period\n"
    "today|last-week|current-month|last-month|all (see wirepenny-cli db --help).\n"
    "An existing FILE is replaced only when the new one is complete.\n"
    "Exit status: 0 written, 1 the file or the database failed, 2 bad arguments or no "
    "database.\n";

const char *const kRecalcHelp =
    "usage: wirepenny-cli db recalc [--plan NAME_OR_FILE] [--dry-run] [FILTERS] [--db FILE]\n"
    "                               [--invoicing-day N]\n"
    "\n"
    "Prices the filtered records again, in insertion order, with the plan given or, without\n"
    "--plan, each with its own plan. What the subscription still included when a record began\n"
    "counts every record of the table that began earlier in its invoicing period.\n"
    "Prints per record:\n"
    "  record id=N impulses=N cost_mc=X cost_ma=X was_cost_ma=X free_s=X   (free_kb=X on\n"
    "  traffic plans)\n"
    "then: total records=N cost_mc=X cost_ma=X was_cost_ma=X currency_mc=C currency_ma=C\n"
    "(\"(?)\" when the records differ).\n"
    "  --plan NAME_OR_FILE  a plan of the plan folder, or a .wp5 file (with --dry-run only)\n"
    "  --dry-run            print what would change; write nothing\n"
    "All plans are loaded first: when one cannot be, it is named and nothing changes. The\n"
    "records are written in one transaction.\n"
    "Exit status: 0 done, 1 a plan or the database failed, 2 bad arguments or no database.\n";

// The parsed options. The optionals tell an option that was absent from one that was given. The
// have flags record which output option appeared, for the exactly-one rule checked at the end of
// parse.
struct DbArgs {
    QString sub;
    QString dbFile;
    std::optional<int> invoicingDay;
    QString user;
    QString connection;
    std::optional<TDateTime> from;
    std::optional<TDateTime> to;
    std::optional<ListPeriod> period;
    std::optional<TDateTime> date;
    QString html;
    QString csv;
    bool haveHtml = false;
    bool haveCsv = false;
    QString plan;
    bool dryRun = false;
};

// Accepts a real calendar day written as YYYY-MM-DD, with exactly ten characters. For example,
// "2024-02-30" is not a valid date and yields nullopt.
std::optional<TDateTime> parseDay(const QString &text)
{
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid() || text.size() != 10)
        return std::nullopt;
    return dt::encodeDate(d.year(), d.month(), d.day());
}

// A day of 0 means none and prints as empty. Other days are zero-padded; for example, 8 January
// 2024 gives "2024-01-08".
QString dayText(TDateTime day)
{
    if (day == 0)
        return {};
    const dt::Date d = dt::decodeDate(day);
    return QStringLiteral("%1-%2-%3")
        .arg(d.year, 4, 10, QLatin1Char('0'))
        .arg(d.month, 2, 10, QLatin1Char('0'))
        .arg(d.day, 2, 10, QLatin1Char('0'));
}

// Amounts are written in the INI file's real-number format, the same text the plan files use.
QString real(double v)
{
    return IniFile::formatReal(v);
}

// The span is in days. It is scaled to milliseconds, rounded to a whole millisecond, then divided
// back to seconds; for example, 0.5 day gives 43200000 ms and prints 43200. Rounding also absorbs
// floating-point noise in spans such as 1/86400.
QString seconds(TDateTime span)
{
    return IniFile::formatReal(double(std::llround(span * 86400000.0)) / 1000.0);
}

// Empty on success, else the one-line complaint.
QString parse(const QStringList &args, DbArgs &a)
{
    if (args.isEmpty())
        return QStringLiteral("missing subcommand");
    a.sub = args.first();
    if (a.sub != QLatin1String("stats") && a.sub != QLatin1String("export") &&
        a.sub != QLatin1String("recalc"))
        return QStringLiteral("unknown subcommand ") + a.sub;
    const bool stats = a.sub == QLatin1String("stats");
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        QString v;
        auto value = [&]() {
            if (i + 1 >= args.size())
                return false;
            v = args[++i];
            return true;
        };
        auto needs = [&](const char *what) {
            return QStringLiteral("%1 needs %2").arg(arg, QLatin1String(what));
        };
        const bool filter = arg == QLatin1String("--user") ||
                            arg == QLatin1String("--connection") ||
                            arg == QLatin1String("--from") || arg == QLatin1String("--to") ||
                            arg == QLatin1String("--period");
        // Filters are refused for stats before their value is looked at.
        if (filter && stats)
            return QStringLiteral("stats takes no filter: ") + arg;
        if (arg == QLatin1String("--db")) {
            if (!value() || v.isEmpty())
                return needs("a file");
            a.dbFile = v;
        } else if (arg == QLatin1String("--invoicing-day")) {
            if (!value())
                return needs("a day 1-31");
            bool ok = false;
            const int n = v.toInt(&ok);
            // toInt accepts a leading "+", which is refused separately; "0", "32" and non-numbers
            // are refused by the range and conversion checks.
            if (!ok || n < 1 || n > 31 || v.startsWith(QLatin1Char('+')))
                return QStringLiteral("--invoicing-day: not a day 1-31: ") + v;
            a.invoicingDay = n;
        } else if (arg == QLatin1String("--user") || arg == QLatin1String("--connection")) {
            if (!value())
                return needs("a prefix");
            (arg == QLatin1String("--user") ? a.user : a.connection) = v;
        } else if (arg == QLatin1String("--from") || arg == QLatin1String("--to") ||
                   (stats && arg == QLatin1String("--date"))) {
            if (!value())
                return needs("a day YYYY-MM-DD");
            const auto day = parseDay(v);
            if (!day)
                return arg + QStringLiteral(": not a day YYYY-MM-DD: ") + v;
            (arg == QLatin1String("--from") ? a.from
             : arg == QLatin1String("--to") ? a.to
                                            : a.date) = *day;
        } else if (arg == QLatin1String("--period")) {
            if (!value())
                return needs("a period");
            static const QList<std::pair<const char *, ListPeriod>> periods = {
                {"today", ListPeriod::Today},
                {"last-week", ListPeriod::LastWeek},
                {"current-month", ListPeriod::CurrentMonth},
                {"last-month", ListPeriod::LastMonth},
                {"all", ListPeriod::All}};
            // Only an exact, lower-case name matches.
            for (const auto &[name, p] : periods) {
                if (v == QLatin1String(name))
                    a.period = p;
            }
            if (!a.period)
                return QStringLiteral("--period: not one of today, last-week, current-month, "
                                      "last-month, all: ") +
                       v;
        } else if (a.sub == QLatin1String("export") &&
                   (arg == QLatin1String("--html") || arg == QLatin1String("--csv"))) {
            if (!value() || v.isEmpty())
                return needs("a file (\"-\" for standard output)");
            if (arg == QLatin1String("--html")) {
                a.html = v;
                a.haveHtml = true;
            } else {
                a.csv = v;
                a.haveCsv = true;
            }
        } else if (a.sub == QLatin1String("recalc") && arg == QLatin1String("--plan")) {
            if (!value() || v.isEmpty())
                return needs("a plan name or file");
            a.plan = v;
        } else if (a.sub == QLatin1String("recalc") && arg == QLatin1String("--dry-run")) {
            a.dryRun = true;
        } else {
            return QStringLiteral("unknown argument ") + arg;
        }
    }
    // A period and explicit days would both set the day range of the filter, so only one kind is
    // allowed.
    if (a.period && (a.from || a.to))
        return QStringLiteral("--period and --from/--to exclude each other");
    if (a.from && a.to && *a.from > *a.to)
        return QStringLiteral("--from lies after --to");
    // Equal flags catch both cases: neither format given, and both given.
    if (a.sub == QLatin1String("export") && a.haveHtml == a.haveCsv)
        return QStringLiteral("give exactly one of --html FILE and --csv FILE");
    return {};
}

// The plans assigned in "WPCon.dat", in file order, as the statistics and the calendar see them.
class AssignedPlans : public ConnectionPlans {
public:
    // Collects the values of every key in section "Conexiuni", in file order, empty names
    // included. Only the first non-empty name is loaded as a plan. With no assignments at all, no
    // plan is loaded.
    AssignedPlans()
    {
        const IniFile ini(ConnectionAssignmentsPath());
        for (const QString &key : ini.keys(QStringLiteral("Conexiuni")))
            m_names.append(ini.readString(QStringLiteral("Conexiuni"), key));
        for (const QString &name : m_names) {
            if (!name.isEmpty()) {
                m_first.Load(name);
                break;
            }
        }
    }
    QStringList planNames() const override { return m_names; }
    int firstPlanInvoicingDay() const override
    {
        // 0 when no plan was loaded, either because none was assigned or because loading it
        // failed.
        return m_first.Loaded() ? m_first.Plan().ZiFacturare : 0;
    }
    QString firstPlanCurrencyMC() const override { return m_first.CurrencyMC(); }
    QString firstPlanCurrencyMA() const override { return m_first.CurrencyMA(); }
    std::optional<LiveConnectionFigures> liveConnection() const override { return std::nullopt; }

private:
    QStringList m_names;
    TTarif m_first;
};

// Explicit days win: a missing end stays open, from 100-01-01 or up to 9999-12-31. For example,
// "--from 2024-01-01" alone keeps 2024-01-01 through 9999-12-31. Otherwise a period other than all
// is turned into days around Clock::now() and the invoicing day. With neither, byPeriod stays
// unset and only the user and connection prefixes apply.
RecordFilter makeFilter(const DbArgs &a, int invoicingDay)
{
    RecordFilter f;
    f.user = a.user;
    f.connection = a.connection;
    if (a.from || a.to) {
        f.byPeriod = true;
        f.fromDay = a.from.value_or(dt::encodeDate(100, 1, 1));
        f.toDay = a.to.value_or(dt::encodeDate(9999, 12, 31));
    } else if (a.period && *a.period != ListPeriod::All) {
        const DayRange r = PeriodRange(*a.period, Clock::now(), invoicingDay);
        f.byPeriod = true;
        f.fromDay = r.fromDay;
        f.toDay = r.toDay;
    }
    return f;
}

// Computes the statistics up to the given date, or up to today's date by the clock, and prints
// every key in the fixed order the help lists. Days print through dayText, spans through seconds,
// amounts through real. Always returns 0.
int runStats(const DbArgs &a, ConnectionDatabase &db, const AssignedPlans &plans, int day,
             QTextStream &out)
{
    TStats s;
    s.Compute(&db, &plans, true, a.date.value_or(dt::dateOf(Clock::now())), day);
    out << "day=" << dayText(dt::dateOf(s.Moment)) << "\n"
        << "period_start=" << dayText(s.PeriodStart) << "\n"
        << "period_end=" << dayText(s.PeriodEnd) << "\n"
        << "days_so_far=" << s.DaysSoFar() << "\n"
        << "period_days=" << s.PeriodDays() << "\n"
        << "period_count=" << s.PeriodCount << "\n"
        << "period_cost_mc=" << real(s.PeriodCostMC) << "\n"
        << "period_cost_ma=" << real(s.PeriodCostMA) << "\n"
        << "currency_mc=" << s.CurrencyMC << "\n"
        << "currency_ma=" << s.CurrencyMA << "\n"
        << "period_duration_s=" << seconds(s.PeriodDuration) << "\n"
        << "period_traffic_mb=" << real(s.PeriodTrafficMB) << "\n"
        << "today_count=" << s.TodayCount << "\n"
        << "today_cost_ma=" << real(s.TodayCostMA) << "\n"
        << "today_duration_s=" << seconds(s.TodayDuration) << "\n"
        << "today_traffic_mb=" << real(s.TodayTrafficMB) << "\n"
        << "record_cost_ma=" << real(s.RecordCostMA) << "\n"
        << "record_cost_day=" << dayText(s.RecordCostDay) << "\n"
        << "record_duration_s=" << seconds(s.RecordDuration) << "\n"
        << "record_duration_day=" << dayText(s.RecordDurationDay) << "\n"
        << "record_traffic_mb=" << real(s.RecordTrafficMB) << "\n"
        << "record_traffic_day=" << dayText(s.RecordTrafficDay) << "\n"
        << "average_cost_ma=" << real(s.AverageCostMA()) << "\n"
        << "average_duration_s=" << seconds(s.AverageDuration()) << "\n"
        << "average_traffic_mb=" << real(s.AverageTrafficMB()) << "\n"
        << "projected_cost_ma=" << real(s.ProjectedCostMA()) << "\n";
    return 0;
}

int runExport(const DbArgs &a, ConnectionDatabase &db, int day, QTextStream &out, QTextStream &err)
{
    const RecordFilter filter = makeFilter(a, day);
    const ExportFormat format = a.haveHtml ? ExportFormat::Html : ExportFormat::Csv;
    const QString path = a.haveHtml ? a.html : a.csv;
    // The HTML export uses the columns stored for the database window.
    const QList<int> columns = VisibleColumns();
    // Adapts the database walk to the visitor the writers take. The callback returns true so every
    // matching record is visited.
    const RecordWalk walk = [&](const RecordVisitor &visit) {
        db.forEachRecord(filter, [&](const TConnectionRecord &r) {
            visit(r);
            return true;
        });
    };
    if (path == QLatin1String("-")) {
        // Earlier text buffered in `out` is flushed first, so it comes out ahead of the bytes
        // written through a separate QFile on the same stream.
        out.flush();
        QFile stdoutFile;
        if (!stdoutFile.open(stdout, QIODevice::WriteOnly) ||
            !WriteListExport(stdoutFile, format, columns, walk)) {
            err << "db export: cannot write to standard output: " << stdoutFile.errorString()
                << "\n";
            return 1;
        }
        // Pushes out what the QFile still buffers before the command returns.
        stdoutFile.flush();
    } else {
        QString error;
        // Writing to a named file reports its problem through `error`, which is printed with the
        // path.
        if (!ExportListToFile(path, format, columns, walk, &error)) {
            err << "db export: cannot write " << path << ": " << error << "\n";
            return 1;
        }
    }
    // The walk itself has no way to report failure, so a database error during it is seen only
    // here, after the file was written.
    if (!db.lastError().isEmpty()) {
        err << "db export: " << db.lastError() << "\n";
        return 1;
    }
    return 0;
}

// Chooses the plan first. A valid name of an existing plan wins over a file of the same name. A
// plain file is allowed only with --dry-run; otherwise exit status is 2. An unknown name or file
// gives 1. With no --plan the RecalcPlan stays empty, and the help says each record then uses its
// own plan. The filtered ids are then passed to RecalculateSelected, which writes only when
// --dry-run is absent.
int runRecalc(const DbArgs &a, ConnectionDatabase &db, int day, QTextStream &out, QTextStream &err)
{
    RecalcPlan plan;
    EnsureUserPlans();
    if (!a.plan.isEmpty()) {
        if (IsValidPlanName(a.plan) && PlanExists(a.plan)) {
            plan.name = a.plan;
        } else if (QFileInfo(a.plan).isFile()) {
            if (!a.dryRun) {
                err << "db recalc: writing needs a plan of the plan folder, not a file: " << a.plan
                    << "\n";
                return 2;
            }
            plan.file = QFileInfo(a.plan).absoluteFilePath();
        } else {
            err << "db recalc: no such plan file or plan name: " << a.plan << "\n";
            return 1;
        }
    }
    const QList<int> ids = db.ids(makeFilter(a, day));
    const RecalcResult result = RecalculateSelected(db, ids, plan, day, !a.dryRun);
    // A plan failure is checked before the general result, so it is reported with the plan's name.
    if (!result.failedPlan.isEmpty()) {
        err << "db recalc: the tariff plan cannot be loaded: " << result.failedPlan
            << "; nothing was recalculated\n";
        return 1;
    }
    if (!result.ok) {
        err << "db recalc: " << result.error << "; nothing was changed\n";
        return 1;
    }
    // One line per record: the new figures, the old MA cost, and the free amount labelled kb on
    // traffic plans and s otherwise.
    for (const RecalcRow &row : result.rows) {
        out << "record id=" << row.after.id << " impulses=" << row.after.impulsuri
            << " cost_mc=" << real(row.after.costMC) << " cost_ma=" << real(row.after.costMA)
            << " was_cost_ma=" << real(row.before.costMA)
            << (row.trafficPlan ? " free_kb=" : " free_s=") << real(row.free) << "\n";
    }
    const ListTotals &t = result.after;
    // "(?)" replaces a currency when the records do not agree on it.
    out << "total records=" << t.count << " cost_mc=" << real(t.costMC)
        << " cost_ma=" << real(t.costMA) << " was_cost_ma=" << real(result.before.costMA)
        << " currency_mc=" << (t.mismatchMC ? QStringLiteral("(?)") : t.currencyMC)
        << " currency_ma=" << (t.mismatchMA ? QStringLiteral("(?)") : t.currencyMA) << "\n";
    return 0;
}

} // namespace

// A help flag as the first argument prints the general help. An empty argument list is an error
// with status 2. A help flag anywhere later prints the help of the named subcommand, or the
// general help when that name is unknown. After parsing, a missing database file gives 2, while a
// file that exists but cannot be opened gives 1.
int RunDbCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    auto wantsHelp = [&](const QStringList &list) {
        return list.contains(QStringLiteral("--help")) || list.contains(QStringLiteral("-h"));
    };
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h")) {
        if (args.isEmpty()) {
            err << "db: missing subcommand (try: wirepenny-cli db --help)\n";
            return 2;
        }
        out << kHelp;
        return 0;
    }
    if (wantsHelp(args)) {
        const QString &sub = args.first();
        out << (sub == QLatin1String("stats")    ? kStatsHelp
                : sub == QLatin1String("export") ? kExportHelp
                : sub == QLatin1String("recalc") ? kRecalcHelp
                                                 : kHelp);
        return 0;
    }
    DbArgs a;
    if (const QString problem = parse(args, a); !problem.isEmpty()) {
        err << "db: " << problem << " (try: wirepenny-cli db --help)\n";
        return 2;
    }
    ConnectionDatabase db(a.dbFile);
    if (!QFileInfo(db.fileName()).isFile()) {
        err << "db: no database: " << db.fileName() << "\n";
        return 2;
    }
    if (!db.openExisting()) {
        err << "db: " << db.lastError() << "\n";
        return 1;
    }
    // Nothing is online for this program: the included amounts come from the table.
    const AssignedPlans plans;
    // --invoicing-day, when given, overrides the day taken from the assigned plans.
    const int day = a.invoicingDay.value_or(CurrentInvoicingDay(&plans));
    // Any subcommand other than stats and export is recalc, since parse has already refused the
    // rest.
    if (a.sub == QLatin1String("stats"))
        return runStats(a, db, plans, day, out);
    if (a.sub == QLatin1String("export"))
        return runExport(a, db, day, out, err);
    return runRecalc(a, db, day, out, err);
}
