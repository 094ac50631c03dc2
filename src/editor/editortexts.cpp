/*
 * Keeps every user-interface text of the tariff plan editor in one table, each row an id followed
 * by its English and its Romanian wording, and hands texts out by id. The table is a LangTable
 * built lazily inside table(); EditorText is the only way out of this file, so callers pass an id
 * and get back whatever LangTable::text returns for it. Rows are grouped by the comments in the
 * list: message texts first, then menus and commands, pages, plan fields, bands, preview, day
 * names and usage.
 */
#include "editor/editortexts.h"

#include "common/langtext.h"

namespace {
// clang-format off
const LangTable &table()
{
    // A function-local static, so the table is built on the first EditorText call and lives until
    // the program ends; C++ makes that first construction happen once even when two threads call
    // at the same time. An ampersand marks the accelerator letter in Qt menu and label texts, and
    // each language places its own, e.g. E&xit against I&esire. The asterisks pair labels with
    // notes: Subscription price* with the single-asterisk VAT note, and the KB** texts with the
    // double-asterisk 1 MB = 1024 KB note, so changing a marker means changing its note as well.
    static const LangTable t("TWirepennyTEMF", {
        {"ID_TITLE", "WirepennyTE %s     Wirepenny 5 tariff plan editor", "WirepennyTE %s     Editor de planuri tarifare Wirepenny 5"},
        {"ID_UNTITLED", "<untitled>", "<fara nume>"},
        {"ID_INFO", "Info %1", "Info %1"},
        {"ID_DEFAULT_CURRENCY", "EUR (Euro)", "RON (Leul romanesc)"},
        {"ID_FILE_NOT_VALID", "\"%1\" is not a valid tariff plan file!", "\"%1\" nu este un fisier plan tarifar valid!"},
        {"ID_INCOMPATIBLE_FILE_VERSION", "Incompatible version (%1).\\nVersion %2 or newer required!", "Versiune incompatibila (%1).\\nEste necesara versiunea %2 sau mai noua!"},
        {"ID_HELP_NOT_INSTALLED", "The WirepennyTE Help is not installed!\\n\\nYou can download the latest version of it from %1.\\n\\nDownload now?", "Ajutorul WirepennyTE nu este instalat!\\n\\nPuteti descarca ultima versiune de la %1.\\n\\nDescarcati acum?"},
        {"ID_SECONDS", "seconds...", "secunde..."},
        {"ID_KB_TRANSFERRED", "KB** transferred...", "KB** transferati..."},
        {"ID_SAVE_CHANGES", "The tariff plan \"%1\" has been changed.\\n\\nSave the changes?", "Planul tarifar \"%1\" a fost modificat.\\n\\nSalvati modificarile?"},
        {"ID_FIELD_INVALID", "The field \"%1\" cannot be saved: %2", "Campul \"%1\" nu poate fi salvat: %2"},
        {"ID_NOT_A_NUMBER", "\"%1\" is not a number", "\"%1\" nu este un numar"},
        {"ID_NOT_AN_INTEGER", "\"%1\" is not a whole number", "\"%1\" nu este un numar intreg"},
        {"ID_NOT_A_PERIOD", "\"%1\" is not a whole number from %2", "\"%1\" nu este un numar intreg intre %2"},
        {"ID_SAVE_FAILED", "The tariff plan could not be saved to\\n\"%1\":\\n%2\\n\\nThe file on disk has not been changed.", "Planul tarifar nu a putut fi salvat in\\n\"%1\":\\n%2\\n\\nFisierul de pe disc nu a fost modificat."},
        {"ID_PLAN_PROBLEMS", "The tariff plan has these problems:\\n\\n%1\\n\\nSave it anyway?", "Planul tarifar are aceste probleme:\\n\\n%1\\n\\nIl salvati oricum?"},
        {"ID_SAVE_ANYWAY", "Save &anyway", "Salveaza &oricum"},
        {"ID_CANCEL", "Cancel", "Anuleaza"},
        {"ID_AND_MORE", "... and %1 more", "... si inca %1"},
        {"ID_CREDIT", "Wirepenny tariff plan editor", "Editorul de planuri tarifare Wirepenny"},
        {"ID_FILTER_PLANS", "Wirepenny tariff plan files (*.wp5 *.wpt)", "Fisiere plan tarifar Wirepenny (*.wp5 *.wpt)"},
        {"ID_FILTER_ALL", "All files (*)", "Toate fisierele (*)"},
        {"ID_IMPORT_TITLE", "Import KPPP rules", "Importa reguli KPPP"},
        {"ID_FILTER_KPPP", "KPPP rule files (*.rst)", "Fisiere de reguli KPPP (*.rst)"},
        {"ID_IMPORT_REFUSED", "The rule file cannot be imported:\n\n%1", "Fisierul de reguli nu poate fi importat:\n\n%1"},
        {"ID_IMPORT_LEFT_OUT", "The plan cannot hold these rules; they were left out:\n\n%1", "Planul nu poate contine aceste reguli; au fost omise:\n\n%1"},
        {"ID_OPEN_TITLE", "Open tariff plan", "Deschide plan tarifar"},
        {"ID_SAVE_TITLE", "Save tariff plan", "Salveaza planul tarifar"},
        {"ID_COLOUR_TITLE", "Band colour", "Culoarea intervalului"},
        // menus and commands
        {"mnFile", "&File", "&Fisier"},
        {"mnLanguage", "&Language", "&Limba"},
        {"mnHelp", "&Help", "&Ajutor"},
        {"acNew", "&New", "&Nou"},
        {"acImportKppp", "&Import KPPP rules...", "&Importa reguli KPPP..."},
        {"acOpen", "&Open...", "&Deschide..."},
        {"acSave", "&Save", "&Salveaza"},
        {"acSaveAs", "Save &as...", "Salveaza c&a..."},
        {"acHelp", "&Help", "&Ajutor"},
        {"acLanguage", "&Language", "&Limba"},
        {"acExit", "E&xit", "I&esire"},
        {"acEnglish", "English", "English"},
        {"acRomana", "Romana", "Romana"},
        {"acAddBand", "Add time &interval", "Adauga &interval orar"},
        {"acAddSpecial", "Add &special day", "Adauga zi &speciala"},
        {"acDelete", "&Delete", "Ster&ge"},
        // pages
        {"tsInfo", "Tariff plan info", "Informatii plan tarifar"},
        {"tsDays", "Days", "Zile"},
        {"tsSubscription", "Subscription", "Abonament"},
        {"tsWeekDays", "Week days", "Zilele saptamanii"},
        {"tsSpecialDays", "Special days", "Zile speciale"},
        // plan information
        {"lbProvider", "&Provider", "F&urnizor"},
        {"lbDescriere", "Subscription (&Name)", "Abonament (&Nume)"},
        {"lbRealizator", "&Author", "Au&tor"},
        {"lbComentarii", "C&omments", "C&omentarii"},
        {"gbTip", "Charging", "Taxare"},
        {"rbTipAbonament1", "Charge per &second", "Taxare pe &secunda"},
        {"rbTipAbonament2", "Charge per &KB transferred", "Taxare pe &KB transferat"},
        {"gbMoneda", "Currency", "Moneda"},
        {"lbMA", "Display &cost in", "Afiseaza &costul in"},
        {"lbZecimale", "decimals", "zecimale"},
        {"cbMCdifMA", "The ISP calculates the cost in a &different currency:", "Furnizorul calculeaza costul intr-o alta &moneda:"},
        {"lbParitate", "Exchange &rate", "&Paritate"},
        {"cbIncludeTVA", "Include &VAT", "Include T&VA"},
        {"cbIaCurs", "Automatically &get currency rate when connected", "P&reia automat cursul valutar la conectare"},
        // subscription
        {"lbInvoiceDay", "&Invoice day (pay day)", "&Zi facturare (zi de plata)"},
        {"lbPretAbonament", "Subscription &price*", "&Pret abonament*"},
        {"lbOre", "Included h&ours", "&Ore incluse"},
        {"lbMin", "Included &mins.", "&Minute incluse"},
        {"lbSec", "Included s&ecs.", "S&ecunde incluse"},
        {"lbKBInclusi", "&KB** included", "&KB** inclusi"},
        {"lbNotePrice", "* without VAT, in the calculation currency", "* fara TVA, in moneda de calcul"},
        {"lbNoteKB", "** 1 MB = 1024 KB, 2 MB = 2048 KB etc...", "** 1 MB = 1024 KB, 2 MB = 2048 KB etc..."},
        // bands and special days
        {"gbInterval", "Time interval", "Interval orar"},
        {"lbBandDesc", "D&escription", "D&escriere"},
        {"lbInceput", "&Beginning", "Ince&put"},
        {"lbSfarsit", "E&nd", "Sfa&rsit"},
        {"lbEvery", "Every", "La fiecare"},
        {"lbCharge", "charge*", "se taxeaza*"},
        {"lbCuloare", "Colo&r", "C&uloare"},
        {"gbSpecial", "Special day", "Zi speciala"},
        {"lbSpecDesc", "Descri&ption", "Des&criere"},
        {"lbData", "D&ate", "&Data"},
        {"cbFiecareAn", "Every &year", "I&n fiecare an"},
        // preview
        {"gbPreview", "Price preview", "Previzualizare pret"},
        {"lbPreviewMoment", "Mo&ment", "Mo&ment"},
        {"lbPreviewLength", "Len&gth", "Dura&ta"},
        {"lbPreviewKB", "&KB", "&KB"},
        {"ID_PREVIEW", "Band \"%1\": %2 impulses, %3 without VAT, %4 with VAT", "Interval \"%1\": %2 impulsuri, %3 fara TVA, %4 cu TVA"},
        {"ID_PREVIEW_GAP", "No band covers %1 %2.", "Niciun interval nu acopera %1 %2."},
        // day names
        {"ID_DAY_0", "Monday", "Luni"},
        {"ID_DAY_1", "Tuesday", "Marti"},
        {"ID_DAY_2", "Wednesday", "Miercuri"},
        {"ID_DAY_3", "Thursday", "Joi"},
        {"ID_DAY_4", "Friday", "Vineri"},
        {"ID_DAY_5", "Saturday", "Sambata"},
        {"ID_DAY_6", "Sunday", "Duminica"},
        // command line
        {"ID_USAGE", "usage: wirepenny-te [--help] [--version] [FILE]", "utilizare: wirepenny-te [--help] [--version] [FISIER]"},
    });
    // A reference to the static table, so each lookup reuses the rows built once rather than
    // building them again.
    return t;
}
// clang-format on
} // namespace

// Looks up a text by its row id, given as a plain C string such as "acSave"; the match follows
// LangTable, so the id should be spelled exactly as in the table. Day names run from ID_DAY_0 for
// Monday to ID_DAY_6 for Sunday, so a caller whose day numbers start at Sunday must shift by one,
// e.g. Sunday as 0 maps to ID_DAY_6.
QString EditorText(const char *id)
{
    // Placeholders stay in the returned text for the caller to fill: most rows use %1, %2 and so
    // on, while ID_TITLE alone carries %s, a printf-style marker that QString::arg does not
    // replace.
    return table().text(id);
}
