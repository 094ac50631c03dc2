#pragma once

#include <QString>
#include <QStringList>

// The program's one command-line parameter. Only the first parameter counts; switches compare
// case-insensitively and anything unknown is ignored.
struct CommandLine {
    // Help, Version and BadOption are answered by the program entry before anything starts.
    enum class Action { None, Reset, DesktopAdd, DesktopRemove, Dial, Help, Version, BadOption };
    Action action = Action::None;
    int index = -1; // connection index for Dial

    // `arguments` without the program name.
    static CommandLine parse(const QStringList &arguments);
    // Switches end the program after running; a dial request does not.
    bool endsProgram() const;
    // What "--help" prints.
    static QString usage();
};
