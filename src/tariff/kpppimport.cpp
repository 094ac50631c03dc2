/*
 * Converts a kppp-style rules text into a PlanDocument. The bytes are decoded and joined into
 * logical lines, and each line is read either as an on(days)between(times)use(price,seconds) rule
 * or as a key=value setting. Any refused line makes the import fail, while features the plan
 * cannot hold are only noted. On success each weekday gets its bands by flattening the rules that
 * apply to it. Every fixed date and Easter offset named by a rule becomes a special day, either
 * yearly or spelled out for ten years from firstYear.
 */
#include "tariff/kpppimport.h"

#include "common/datetime.h"
#include "tariff/planranges.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

namespace {
struct DayItem {
    // Weekday items use weekday, Date items month and day, Easter items offset; the other fields
    // stay zero.
    enum Kind { Weekday, Date, Easter } kind = Weekday;
    int weekday = 0; // 0 = Monday
    int month = 0;
    int day = 0;
    int offset = 0; // days from Easter Sunday
};

struct Range {
    // Both ends lie in 0 to 86399, so 8:00..8:59 is {28800, 32399}.
    int first; // seconds of the day, both inclusive
    int last;
};

struct Rule {
    // The rule's line in the file; 0 marks the default rule, whose bands are described as
    // "default" and take the first colour.
    int line = 0;
    QList<DayItem> days; // empty: every day
    QList<Range> times;  // never empty (the whole day when none is named)
    double price = 0;
    int seconds = 0;
};

// The day being flattened: a weekday, and the date when it is a special one.
struct DayContext {
    int weekday = 0;
    // False when flattening a plain weekday, so Date items never match it.
    bool hasDate = false;
    int month = 0;
    int day = 0;
    // Valid only in the Easter pass; everywhere else Easter items never match.
    QDate date; // a real date: Easter-relative items are matched against it
};

QDate easterSunday(int year)
{
    // Anonymous Gregorian algorithm.
    const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    // For 2024: a=10, h=4, l=5, m=0, so month is 123/31 = 3 and day is 123%31+1 = 31, March 31.
    return QDate(year, month, day);
}

bool matchesDay(const Rule &rule, const DayContext &ctx)
{
    // A rule with no days named applies in every context, dates and Easter included.
    if (rule.days.isEmpty())
        return true;
    for (const DayItem &item : rule.days) {
        switch (item.kind) {
        case DayItem::Weekday:
            if (item.weekday == ctx.weekday)
                return true;
            break;
        case DayItem::Date:
            // Compared by month and day only, so a date rule matches in every year.
            if (ctx.hasDate && item.month == ctx.month && item.day == ctx.day)
                return true;
            break;
        case DayItem::Easter:
            if (ctx.date.isValid() &&
                easterSunday(ctx.date.year()).addDays(item.offset) == ctx.date)
                return true;
            break;
        }
    }
    return false;
}

bool covers(const Rule &rule, int second)
{
    return std::any_of(rule.times.begin(), rule.times.end(),
                       [second](const Range &r) { return second >= r.first && second <= r.last; });
}

// The day's bands: cut at every edge of the rules that apply, priced by the last rule that
// covers each piece, "default" where none does; neighbours priced alike are one band.
TPalierList flatten(const QList<Rule> &rules, const Rule &fallback, const DayContext &ctx)
{
    // Each range adds its start and the second after its end, so 8:00..17:59 gives edges 28800 and
    // 64800 and the pieces [0,28800), [28800,64800) and [64800,86400). No rule changes inside a
    // piece, so testing its first second decides the whole piece.
    QList<int> edges{0, 86400};
    QList<const Rule *> applying;
    for (const Rule &r : rules)
        if (matchesDay(r, ctx)) {
            applying.append(&r);
            for (const Range &range : r.times)
                edges << range.first << range.last + 1;
        }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    static const int kColours[] = {0x80FF80, 0x80C0FF, 0xFFC080, 0xC080FF,
                                   0x80FFFF, 0xFF80C0, 0xC0C0C0, 0xFFFF80};
    TPalierList bands;
    const Rule *previous = nullptr;
    for (qsizetype i = 0; i + 1 < edges.size(); ++i) {
        const Rule *winner = &fallback;
        // Searched from the last applying rule back, so a later line in the file beats an earlier
        // one where both cover the piece.
        for (auto it = applying.rbegin(); it != applying.rend(); ++it)
            if (covers(**it, edges[i])) {
                winner = *it;
                break;
            }
        // A piece won by the same rule as the piece before extends that band instead of starting a
        // new one.
        if (winner == previous) {
            // The day's end, second 86400, is written as 0.
            bands.last().Sfarsit = edges[i + 1] == 86400 ? 0 : edges[i + 1] * dt::kSecond;
            continue;
        }
        previous = winner;
        TPalier b;
        b.Descriere = winner->line == 0 ? QStringLiteral("default")
                                        : QStringLiteral("rule of line %1").arg(winner->line);
        b.Inceput = edges[i] * dt::kSecond;
        b.Sfarsit = edges[i + 1] == 86400 ? 0 : edges[i + 1] * dt::kSecond;
        b.ValoareImpuls = winner->price;
        b.PerTaxare = winner->seconds;
        // Colour picked by line number modulo the table size, so the default rule always gets the
        // first entry.
        b.Culoare = kColours[std::size_t(winner->line) % std::size(kColours)];
        bands.append(b);
    }
    return bands;
}

int weekdayOf(const QString &word)
{
    static const char *const names[] = {"monday", "tuesday",  "wednesday", "thursday",
                                        "friday", "saturday", "sunday"};
    for (int i = 0; i < 7; ++i) {
        const QString name = QString::fromLatin1(names[i]);
        // Words arrive lowercased; a full name or any three-letter prefix matches, so "thu" is
        // Thursday but "tues" is no weekday.
        if (word == name || (word.size() == 3 && name.startsWith(word)))
            return i;
    }
    return -1;
}

std::optional<QDate> monthDay(const QString &word)
{
    // Leap year, so that 2/29 is a date.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})$"));
    const auto m = re.match(word);
    if (!m.hasMatch())
        return std::nullopt;
    // "2/29" passes, while "2/30" or "13/1" make an invalid date and are refused.
    const QDate d(2000, m.captured(1).toInt(), m.captured(2).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<int> easterOffset(const QString &word)
{
    static const QRegularExpression re(QStringLiteral("^easter([+-]\\d{1,3})?$"));
    const auto m = re.match(word);
    if (!m.hasMatch())
        return std::nullopt;
    // "easter" gives 0, "easter+1" 1, "easter-2" -2; toInt accepts the leading sign.
    return m.captured(1).isEmpty() ? 0 : m.captured(1).toInt();
}

// "monday..friday", "sat", "12/24..1/2", "easter+1"; false for a word it cannot read.
bool parseDays(const QString &text, QList<DayItem> &out)
{
    // An empty list adds no items, which makes the rule apply every day.
    if (text.isEmpty())
        return true;
    for (const QString &word : text.split(QLatin1Char(','))) {
        const QStringList ends = word.split(QStringLiteral(".."));
        if (ends.size() == 2) {
            const int w1 = weekdayOf(ends[0]);
            const int w2 = weekdayOf(ends[1]);
            if (w1 >= 0 && w2 >= 0) {
                // Runs forward with wrap-around: "fri..mon" adds Friday, Saturday, Sunday and
                // Monday, and "mon..mon" adds Monday alone.
                for (int w = w1;; w = (w + 1) % 7) { // past Sunday into Monday
                    out.append({DayItem::Weekday, w, 0, 0, 0});
                    if (w == w2)
                        break;
                }
                continue;
            }
            const auto d1 = monthDay(ends[0]);
            const auto d2 = monthDay(ends[1]);
            // A range mixing a weekday with a date, or naming Easter, is refused.
            if (!d1 || !d2)
                return false;
            for (QDate d = *d1;; d = d.addDays(1)) { // past the year's end into January
                // Stepping past 12/31/2000 lands in 2001 and is put back to 1/1/2000, so
                // "12/30..1/2" adds 12/30, 12/31, 1/1 and 1/2, and the loop ends once the second
                // date is reached.
                if (d.year() > 2000)
                    d = QDate(2000, 1, 1);
                out.append({DayItem::Date, 0, d.month(), d.day(), 0});
                if (d == *d2)
                    break;
            }
            continue;
        }
        if (ends.size() != 1)
            return false;
        if (const int w = weekdayOf(word); w >= 0)
            out.append({DayItem::Weekday, w, 0, 0, 0});
        else if (const auto d = monthDay(word))
            out.append({DayItem::Date, 0, d->month(), d->day(), 0});
        else if (const auto e = easterOffset(word))
            out.append({DayItem::Easter, 0, 0, 0, *e});
        else
            return false;
    }
    return true;
}

std::optional<int> clockTime(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    // Hours up to 24 are accepted, 24 only as 24:00, which gives 86400.
    if (h > 24 || min > 59 || (h == 24 && min != 0))
        return std::nullopt;
    return h * 3600 + min * 60;
}

// "8:00..17:59" covers 08:00:00 through 17:59:59; an end of 0:00 or 24:00 is the day's end;
// a start after the end runs past midnight (on the same weekday).
bool parseTimes(const QString &text, QList<Range> &out)
{
    // Each end names a minute that is included whole, so an end gets 59 seconds added:
    // "22:00..6:00" becomes {79200, 86399} and {0, 21659}, and "8:00..8:00" covers one minute,
    // {28800, 28859}.
    if (text.isEmpty()) {
        out.append({0, 86399});
        return true;
    }
    for (const QString &word : text.split(QLatin1Char(','))) {
        const QStringList ends = word.split(QStringLiteral(".."));
        if (ends.size() != 2)
            return false;
        const auto t1 = clockTime(ends[0]);
        const auto t2 = clockTime(ends[1]);
        // A start of 24:00 is refused since it names no second of the day.
        if (!t1 || !t2 || *t1 >= 86400)
            return false;
        const int last = (*t2 == 0 || *t2 == 86400) ? 86399 : *t2 + 59;
        if (*t1 <= last) {
            out.append({*t1, last});
        } else {
            out.append({*t1, 86399});
            out.append({0, last});
        }
    }
    return true;
}

QString withoutBlanks(const QString &text)
{
    QString out;
    // Removing every blank lets "on (mon) between ()" match the rule pattern and lets keys compare
    // without spaces.
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

QString decode(const QByteArray &bytes)
{
    // Bytes that are not valid UTF-8 are read as ISO-8859-15, or as Latin-1 where that codec is
    // not available.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder latin("ISO-8859-15");
    if (latin.isValid())
        return latin(bytes);
    return QString::fromLatin1(bytes);
}
} // namespace

KpppImport ImportKpppText(const QByteArray &bytes, const QString &fileName, int firstYear)
{
    KpppImport result;
    // Errors make the import fail; each reads "file:line: reason".
    const auto refuse = [&](int line, const QString &why) {
        result.errors << QStringLiteral("%1:%2: %3").arg(fileName).arg(line).arg(why);
    };
    // Notes do not fail the import; they end up in the document's comments.
    const auto leaveOut = [&](int line, const QString &what) {
        result.leftOut
            << QStringLiteral("%1:%2: not imported: %3").arg(fileName).arg(line).arg(what);
    };

    // Logical lines: "#" starts a comment, a "\" at the end continues the line.
    struct Logical {
        // Number of the first physical line, used in every message about the logical line.
        int line;
        QString text;
    };
    QList<Logical> lines;
    const QStringList physical = decode(bytes).split(QLatin1Char('\n'));
    for (int i = 0; i < physical.size(); ++i) {
        const int first = i + 1;
        QString text = physical[i];
        // Each trailing backslash joins the next physical line with one space, as long as lines
        // follow; the number kept still points at the first physical line.
        while (text.trimmed().endsWith(QLatin1Char('\\')) && i + 1 < physical.size()) {
            text = text.trimmed();
            text.chop(1);
            text = text.trimmed() + QLatin1Char(' ') + physical[++i].trimmed();
        }
        if (const qsizetype hash = text.indexOf(QLatin1Char('#')); hash >= 0)
            text.truncate(hash);
        text = text.trimmed();
        if (!text.isEmpty())
            lines.append({first, text});
    }

    // Matched against lowercased, blank-free text, so "On (Mon) Between () Use (0.1, 60)" is read
    // too.
    static const QRegularExpression ruleRe(
        QStringLiteral("^on\\((.*)\\)between\\((.*)\\)use\\((.*)\\)$"));
    // "(price, seconds[, more])": false with the reason when it cannot be priced.
    const auto parseUse = [&](int line, const QString &text, Rule &rule) {
        QString inner = text;
        // Surrounding parentheses are optional: rules pass the inside of use(), default passes its
        // value with them.
        if (inner.startsWith(QLatin1Char('(')) && inner.endsWith(QLatin1Char(')')))
            inner = inner.mid(1, inner.size() - 2);
        const QStringList parts = inner.split(QLatin1Char(','));
        bool okPrice = false;
        const double price = parts.value(0).toDouble(&okPrice);
        // Exactly two or three comma-separated values, the first a finite number.
        if (parts.size() < 2 || parts.size() > 3 || !okPrice || !std::isfinite(price)) {
            refuse(line, QStringLiteral("cannot read the price and length \"%1\"").arg(text));
            return false;
        }
        if (price < 0 || price > PlanRange::kMaxMoney) {
            refuse(line, QStringLiteral("the price %1 is negative or too large").arg(parts[0]));
            return false;
        }
        bool okLength = false;
        const qint64 seconds = parts[1].toLongLong(&okLength);
        if (!okLength || !PlanRange::kPeriod.contains(seconds)) {
            refuse(line, QStringLiteral("the length %1 is not a whole number of seconds from 1")
                             .arg(parts[1]));
            return false;
        }
        if (parts.size() == 3) {
            bool okMore = false;
            const double more = parts[2].toDouble(&okMore);
            if (!okMore) {
                refuse(line, QStringLiteral("cannot read \"%1\"").arg(parts[2]));
                return false;
            }
            // A third value of zero or below is dropped silently; only a positive one is noted.
            if (more > 0)
                leaveOut(line, QStringLiteral("the third value of use (%1)").arg(parts[2]));
        }
        rule.line = line;
        rule.price = price;
        rule.seconds = int(seconds);
        // The whole day, so the default rule carries a time range even though flatten never tests
        // it.
        rule.times = {{0, 86399}};
        return true;
    };

    QList<Rule> rules;
    std::optional<Rule> fallback;
    QString name;
    QString currency;
    int digits = 2;
    for (const Logical &l : lines) {
        const QString flat = withoutBlanks(l.text);
        const QString lower = flat.toLower();
        if (lower.startsWith(QLatin1String("on("))) {
            const auto m = ruleRe.match(lower);
            Rule rule;
            if (!m.hasMatch()) {
                refuse(l.line, QStringLiteral("cannot read this rule"));
                continue;
            }
            // Pricing is checked before days and times, so one line gets at most one error.
            if (!parseUse(l.line, m.captured(3), rule))
                continue;
            // Drops the whole-day range parseUse set, so parseTimes' ranges replace it instead of
            // adding to it.
            rule.times.clear();
            if (!parseDays(m.captured(1), rule.days)) {
                refuse(l.line, QStringLiteral("cannot read the days \"%1\"").arg(m.captured(1)));
                continue;
            }
            if (!parseTimes(m.captured(2), rule.times)) {
                refuse(l.line, QStringLiteral("cannot read the times \"%1\"").arg(m.captured(2)));
                continue;
            }
            rules.append(rule);
            continue;
        }
        const qsizetype eq = l.text.indexOf(QLatin1Char('='));
        if (eq < 0) {
            refuse(l.line, QStringLiteral("cannot read this line"));
            continue;
        }
        const QString key = withoutBlanks(l.text.left(eq)).toLower();
        // The value keeps its inner blanks for name and currency; number keys read the blank-free
        // form.
        const QString value = l.text.mid(eq + 1).trimmed();
        const QString flatValue = withoutBlanks(value);
        if (key == QLatin1String("name")) {
            name = value;
        } else if (key == QLatin1String("currency_symbol")) {
            currency = value;
        } else if (key == QLatin1String("currency_digits")) {
            bool ok = false;
            digits = flatValue.toInt(&ok);
            // A refused value fails the whole import, so whatever is left in digits is never used.
            if (!ok || !PlanRange::kDecimals.contains(digits))
                refuse(l.line, QStringLiteral("currency_digits %1 is not a whole number from %2")
                                   .arg(value, PlanRange::text(PlanRange::kDecimals)));
        } else if (key == QLatin1String("currency_position")) {
            // Where the symbol stands: the plan shows amounts its own way.
        } else if (key == QLatin1String("default")) {
            Rule rule;
            if (parseUse(l.line, flatValue, rule)) {
                // Marks it as the default; a later default line replaces an earlier one.
                rule.line = 0;
                fallback = rule;
            }
        } else if (key == QLatin1String("per_connection") ||
                   key == QLatin1String("minimum_costs")) {
            bool ok = false;
            const double v = flatValue.toDouble(&ok);
            if (!ok)
                refuse(l.line, QStringLiteral("cannot read \"%1\"").arg(value));
            else if (v != 0)
                leaveOut(l.line, QStringLiteral("%1=%2").arg(key, value));
        } else if (key == QLatin1String("flat_init_costs")) {
            leaveOut(l.line, QStringLiteral("flat_init_costs=%1").arg(value));
        } else {
            refuse(l.line, QStringLiteral("cannot read this line"));
        }
    }
    if (!fallback)
        result.errors << QStringLiteral("%1: no default=(price, seconds) line").arg(fileName);
    // result.ok is set only at the end, so any error returns without a document.
    if (!result.errors.isEmpty())
        return result;

    PlanDocument &doc = result.doc;
    result.planName = name.isEmpty() ? QFileInfo(fileName).completeBaseName() : name;
    // Path separators become underscores, so the plan name holds none.
    result.planName.replace(QLatin1Char('/'), QLatin1Char('_'));
    result.planName.replace(QLatin1Char('\\'), QLatin1Char('_'));
    doc.description = name.isEmpty() ? result.planName : name;
    doc.displayCurrency = currency;
    doc.calcCurrency = currency;
    doc.displayDecimals = digits;
    doc.calcDecimals = digits;
    doc.rate = 1;
    doc.includeVat = false;
    doc.vat = 0;
    doc.takeRate = false;
    QStringList comments{QStringLiteral("Imported from %1.").arg(QFileInfo(fileName).fileName())};
    comments << result.leftOut;
    doc.comments = comments.join(QLatin1Char('\n'));

    // A plain weekday context: only rules with no days or with a matching weekday item apply; w 0
    // is Monday.
    for (int w = 0; w < 7; ++w)
        doc.days[w] = flatten(rules, *fallback, {w, false, 0, 0, {}});

    // The special days: each fixed date named, and each Easter-relative offset.
    QList<QPair<int, int>> dates;
    QList<int> offsets;
    // Each month/day pair and each offset is kept once; sorting orders dates by month, then day.
    for (const Rule &r : rules)
        for (const DayItem &item : r.days) {
            if (item.kind == DayItem::Date && !dates.contains({item.month, item.day}))
                dates.append({item.month, item.day});
            if (item.kind == DayItem::Easter && !offsets.contains(item.offset))
                offsets.append(item.offset);
        }
    std::sort(dates.begin(), dates.end());
    std::sort(offsets.begin(), offsets.end());
    // Special days and their bands are appended in step, so entry i of specialDays has its bands
    // at entry i of specialBands.
    const auto addSpecial = [&doc](const QString &description, const QDate &date, bool yearly,
                                   const TPalierList &bands) {
        TZiSpeciala day;
        day.Descriere = description;
        day.Data = dt::encodeDate(date.year(), date.month(), date.day());
        day.FiecareAn = yearly;
        doc.specialDays.append(day);
        doc.specialBands.append(bands);
    };
    for (const auto &[month, day] : dates) {
        const QString label = QStringLiteral("%1/%2").arg(month).arg(day);
        std::array<TPalierList, 7> byWeekday;
        for (int w = 0; w < 7; ++w)
            byWeekday[w] = flatten(rules, *fallback, {w, true, month, day, {}});
        // When the bands do not depend on the weekday, one yearly entry suffices.
        if (std::all_of(byWeekday.begin(), byWeekday.end(),
                        [&](const TPalierList &b) { return b == byWeekday[0]; })) {
            int year = firstYear;
            // A yearly 2/29 is placed in the first leap year from firstYear, e.g. 2028 for 2025.
            while (!QDate(year, month, day).isValid()) // 2/29
                ++year;
            addSpecial(label, QDate(year, month, day), true, byWeekday[0]);
            continue;
        }
        // Otherwise the date is spelled out for the ten years from firstYear, each with the bands
        // of that year's weekday; 2/29 appears only in its leap years. Qt numbers Monday 1, hence
        // the -1.
        for (int year = firstYear; year < firstYear + 10; ++year) {
            const QDate date(year, month, day);
            if (date.isValid())
                addSpecial(label, date, false, byWeekday[date.dayOfWeek() - 1]);
        }
    }
    for (int offset : offsets) {
        // Negative offsets already carry their minus sign from arg, so only positive ones get a
        // "+".
        const QString label = offset == 0 ? QStringLiteral("Easter")
                                          : QStringLiteral("Easter%1%2")
                                                .arg(offset > 0 ? QStringLiteral("+") : QString())
                                                .arg(offset);
        for (int year = firstYear; year < firstYear + 10; ++year) {
            // Easter moves, so each of the ten years gets its own dated entry, flattened with the
            // real date so that Easter rules, date rules and the weekday's rules all apply.
            const QDate date = easterSunday(year).addDays(offset);
            addSpecial(label, date, false,
                       flatten(rules, *fallback,
                               {date.dayOfWeek() - 1, true, date.month(), date.day(), date}));
        }
    }
    result.ok = true;
    return result;
}

KpppImport ImportKpppRules(const QString &path, int firstYear)
{
    QFile file(path);
    // An unreadable file fails with "path: reason" and no line number.
    if (!file.open(QIODevice::ReadOnly)) {
        KpppImport result;
        result.errors << QStringLiteral("%1: %2").arg(path, file.errorString());
        return result;
    }
    // The path serves as the file name in messages and as the plan name when no name line is
    // given.
    return ImportKpppText(file.readAll(), path, firstYear);
}
