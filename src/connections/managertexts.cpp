/*
 * Each function holds one static LangTable for one window, with an English and a Romanian text per
 * id, and returns the text for that id through the table. The ids match the callers: button ids
 * equal the widgets' object names, and the remaining ids are used by the manager, the assignment
 * window and the properties window. Texts with %s are templates that callers fill through
 * FillFormat with the connection name, as deleteCommand does.
 */
#include "connections/managertexts.h"

#include "common/langtext.h"

// Built once, on the first call, as a function-local static; the column ids and ID_YES/ID_NO feed
// the rows model's header and shortcut column.
QString ManagerText(const char *id)
{
    // clang-format off
    static const LangTable table("TManagerConexiuniForm", {
        {"Caption", "Connection Manager", "Manager conexiuni"},
        {"COL_CONNECTION", "Connection", "Conexiune"},
        {"COL_TARIFF_PLAN", "Tariff plan", "Plan tarifar"},
        {"COL_SHORTCUT", "Shortcut on desktop", "Scurtatura pe desktop"},
        {"ID_YES", "Yes", "Da"},
        {"ID_NO", "No", "Nu"},
        {"btnEdit", "Edit", "Modifica"},
        {"btnNew", "New connection", "Conexiune noua"},
        {"btnDelete", "Delete", "Sterge"},
        {"btnOK", "OK", "OK"},
        {"btnCancel", "Cancel", "Renunta"},
        {"lbHint", "You may also right-click on the list below to select the desired option",
         "Puteti folosi si clic dreapta pe lista de mai jos pentru a alege optiunea dorita"},
        {"ID_ARE_YOU_SURE", "Are you sure you want to delete the\n%s connection?",
         "Sigur doriti sa stergeti conexiunea\n%s?"},
        {"ID_IN_USE_DELETE", "The %s connection is online or being dialed and cannot be deleted now.",
         "Conexiunea %s este online sau se formeaza si nu poate fi stearsa acum."},
        {"ID_DELETE_REFUSED", "The dial-up service did not delete the %s connection.",
         "Serviciul dial-up nu a sters conexiunea %s."},
    });
    // clang-format on
    return table.text(id);
}

// rbShortcut1 is the Yes text and rbShortcut2 the No text, matching the assignment window, where a
// checked rbShortcut1 sets the shortcut flag.
QString AssignText(const char *id)
{
    // clang-format off
    static const LangTable table("TProprietatiConexiuneForm", {
        {"Caption", "Connection", "Conexiune"},
        {"lbPlan", "Tariff plan", "Plan tarifar"},
        {"lbShortcut", "Desktop shortcut", "Scurtatura pe desktop"},
        {"rbShortcut1", "Yes", "Da"},
        {"rbShortcut2", "No", "Nu"},
        {"btnProperties", "Properties", "Proprietati"},
        {"btnPlanManager", "Tariff plan Manager", "Manager planuri tarifare"},
        {"btnOK", "OK", "OK"},
        {"btnCancel", "Cancel", "Renunta"},
        {"ID_SELECT_A_TARIFF_PLAN", "Please select a tariff plan!",
         "Va rugam selectati un plan tarifar!"},
    });
    // clang-format on
    return table.text(id);
}

// Texts of the connection properties window, from its labels to the messages given when reading,
// renaming or saving through the dial-up service fails.
QString PropsText(const char *id)
{
    // clang-format off
    static const LangTable table("TConnectPropsForm", {
        {"Caption", "Connection properties", "Proprietatile conexiunii"},
        {"cbArataParola", "Show", "Arata"},
        {"btnProperties", "Properties", "Proprietati"},
        {"btnSave", "Save", "Salveaza"},
        {"btnCancel", "Cancel", "Renunta"},
        {"ID_ERROR_SHOW_PASS", ">> error <<", ">> eroare <<"},
        {"ID_READ_FAILED", "The properties of %s could not be read from the dial-up service, so there is nothing to save.",
         "Proprietatile conexiunii %s nu au putut fi citite de la serviciul dial-up, deci nu este nimic de salvat."},
        {"ID_NAME_REFUSED", "\"%s\" cannot be used: the name is not valid or another connection has it.",
         "\"%s\" nu poate fi folosit: numele nu este valid sau il are alta conexiune."},
        {"ID_IN_USE_RENAME", "The connection is online or being dialed and cannot be renamed now.",
         "Conexiunea este online sau se formeaza si nu poate fi redenumita acum."},
        {"ID_RENAME_REFUSED", "The dial-up service did not rename the connection.",
         "Serviciul dial-up nu a redenumit conexiunea."},
        {"ID_RENAME_UNSUPPORTED", "This dial-up service cannot rename connections.",
         "Acest serviciu dial-up nu poate redenumi conexiuni."},
        {"ID_WRITE_FAILED", "The dial-up service did not save the properties; your changes are still here.",
         "Serviciul dial-up nu a salvat proprietatile; modificarile dvs. sunt inca aici."},
        {"ID_CREDENTIALS_FAILED", "The dial-up service did not save the user name and password; your changes are still here.",
         "Serviciul dial-up nu a salvat numele de utilizator si parola; modificarile dvs. sunt inca aici."},
    });
    // clang-format on
    return table.text(id);
}
