// The plan editor's speeds: a plan of 7 x 24 bands and 40 special days of 24 bands read,
// validated, checked and written; one price preview (one hour of 1 s periods); a KPPP import
// of 60 rules naming 12 dates.
#include "common/datetime.h"
#include "tariff/kpppimport.h"
#include "tariff/plancheck.h"
#include "tariff/plandocument.h"
#include "tariff/planpreview.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Builds 24 one-hour bands covering a day: band h runs from h hours to h + 1 hours, and the last
// band ends at 0. Prices cycle over five values from 0.01 to 0.05 and colours over four values,
// and all bands share the given period.
TPalierList dayOfHours(int period)
{
    TPalierList bands;
    for (int h = 0; h < 24; ++h) {
        TPalier b;
        b.Descriere = QStringLiteral("Hour %1").arg(h);
        b.Inceput = h * dt::kHour;
        b.Sfarsit = h == 23 ? 0 : (h + 1) * dt::kHour;
        b.ValoareImpuls = 0.01 * (h % 5 + 1);
        b.PerTaxare = period;
        b.Culoare = 0x102030 * (h % 4);
        bands.append(b);
    }
    return bands;
}

PlanDocument bigPlan()
{
    PlanDocument doc = NewPlanDocument(QStringLiteral("EUR (Euro)"));
    doc.description = QStringLiteral("Bench");
    // Every entry of the new document's days gets the same 24 bands with period 1.
    for (auto &day : doc.days)
        day = dayOfHours(1);
    // Adds 40 special days, each with its band list at the same index in specialBands. For
    // example, i = 13 gives 14 February 2027, and FiecareAn alternates between 0 and 1.
    for (int i = 0; i < 40; ++i) {
        TZiSpeciala d;
        d.Descriere = QStringLiteral("Holiday %1").arg(i);
        d.Data = dt::encodeDate(2027, 1 + i % 12, 1 + i % 28);
        d.FiecareAn = i % 2;
        doc.specialDays.append(d);
        doc.specialBands.append(dayOfHours(60));
    }
    return doc;
}

// Members are set up in declaration order, so dir exists before plan and copy take paths inside
// it.
struct Files {
    QTemporaryDir dir;
    QString plan = dir.filePath(QStringLiteral("big.wp5"));
    QString copy = dir.filePath(QStringLiteral("copy.wp5"));
    // Both files exist before the first timed round: every round replaces an existing plan.
    Files()
    {
        WritePlanDocument(bigPlan(), plan);
        WritePlanDocument(bigPlan(), copy);
    }
};

Files &files()
{
    // Built once, on the first call, with both files written.
    static Files f;
    return f;
}

void BM_ReadValidateCheckWrite(benchmark::State &state)
{
    // The first call writes the files before the timed loop.
    files();
    for (auto _ : state) {
        PlanDocument doc;
        ReadPlanDocument(files().plan, doc);
        benchmark::DoNotOptimize(ValidatePlanDocument(doc));
        benchmark::DoNotOptimize(CheckPlan(ToPlanData(doc)));
        // Writes to the copy, so the plan read in every round stays the same file.
        if (!WritePlanDocument(doc, files().copy))
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_ReadValidateCheckWrite)->Unit(benchmark::kMillisecond);

void BM_PreviewRefresh(benchmark::State &state)
{
    const PlanDocument doc = bigPlan();
    const TDateTime from = dt::encodeDateTime(2027, 3, 3, 10, 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(PreviewPrice(ToPlanData(doc), from, 3600, 0));
}
BENCHMARK(BM_PreviewRefresh)->Unit(benchmark::kMicrosecond);

void BM_KpppImport(benchmark::State &state)
{
    QByteArray rules = "name=Bench\ncurrency_symbol=EUR\ndefault=(0.1,60)\n";
    static const char *const days[] = {"monday..friday", "saturday..sunday", "tuesday",
                                       "friday..monday"};
    // Adds 48 weekday rules. For example, i = 5 gives "on (saturday..sunday) between (5:00..11:59)
    // use (0.06, 35)".
    for (int i = 0; i < 48; ++i)
        rules += QStringLiteral("on (%1) between (%2:00..%3:59) use (0.0%4, %5)\n")
                     .arg(QString::fromLatin1(days[i % 4]))
                     .arg(i % 24)
                     .arg((i * 7) % 24)
                     .arg(i % 9 + 1)
                     .arg(30 + i)
                     .toLatin1();
    // Adds 12 date rules: easter+0 and easter+1, then ten dated ones. For example, i = 2 gives "on
    // (3/5) between (2:00..8:59) use (0.03, 60)". With the weekday rules, 60 rules in all.
    for (int i = 0; i < 12; ++i)
        rules += QStringLiteral("on (%1) between (%2:00..%3:59) use (0.0%4, 60)\n")
                     .arg(i < 2 ? QStringLiteral("easter+%1").arg(i)
                                : QStringLiteral("%1/%2").arg(i % 12 + 1).arg(i + 3))
                     .arg(i)
                     .arg(i + 6)
                     .arg(i % 9 + 1)
                     .toLatin1();
    for (auto _ : state) {
        // Each round imports the same text for the year 2027.
        const KpppImport r = ImportKpppText(rules, QStringLiteral("bench.rst"), 2027);
        if (!r.ok)
            state.SkipWithError(qPrintable(r.errors.join(QLatin1Char('\n'))));
        benchmark::DoNotOptimize(r.doc.specialDays.size());
    }
}
BENCHMARK(BM_KpppImport)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
