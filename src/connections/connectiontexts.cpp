/*
 * Supplies the user-facing texts of the dialing window, the connection properties and the connect
 * and offline notices, looked up by id, plus a small filler that puts values into their "%s" and
 * "%d" places. ConnText owns one table of rows, each an id followed by its English and Romanian
 * texts, and LangTable picks the text to return. Callers usually pass a ConnText result straight
 * to FillFormat, so the number and order of the "%" places in each text must match what the
 * callers pass.
 */
#include "connections/connectiontexts.h"

#include "common/langtext.h"

// The table is a function-local static, built on the first call and shared by all later calls.
// Each call is then only a lookup by id in LangTable. An id that has no row gets whatever
// LangTable::text returns for an unknown id. A new text needs a row here, with one string per
// language column, before ConnText can return it.
QString ConnText(const char *id)
{
    // clang-format off
    static const LangTable table("TConnectForm", {
        {"CAPTION", "Connect to the Internet", "Conectare la Internet"},
        {"ID_NO_RAS", "Your system does not include RAS capabilities.",
         "Sistemul nu are capabilitati RAS."},
        {"ID_LOADING_CONNECTIONS", "Loading connections...", "Se incarca conexiunile..."},
        {"ID_CONN_UNSET", "Unset connection", "Conexiune nesetata"},
        {"ID_CONN_SET_WITH_DEFAULT_TARIFF_PLAN1",
         "The connection has been configured using the default tariff plan.",
         "Conexiunea a fost configurata cu planul tarifar implicit."},
        {"ID_CONN_SET_WITH_DEFAULT_TARIFF_PLAN2",
         "You can assign anytime a different tariff plan for this connection,",
         "Puteti asocia oricand alt plan tarifar acestei conexiuni,"},
        {"ID_CONN_SET_WITH_DEFAULT_TARIFF_PLAN3", "by accessing File->Connection Manager.",
         "din Fisier->Manager conexiuni."},
        {"ID_CONN_SET_ERROR1", "The connection could not be configured",
         "Conexiunea nu a putut fi configurata"},
        {"ID_CONN_SET_ERROR2", "using the default tariff plan.", "cu planul tarifar implicit."},
        {"ID_CONN_FOUND", "New connection found", "Conexiune noua gasita"},
        {"ID_CONN_LOST", "Connection lost", "Conexiune pierduta"},
        {"ID_CONN_LOST_ERROR", "The connection has been probably deleted.",
         "Conexiunea a fost probabil stearsa."},
        {"ID_SECONDS", "seconds", "secunde"},
        {"btProps", "Properties", "Proprietati"},
        {"lbRetries", "Retries", "Reincercari"},
        {"lbDelay", "Reconnect timeout", "Pauza reconectare"},
        {"lbMsec", "msec.", "msec."},
        {"cbAutoReconectare", "Auto reconnect if disconnected", "Reconectare automata la deconectare"},
        {"lbLineBusy", "(line busy etc.)", "(linie ocupata etc.)"},
        {"cbAutoReconectareXSec", "Auto reconnect if after", "Reconectare automata daca dupa"},
        {"lbStillNotConnected", "sec. still not connected", "sec. inca nu e conectat"},
        {"cbConectareAutomata", "Auto connect (one click connect)", "Conectare automata (un singur clic)"},
        {"btnDeconecteaza", "Disconnect", "Deconectare"},
        {"btnClose", "Close", "Inchide"},
        {"ENTRY_NEW", "New dial-up connection", "Conexiune noua"},
        {"ENTRY_EDIT", "Dial-up connection", "Conexiune"},
        {"lbNume", "Name", "Nume"},
        {"lbTelefon", "Phone", "Telefon"},
        {"cbSetariZonale", "Use Regional settings", "Foloseste setarile zonale"},
        {"lbTara", "Country", "Tara"},
        {"lbCodTara", "Country code", "Prefix tara"},
        {"lbPrefixZona", "Zone prefix", "Prefix zona"},
        {"lbDevice", "Device", "Dispozitiv"},
        {"lbUser", "User", "Utilizator"},
        {"lbParola", "Password", "Parola"},
        {"ID_COUNTRY_CODE_NEEDED", "Please enter the country code (digits only) or untick \"Use Regional settings\".",
         "Introduceti prefixul tarii (doar cifre) sau debifati \"Foloseste setarile zonale\"."},
        {"btOK", "OK", "OK"},
        {"btCancel", "Cancel", "Renunta"},
        {"ID_CONNECT", "Connect", "Conectare"},
        {"ID_RECONNECT", "Reconnect", "Reconectare"},
        {"ID_START_CONNECTING_ON_AT", "Start connecting on %s at %s",
         "Incep conectarea la %s la %s"},
        {"ID_INVALID_USR_OR_PSWD",
         "Invalid username and/or password.\n\nPress OK to set the connection's properties.",
         "Nume utilizator si/sau parola gresite.\n\nApasati OK pentru a seta proprietatile conexiunii."},
        {"ID_CONN_HAS_NO_MODEM", "Connection %s has no modem configured!",
         "Conexiunea %s nu are modem configurat!"},
        {"ID_CONN_NOT_CONFIGURED", "Connection %s is not configured!",
         "Conexiunea %s nu este configurata!"},
        {"ID_ONLINE", "Online", "Online"},
        {"ID_OFFLINE", "Offline", "Offline"},
        {"ID_TARIFF_PLAN", "Tariff plan", "Plan tarifar"},
        {"ID_TAXATION", "Taxation", "Taxare"},
        {"ID_ONLINE_TIME", "Online time", "Timp online"},
        {"ID_CONN_COST", "Connection cost", "Cost conexiune"},
        {"ID_GET_CURRENCY_RATE", "Getting the currency rate from the server...",
         "Se preia cursul valutar de la server..."},
        {"ID_CHECK_FOR_A_NEW_VERSION", "Checking for a new version...",
         "Se verifica existenta unei versiuni noi..."},
        {"ID_SYNCHRONIZE_CLOCK", "Synchronizing system time...", "Se sincronizeaza ceasul..."},
        {"ID_ERROR_ON_SAVE", "Error on save", "Eroare la salvare"},
    });
    // clang-format on
    return table.text(id);
}

// Walks the format one character at a time and copies it to the result. A "%s" or "%d" is replaced
// by the next value, taken in list order. "%d" gets no number formatting: the caller passes the
// number already as text, for example QString::number(speed). Once the values run out, any further
// "%s" or "%d" is copied as it stands, and values left over are dropped. Example: "Start
// connecting on %s at %s" with {"Home"} gives "Start connecting on Home at %s".
QString FillFormat(QString format, std::initializer_list<QString> values)
{
    QString out;
    auto next = values.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // The i + 1 bound check keeps a "%" at the very end of the format from reading past it;
        // such a "%" is copied as a plain character.
        if (c == QLatin1Char('%') && i + 1 < format.size() && next != values.end() &&
            (format.at(i + 1) == QLatin1Char('s') || format.at(i + 1) == QLatin1Char('d'))) {
            out += *next++;
            // Skips the "s" or "d" so that the letter does not reach the output after its value.
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}
