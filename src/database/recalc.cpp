/*
 * Prices chosen records again with a plan and, unless it is a preview, writes them back in one
 * update. RecalculateSelected first reads the records, then loads every plan it needs, then reads,
 * per invoicing period, what the table used before each record, and only then changes the records
 * in place. Any failure before the write returns with the table untouched. PeriodUsage turns one
 * usage query per period into running totals, so each record's free time or traffic is found by
 * binary search.
 */
#include "database/recalc.h"

#include "database/connectiondb.h"
#include "database/invoicing.h"
#include "tariff/tarif.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {
// What the records of the whole table used in one invoicing period before each moment: read
// once per period, so that many records of one period cost one query, not one each.
class PeriodUsage {
public:
    // Rows arrive in any order; after sorting, m_duration[i] and m_traffic[i] hold the totals of
    // the first i rows, with 0 at index 0. Durations 0.1, 0.2 and 0.3 give m_duration 0, 0.1, 0.3,
    // 0.6.
    PeriodUsage(const ConnectionDatabase &db, TDateTime periodStart, TDateTime lastMoment)
    {
        struct Row {
            TDateTime moment;
            double duration;
            qint64 traffic;
        };
        std::vector<Row> rows;
        db.forEachUsage(periodStart, lastMoment, [&rows](TDateTime m, double d, qint64 t) {
            rows.push_back({m, d, t});
        });
        std::sort(rows.begin(), rows.end(),
                  [](const Row &a, const Row &b) { return a.moment < b.moment; });
        m_moments.reserve(rows.size());
        m_duration.assign(1, 0.0);
        m_traffic.assign(1, 0);
        for (const Row &r : rows) {
            m_moments.push_back(r.moment);
            m_duration.push_back(m_duration.back() + r.duration);
            m_traffic.push_back(m_traffic.back() + r.traffic);
        }
    }
    // Of the records that started before t0.
    double durationBefore(TDateTime t0) const { return m_duration[countBefore(t0)]; }
    qint64 trafficBefore(TDateTime t0) const { return m_traffic[countBefore(t0)]; }

private:
    std::size_t countBefore(TDateTime t0) const
    {
        // Counts the moments ordered before BeforeBound(t0); with that bound between the second
        // and third moment it returns 2, and durationBefore then gives 0.3 in the example above.
        return std::size_t(std::lower_bound(m_moments.begin(), m_moments.end(), BeforeBound(t0)) -
                           m_moments.begin());
    }
    std::vector<TDateTime> m_moments;
    std::vector<double> m_duration;
    std::vector<qint64> m_traffic;
};

std::unique_ptr<TTarif> loadPlan(const QString &name, const QString &file)
{
    auto tarif = std::make_unique<TTarif>();
    // An empty file path loads the plan by name, otherwise the file alone is loaded; a plan that
    // reports itself not loaded afterwards is refused as well.
    const bool ok = file.isEmpty() ? tarif->Load(name) : tarif->LoadFile(file);
    if (!ok || !tarif->Loaded())
        return nullptr;
    return tarif;
}
} // namespace

RecalcResult RecalculateSelected(ConnectionDatabase &db, const QList<int> &ids,
                                 const RecalcPlan &plan, int invoicingDay, bool write, int liveId)
{
    RecalcResult result;
    QList<TConnectionRecord> records;
    {
        QList<std::optional<TConnectionRecord>> found = db.locateAll(ids);
        records.reserve(found.size());
        for (qsizetype i = 0; i < ids.size(); ++i) {
            // The live record and ids the table did not find go to skipped, in the order given.
            if (ids[i] != liveId && found[i])
                records.append(std::move(*found[i]));
            else
                result.skipped.append(ids[i]);
        }
    }

    // Every plan first, so that a plan that cannot be loaded changes nothing.
    std::map<QString, std::unique_ptr<TTarif>> plans;
    std::unique_ptr<TTarif> given;
    if (!plan.own()) {
        given = loadPlan(plan.name, plan.file);
        if (!given) {
            result.failedPlan = plan.file.isEmpty() ? plan.name : plan.file;
            return result;
        }
    } else {
        for (const TConnectionRecord &r : records) {
            if (plans.count(r.fisierTarif))
                continue;
            auto tarif = loadPlan(r.fisierTarif, {});
            if (!tarif) {
                result.failedPlan = r.fisierTarif;
                return result;
            }
            plans.emplace(r.fisierTarif, std::move(tarif));
        }
    }

    // The latest start of each period among the records: how far its usage must be read.
    std::map<TDateTime, TDateTime> periods;
    for (const TConnectionRecord &r : records) {
        // Records whose start falls in one period share one key, and the value ends as the latest
        // start among them, which bounds that period's usage query.
        TDateTime &last = periods[InvoicingPeriodStart(r.momentConectare, invoicingDay)];
        last = std::max(last, r.momentConectare);
    }
    std::map<TDateTime, PeriodUsage> usage;
    // A period's usage is read when a record first needs it and is then reused by every later
    // record of that period.
    auto usageOf = [&](TDateTime periodStart) -> const PeriodUsage & {
        auto it = usage.find(periodStart);
        if (it == usage.end())
            it = usage.emplace(periodStart, PeriodUsage(db, periodStart, periods.at(periodStart)))
                     .first;
        return it->second;
    };

    const auto figures = [](const TConnectionRecord &r) {
        return RecalcFigures{r.id,     r.impulsuri,    r.costMC,
                             r.costMA, r.monedaCalcul, r.monedaAfisare};
    };
    result.rows.reserve(records.size());
    for (TConnectionRecord &r : records) {
        TTarif &t = given ? *given : *plans.at(r.fisierTarif);
        RecalcRow row;
        const TDateTime t0 = r.momentConectare;
        const TDateTime t1 = r.momentDeconectare;
        const TDateTime periodStart = InvoicingPeriodStart(t0, invoicingDay);
        double cost = 0;
        qint64 impulses = 0;
        if (t.Type() == PlanType::Traffic) {
            row.trafficPlan = true;
            // Bytes become kilobytes, then what is left of the included amount, never below 0:
            // with 1024 KB included and 512000 bytes used before, 524 KB are free.
            const double usedKB = double(usageOf(periodStart).trafficBefore(t0)) / 1024.0;
            const double included = double(t.Plan().KBInclusi);
            const double freeKB = included >= usedKB ? included - usedKB : 0.0;
            row.free = freeKB;
            // A negative traffic total is priced as 0 bytes.
            const quint64 bytes = quint64(qMax<qint64>(0, r.traficTotal));
            cost = t.CostForTraffic(bytes, freeKB, t0);
            impulses = t.ImpulsesForTraffic(bytes, t0);
        } else {
            const double used = usageOf(periodStart).durationBefore(t0);
            const TDateTime included = t.Plan().TimpInclus;
            const TDateTime freeTime = used > included ? 0.0 : included - used;
            // Free time goes into the row in seconds.
            row.free = double(dt::toMsec(freeTime)) / 1000.0;
            cost = t.CostBetween(t0, t1, freeTime);
            impulses = t.ImpulsesBetween(t0, t1);
        }
        if (!t.Loaded()) {
            // A moment the plan does not cover: the plan is unusable for this record.
            result.failedPlan = t.PlanName();
            result.rows.clear();
            return result;
        }
        // The before figures are taken here, before the record is overwritten below, so rows and
        // both totals describe the same records.
        result.before.add(r);
        row.before = figures(r);
        // The record itself becomes the recalculated one.
        TConnectionRecord &a = r;
        if (given)
            a.fisierTarif = t.PlanName().left(50);
        a.costMC = t.WithVAT(cost);
        a.costMA = t.ToDisplay(cost);
        a.impulsuri = int(impulses);
        a.monedaCalcul = t.CurrencyMC().left(50);
        a.monedaAfisare = t.CurrencyMA().left(50);
        a.zecimaleMC = t.DecimalsMC();
        a.zecimaleMA = t.DecimalsMA();
        result.after.add(a);
        row.after = figures(a);
        result.rows.append(std::move(row));
    }
    // A preview or an empty selection writes nothing and still reports ok.
    if (write && !records.isEmpty() && !db.updateAll(records)) {
        result.error = db.lastError();
        return result;
    }
    result.ok = true;
    return result;
}

QList<int> DeleteRecords(ConnectionDatabase &db, const QList<int> &ids, int liveId)
{
    QList<int> wanted;
    // Only the live record is filtered here; which of the rest exist is left to removeAll, whose
    // result is returned as it is.
    for (int id : ids) {
        if (id != liveId)
            wanted.append(id);
    }
    return db.removeAll(wanted);
}
