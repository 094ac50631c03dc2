// The registry as the statistics and the invoicing calendar see it.
#include "connections/connections.h"
#include "database/connectionplans.h"
#include "tariff/tarif.h"

namespace {
// Answers the statistics' questions about plans from the live connection list; with no list the
// answers are empty, and the first-plan queries read only the entry at index 0.
class RegistryPlans : public ConnectionPlans {
public:
    QStringList planNames() const override
    {
        QStringList names;
        if (TConnections *list = ConnectionList()) {
            // One name per entry in list order, with duplicates kept.
            for (int i = 0; i < list->Count(); ++i)
                names.append(list->Items(i).Tariff->PlanName());
        }
        return names;
    }

    int firstPlanInvoicingDay() const override
    {
        const TTarif *plan = firstPlan();
        // 0 when there is no first plan and also when its plan is not loaded.
        return plan && plan->Loaded() ? plan->Plan().ZiFacturare : 0;
    }

    QString firstPlanCurrencyMC() const override
    {
        const TTarif *plan = firstPlan();
        return plan ? plan->CurrencyMC() : QString();
    }

    QString firstPlanCurrencyMA() const override
    {
        const TTarif *plan = firstPlan();
        return plan ? plan->CurrencyMA() : QString();
    }

    std::optional<LiveConnectionFigures> liveConnection() const override
    {
        TConnection &c = CurrentConnection();
        // Only an online connection that is not a placeholder has live figures; otherwise the
        // statistics get nothing.
        if (c.IsPlaceholder() || !c.Online)
            return std::nullopt;
        const TTarif &plan = *c.Tariff;
        LiveConnectionFigures f;
        // While the plan meters, the start is its answer moment; otherwise it is the connection's
        // own start.
        f.start = plan.Running() ? plan.ConnectMoment() : c.ConnectionStart();
        // The record's ID, a negative slot while the record waits beside the table, or 0 when this
        // period has no record.
        f.recordId = c.KeptRecordId();
        f.costMC = plan.CostMC();
        f.costMA = plan.CostMA();
        f.duration = plan.Duration();
        f.trafficBytes = qint64(c.TotalBytes());
        f.currencyMC = plan.CurrencyMC();
        f.currencyMA = plan.CurrencyMA();
        f.decimalsMC = plan.DecimalsMC();
        f.decimalsMA = plan.DecimalsMA();
        return f;
    }

private:
    static const TTarif *firstPlan()
    {
        TConnections *list = ConnectionList();
        if (!list || list->Count() == 0)
            return nullptr;
        return list->Items(0).Tariff.get();
    }
};
} // namespace

void InstallRegistryPlans(bool installed)
{
    // One instance for the program's life; passing false unregisters it by installing null.
    static RegistryPlans plans;
    SetConnectionPlans(installed ? &plans : nullptr);
}
