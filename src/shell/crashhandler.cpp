#include "shell/crashhandler.h"

#include "common/identity.h"
#include "common/mailto.h"
#include "common/paths.h"
#include "common/privatefolders.h"

#include <QDateTime>
#include <QDir>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <elf.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the handler needs is ready before it runs: it allocates nothing and formats
// nothing through the C library.
char g_folder[4096];
char g_header[8192];
size_t g_headerLength = 0;
char g_what[2048];
volatile sig_atomic_t g_whatLength = 0;
volatile sig_atomic_t g_handling = 0;
bool g_installed = false;
// A stack overflow leaves no room on the thread's own stack: the handler runs on this one.
alignas(16) char g_alternateStack[128 * 1024];

const char *signalName(int number)
{
    switch (number) {
    case SIGSEGV:
        return "SIGSEGV (invalid memory reference)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGFPE:
        return "SIGFPE (arithmetic error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGABRT:
        return "SIGABRT (aborted)";
    default:
        return "signal";
    }
}

// write(2) until done or failed; the only output routine the handler uses.
void writeAll(int fd, const char *text, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, std::strlen(text));
}

// Digits of `value` in `base` into `out` (at least `width` of them, zero-padded); returns the
// count. `out` must hold 20 characters.
size_t formatNumber(char *out, std::uint64_t value, unsigned base, size_t width = 1)
{
    char digits[24];
    size_t count = 0;
    do {
        digits[count++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0 && count < sizeof digits);
    while (count < width && count < sizeof digits)
        digits[count++] = '0';
    for (size_t i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    return count;
}

void writeNumber(int fd, std::uint64_t value, unsigned base = 10, size_t width = 1)
{
    char text[24];
    writeAll(fd, text, formatNumber(text, value, base, width));
}

// "20261216T044012Z" for a time in seconds since 1970, in UTC, computed by hand: the C
// library's time conversions may take locks.
size_t formatStamp(char *out, time_t seconds)
{
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date from a day number (proleptic Gregorian calendar).
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    size_t n = formatNumber(out, static_cast<std::uint64_t>(year), 10, 4);
    n += formatNumber(out + n, static_cast<std::uint64_t>(month), 10, 2);
    n += formatNumber(out + n, static_cast<std::uint64_t>(day), 10, 2);
    out[n++] = 'T';
    n += formatNumber(out + n, static_cast<std::uint64_t>(rest / 3600), 10, 2);
    n += formatNumber(out + n, static_cast<std::uint64_t>(rest / 60 % 60), 10, 2);
    n += formatNumber(out + n, static_cast<std::uint64_t>(rest % 60), 10, 2);
    out[n++] = 'Z';
    return n;
}

void writeReport(int fd, int number, const siginfo_t *info, const char *stamp)
{
    writeAll(fd, g_header, g_headerLength);
    writeText(fd, "Crashed: ");
    writeText(fd, stamp);
    writeText(fd, "\nSignal: ");
    writeNumber(fd, static_cast<std::uint64_t>(number));
    writeText(fd, " ");
    writeText(fd, signalName(number));
    writeText(fd, "\n");
    if (info != nullptr) {
        if (info->si_code > 0 && number != SIGABRT) {
            // Raised by the processor: the address it could not use.
            writeText(fd, "Fault address: 0x");
            writeNumber(fd, reinterpret_cast<std::uintptr_t>(info->si_addr), 16,
                        sizeof(void *) * 2);
            writeText(fd, "\n");
        } else if (info->si_code == SI_USER || info->si_code == SI_TKILL) {
            writeText(fd, "Sent by process ");
            writeNumber(fd, static_cast<std::uint64_t>(info->si_pid));
            writeText(fd, "\n");
        }
    }
    if (g_whatLength > 0) {
        writeText(fd, "Exception: ");
        writeAll(fd, g_what, static_cast<size_t>(g_whatLength));
        writeText(fd, "\n");
    }
    writeText(fd, "Backtrace:\n");
    void *frames[128];
    const int count = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, count, fd);
}

void onFatalSignal(int number, siginfo_t *info, void *)
{
    const int savedErrno = errno;
    // A second fault while writing (or two threads at once): no second report.
    if (g_handling == 0) {
        g_handling = 1;
        char stamp[32];
        const size_t stampLength = formatStamp(stamp, ::time(nullptr));
        stamp[stampLength] = '\0';

        char path[sizeof g_folder + 64];
        size_t n = std::strlen(g_folder);
        std::memcpy(path, g_folder, n);
        path[n++] = '/';
        std::memcpy(path + n, stamp, stampLength);
        n += stampLength;
        path[n++] = '-';
        n += formatNumber(path + n, static_cast<std::uint64_t>(::getpid()), 10);
        std::memcpy(path + n, ".txt", 5);

        ::mkdir(g_folder, 0700);
        const int fd =
            g_folder[0] == '\0'
                ? -1
                : ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeReport(fd, number, info, stamp);
            ::fsync(fd);
            ::close(fd);
            writeText(STDERR_FILENO, "wirepenny: crashed; report written to ");
            writeText(STDERR_FILENO, path);
            writeText(STDERR_FILENO, "\n");
        } else {
            const int openErrno = errno;
            writeText(STDERR_FILENO, "wirepenny: crashed; no report could be written to ");
            writeText(STDERR_FILENO, g_folder);
            writeText(STDERR_FILENO, " (error ");
            writeNumber(STDERR_FILENO, static_cast<std::uint64_t>(openErrno));
            writeText(STDERR_FILENO, "), so here it is:\n");
            writeReport(STDERR_FILENO, number, info, stamp);
        }
    }
    errno = savedErrno;
    // SA_RESETHAND put back the default action: the signal, pending until we return, ends the
    // program as it would have without us (a fault simply happens again).
    ::raise(number);
}

void onTerminate()
{
    const char *what = "std::terminate without an active exception";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            what = e.what();
        } catch (...) {
            what = "an exception of unknown type";
        }
    }
    size_t length = std::strlen(what);
    if (length >= sizeof g_what)
        length = sizeof g_what - 1;
    std::memcpy(g_what, what, length);
    g_whatLength = static_cast<sig_atomic_t>(length);
    std::abort();
}

void copyInto(char *buffer, size_t size, const QByteArray &bytes, size_t *length = nullptr)
{
    const size_t n = std::min(static_cast<size_t>(bytes.size()), size - 1);
    std::memcpy(buffer, bytes.constData(), n);
    buffer[n] = '\0';
    if (length != nullptr)
        *length = n;
}

QString g_arguments;
QString g_started;
QString g_program;
QString g_buildId;

// The build id note of the running program, as hex; empty when it has none.
int findBuildId(dl_phdr_info *info, size_t, void *data)
{
    // The first object listed is the program itself.
    auto *out = static_cast<QString *>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &header = info->dlpi_phdr[i];
        if (header.p_type != PT_NOTE)
            continue;
        const char *note = reinterpret_cast<const char *>(info->dlpi_addr + header.p_vaddr);
        const char *end = note + header.p_memsz;
        while (note + sizeof(ElfW(Nhdr)) <= end) {
            const auto *n = reinterpret_cast<const ElfW(Nhdr) *>(note);
            const char *name = note + sizeof(ElfW(Nhdr));
            const char *desc = name + ((n->n_namesz + 3) & ~3u);
            if (n->n_type == NT_GNU_BUILD_ID && n->n_namesz == 4 &&
                std::memcmp(name, "GNU", 4) == 0) {
                *out = QString::fromLatin1(QByteArray(desc, n->n_descsz).toHex());
                return 1;
            }
            note = desc + ((n->n_descsz + 3) & ~3u);
        }
    }
    return 1;
}

} // namespace

namespace CrashHandler {

QString crashFolder()
{
    return Paths::stateFolder() + QStringLiteral("/crash");
}

QString header()
{
    return Identity::versionLine() + QLatin1Char('\n') + QStringLiteral("System: ") +
           MailSystemText() + QLatin1Char('\n') + QStringLiteral("Started: ") + g_started +
           QLatin1Char('\n') + QStringLiteral("Arguments: ") + g_arguments + QLatin1Char('\n') +
           QStringLiteral("Program: ") + g_program + QLatin1Char('\n') +
           QStringLiteral("Build ID: ") + g_buildId + QLatin1Char('\n');
}

void install(int argc, char **argv)
{
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    g_arguments = words.join(QLatin1Char(' '));
    // In UTC, like the crash time: the local zone's first lookup alone would cost a quarter of a
    // millisecond of the start.
    g_started = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    // Which program crashed, so its frames can be named later (and only from that build).
    char exe[4096];
    const ssize_t exeLength = ::readlink("/proc/self/exe", exe, sizeof exe);
    g_program = exeLength > 0 ? QFile::decodeName(QByteArray(exe, exeLength)) : QString();
    g_buildId.clear();
    dl_iterate_phdr(findBuildId, &g_buildId);

    const QString folder = crashFolder();
    // A folder that cannot be made leaves the path empty: reports then go to stderr.
    copyInto(g_folder, sizeof g_folder,
             MakePrivatePath(folder) ? QFile::encodeName(folder) : QByteArray());
    copyInto(g_header, sizeof g_header, header().toUtf8(), &g_headerLength);
    if (g_installed)
        return;

    // backtrace() loads its unwinder on first use, which allocates: do it now.
    void *frame[2];
    ::backtrace(frame, 2);

    stack_t stack = {};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_sigaction = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    for (int number : kFatalSignals)
        ::sigaction(number, &action, nullptr);
    std::set_terminate(onTerminate);
    g_installed = true;
}

bool installed()
{
    return g_installed;
}

} // namespace CrashHandler
