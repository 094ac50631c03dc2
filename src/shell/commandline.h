#pragma once

#include <QString>
#include <QStringList>

// The program's one command-line parameter. Only the first parameter counts; switches compare
// case-insensitively and anything unknown is ignored.
struct CommandLine {
    enum class Action { None, Reset, DesktopAdd, DesktopRemove, Dial };
    Action action = Action::None;
    int index = -1; // connection index for Dial

    // `arguments` without the program name.
    static CommandLine parse(const QStringList &arguments);
    // Switches end the program after running; a dial request does not.
    bool endsProgram() const;
};
