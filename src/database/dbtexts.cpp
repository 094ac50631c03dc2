/*
 * Supplies the connection database's messages, in English and Romanian, from one table built on
 * first use, and fills in their placeholders. DbText looks a message up by identifier.
 * RecordKeptText puts a connection name and a reason into the message's two %s, one at a time.
 * RecordsSalvagedText asks the table for the text that goes with a count, then puts the path of
 * the kept-aside file into its %s.
 */
#include "database/dbtexts.h"

#include "common/langtext.h"

namespace {
// A function-local static, so the table is built on the first call and shared by every later one.
// In the ID_DB_RECORDS_KEPT texts, each | separates a form of the message: English has two forms
// and Romanian three.
const LangTable &table()
{
    // clang-format off
    static const LangTable t("ConnectionDatabase", {
        {"ID_DB_REPAIRED_OK", "The database was corrupted so it has been repaired!",
         "Baza de date era corupta asa ca a fost reparata!"},
        {"ID_DB_REPAIRED_FAILED", "The database is corrupted and it cannot be repaired!",
         "Baza de date este corupta si nu poate fi reparata!"},
        {"ID_DB_DEPLETED", "The database has been depleted!", "Baza de date a fost golita!"},
        {"ID_DB_ERROR_RESTORING",
         "Error on restoring the database!\\n\\nPlease uninstall Wirepenny (also deleting the "
         "database)\\nand reinstall!",
         "Eroare la refacerea bazei de date!\\n\\nVa rugam dezinstalati Wirepenny (stergand si "
         "baza de date)\\nsi reinstalati-l!"},
        {"ID_DB_ERROR_ON_DB_INIT",
         "Error on DB initialization:\\n%s\\n\\nTry to reinstall Wirepenny. If problem persists, "
         "email to the author!\\n\\nThe execution cannot continue.",
         "Eroare la initializarea bazei de date:\\n%s\\n\\nIncercati sa reinstalati Wirepenny. "
         "Daca problema persista, scrieti autorului!\\n\\nExecutia nu poate continua."},
        {"ID_DB_READ_ONLY",
         "The database file %s cannot be written (it is read-only). Give yourself write "
         "permission on it and start Wirepenny again.",
         "Fisierul bazei de date %s nu poate fi scris (este doar pentru citire). Dati-va drept "
         "de scriere asupra lui si porniti Wirepenny din nou."},
        {"ID_DB_RECORDS_KEPT",
         "%d record was kept.\nThe damaged file was kept as %s.|"
         "%d records were kept.\nThe damaged file was kept as %s.",
         "A fost pastrata %d inregistrare.\nFisierul deteriorat a fost pastrat ca %s.|"
         "Au fost pastrate %d inregistrari.\nFisierul deteriorat a fost pastrat ca %s.|"
         "Au fost pastrate %d de inregistrari.\nFisierul deteriorat a fost pastrat ca %s."},
        {"ID_RECORD_KEPT",
         "The record of connection \"%s\" cannot be saved now:\n%s\n\nIt is kept and will "
         "be written to the database later.",
         "Inregistrarea conexiunii \"%s\" nu poate fi salvata acum:\n%s\n\nEste pastrata si "
         "va fi scrisa in baza de date mai tarziu."},
        {"ID_BACKUP", "Wirepenny Back-up", "Copie de siguranta Wirepenny"},
        {"ID_BACKUP_OK", "Back-up succeded!", "Copia de siguranta a reusit!"},
        {"ID_BACKUP_FAILED", "Back-up failed!", "Copia de siguranta a esuat!"},
        {"ID_RESTORE_OK", "Restore succeded!", "Restaurarea a reusit!"},
        {"ID_RESTORE_FAILED", "Restore failed!", "Restaurarea a esuat!"},
    });
    // clang-format on
    return t;
}
} // namespace

QString DbText(const char *id)
{
    // The text comes in whichever language the table currently gives.
    return table().text(id);
}

QString RecordKeptText(const QString &connection, const QString &reason)
{
    QString text = DbText("ID_RECORD_KEPT");
    // The placeholders are replaced one at a time, not all at once, so a %s inside the connection
    // name is never taken for the second placeholder. The second search starts past the inserted
    // name. For example, a name "a%sb" put in at index 30 is 4 characters long, so the search for
    // the second %s starts at 34.
    const qsizetype first = text.indexOf(QLatin1String("%s"));
    text.replace(first, 2, connection);
    const qsizetype second = text.indexOf(QLatin1String("%s"), first + connection.size());
    // A text with only one %s is returned without the reason.
    if (second >= 0)
        text.replace(second, 2, reason);
    return text;
}

QString RecordsSalvagedText(int count, const QString &keptAside)
{
    // Only the text chosen for this count is filled in below.
    QString text = table().counted("ID_DB_RECORDS_KEPT", count);
    // Every %s in the chosen text gets the path. replace changes `text` in place and returns it.
    return text.replace(QLatin1String("%s"), keptAside);
}
