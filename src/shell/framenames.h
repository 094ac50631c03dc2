#pragma once

#include <QString>

// Names the frames of a crash report's backtrace that the crash could only give as
// "program(+offset)": function, source file and line, from the program's debugging
// information (libdw). Only while the program on disk is the one that crashed (the report's
// "Build ID" matches); any frame it cannot name stays as it was.
QString NameFrames(const QString &reportText);

// False when the program was built without libdw: reports then keep their frames as written.
bool FrameNamesAvailable();
