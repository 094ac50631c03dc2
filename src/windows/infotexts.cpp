/*
 * Holds the texts of the What's New and About windows as two tables keyed by id. Each row gives
 * the id and one text per language, and WhatsNewText and AboutText look an id up in the active
 * language.
 */
#include "windows/infotexts.h"

#include "common/langtext.h"

namespace {
// clang-format off
const LangTable &whatsNew()
{
    // Function-local static, built on the first lookup and kept for the program's life.
    static const LangTable t("TWhatsNewForm", {
        {"Caption", "What's New?", "Ce este nou?"},
        {"ID_RELEASE_DATE", "Release date", "Data lansarii"},
        {"ID_NO_CHANGELOG", "The list of changes could not be read from %1.",
         "Lista modificarilor nu a putut fi citita din %1."},
        {"btnOK", "OK", "OK"},
    });
    return t;
}

const LangTable &about()
{
    static const LangTable t("TAboutForm", {
        {"Caption", "About Wirepenny", "Despre Wirepenny"},
        {"ID_RELEASE_DATE", "Release date", "Data lansarii"},
        {"ID_THANKS", "Thank you for choosing Wirepenny!", "Va multumim ca ati ales Wirepenny!"},
        {"ID_THANKS2", "Your suggestions and bug reports are welcome.",
         "Sugestiile si semnalarea erorilor sunt binevenite."},
        {"ID_NOTICE", "Meters what a metered Internet connection costs while it is online.",
         "Masoara cat costa o conexiune Internet tarifata cat timp este online."},
        {"capWeb", "Web site:", "Pagina web:"},
        {"capEmail", "Support:", "Asistenta:"},
        {"btnUpdate", "Check for a new version...", "Verifica versiune noua..."},
        {"btnOK", "OK", "OK"},
    });
    return t;
}
// clang-format on
} // namespace

// The caller fills the %1 of ID_NO_CHANGELOG itself.
QString WhatsNewText(const char *id)
{
    return whatsNew().text(id);
}

QString AboutText(const char *id)
{
    return about().text(id);
}
