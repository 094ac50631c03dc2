#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// The process's working set, trimmed after start-up and each time the main window goes to the
// tray: freed heap memory goes back to the system, and the clean pages of the program's code and
// its libraries leave the resident set. The kernel keeps those pages in its cache; the next use
// maps them again without reading the disk. Pages this process has written (relocations,
// copied data) are never dropped: only mappings that are read-only, private, file-backed and
// unchanged are trimmed.
namespace WorkingSet {

struct Range {
    quintptr start = 0;
    quintptr end = 0;
    bool operator==(const Range &) const = default;
};

// The ranges of an smaps listing (the text of /proc/PID/smaps) that may be dropped: mappings of
// the program or a shared library that are read-only, private and hold no changed or
// anonymous page.
QList<Range> cleanCodeRanges(const QByteArray &smaps);

// Trims this process; returns the size of the code mappings trimmed.
qint64 trim();

} // namespace WorkingSet
