/*
 * Prices a connection without a live meter by loading the plan into a quiet TTarif, so a gap shows
 * no message box. It asks the engine for cost and impulses over the time span, or over `bytes` for
 * traffic plans, and then formats the figures with VAT and in the display currency.
 */
#include "tariff/planpreview.h"

#include "tariff/tarif.h"

PricePreview PreviewPrice(const TPlanData &plan, TDateTime from, qint64 seconds, quint64 bytes)
{
    PricePreview p;
    TTarif tarif;
    tarif.SetQuiet(true);
    tarif.LoadPlan(plan, QString());
    const TDateTime to = dt::fromMsec(dt::toMsec(from) + std::max<qint64>(0, seconds) * 1000);
    p.band = tarif.FindBand(from).Descriere;
    if (tarif.Loaded()) {
        // As a stopped meter records the connection: nothing included.
        if (plan.Tip == PlanType::Traffic) {
            p.cost = tarif.CostForTraffic(bytes, 0, from);
            p.impulses = tarif.ImpulsesForTraffic(bytes, from);
        } else {
            p.cost = tarif.CostBetween(from, to, 0);
            p.impulses = tarif.ImpulsesBetween(from, to);
        }
    }
    // Read only after pricing: a gap met while pricing unloads the tariff, so Loaded can turn
    // false between the check above and this line.
    p.covered = tarif.Loaded();
    if (!p.covered) {
        p.uncovered = tarif.UncoveredMoment();
        p.band.clear();
        p.cost = 0;
        p.impulses = 0;
        return p;
    }
    p.costMC = tarif.WithVAT(p.cost);
    p.costMA = tarif.ToDisplay(p.cost);
    p.costText = tarif.FormatMC(true, p.cost);
    p.costMAText = tarif.FormatMA(true, p.costMA);
    return p;
}
