// The record writer: one row of the connection table per online period (or failed answered
// call), inserted once and, with extra safe monitoring, rewritten while the period lasts.
#include "common/clock.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "connections/connection.h"
#include "connections/connectionhooks.h"
#include "connections/connectiontexts.h"
#include "database/connectiondb.h"
#include "database/dbtexts.h"
#include "tariff/tarif.h"

namespace {
// The record inserted last and the online period it belongs to. An update only ever rewrites
// the record of its own period; anything else gets a record of its own.
struct Remembered {
    int id = -1;
    QString entry;
    qint64 period = -1;
    qint64 pendingSlot = 0; // not 0 while the table refuses the record and it waits
    // The online period whose failing writes were reported: one message per period.
    QString reportedEntry;
    qint64 reportedPeriod = -1;
};

Remembered &remembered()
{
    static Remembered r;
    return r;
}

qint64 asInt64(quint64 v)
{
    return v > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                           : qint64(v);
}

TConnectionRecord buildRecord(const TConnection &c, int reason, TDateTime t)
{
    const TTarif &plan = *c.Tariff;
    TConnectionRecord r;
    r.user = Paths::userName();
    r.conexiune = c.EntryName;
    r.vitezaConectare = c.ConnectSpeed;
    r.fisierTarif = plan.PlanName();
    if (plan.Metered()) {
        r.momentConectare = plan.ConnectMoment();
        r.momentDeconectare = plan.Running() ? plan.CurrentMoment() : plan.StopMoment();
        r.durata = plan.Duration();
        r.impulsuri = int(plan.Impulses());
        r.costMC = plan.CostMC();
        r.costMA = plan.CostMA();
    } else {
        // No plan priced this connection: its own moments and duration, cost 0.
        r.momentConectare = c.ConnectionStart();
        r.momentDeconectare = c.Online ? c.CurrentMomentOf() : c.EndMoment;
        r.durata = r.momentDeconectare - r.momentConectare;
        r.impulsuri = 0;
        r.costMC = 0;
        r.costMA = 0;
    }
    r.monedaCalcul = plan.CurrencyMC();
    r.monedaAfisare = plan.CurrencyMA();
    r.zecimaleMC = plan.DecimalsMC();
    r.zecimaleMA = plan.DecimalsMA();
    r.vitezaMedie = asInt64(c.AverageSpeed());
    r.vitezaMaxima = c.MaxSpeed;
    r.vitezaMedieSend = asInt64(c.AverageSendSpeed());
    r.vitezaMaximaSend = c.MaxSendSpeed;
    r.vitezaMedieReceive = asInt64(c.AverageReceiveSpeed());
    r.vitezaMaximaReceive = c.MaxReceiveSpeed;
    r.bytesPrimiti = asInt64(c.BytesReceived);
    r.bytesTransmisi = asInt64(c.BytesSent);
    r.traficTotal = asInt64(c.TotalBytes());
    r.ipClient = c.ClientIP;
    r.ipServer = c.ServerIP;
    r.motivDeconectare = reason;
    r.tag = 0;
    r.timestamp = t;
    return r;
}

// A failing table is reported once per online period; metering goes on, and the record is
// written by a later write of the period once the table works again.
void reportError(const ConnectionDatabase &db, const TConnection &c)
{
    Remembered &r = remembered();
    if (r.reportedPeriod == c.PeriodId && r.reportedEntry == c.EntryName)
        return;
    r.reportedEntry = c.EntryName;
    r.reportedPeriod = c.PeriodId;
    MsgError(ConnText("ID_ERROR_ON_SAVE") + QStringLiteral(": ") + db.lastError() +
             QLatin1Char('!'));
}
} // namespace

int RememberedRecordId()
{
    return remembered().id;
}

bool RememberedRecordKept()
{
    return remembered().id != -1 || remembered().pendingSlot != 0;
}

void ForgetRememberedRecord()
{
    remembered() = Remembered{};
}

void TConnection::WriteRecord(int reason, bool newRecord)
{
    ConnectionDatabase *db = Hooks().database;
    if (!Tariff || !db || IsPlaceholder())
        return;
    TConnectionRecord record = buildRecord(*this, reason, Clock::now());
    Remembered &mine = remembered();
    const bool ownsRemembered = mine.entry == EntryName && mine.period == PeriodId;
    qint64 slot = 0;
    if (!newRecord && ownsRemembered && mine.pendingSlot != 0)
        slot = mine.pendingSlot; // its record waits to be written: this one takes its place
    else if (!newRecord && ownsRemembered && mine.id != -1 && db->locate(mine.id))
        record.id = mine.id;
    // A new record; also an update whose record is gone or belongs to another period.
    const RecordStore stored = db->store(record, slot);
    if (stored.written()) {
        mine.id = stored.id;
        mine.entry = EntryName;
        mine.period = PeriodId;
        mine.pendingSlot = 0;
        return;
    }
    if (stored.pendingSlot == 0) {
        reportError(*db, *this);
        return;
    }
    // Refused by the table but kept: said once, when it starts waiting.
    if (slot == 0)
        MsgWarning(RecordKeptText(EntryName, db->lastError()));
    mine.id = stored.id > 0 ? stored.id : -1;
    mine.entry = EntryName;
    mine.period = PeriodId;
    mine.pendingSlot = stored.pendingSlot;
}

int TConnection::KeptRecordId() const
{
    const Remembered &mine = remembered();
    if (!Online || IsPlaceholder() || mine.entry != EntryName || mine.period != PeriodId)
        return 0;
    if (mine.id > 0)
        return mine.id;
    // Not in the table yet: it waits beside it, named by its slot.
    return mine.pendingSlot != 0 ? -int(mine.pendingSlot) : 0;
}

TDateTime TConnection::continueExitRecord(TDateTime planStart)
{
    ConnectionDatabase *db = Hooks().database;
    if (!db)
        return 0;
    const auto newest = db->newestOf(EntryName);
    if (!newest || newest->motivDeconectare != 1)
        return 0;
    // The same link: metered from the answer by the earlier run, so up to a minute before the
    // start read from the link now (authentication), and still up when this link began.
    const TDateTime started = newest->momentConectare;
    if (started > planStart + 5 * dt::kSecond || started < planStart - dt::kMinute ||
        newest->momentDeconectare < StartMoment - 5 * dt::kSecond)
        return 0;
    Remembered &mine = remembered();
    mine.id = newest->id;
    mine.entry = EntryName;
    mine.period = PeriodId;
    mine.pendingSlot = 0;
    return started;
}
