/*
 * Turns the first command-line argument into one action, tells which actions end the program once
 * run, and supplies the help text. Only the first argument is read, so any later words are
 * ignored.
 */
#include "shell/commandline.h"

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine c;
    if (arguments.isEmpty())
        return c;
    // Trimming lets " /reset " match too. An empty list already returned None above, so first()
    // always has an element here.
    const QString first = arguments.first().trimmed();
    const auto is = [&first](const char *name) {
        return first.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("/reset")) {
        c.action = Action::Reset;
    } else if (is("/deska")) {
        c.action = Action::DesktopAdd;
    } else if (is("/deskr")) {
        c.action = Action::DesktopRemove;
    } else if (is("--help") || is("-h")) {
        c.action = Action::Help;
    } else if (is("--version") || is("-v")) {
        c.action = Action::Version;
    } else if (first.startsWith(QLatin1Char('-')) && !first.mid(1).toUInt()) {
        // An option we do not know is a typing error, not a connection number.
        c.action = Action::BadOption;
    } else {
        bool ok = false;
        // Base 10 with the ok flag: "7" gives Dial with index 7, while "abc" or "3x" fail and
        // leave the action None.
        const int n = first.toInt(&ok, 10);
        if (ok) {
            c.action = Action::Dial;
            c.index = n;
        }
    }
    return c;
}

bool CommandLine::endsProgram() const
{
    // Dial, Help, Version, BadOption and None all return false.
    return action == Action::Reset || action == Action::DesktopAdd ||
           action == Action::DesktopRemove;
}

QString CommandLine::usage()
{
    return QStringLiteral(
        "usage: wirepenny [N | /reset | /deska | /deskr]\n"
        "       wirepenny --help | --version\n"
        "\n"
        "Meters what a metered Internet connection costs while it is online. Only one\n"
        "Wirepenny runs per user; a second start hands its request to the running one.\n"
        "\n"
        "  N          open the dialing window on connection number N (0 is the first)\n"
        "  /reset     set every option back to its default, then end\n"
        "  /deska     make a desktop launcher for every connection, then end\n"
        "  /deskr     remove the connections' desktop launchers, then end\n"
        "  -h, --help     print this text\n"
        "  -v, --version  print the version and release date\n"
        "\n"
        "Exit status: 0 done, 1 the program could not start, 2 an unknown option.\n");
}
