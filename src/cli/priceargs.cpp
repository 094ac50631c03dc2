/*
 * Turns the words after "price" into a PriceArgs and returns an empty string on success, or the
 * first complaint met. Two helpers check a moment and a count. ParsePriceArgs walks the list once
 * and takes option values through a lambda that moves the shared index forward. The checks after
 * the loop cover what only the whole list can show. Fields are filled as they are met, so after a
 * failure the struct may be partly written.
 */
#include "cli/priceargs.h"

#include <QDateTime>

namespace {

std::optional<TDateTime> parseMoment(const QString &text)
{
    // Only this exact pattern is accepted, with seconds and one blank between date and time;
    // anything else fails to parse and gives no moment.
    const QDateTime d = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid())
        return std::nullopt;
    return dt::fromQDateTime(d);
}

std::optional<quint64> parseCount(const QString &text)
{
    bool ok = false;
    const quint64 v = text.toULongLong(&ok);
    // toULongLong accepts a leading plus, so it is refused here by hand.
    if (!ok || text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return v;
}

} // namespace

QString ParsePriceArgs(const QStringList &args, PriceArgs &a)
{
    bool haveFrom = false;
    bool haveTo = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Takes the word after the option as its value and moves i past it, so the loop does not
        // read it again; false when the option is the last word.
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
            // The free amounts are capped at 2^40, which keeps the qint64 casts below from
            // wrapping; traffic is not capped. A value that is too large gets the same "not a
            // whole number" message.
            if (!n || (arg != QLatin1String("--traffic") && *n > quint64(1) << 40))
                return arg + QStringLiteral(": not a whole number: ") + v;
            if (arg == QLatin1String("--traffic"))
                a.traffic = *n;
            else if (arg == QLatin1String("--free-seconds"))
                a.freeSeconds = qint64(*n);
            else
                a.freeKB = qint64(*n);
        } else if (arg.startsWith(QLatin1Char('-'))) {
            // Any other word that starts with "-" is refused, so a plan name cannot begin with a
            // dash.
            return QStringLiteral("unknown option ") + arg;
        } else if (a.plan.isEmpty()) {
            a.plan = arg;
        } else {
            return QStringLiteral("more than one plan given: ") + arg;
        }
    }
    if (a.plan.isEmpty())
        return QStringLiteral("missing FILE_OR_NAME");
    // A moment of 0 is a real date, so presence is tracked in flags, not judged by the value.
    if (!haveFrom || !haveTo)
        return QStringLiteral("--from and --to are required");
    if (a.to < a.from)
        return QStringLiteral("--to lies before --from");
    // Presence is tested, not the amount, so "--free-seconds 0 --free-kb 0" is refused too.
    if (a.freeSeconds && a.freeKB)
        return QStringLiteral("--free-seconds and --free-kb exclude each other");
    return {};
}
