// wirepenny-cli dialup: which dial-up service this system gets, and its phone book.
#include "cli/clicommands.h"
#include "dialup/backendchoice.h"
#include "settings/settings.h"

namespace {
const char *const kHelp =
    "usage: wirepenny-cli dialup\n"
    "\n"
    "Prints the dial-up service Wirepenny would use (option ServiciuDialUp, or WIREPENNY_DIALUP)\n"
    "as \"service: NAME (DESCRIPTION)\", then one line per phone-book entry:\n"
    "INDEX<TAB>NAME<TAB>DEVICE TYPE<TAB>PHONE NUMBER.\n"
    "Exit status: 0 done, 1 the service is not available (the reason follows), 2 bad arguments.\n";

// Tabs and line breaks in a field would break the columns.
QString field(QString text)
{
    // Tabs and line breaks become spaces and carriage returns are dropped, so "a\tb\r\n" comes out
    // as "a b " and each entry stays on one tab-separated line.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.remove(QLatin1Char('\r'));
    return text;
}
} // namespace

int RunDialupCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (!args.isEmpty()) {
        if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
            out << kHelp;
            return 0;
        }
        err << "dialup: no arguments expected (try: wirepenny-cli dialup --help)\n";
        return 2;
    }
    // The service line is printed before the availability check, so even a failing run names the
    // service that was tried.
    LoadSettings();
    const std::unique_ptr<DialupService> service = CreateDialupService(false);
    out << "service: " << service->backendName() << " (" << service->description() << ")\n";
    if (!service->available()) {
        // Standard output is flushed before the reason goes to standard error, so the service line
        // comes first when both streams reach the same terminal.
        out.flush();
        const QString why = service->notice();
        err << "dialup: "
            << (why.isEmpty() ? QStringLiteral("the dial-up service is not available") : why)
            << "\n";
        return 1;
    }
    // The index printed is the entry's position in entries(), counting from 0; the other columns
    // come from the entry readEntry fills for that name.
    const QStringList names = service->entries();
    for (qsizetype i = 0; i < names.size(); ++i) {
        DialupEntry entry;
        service->readEntry(names[i], &entry);
        out << i << '\t' << field(names[i]) << '\t' << field(entry.deviceType) << '\t'
            << field(entry.canonicalNumber()) << '\n';
    }
    // An empty phone book still exits with 0; the service's notice, when it has one, goes to
    // standard error as the explanation.
    if (names.isEmpty() && !service->notice().isEmpty())
        err << "dialup: " << service->notice() << "\n";
    return 0;
}
