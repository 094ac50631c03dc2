/*
 * Holds the main window's texts as one table of rows and offers two lookups over it. Each row is
 * an id followed by its English and then its Romanian wording. MainText fetches a plain text by
 * id, and MainCount fetches a text whose wording depends on a number. Both go through the same
 * lazily built table, so the first call of either builds it and every later call reuses it. The
 * command ids match the action object names used by ShellCommands, such as acIesire and popShow.
 */
#include "shell/shelltexts.h"

#include "common/langtext.h"

namespace {
// clang-format off
const LangTable &table()
{
    // A function-local static, so the table is built on first use, with its initialisation guarded
    // by the language, and it lives for the rest of the run. Returning it by reference means it is
    // never copied. Rows are grouped by where their text appears: menu titles, commands, display
    // captions and texts, messages, crash and bug reports, the update check and help. Each doubled
    // backslash before an n stores a backslash followed by an n in the text, not a line break. %1
    // and %2 are left in the stored text for callers to fill, for instance with QString::arg. In
    // the counted row the forms are separated by a vertical bar: English has two forms and
    // Romanian three, so one language's number of forms need not match another's. An & in a button
    // text marks its keyboard accelerator, as Qt reads it.
    static const LangTable t("TWirepennyMF", {
        // menu bar
        {"ID_MENU_PROGRAM", "File", "Program"},
        {"ID_MENU_VIEW", "View", "Vizualizare"},
        {"ID_MENU_TOOLS", "Tools", "Utilitare"},
        {"ID_MENU_HELP", "Help", "Ajutor"},
        {"ID_MENU_LANGUAGE", "Language", "Limba"},
        {"ID_MENU_WRITE", "Write to the author", "Scrie autorului"},
        // commands
        {"acConectare", "Connect", "Conectare"},
        {"acDeconectare", "Disconnect", "Deconectare"},
        {"acMinimizare", "Minimize", "Minimizare"},
        {"acManagerConexiuni", "Connection Manager", "Manager conexiuni"},
        {"acManagerTarife", "Tariff plan Manager", "Manager planuri tarifare"},
        {"acPrimaPornire", "Set-up wizard...", "Asistent de configurare..."},
        {"acIesire", "Exit", "Iesire"},
        {"ID_SHOW_ONLINE_STATUS", "Show Online status", "Arata starea online"},
        {"ID_HIDE_ONLINE_STATUS", "Hide Online status", "Ascunde starea online"},
        {"acDB", "Connection Database", "Baza de date conexiuni"},
        {"acStatistica", "Statistics", "Statistica"},
        {"acProgramePornireOnline", "Programs launched on connect", "Programe pornite la conectare"},
        {"acOptiuni", "Options", "Optiuni"},
        {"acLangEnglish", "English", "English"},
        {"acLangRomana", "Romana", "Romana"},
        {"acSincronizare", "System clock synchronizer", "Sincronizare ceas sistem"},
        {"acEditorTarife", "Tariff plan editor", "Editor planuri tarifare"},
        {"acReminder", "Reminder", "Memento"},
        {"acAjutor", "Help", "Ajutor"},
        {"acCeEsteNou", "What's New?", "Ce este nou?"},
        {"acUpdate", "Check for a new version...", "Verifica versiune noua..."},
        {"acScrieBug", "A bug", "O eroare"},
        {"acScrieFeature", "A suggestion", "O sugestie"},
        {"acDespre", "About Wirepenny...", "Despre Wirepenny..."},
        {"popShow", "Show", "Arata"},
        {"popGraphBoth", "Send + Receive speed", "Viteza trimitere + primire"},
        {"popGraphSend", "Send (upload) speed", "Viteza trimitere (upload)"},
        {"popGraphReceive", "Receive (download) speed", "Viteza primire (download)"},
        // captions of the display
        {"capOraConectare", "Time connected", "Ora conectarii"},
        {"capDurataConexiune", "Duration", "Durata"},
        {"capCostConexiune", "Connection cost", "Cost conexiune"},
        {"capCostTotal", "Total cost", "Cost total"},
        {"capImpulsuri", "Phone impulses", "Impulsuri"},
        {"capVitezaConectare", "Connection speed", "Viteza conectare"},
        {"capTransfer", "Transferred", "Transferat"},
        {"capVitezaCurenta", "Current speed", "Viteza curenta"},
        {"capVitezaMedie", "Average speed", "Viteza medie"},
        {"btnCSAlocat", "Today allocated cost", "Cost alocat azi"},
        {"btnCTAlocat", "Total allocated cost", "Cost alocat total"},
        {"btnAutodeconectare", "Disconnect...", "Deconectare..."},
        {"btnGrafic", "Graph", "Grafic"},
        {"btnMinimizare", "Minimize", "Minimizare"},
        // display texts
        {"ID_OFFLINE", "Offline", "Deconectat"},
        {"ID_UNKNOWN_TARIFF_PLAN", "unknown tariff plan!", "plan tarifar necunoscut!"},
        {"ID_NA", "n.a.", "n.a."},
        {"ID_SEC", "s", "s"},
        {"ID_KB", "KB", "KB"},
        {"ID_PER_SEC", "/s", "/s"},
        {"ID_SLOGAN", "Wirepenny, Your Dial-Up Program", "Wirepenny, programul tau dial-up"},
        {"ID_VERSION", "Version", "Versiune"},
        {"ID_BUG", "Bug", "Bug"},
        {"ID_SUGGESTION", "Suggestion", "Sugestie"},
        {"ID_MAKER_NOTICE", "(c) Quorvane, GPL-3.0-or-later", "(c) Quorvane, licenta GPL-3.0+"},
        // messages
        {"ID_DIALING", "Currently, Wirepenny is dialing a phone number...\\n\\nTo being able to quit the program, it's necessary to cancel the dialing connection\\n(access File->Disconnect).",
         "Wirepenny formeaza acum un numar de telefon...\\n\\nPentru a putea iesi din program trebuie anulata conexiunea in curs de formare\\n(Program->Deconectare)."},
        {"ID_SURE_YOU_WANT_TO_EXIT", "You are currently online.\\n\\nWirepenny won't be able to monitor your connection anymore.\\nAre you really sure you want to quit?",
         "Sunteti conectat.\\n\\nWirepenny nu va mai putea urmari conexiunea.\\nSigur doriti sa iesiti?"},
        {"ID_ONLINE_DISCONNECT", "You are currently online.\\n\\nDisconnect?", "Sunteti conectat.\\n\\nDeconectare?"},
        {"ID_SURE_YOU_WANT_TO_DISCONNECT", "Are you really sure you want to disconnect?", "Sigur doriti sa va deconectati?"},
        {"ID_NO_RAS", "Your system does not include RAS capabilities.", "Sistemul nu are servicii de acces la distanta (RAS)."},
        {"ID_NO_MODEM_INSTALLED", "No modem installed", "Niciun modem instalat"},
        {"ID_NO_MODEM_INSTALLED1", "Your system have no modem installed.", "Sistemul nu are niciun modem instalat."},
        {"ID_NO_MODEM_INSTALLED2", "Due to this problem, Wirepenny", "Din aceasta cauza, Wirepenny"},
        {"ID_NO_MODEM_INSTALLED3", "won't be able to connect to the Internet!", "nu se va putea conecta la Internet!"},
        {"ID_NO_DIALUP_CONN_SET", "You have no Dial-up connection set. You are unable to\\nconnect to the Internet without any connection being set.\\n\\nWirepenny will now launch the New Connection Wizard.\\n\\nPress OK to continue.",
         "Nu aveti nicio conexiune dial-up. Nu va puteti\\nconecta la Internet fara o conexiune.\\n\\nWirepenny va porni acum asistentul de conexiune noua.\\n\\nApasati OK pentru a continua."},
        {"ID_CONNECTION_COST", "Connection cost", "Cost conexiune"},
        {"ID_TOTAL_COST", "Total cost", "Cost total"},
        {"ID_ONLINE_TIME", "Online time (current month)", "Timp online (luna curenta)"},
        {"ID_TODAY_ALLOCATED_COST_REMAINED", "Today allocated cost remained", "Cost alocat azi ramas"},
        {"ID_TOTAL_ALLOCATED_COST_REMAINED", "Total allocated cost remained", "Cost alocat total ramas"},
        {"ID_TODAY_COST", "Today cost", "Cost azi"},
        {"ID_TODAY_ONLINE_TIME", "Today online time", "Timp online azi"},
        {"ID_CHARGING_PERIOD", "Charging period", "Perioada de facturare"},
        {"ID_TODAY", "Today", "Azi"},
        {"ID_INVOICING", "invoicing", "facturare"},
        {"ID_DAYS_UNTIL_INVOICING", "%d day remained until invoicing|%d days remained until invoicing",
         "%d zi pana la facturare|%d zile pana la facturare|%d de zile pana la facturare"},
        // crash and bug reports
        {"ID_APPLICATION_ERROR", "The application encountered an error!\\n(%1)\\n\\nDo you want to send a bug report to the author?",
         "Aplicatia a intampinat o eroare!\\n(%1)\\n\\nDoriti sa trimiteti autorului un raport de eroare?"},
        {"ID_SEND_BUG_REPORT", "Send bug report", "Trimitere raport de eroare"},
        {"ID_YOUR_EMAIL_ADDRESS", "Your email address:", "Adresa dvs. de e-mail:"},
        {"ID_NO_VALID_EMAIL_ADDRESS", "You didn't input a valid email address!\\n\\nQuit on sending bug-report? (not recommended)",
         "Nu ati introdus o adresa de e-mail valida!\\n\\nRenuntati la trimiterea raportului? (nerecomandat)"},
        {"ID_BUG_REPORT_SENT", "Bug report sent successfully.", "Raportul de eroare a fost trimis."},
        {"ID_BUG_REPORT_NOT_SENT", "Error on sending bug-report!\\n\\nAre you connected to the Internet?",
         "Eroare la trimiterea raportului de eroare!\\n\\nSunteti conectat la Internet?"},
        {"ID_SMTP_PASSWORD", "Password of %1 on the mail server %2:", "Parola lui %1 pe serverul de e-mail %2:"},
        {"ID_BAD_SMTP_SERVER", "The mail server \"%1\" is not a host name with an optional port.",
         "Serverul de e-mail \"%1\" nu este un nume de gazda cu un port optional."},
        {"ID_SENDING_BUG_REPORT", "Sending the bug report...", "Se trimite raportul de eroare..."},
        {"ID_REPORT_FILE", "The whole report is in the file %1", "Raportul complet este in fisierul %1"},
        {"ID_REPORT_YES", "&Yes", "&Da"},
        {"ID_REPORT_NO", "&No", "&Nu"},
        {"ID_REPORT_CANCEL", "Cancel", "Anuleaza"},
        {"ID_REPORT_TEXT", "The report, as it would be sent:", "Raportul, asa cum ar fi trimis:"},
        {"ID_LOADING_CONNECTIONS", "Loading connections...", "Se incarca conexiunile..."},
        // update check
        {"ID_NEW_VERSION_AVAILABLE", "A new version of Wirepenny is available.\\n\\nDo you want to download it?",
         "Este disponibila o versiune noua de Wirepenny.\\n\\nDoriti sa o descarcati?"},
        {"ID_YOU_HAVE_THE_LATEST_VERSION_INSTALLED", "You have the latest version.", "Aveti ultima versiune."},
        {"ID_UPDATE_CHECK_FAILED", "The check for a new version failed: %1", "Verificarea versiunii noi a esuat: %1"},
        // help
        {"ID_HELP_NOT_INSTALLED", "The Wirepenny Help is not installed!\\n\\nYou can download the latest version of it from %1.\\n\\nDownload now?",
         "Ajutorul Wirepenny nu este instalat!\\n\\nPuteti descarca ultima versiune de la %1.\\n\\nDescarcati acum?"},
    });
    return t;
}
// clang-format on
} // namespace

// The id is the first string of a row above. The text comes back with placeholders such as %1
// still in it, so the caller fills them. A row whose forms are split by a vertical bar, such as
// ID_DAYS_UNTIL_INVOICING, is read through MainCount instead.
QString MainText(const char *id)
{
    return table().text(id);
}

// Hands the number to the table, which chooses among the bar-separated forms of the row in the
// active language. For ID_DAYS_UNTIL_INVOICING that is a choice among two English forms or three
// Romanian ones. The count is a qint64, so callers pass wide counts without narrowing them first.
QString MainCount(const char *id, qint64 count)
{
    return table().counted(id, count);
}
