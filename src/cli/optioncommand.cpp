/*
 * Runs the "option" command over the settings table that Settings() holds. The subcommand and its
 * argument count are checked first, and only then are settings loaded; list and get print values
 * through shown, and get and set look up an option with findOption. set parses the text with
 * ParseOptionInput, then passes several refusal checks, and only after all of them does it store
 * the value and call SaveSettings, so an invalid or refused set writes nothing.
 */
#include "cli/clicommands.h"
#include "settings/password.h"
#include "settings/settings.h"
#include "shell/instancechannel.h"

namespace {
const char *const kHelp =
    "usage: wirepenny-cli option list\n"
    "       wirepenny-cli option get NAME\n"
    "       wirepenny-cli option set NAME VALUE\n"
    "\n"
    "Reads and changes the settings of Wirepenny (of this user and WIREPENNY_HOME).\n"
    "  list   every option as NAME, a tab and its value\n"
    "  get    the value of one option alone; for \"Parola\" only whether a password is set\n"
    "  set    an option that the Options window edits, checked as the window checks it:\n"
    "         whole numbers, reals with \".\", booleans as 0/1/true/false, texts on one line;\n"
    "         web addresses https:// (http:// to this computer only), the mail server as\n"
    "         host[:port] and its user name without blanks\n"
    "Names are exact (letter case counts).\n"
    "Exit status: 0 done, 1 refused (Wirepenny runs, the password, security options while a\n"
    "password is set), 2 bad arguments, unknown name or invalid value (nothing written).\n";

bool isHelp(const QString &arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

// "Parola" shows only whether a value is stored, never the value. Booleans print as 1 or 0,
// integers in decimal, and reals with up to 15 significant digits, so 0.1 prints as "0.1" and 1e20
// as "1e+20"; any other type prints its stored text.
QString shown(const TSettingsOption &item)
{
    if (item.name == QLatin1String("Parola"))
        return item.value.toString().isEmpty() ? QStringLiteral("not set") : QStringLiteral("set");
    const OptionValue &v = item.value;
    if (item.typeCode == OptType::Boolean)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (OptType::isInteger(item.typeCode))
        return QString::number(v.toInt64());
    if (OptType::isReal(item.typeCode))
        return QString::number(v.toReal(), 'g', 15);
    return v.toString();
}

// Linear search with an exact, case-sensitive comparison; the first match is returned as a pointer
// into the Settings() table, and nullptr means no option has that name.
TSettingsOption *findOption(const QString &name)
{
    TOptionsOptions &s = Settings();
    for (int i = 0; i < s.Count(); ++i) {
        if (s.Item(i)->name == name)
            return s.Item(i);
    }
    return nullptr;
}
} // namespace

int RunOptionCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty()) {
        err << "option: missing command (try: wirepenny-cli option --help)\n";
        return 2;
    }
    // A help flag anywhere wins, so "option set X --help" prints the help instead of setting X.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h")) ||
        isHelp(args.first())) {
        out << kHelp;
        return 0;
    }
    const QString &command = args.first();
    const QStringList rest = args.mid(1);
    // The code also gives the exact number of words each command takes after its name: list 0, get
    // 1, set 2.
    const int wanted = command == QLatin1String("list")  ? 0
                       : command == QLatin1String("get") ? 1
                       : command == QLatin1String("set") ? 2
                                                         : -1;
    if (wanted < 0) {
        err << "option: unknown command \"" << command << "\" (try: wirepenny-cli option --help)\n";
        return 2;
    }
    // For example "option get" alone has rest.size() 0, not 1, and prints "expected NAME" with
    // status 2.
    if (rest.size() != wanted) {
        err << "option " << command << ": expected "
            << (wanted == 0   ? "no arguments"
                : wanted == 1 ? "NAME"
                              : "NAME VALUE")
            << " (try: wirepenny-cli option --help)\n";
        return 2;
    }

    // Settings are loaded only after the arguments pass their checks, so a bad command line never
    // reads the settings files.
    LoadSettings();
    if (command == QLatin1String("list")) {
        TOptionsOptions &s = Settings();
        for (int i = 0; i < s.Count(); ++i)
            out << s.Item(i)->name << '\t' << shown(*s.Item(i)) << '\n';
        return 0;
    }
    TSettingsOption *item = findOption(rest.first());
    if (!item) {
        err << "option: no option named \"" << rest.first() << "\"\n";
        return 2;
    }
    if (command == QLatin1String("get")) {
        out << shown(*item) << '\n';
        return 0;
    }

    // set
    if (item->control.isEmpty()) {
        err << "option set: \"" << item->name << "\" is kept by the program, not set by hand\n";
        return 2;
    }
    OptionValue value;
    QString why;
    // The value is parsed before the refusal checks, so an invalid value gives status 2 even for
    // an option that would be refused. The parser's own reason is preferred; the integer range is
    // shown only when it gives none.
    if (!ParseOptionInput(*item, rest.at(1), &value, &why)) {
        err << "option set: invalid value for \"" << item->name << "\"";
        if (!why.isEmpty())
            err << ": " << why;
        else if (OptType::isInteger(item->typeCode))
            err << " (a whole number from " << item->min << " to " << item->max << ")";
        err << '\n';
        return 2;
    }
    if (item->name == QLatin1String("Parola")) {
        err << "option set: the password is set in the Options window only\n";
        return 1;
    }
    // Options in the "Securitate" section are locked only while HasPassword() reports a password.
    if (item->section == QLatin1String("Securitate") && HasPassword()) {
        err << "option set: security options are locked by the password; change them in the "
               "Options window\n";
        return 1;
    }
    // The running-instance check comes last of the refusals; per the message, a running Wirepenny
    // would overwrite the change when it exits.
    if (InstanceChannel::isRunning(QStringLiteral("TWirepennyMF"), 300)) {
        err << "option set: Wirepenny is running; it would overwrite the change on exit. Change it "
               "in the Options window or stop Wirepenny first\n";
        return 1;
    }
    // The option changes in memory only here, after every check; a failed save returns 1.
    item->value = value;
    if (!SaveSettings()) {
        err << "option set: the settings files could not be written\n";
        return 1;
    }
    return 0;
}
