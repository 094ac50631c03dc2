#include "tariff/plancheck.h"

#include "common/datetime.h"
#include "tariff/planfile.h"
#include "tariff/planranges.h"

#include <QFileInfo>
#include <QTime>
#include <algorithm>
#include <vector>

namespace {
const char *const kDays[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                              "Friday", "Saturday", "Sunday"};

struct Range {
    int first;
    int last; // inclusive seconds of day
};

QString hms(int second)
{
    return QTime(0, 0).addSecs(second).toString(QStringLiteral("HH:mm:ss"));
}

QString rangeText(const Range &r)
{
    return hms(r.first) + QLatin1Char('-') + hms(r.last);
}

// The seconds a band covers, as one or two ranges (a band running past midnight is two).
struct Cover {
    Range part[2];
    int count = 1;
};

Cover cover(const TPalier &band)
{
    const int s = dt::secondOfDay(band.Inceput);
    const int e = dt::secondOfDay(band.Sfarsit);
    if (e >= s)
        return {{{s, e}, {}}, 1};
    return {{{s, 86399}, {0, e}}, 2};
}

void checkDay(const QString &day, const TPalierList &bands, bool reportGaps, QStringList &out)
{
    std::vector<Cover> covers;
    covers.reserve(size_t(bands.size()));
    // Every part of every band by its first second: neighbours alone tell whether any two
    // overlap (in most plans none do) and where the gaps are.
    std::vector<Range> parts;
    parts.reserve(size_t(bands.size()) * 2);
    for (const TPalier &b : bands) {
        covers.push_back(cover(b));
        for (int x = 0; x < covers.back().count; ++x)
            parts.push_back(covers.back().part[x]);
    }
    std::sort(parts.begin(), parts.end(),
              [](const Range &a, const Range &b) { return a.first < b.first; });
    bool overlaps = false;
    int reach = -1; // the last second covered by the parts so far
    for (const Range &r : parts) {
        overlaps = overlaps || r.first <= reach;
        reach = std::max(reach, r.last);
    }
    for (qsizetype i = 0; i < bands.size(); ++i) {
        if (!PlanRange::kPeriod.contains(bands[i].PerTaxare))
            out << QStringLiteral("period below 1: %1 band \"%2\" (%3)")
                       .arg(day, bands[i].Descriere)
                       .arg(bands[i].PerTaxare);
        for (qsizetype j = 0; overlaps && j < i; ++j) {
            for (int x = 0; x < covers[size_t(j)].count; ++x)
                for (int y = 0; y < covers[size_t(i)].count; ++y) {
                    const Range &a = covers[size_t(j)].part[x];
                    const Range &b = covers[size_t(i)].part[y];
                    const Range both{std::max(a.first, b.first), std::min(a.last, b.last)};
                    if (both.first <= both.last)
                        out << QStringLiteral("overlap: %1 %2 \"%3\" and \"%4\"")
                                   .arg(day, rangeText(both), bands[j].Descriere,
                                        bands[i].Descriere);
                }
        }
    }
    if (!reportGaps)
        return;
    int next = 0; // the first second no part before covers
    for (const Range &r : parts) {
        if (r.first > next)
            out << QStringLiteral("gap: %1 %2").arg(day, rangeText({next, r.first - 1}));
        next = std::max(next, r.last + 1);
    }
    if (next < 86400)
        out << QStringLiteral("gap: %1 %2").arg(day, rangeText({next, 86399}));
}
} // namespace

QStringList CheckPlanFile(const QString &path)
{
    QStringList out;
    if (!QFileInfo(path).isFile())
        return {QStringLiteral("version: missing (no such file)")};
    const QString version = ReadPlanVersion(path);
    if (version.isEmpty())
        return {QStringLiteral("version: missing (not a tariff plan file)")};
    if (!PlanVersionAccepted(version))
        return {QStringLiteral("version: %1 is older than %2")
                    .arg(version, QString::fromLatin1(kPlanFormatVersion))};
    TPlanData plan;
    PlanReadReport report;
    const bool read = ReadPlanFile(path, plan, &report);
    out << report.fields;
    if (!read) {
        // A refused plan has no bands to check.
        if (out.isEmpty())
            out << report.refusal;
        return out;
    }
    out << CheckPlan(plan);
    return out;
}

QStringList CheckPlan(const TPlanData &plan)
{
    QStringList out;
    for (int d = 0; d < 7; ++d)
        checkDay(QString::fromLatin1(kDays[d]), plan.Zile[d], true, out);
    for (qsizetype i = 0; i < plan.ZileSpeciale.size(); ++i) {
        const QString name =
            QStringLiteral("special day \"%1\"").arg(plan.ZileSpeciale[i].Descriere);
        const TPalierList &bands = plan.PaliereSpeciale.value(i);
        if (bands.isEmpty())
            out << QStringLiteral("special day without bands: \"%1\"")
                       .arg(plan.ZileSpeciale[i].Descriere);
        // A special day replaces the weekday only where its bands reach: no gaps of its own.
        checkDay(name, bands, false, out);
    }
    return out;
}
