/*
 * Holds the limit texts in one table named "TLimits" and looks them up by identifier. Each row
 * gives an identifier and two renderings, and LangTable decides which one a lookup returns.
 * Several identifiers are also object names: the menu entries in LimitWindowLayer carry
 * "popAD1".."popAD3" and "popADOptiuni" and fetch their text through their own object name, so
 * renaming such a row breaks those entries.
 */
#include "limits/limittexts.h"

#include "common/langtext.h"

namespace {
// The table is a function-local static, built once on the first lookup; C++ runs that construction
// only once, even with concurrent callers.
const LangTable &table()
{
    // clang-format off
    static const LangTable t("TLimits", {
        {"ID_DISCONNECTING", "Disconnecting", "Deconectare"},
        {"ID_DISCONNECTING_INACTIVITY", "Disconnecting - Inactivity", "Deconectare - Inactivitate"},
        {"ID_SCHEDULED_DISCONNECTING", "Scheduled disconnecting", "Deconectare programata"},
        {"ID_SCHEDULED_DISCONNECTING_REACHED", "Scheduled disconnecting reached", "Deconectarea programata a fost atinsa"},
        {"ID_THE_CONNECTION_HASNT_BEEN_USED_FOR", "The connection hasn't been used for", "Conexiunea nu a fost folosita de"},
        {"ID_THE_TODAY_ALLOCATED_COST", "The today allocated cost", "Costul alocat pentru astazi"},
        {"ID_THE_YELLOW_COST_LEVEL", "The yellow cost level", "Limita galbena de cost"},
        {"ID_THE_RED_COST_LEVEL", "The red cost level", "Limita rosie de cost"},
        {"ID_THE_INCLUDED_FREE_HOURS", "The included free hours", "Orele gratuite incluse"},
        {"ID_HAS_BEEN_REACHED", "has been reached", "a fost atins"},
        {"ID_ARE_OVER", "are over", "s-au terminat"},
        {"ID_WERE_RECEIVED", "%s were received", "%s au fost primiti"},
        {"ID_WERE_SENT", "%s were sent", "%s au fost trimisi"},
        {"ID_WERE_TRANSFERRED", "%s were transferred", "%s au fost transferati"},
        {"ID_INFO_TITLE", "Wirepenny", "Wirepenny"},
        {"ID_UNLIMITED", "unlimited", "nelimitat"},
        {"ID_NA", "n.a.", "n.a."},
        {"ID_NEVER", "never", "niciodata"},
        {"ID_OFFLINE", "(offline)", "(deconectat)"},
        {"ID_DISCONNECT", "Disconnect (%d)", "Deconecteaza (%d)"},
        {"ID_CANCEL", "Cancel", "Anuleaza"},
        {"ID_OK", "OK", "OK"},
        {"ID_TURN_OFF_COMPUTER", "Turn off computer", "Opreste calculatorul"},
        {"ID_POWEROFF_FAILED", "The computer could not be turned off:\\n%s", "Calculatorul nu a putut fi oprit:\\n%s"},
        {"ID_OPT_MAY_BE_USED_ONLY_WHEN_ONLINE", "This option may be used only\\nwhen you are online!", "Aceasta optiune poate fi folosita\\ndoar cand sunteti conectat!"},
        {"popAD1", "After ...", "Dupa ..."},
        {"popAD2", "At ...", "La ..."},
        {"popAD3", "After ... MB ...", "Dupa ... MB ..."},
        {"popADOptiuni", "Options", "Optiuni"},
        {"TADDupaForm", "Scheduled disconnect", "Deconectare programata"},
        {"lbDupa", "Disconnect after (hours/mins./secs.)", "Deconecteaza dupa (ore/min./sec.)"},
        {"TADLaForm", "Disconnect at", "Deconecteaza la"},
        {"TADDupaMBForm", "Disconnect after", "Deconecteaza dupa"},
        {"lbBytes", "Bytes", "Octeti"},
        {"lbKB", "KB", "KB"},
        {"lbMB", "MB", "MB"},
        {"ID_RECEIVED", "received (download)", "primiti (download)"},
        {"ID_SENT", "sent (upload)", "trimisi (upload)"},
        {"ID_RECEIVED_SENT", "received + sent", "primiti + trimisi"},
        {"TCSAForm", "Today allocated cost", "Cost alocat azi"},
        {"TCTAForm", "Total allocated cost", "Cost alocat total"},
        {"lbCSCurenta", "Today cost", "Cost azi"},
        {"lbCTCurent", "Total cost", "Cost total"},
        {"lbCSAtinsIn", "Today allocated cost reached in", "Costul alocat azi va fi atins in"},
        {"lbCTAtinsIn", "Total allocated cost reached in", "Costul alocat total va fi atins in"},
    });
    // clang-format on
    return t;
}
} // namespace

// Rows with "%s" or "%d" come back with the placeholder still in place, and the caller fills it
// in, for example with a text for "ID_WERE_RECEIVED" or a number for "ID_DISCONNECT".
QString LimitText(const char *id)
{
    // The identifier goes to the table as given, with no fallback added here, so an identifier
    // missing from the table gets whatever LangTable returns for it.
    return table().text(id);
}
