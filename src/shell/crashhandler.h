#pragma once

#include <QString>

// The last words of a program that crashes. `install` runs at start, before any window: it
// prepares everything a report needs (folder, header, an alternate stack, the backtrace
// library) so that the signal handler itself only makes async-signal-safe calls. A fatal
// signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) then writes one report, readable by the
// user alone, to the crash folder and ends the program with that same signal; an exception
// that reaches std::terminate adds its what() text to the report of the abort that follows.
// When the folder cannot take the report it goes to the standard error stream.
namespace CrashHandler {

// Installs the handlers; `argc`/`argv` go into the report's header. Installing again only
// refreshes the folder and the header.
void install(int argc, char **argv);
bool installed();

// Where reports are written: "crash" in the state folder (Paths::stateFolder).
QString crashFolder();

// The header every report starts with: identity, system, start time and arguments.
QString header();

} // namespace CrashHandler
