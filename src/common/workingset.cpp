#include "common/workingset.h"

#include <QFile>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace WorkingSet {

namespace {

// Whether the mapping's file is the program or a shared library. Data files a library maps
// (font caches, fonts) can be unmapped by it at any moment, and the address reused for memory
// of its own; code stays mapped for the life of the process.
bool isCode(const QByteArray &path, const QByteArray &program)
{
    if (!path.startsWith('/') || path.endsWith(" (deleted)"))
        return false;
    if (path == program)
        return true;
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    return name.endsWith(".so") || name.contains(".so.");
}

QByteArray programPath()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toLocal8Bit();
}

QList<Range> parse(const QByteArray &smaps, const QByteArray &program)
{
    QList<Range> ranges;
    Range current;
    bool candidate = false;
    bool changed = false;
    const auto close = [&] {
        if (candidate && !changed)
            ranges.append(current);
        candidate = false;
        changed = false;
    };
    for (const QByteArray &line : smaps.split('\n')) {
        if (line.isEmpty())
            continue;
        // A mapping starts with its address range; its fields are "Name: value" lines.
        const qsizetype space = line.indexOf(' ');
        if (space > 0 && line.at(space - 1) != ':') {
            close();
            // start-end perms offset dev inode [path]; the path may hold spaces.
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 6)
                continue;
            const QList<QByteArray> bounds = fields.at(0).split('-');
            const QByteArray &perms = fields.at(1);
            bool okStart = false, okEnd = false;
            current.start = bounds.value(0).toULongLong(&okStart, 16);
            current.end = bounds.value(1).toULongLong(&okEnd, 16);
            const QByteArray path = fields.mid(5).join(' ');
            candidate = okStart && okEnd && current.end > current.start && perms.size() == 4 &&
                        perms.at(1) != 'w' && perms.at(3) == 'p' && fields.at(4) != "0" &&
                        isCode(path, program);
            continue;
        }
        // Any page changed or made anonymous keeps the whole mapping as it is.
        if (line.startsWith("Private_Dirty:") || line.startsWith("Shared_Dirty:") ||
            line.startsWith("Anonymous:") || line.startsWith("Swap:") ||
            line.startsWith("Locked:")) {
            const QList<QByteArray> value = line.simplified().split(' ');
            if (value.size() < 2 || value.at(1) != "0")
                changed = true;
        }
    }
    close();
    return ranges;
}

} // namespace

QList<Range> cleanCodeRanges(const QByteArray &smaps)
{
    return parse(smaps, programPath());
}

qint64 trim()
{
    ::malloc_trim(0);
    QFile file(QStringLiteral("/proc/self/smaps"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray smaps = file.readAll();
    file.close();
    qint64 dropped = 0;
    for (const Range &r : parse(smaps, programPath())) {
        // Clean pages of a private file mapping come back from the page cache on next use.
        if (::madvise(reinterpret_cast<void *>(r.start), r.end - r.start, MADV_DONTNEED) == 0)
            dropped += qint64(r.end - r.start);
    }
    return dropped;
}

} // namespace WorkingSet
