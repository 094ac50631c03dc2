#include "shell/commandline.h"

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine c;
    if (arguments.isEmpty())
        return c;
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
    } else {
        bool ok = false;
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
    return action == Action::Reset || action == Action::DesktopAdd ||
           action == Action::DesktopRemove;
}
