/*
 * Provides the texts of the database window and turns connection records into the cell text of
 * each column. It also holds the column visibility options in a TOptions object that is created
 * lazily and read from ColumnSettingsPath(). ColumnStore() creates and loads that object on first
 * use, and SaveColumnStore() writes it back. ReloadColumnStore() only drops the object, so the
 * next ColumnStore() call reads the file again. VisibleColumns() turns the store's boolean options
 * into column indexes, and ColumnCaption() and ColumnCellText() turn those indexes into header and
 * cell text.
 */
#include "database/listcolumns.h"

#include "common/format.h"
#include "common/langtext.h"
#include "settings/options.h"
#include "settings/settings.h"

#include <QLocale>
#include <memory>

namespace {
// Built once on first use. Entries whose texts hold "|"-separated forms carry one form per number
// case, and the Romanian texts have three forms where the English ones have two.
const LangTable &table()
{
    // clang-format off
    static const LangTable t("TDBConectariForm", {
        {"ID_CONN_DB", "Connection Database", "Baza de date a conectarilor"},
        {"COL_NO", "No.", "Nr."},
        {"COL_USER", "User", "Utilizator"},
        {"COL_CONN", "Connection", "Conexiune"},
        {"COL_CONN_SPEED", "Connection speed", "Viteza conectare"},
        {"COL_TIME_CONNECTED", "Time connected", "Moment conectare"},
        {"COL_TIME_DISCONNECTED", "Time disconnected", "Moment deconectare"},
        {"COL_DURATION", "Duration", "Durata"},
        {"COL_COST", "Cost", "Cost"},
        {"COL_PHONE_IMPULSES", "Phone impulses", "Impulsuri"},
        {"COL_AVERAGE_SPEED", "Average speed", "Viteza medie"},
        {"COL_MAXIMUM_SPEED", "Maximum speed", "Viteza maxima"},
        {"COL_AVERAGE_SEND_SPEED", "Average send speed", "Viteza medie trimitere"},
        {"COL_MAXIMUM_SEND_SPEED", "Maximum send speed", "Viteza maxima trimitere"},
        {"COL_AVERAGE_RECEIVE_SPEED", "Average receive speed", "Viteza medie primire"},
        {"COL_MAXIMUM_RECEIVE_SPEED", "Maximum receive speed", "Viteza maxima primire"},
        {"COL_KB_RECEIVED", "KB received", "KB primiti"},
        {"COL_KB_SENT", "KB sent", "KB trimisi"},
        {"COL_KB_TRANSFERRED", "Traffic", "Trafic"},
        {"COL_CLIENT_IP", "Client IP", "IP client"},
        {"COL_SERVER_IP", "Server IP", "IP server"},
        {"COL_REASON_OF_DISCONNECT", "Reason of disconnect", "Motiv deconectare"},
        {"COL_TARIFF_PLAN", "Tariff plan", "Plan tarifar"},
        {"ID_KB", "KB", "KB"},
        {"ID_CONNECTION_FAILED", "connection failed", "conectare esuata"},
        {"ID_CONNECTION_LOST", "connection lost", "conexiune pierduta"},
        {"ID_NORMAL_DISCONNECT", "normal disconnect", "deconectare normala"},
        {"ID_WRONG_PASS", "wrong typed password", "parola gresita"},
        {"ID_SLOGAN", "Wirepenny, Your Dial-Up Program", "Wirepenny, programul tau de dial-up"},
        {"ID_TOTAL_COST", "Total cost", "Cost total"},
        {"ID_TOTAL_TRAFFIC", "Total traffic", "Trafic total"},
        {"ID_ONLINE_TIME", "Online time", "Timp online"},
        {"ID_SELECTED_RECORDS", "%d selected record|%d selected records",
         "%d inregistrare selectata|%d inregistrari selectate|%d de inregistrari selectate"},
        {"ID_DIFFERENT_TARIFF_PLANS",
         "In the selected records you have 2 or more different currencies!\\n\\nDue to this "
         "issue, Wirepenny cannot estimate correctly the cost!\\n\\nPlease right-click on the "
         "database records and select\\nRecalculate cost->[tariff plan file]",
         "In inregistrarile selectate aveti 2 sau mai multe monede diferite!\\n\\nDin aceasta "
         "cauza, Wirepenny nu poate estima corect costul!\\n\\nFaceti clic dreapta pe "
         "inregistrari si alegeti\\nRecalculeaza costul->[fisier tarif]"},
        {"ID_EXPORT_FAILED", "Export to %s failed:\\n%s", "Exportul in %s a esuat:\\n%s"},
        {"ID_CHARGING_PERIOD", "Charging period", "Perioada de facturare"},
        {"ID_TODAY", "Today", "Astazi"},
        {"ID_INVOICING", "invoicing", "facturare"},
        {"ID_DAYS_UNTIL_INVOICING",
         "%d day remained until invoicing|%d days remained until invoicing",
         "%d zi ramasa pana la facturare|%d zile ramase pana la facturare|"
         "%d de zile ramase pana la facturare"},
        {"ID_LAST_WEEK", "Last week", "Ultima saptamana"},
        {"ID_CURRENT_MONTH", "Current month", "Luna curenta"},
        {"ID_LAST_MONTH", "Last month", "Luna trecuta"},
        {"ID_ALL", "All", "Toate"},
        {"ID_CUSTOM", "Custom", "Personalizat"},
        {"ID_NONE", "None", "Niciuna"},
        {"ID_USER_FILTER", "User:", "Utilizator:"},
        {"ID_CONN_FILTER", "Connection:", "Conexiune:"},
        {"ID_FILTER", "Filter", "Filtru"},
        {"ID_DIAGRAM", "Diagram", "Diagrama"},
        {"ID_DIAGRAM_COST", "Cost", "Cost"},
        {"ID_DIAGRAM_TRAFFIC", "Traffic (MB)", "Trafic (MB)"},
        {"ID_DIAGRAM_TIME", "Online time (minutes)", "Timp online (minute)"},
        {"ID_COLUMNS", "Columns...", "Coloane..."},
        {"ID_STATISTICS", "Statistics", "Statistica"},
        {"ID_EXPORT_HTML", "Export to HTML...", "Export in HTML..."},
        {"ID_EXPORT_CSV", "Export to CSV...", "Export in CSV..."},
        {"ID_SELECT", "Select...", "Selecteaza..."},
        {"ID_RECALC_BUTTON", "Recalculate...", "Recalculeaza..."},
        {"ID_RECALCULATE", "Recalculate", "Recalculeaza"},
        {"ID_RECALC_COST", "Recalculate cost", "Recalculeaza costul"},
        {"ID_PREVIEW_ONLY", "Preview only", "Doar previzualizare"},
        {"ID_DELETE", "Delete", "Sterge"},
        {"ID_BACKUP_BUTTON", "Back-up...", "Copie de siguranta..."},
        {"ID_RESTORE_BUTTON", "Restore...", "Restaurare..."},
        {"ID_CLOSE", "Close", "Inchide"},
        {"ID_HTML_FILES", "HTML files (*.html *.htm)", "Fisiere HTML (*.html *.htm)"},
        {"ID_CSV_FILES", "CSV files (*.csv)", "Fisiere CSV (*.csv)"},
        {"ID_ALL_FILES", "All files (*)", "Toate fisierele (*)"},
        {"ID_BACKUP_FILES", "Wirepenny DB Back-up (*.sav)",
         "Copie de siguranta Wirepenny (*.sav)"},
        {"ID_ARE_YOU_SURE_ON_DELETE",
         "It is not recommnded to delete DB records\nunless you have a strong reason in doing "
         "this.\nIf you continue, the cost displayed by\nWirepenny would likely by "
         "erroneous.\n\nContinue?",
         "Nu este recomandat sa stergeti inregistrari\ndecat daca aveti un motiv serios.\nDaca "
         "continuati, costul afisat de\nWirepenny va fi probabil eronat.\n\nContinuati?"},
        {"ID_DELETE_FAILED", "%d of the selected records could not be deleted.\n\n%s",
         "%d dintre inregistrarile selectate nu a putut fi stearsa.\n\n%s|"
         "%d dintre inregistrarile selectate nu au putut fi sterse.\n\n%s"},
        {"ID_RECALC_FAILED", "The records could not be recalculated:\n%s",
         "Inregistrarile nu au putut fi recalculate:\n%s"},
        {"ID_PREVIEW",
         "Recalculated with \"%s\" (nothing has been changed):\n\n%s\nNow: %s "
         "%s\nRecalculated: %s %s",
         "Recalculate cu \"%s\" (nu s-a modificat nimic):\n\n%s\nAcum: %s "
         "%s\nRecalculat: %s %s"},
        {"ID_RECORD_COUNT", "%d record|%d records",
         "%d inregistrare|%d inregistrari|%d de inregistrari"},
        {"ID_OWN_PLANS", "each record's own plan", "planul fiecarei inregistrari"},
        {"ID_RECALC_PLAN_FAILED",
         "The tariff plan \"%s\" cannot be loaded.\\n\\nNothing has been recalculated.",
         "Planul tarifar \"%s\" nu poate fi incarcat.\\n\\nNu s-a recalculat nimic."},
    });
    // clang-format on
    return t;
}

// The only owner of the column store. It is null until ColumnStore() first runs, and null again
// after ReloadColumnStore().
std::unique_ptr<TOptions> &storeSlot()
{
    static std::unique_ptr<TOptions> store;
    return store;
}

QString kbText(qint64 bytes)
{
    return QLocale().toString(double(bytes) / 1024.0, 'f', 2) + QLatin1Char(' ') +
           DbListText("ID_KB");
}

// Two letters of the day name, the short date, two spaces, then the time of day.
// DayNames().value() yields an empty name for an index outside the list.
QString momentText(TDateTime moment)
{
    return DayNames().value(dt::dayOfWeek(moment)).left(2) + QStringLiteral(", ") +
           FormatShortDate(moment) + QStringLiteral("  ") + FormatTimeOfDay(moment);
}

// Clamps the decimal count to 0..15 before formatting. Example: 3.14159 with 2 gives "3.14".
QString amount(double value, int decimals)
{
    return QLocale().toString(value, 'f', qBound(0, decimals, 15));
}
} // namespace

QString DbListCount(const char *id, qint64 count)
{
    return table().counted(id, count);
}

QString DbListText(const char *id)
{
    return table().text(id);
}

// The first call registers the column options, then reads the file. The reference it returns stays
// valid only until ReloadColumnStore() resets the slot, so callers must not keep it across a
// reload.
TOptions &ColumnStore()
{
    auto &store = storeSlot();
    if (!store) {
        store = std::make_unique<TOptions>();
        AddColumnOptions(*store);
        store->Load(ColumnSettingsPath());
    }
    return *store;
}

bool SaveColumnStore()
{
    // When the store has not been loaded yet, this first creates and loads it, then saves it.
    return ColumnStore().Save(ColumnSettingsPath());
}

void ReloadColumnStore()
{
    // Nothing is read here. Loading waits for the next ColumnStore() call, and references handed
    // out before this call now point to a destroyed object.
    storeSlot().reset();
}

QList<int> VisibleColumns(const TOptions &store)
{
    QList<int> out;
    const auto &columns = DatabaseColumns();
    // Each column is shown when the option named in its DatabaseColumns() entry is true. Indexes
    // are appended in ascending order, so the list keeps column order.
    for (int i = 0; i < kDatabaseColumnCount; ++i) {
        if (store.Get(QString::fromUtf8(columns[std::size_t(i)].option)).toBool())
            out.append(i);
    }
    return out;
}

QList<int> VisibleColumns()
{
    return VisibleColumns(ColumnStore());
}

QString ColumnCaption(int column)
{
    // Any index outside the column range, -1 included, gets the "No." caption.
    if (column < 0 || column >= kDatabaseColumnCount)
        return DbListText("COL_NO");
    return DbListText(DatabaseColumns()[std::size_t(column)].captionId);
}

QString ReasonText(int reason)
{
    // Any code other than the three named reasons reads as a normal disconnect.
    switch (reason) {
    case ReasonConnectionFailed:
        return DbListText("ID_CONNECTION_FAILED");
    case ReasonConnectionLost:
        return DbListText("ID_CONNECTION_LOST");
    case ReasonWrongPassword:
        return DbListText("ID_WRONG_PASS");
    default:
        return DbListText("ID_NORMAL_DISCONNECT");
    }
}

QString ColumnCellText(int column, const TConnectionRecord &r)
{
    // The case numbers are positions in DatabaseColumns(), the same positions ColumnCaption()
    // uses. If that list is reordered, this switch has to change with it.
    switch (column) {
    case 0:
        return r.user;
    case 1:
        return r.conexiune;
    case 2:
        // The raw connection speed with " bps" added and no grouping, for example "57600 bps".
        return QString::number(r.vitezaConectare) + QStringLiteral(" bps");
    case 3:
        return momentText(r.momentConectare);
    case 4:
        return momentText(r.momentDeconectare);
    case 5:
        return FormatDuration(r.durata);
    case 6: {
        // The display amount comes first. A differing calculation currency adds its amount in
        // parentheses, as in "12.50 RON (2.51 EUR)". The currency names are compared here with
        // case sensitivity.
        QString text = amount(r.costMA, r.zecimaleMA) + QLatin1Char(' ') + r.monedaAfisare;
        if (r.monedaCalcul != r.monedaAfisare)
            text += QStringLiteral(" (") + amount(r.costMC, r.zecimaleMC) + QLatin1Char(' ') +
                    r.monedaCalcul + QLatin1Char(')');
        return text;
    }
    case 7:
        return QString::number(r.impulsuri);
    case 8:
        return kbText(r.vitezaMedie);
    case 9:
        return kbText(r.vitezaMaxima);
    case 10:
        return kbText(r.vitezaMedieSend);
    case 11:
        return kbText(r.vitezaMaximaSend);
    case 12:
        return kbText(r.vitezaMedieReceive);
    case 13:
        return kbText(r.vitezaMaximaReceive);
    case 14:
        return kbText(r.bytesPrimiti);
    case 15:
        return kbText(r.bytesTransmisi);
    case 16:
        return kbText(r.traficTotal);
    case 17:
        return r.ipClient;
    case 18:
        return r.ipServer;
    case 19:
        return ReasonText(r.motivDeconectare);
    case 20:
        return r.fisierTarif;
    // Indexes past the last column give an empty cell.
    default:
        return {};
    }
}
