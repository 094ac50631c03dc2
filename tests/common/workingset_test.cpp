/*
 * Tests WorkingSet at two levels. cleanCodeRanges is fed hand-built smaps text to show which
 * mappings qualify for trimming. trim runs on this process itself, with two real private mappings
 * of a temporary file, and their resident size is then read back from /proc/self/smaps. One helper
 * builds a single smaps entry with chosen Private_Dirty and Anonymous sizes, and the other finds
 * the Rss of the entry that starts at a given address.
 */
#include "common/workingset.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Emits the header line (range, permissions, a fixed offset and device, inode, path) and the
// detail lines of one entry. Only the Private_Dirty and Anonymous kB vary, so a case can mark the
// mapping as changed.
QByteArray mapping(const char *range, const char *perms, const char *inode, const QByteArray &path,
                   const char *dirty = "0", const char *anonymous = "0")
{
    return QByteArray(range) + ' ' + perms + " 00001000 fd:01 " + inode + "   " + path + '\n' +
           "Size:                 64 kB\nRss:                  64 kB\nShared_Clean:         64 kB\n"
           "Shared_Dirty:          0 kB\nPrivate_Clean:         0 kB\nPrivate_Dirty:     " +
           dirty + " kB\nAnonymous:          " + anonymous +
           " kB\nSwap:                  0 kB\nLocked:                0 kB\n"
           "VmFlags: rd ex mr mw me\n";
}

// The resident kilobytes of the mapping that starts at `address`, from this process's smaps.
qint64 residentKb(const void *address)
{
    QFile file(QStringLiteral("/proc/self/smaps"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // smaps prints the start in lowercase hex with no prefix, which is what QByteArray::number(…,
    // 16) gives, so 0x7f0000001000 becomes the prefix "7f0000001000-".
    const QByteArray start = QByteArray::number(quintptr(address), 16) + '-';
    bool inside = false;
    // The first Rss line after the matching header is returned at once, so a later entry's Rss is
    // never taken.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(start))
            inside = true;
        else if (inside && line.startsWith("Rss:"))
            return line.simplified().split(' ').value(1).toLongLong();
    }
    // Returns -1 when smaps can't be opened or no entry starts at the address.
    return -1;
}

} // namespace

TEST(WorkingSet, OnlyUnchangedPrivateReadOnlyCodeMappingsAreTrimmed)
{
    // The running test binary's own path, so one case is the program itself rather than a name
    // that looks like a library.
    const QByteArray program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toLocal8Bit();
    const QByteArray lib = "/usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6.4.2";
    struct Case {
        const char *what;
        QByteArray text;
        bool trimmed;
    };
    // Each non-qualifying case changes one field from a qualifying mapping: dirty pages, anonymous
    // pages, write permission, the shared flag, a path that is not a library, a deleted file, or a
    // bracketed name with inode 0. Only the first three cases should qualify.
    const Case cases[] = {
        {"library code", mapping("7f0000000000-7f0000010000", "r-xp", "4242", lib), true},
        {"the program", mapping("555500000000-555500010000", "r--p", "77", program), true},
        {"plain .so name", mapping("7f0000100000-7f0000110000", "r--p", "9", "/opt/libx.so"), true},
        {"relocated", mapping("7f0000020000-7f0000030000", "r--p", "4242", lib, "8"), false},
        {"copied page", mapping("7f0000030000-7f0000040000", "r--p", "4242", lib, "0", "4"), false},
        {"writable", mapping("7f0000040000-7f0000050000", "rw-p", "4242", lib), false},
        {"shared", mapping("7f0000050000-7f0000060000", "r--s", "4242", lib), false},
        {"font", mapping("7f0000060000-7f0000070000", "r--p", "11", "/usr/share/f/a b.ttf"), false},
        {"deleted", mapping("7f0000070000-7f0000080000", "r-xp", "12", lib + " (deleted)"), false},
        {"no file", mapping("7f0000080000-7f0000090000", "r--p", "0", "[vvar]"), false},
    };
    for (const Case &c : cases) {
        const QList<WorkingSet::Range> ranges = WorkingSet::cleanCodeRanges(c.text);
        // Judged alone, each case gives either exactly one range or none.
        EXPECT_EQ(ranges.size(), c.trimmed ? 1 : 0) << c.what;
    }
    // A whole listing: every mapping judged on its own fields, anonymous ones without a path.
    QByteArray all;
    for (const Case &c : cases)
        all += c.text;
    // An anonymous writable entry with an empty path and short detail lines; it must not qualify,
    // and it must not disturb the parsing of the entries before it.
    all += "7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0 \nRss: 8 kB\nAnonymous: 8 kB\n";
    const QList<WorkingSet::Range> ranges = WorkingSet::cleanCodeRanges(all);
    // The three ranges come back in listing order, not sorted by address: the program's range at
    // 0x555500000000 sits between the two library ranges.
    ASSERT_EQ(ranges.size(), 3);
    EXPECT_EQ(ranges.at(0), (WorkingSet::Range{0x7f0000000000, 0x7f0000010000}));
    EXPECT_EQ(ranges.at(1), (WorkingSet::Range{0x555500000000, 0x555500010000}));
    EXPECT_EQ(ranges.at(2), (WorkingSet::Range{0x7f0000100000, 0x7f0000110000}));
}

TEST(WorkingSet, TrimDropsCleanPagesAndKeepsWrittenOnes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file named like a library, mapped twice as a loader maps one: a clean read-only view,
    // and a private view written to and then made read-only, as relocated data is.
    const QString path = dir.filePath(QStringLiteral("libsample.so.1"));
    const long page = ::sysconf(_SC_PAGESIZE);
    // Sixteen pages, so single pages can be written and checked at known offsets.
    const qsizetype size = 16 * page;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(size, 'a')), size);
        ASSERT_TRUE(f.flush());
        // Written back, so the cached pages are clean as a library's are.
        ASSERT_EQ(::fsync(f.handle()), 0);
    }
    // Closing the descriptor after mapping is fine, since a mapping keeps its file open by itself.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto *clean = static_cast<char *>(::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
    auto *written =
        static_cast<char *>(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0));
    ::close(fd);
    ASSERT_NE(clean, MAP_FAILED);
    ASSERT_NE(written, MAP_FAILED);
    // Reading one byte from each page makes all 16 pages of the clean view resident; the sum
    // checks that every byte read was 'a'.
    int sum = 0;
    for (qsizetype i = 0; i < size; i += page)
        sum += clean[i];
    EXPECT_EQ(sum, 16 * 'a');
    // The writes give pages 0 and 5 private copies. mprotect then makes the view read-only, so
    // only its dirty and anonymous counts tell it apart from the clean view.
    written[0] = 'z';
    written[5 * page] = 'y';
    ASSERT_EQ(::mprotect(written, size, PROT_READ), 0);
    ASSERT_GT(residentKb(clean), 0);

    // trim must report a positive result here, since at least the clean view qualifies.
    EXPECT_GT(WorkingSet::trim(), 0);

    EXPECT_EQ(residentKb(clean), 0); // gone from the resident set ...
    EXPECT_EQ(clean[3 * page], 'a'); // ... and read back on use
    // Pages that were written keep their bytes after trim, while page 6, never written, still
    // reads the file's content.
    EXPECT_EQ(written[0], 'z');
    EXPECT_EQ(written[5 * page], 'y');
    EXPECT_EQ(written[6 * page], 'a');
    ::munmap(clean, size);
    ::munmap(written, size);
}
