/*
 * Holds the user-visible texts of four tool windows in four lookup tables, one per window. Five
 * free functions look an identifier up in the matching table. Each table is built on the first
 * call of its function in a function-local static, once even with several threads, and kept until
 * exit. Every row gives an identifier, then an English and a Romanian text. Placeholders such as
 * %1 and %2 stay in the returned text for the caller to fill, as ToolWindows does with
 * QString::arg on ID_STILL_RUNNING.
 */
#include "tools/tooltexts.h"

#include "common/langtext.h"

namespace {
// Texts of the clock synchronizer, under the name TTimeSyncForm that its window class also
// carries. Rows starting with lb or bt label widgets, and ID_ rows are status lines and messages.
// ID_TIMEOUT takes a number of seconds, ID_HOST_NOT_FOUND a name and a second value, and ID_ERROR
// one value. The four ID_NTP_ rows line up with the four states listed for m_ntpState:
// synchronized, not synchronized yet, off and unknown. Both btInchide and btClose are kept,
// reading Cancel and Close.
const LangTable &clockTable()
{
    // clang-format off
    static const LangTable t("TTimeSyncForm", {
        {"Caption", "System clock synchronizer", "Sincronizare ceas sistem"},
        {"lbServer", "Time server:", "Server de timp:"},
        {"lbLocalTime", "Local time:", "Ora locala:"},
        {"lbServerTime", "Server time:", "Ora serverului:"},
        {"lbError", "Clock error (sec.):", "Eroare ceas (sec.):"},
        {"lbRTT", "Round-trip time (msec.):", "Timp dus-intors (msec.):"},
        {"lbNtp", "System time synchronization:", "Sincronizare automata a sistemului:"},
        {"btCereTimp", "&Request time", "&Cere timpul"},
        {"btSincronizeaza", "&Synchronize", "&Sincronizeaza"},
        {"btInchide", "Cancel", "Anuleaza"},
        {"btClose", "Close", "Inchide"},
        {"ID_CONNECTING_ON", "Connecting on %1...", "Conectare la %1..."},
        {"ID_CONNECTED_ON", "Connected on %1", "Conectat la %1"},
        {"ID_REQUESTING_TIME", "Requesting time...", "Se cere timpul..."},
        {"ID_TIME_RECEIVED", "Time has been received.", "Timpul a fost primit."},
        {"ID_TIMEOUT", "Server timeout [%1 sec.]", "Serverul nu raspunde [%1 sec.]"},
        {"ID_DROPPED", "%1 reply was dropped: %2.|%1 replies were dropped: %2.",
         "%1 raspuns a fost ignorat: %2.|%1 raspunsuri au fost ignorate: %2.|"
         "%1 de raspunsuri au fost ignorate: %2."},
        {"ID_ERROR", "Error: %1", "Eroare: %1"},
        {"ID_SYNC_ABORTED", "Synchronize aborted", "Sincronizare anulata"},
        {"ID_PRESS_FIRST_REQUEST_TIME", "Please press first \"Request time\" button.", "Apasati intai butonul \"Cere timpul\"."},
        {"ID_TIME_CORRECTED", "The local time has been corrected.", "Ora locala a fost corectata."},
        {"ID_DISABLE_NTP", "The system sets its clock by automatic time synchronization. Turn it off and set the clock now?", "Sistemul isi potriveste ceasul prin sincronizare automata. O opriti si potriviti ceasul acum?"},
        {"ID_NTP_ON_AUTO", "The system sets its clock by automatic time synchronization; the clock was left as it is.", "Sistemul isi potriveste ceasul prin sincronizare automata; ceasul a ramas neschimbat."},
        {"ID_CLOCK_NOT_CHANGED", "The clock was not changed.", "Ceasul nu a fost schimbat."},
        {"ID_NTP_LEFT_OFF", "Automatic time synchronization was left off.", "Sincronizarea automata a ramas oprita."},
        {"ID_NO_TIMEDATE", "the system clock service (timedate1) is not available: %1", "serviciul ceasului de sistem (timedate1) nu este disponibil: %1"},
        {"ID_NO_SERVER", "no time server given", "nu este dat niciun server de timp"},
        {"ID_BAD_PORT", "the port must be a number from 1 to 65535", "portul trebuie sa fie un numar intre 1 si 65535"},
        {"ID_BAD_SERVER", "\"%1\" is not a valid server name", "\"%1\" nu este un nume de server valid"},
        {"ID_HOST_NOT_FOUND", "%1 was not found (%2)", "%1 nu a fost gasit (%2)"},
        {"ID_KISS", "the server refused the request (%1)", "serverul a refuzat cererea (%1)"},
        {"ID_WRONG_SENDER", "from another address", "de la alta adresa"},
        {"ID_NTP_ON", "on (synchronized)", "pornita (sincronizat)"},
        {"ID_NTP_ON_UNSYNCED", "on (not synchronized yet)", "pornita (inca nesincronizat)"},
        {"ID_NTP_OFF", "off", "oprita"},
        {"ID_NTP_UNKNOWN", "unknown", "necunoscuta"},
    });
    // clang-format on
    return t;
}

// Texts of the list of programs launched on connect and of its properties dialog, both under
// TPornireOnlineForm; COL_ rows head the list's columns. ID_SAVE_FAILED and ID_STILL_RUNNING each
// take one %1. ToolWindows fills ID_STILL_RUNNING with the names still running joined by ", ",
// giving for example "Still running after the disconnect: a, b".
const LangTable &programsTable()
{
    // clang-format off
    static const LangTable t("TPornireOnlineForm", {
        {"Caption", "Programs launched on connect", "Programe pornite la conectare"},
        {"COL_PROGRAM", "Program", "Program"},
        {"COL_MODE", "Display mode", "Mod afisare"},
        {"COL_CLOSE", "Close on disconnect", "Inchide la deconectare"},
        {"btAdd", "&Add...", "&Adauga..."},
        {"btEdit", "&Edit", "&Modifica"},
        {"btDelete", "&Delete", "&Sterge"},
        {"btOK", "OK", "OK"},
        {"popEdit", "Edit", "Modifica"},
        {"popDelete", "Delete", "Sterge"},
        {"ID_NORMAL", "Normal", "Normal"},
        {"ID_MINIMIZED", "Minimized", "Minimizat"},
        {"ID_MAXIMIZED", "Maximized", "Maximizat"},
        {"ID_YES", "Yes", "Da"},
        {"ID_NO", "No", "Nu"},
        {"ID_ARE_YOU_SURE", "Are you sure you want to delete this record?", "Sigur doriti sa stergeti aceasta inregistrare?"},
        {"ID_SAVE_FAILED", "The list could not be saved: %1", "Lista nu a putut fi salvata: %1"},
        {"ID_STILL_RUNNING", "Still running after the disconnect: %1", "Inca ruleaza dupa deconectare: %1"},
        {"ParamsCaption", "Program properties", "Proprietati program"},
        {"lbCale", "&Path:", "&Cale:"},
        {"lbParametrii", "P&arameters:", "P&arametri:"},
        {"gbMod", "Display mode", "Mod afisare"},
        {"gbInchide", "Close on disconnect", "Inchide la deconectare"},
        {"rbInchide1", "&Yes", "&Da"},
        {"rbInchide2", "N&o", "N&u"},
        {"rbMP1", "&Normal", "&Normal"},
        {"rbMP2", "&Minimized", "&Minimizat"},
        {"rbMP3", "Ma&ximized", "Ma&ximizat"},
        {"lbModNote", "The program chooses its own window size; the mode is kept for your reference.", "Programul isi alege singur marimea ferestrei; modul este pastrat doar ca informatie."},
        {"btCancel", "Cancel", "Anuleaza"},
        {"ID_CHOOSE_PROGRAM", "Choose a program", "Alegeti un program"},
        {"ID_FILTER_ALL", "All files (*)", "Toate fisierele (*)"},
        {"ID_NOT_A_PROGRAM", "\"%1\" is not a program that can be started.", "\"%1\" nu este un program care poate fi pornit."},
        {"ID_NO_PROGRAM", "Please choose a program.", "Alegeti un program."},
        {"ID_UNBALANCED_QUOTE", "A double quote is not closed: the rest of the line is one parameter.", "Ghilimelele nu sunt inchise: restul randului este un singur parametru."},
    });
    // clang-format on
    return t;
}

// Texts of the reminder list, its properties dialog (PropCaption and the rows after it) and its
// event window (EventCaption and after), all under TReminderForm. ID_YES, ID_NO, ID_ARE_YOU_SURE
// and the Add/Edit/Delete rows repeat the programs table's wording, but each table is looked up on
// its own, so a change to one does not reach the other.
const LangTable &reminderTable()
{
    // clang-format off
    static const LangTable t("TReminderForm", {
        {"Caption", "Reminder", "Memento"},
        {"COL_TIME", "Activation time", "Momentul activarii"},
        {"COL_MESSAGE", "Message", "Mesaj"},
        {"COL_ACTIVE", "Active", "Activ"},
        {"btAdd", "&Add...", "&Adauga..."},
        {"btEdit", "&Edit", "&Modifica"},
        {"btDelete", "&Delete", "&Sterge"},
        {"btClose", "Close", "Inchide"},
        {"popAdd", "Add...", "Adauga..."},
        {"popEdit", "Edit", "Modifica"},
        {"popDelete", "Delete", "Sterge"},
        {"ID_NEXT_CONNECTION", "Next connection", "Urmatoarea conectare"},
        {"ID_YES", "Yes", "Da"},
        {"ID_NO", "No", "Nu"},
        {"ID_ARE_YOU_SURE", "Are you sure you want to delete this record?", "Sigur doriti sa stergeti aceasta inregistrare?"},
        {"ID_SAVE_FAILED", "The reminders could not be saved: %1", "Mementourile nu au putut fi salvate: %1"},
        {"PropCaption", "Reminder properties", "Proprietati memento"},
        {"gbWhen", "Activation", "Activare"},
        {"rbMA1", "At a &date and time:", "La o &data si ora:"},
        {"rbMA2", "&Next time when online", "&Urmatoarea data cand sunt conectat"},
        {"lbMessage", "&Message:", "&Mesaj:"},
        {"gbActive", "Active", "Activ"},
        {"rbActiv1", "&Yes", "&Da"},
        {"rbActiv2", "N&o", "N&u"},
        {"btOK", "OK", "OK"},
        {"btCancel", "Cancel", "Anuleaza"},
        {"EventCaption", "Reminder", "Memento"},
        {"lbEventTime", "Activation time:", "Momentul activarii:"},
        {"btEventOK", "&OK", "&OK"},
        {"btEventDelete", "OK. &Delete event", "OK. &Sterge evenimentul"},
    });
    // clang-format on
    return t;
}

// Texts of the IP information window under TIPsForm; ID_OFFLINE, ID_ERROR and ID_LOOKING_UP are
// whole texts with no placeholders.
const LangTable &ipTable()
{
    // clang-format off
    static const LangTable t("TIPsForm", {
        {"Caption", "Info IPs & Hosts", "Info IP-uri si gazde"},
        {"lbLocalHost", "Local Host:", "Gazda locala:"},
        {"lbLocalIP", "Local IP:", "IP local:"},
        {"lbServerIP", "Server IP:", "IP server:"},
        {"lbServerHost", "Server Host:", "Gazda server:"},
        {"btnLookup", "&Lookup", "&Cauta"},
        {"btOK", "OK", "OK"},
        {"ID_OFFLINE", "unavailable (offline)", "indisponibil (deconectat)"},
        {"ID_ERROR", ">> error <<", ">> eroare <<"},
        {"ID_LOOKING_UP", "looking up...", "se cauta..."},
    });
    // clang-format on
    return t;
}
} // namespace

// Each getter reads only its own table, so the same identifier can mean different texts:
// IpText("ID_ERROR") gives ">> error <<", while ClockText("ID_ERROR") gives "Error: %1" with its
// %1 still open.
QString IpText(const char *id)
{
    return ipTable().text(id);
}

QString ReminderText(const char *id)
{
    return reminderTable().text(id);
}

QString ProgramsText(const char *id)
{
    return programsTable().text(id);
}

QString ClockText(const char *id)
{
    return clockTable().text(id);
}

// ID_DROPPED is a counted row whose forms are separated by '|', two in English and three in
// Romanian, so the number of forms differs per language and it is read here with its count.
QString ClockCount(const char *id, qint64 count)
{
    // The count only picks the form. The chosen form still carries %1 and %2, so the number itself
    // and the second value are filled in afterwards.
    return clockTable().counted(id, count);
}
