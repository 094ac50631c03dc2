/*
 * Keeps a list of programs to start, read from and written to an INI file. launchAll starts each
 * one and watches it through a pidfd and a QSocketNotifier. reap runs when a watched child ends
 * and updates the launch records. closeLaunched sends SIGTERM to the running children marked
 * closeOnDisconnect. It then waits for reap to collect them or for m_closeWait to expire, and
 * closeFinished reports the names still running. m_closing and m_closingNames are parallel lists
 * indexed alike.
 */
#include "tools/onlineprograms.h"

#include "common/inifile.h"
#include "common/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <algorithm>
#include <csignal>

namespace {
const QString kSection = QStringLiteral("OnlineRun");
// Caps the item count read or written.
constexpr int kMaxItems = 1000;

// Item sections are numbered from zero: "Item0", "Item1" and so on.
QString itemSection(int i)
{
    return QStringLiteral("Item") + QString::number(i);
}
} // namespace

OnlinePrograms::OnlinePrograms(QObject *parent) : QObject(parent)
{
    // Single-shot: it bounds one closeLaunched wait and ends it through finishClose.
    m_closeWait.setSingleShot(true);
    connect(&m_closeWait, &QTimer::timeout, this, &OnlinePrograms::finishClose);
}

OnlinePrograms::~OnlinePrograms()
{
    // The programs keep running; their pids are left to the system once we are gone.
    for (Child &c : m_children)
        delete c.notifier;
}

QString OnlinePrograms::filePath()
{
    return SettingsFilePath(QStringLiteral("WPAppLau.dat"));
}

// The stored count is clamped to 0..1000, so a negative count reads nothing. displayMode is
// clamped to 0..2, so a stored 7 becomes 2.
QList<TPornireOnlineObj> OnlinePrograms::load(const QString &path)
{
    QList<TPornireOnlineObj> list;
    IniFile ini(path);
    const int items =
        std::clamp(ini.readInteger(kSection, QStringLiteral("Items"), 0), 0, kMaxItems);
    for (int i = 0; i < items; ++i) {
        const QString s = itemSection(i);
        if (!ini.hasSection(s))
            break; // a damaged file: what was read so far
        TPornireOnlineObj e;
        e.path = ini.readString(s, QStringLiteral("Cale"));
        e.parameters = ini.readString(s, QStringLiteral("Parametrii"));
        e.displayMode = std::clamp(ini.readInteger(s, QStringLiteral("Mod pornire"), 0), 0, 2);
        e.closeOnDisconnect = ini.readBool(s, QStringLiteral("Inchide la deconectare"), false);
        list.append(e);
    }
    return list;
}

// Clears the file first and writes at most 1000 items. The && chain stops at the first failed
// write, and the file is saved only when every write succeeded.
bool OnlinePrograms::save(const QString &path, const QList<TPornireOnlineObj> &list)
{
    IniFile ini(path);
    ini.clear();
    const int items = int(std::min<qsizetype>(list.size(), kMaxItems));
    bool ok = ini.writeInteger(kSection, QStringLiteral("Items"), items);
    for (int i = 0; i < items && ok; ++i) {
        const QString s = itemSection(i);
        const TPornireOnlineObj &e = list[i];
        ok = ini.writeString(s, QStringLiteral("Cale"), e.path) &&
             ini.writeString(s, QStringLiteral("Parametrii"), e.parameters) &&
             ini.writeInteger(s, QStringLiteral("Mod pornire"), e.displayMode) &&
             ini.writeBool(s, QStringLiteral("Inchide la deconectare"), e.closeOnDisconnect);
    }
    return ok && ini.save();
}

// A path "/bin/x" with parameters "-a b" gives /bin/x "-a b"; with no parameters it is the path
// alone.
QString OnlinePrograms::caption(const TPornireOnlineObj &entry)
{
    if (entry.parameters.isEmpty())
        return entry.path;
    return entry.path + QStringLiteral(" \"") + entry.parameters + QLatin1Char('"');
}

// The balance check walks the quotes the way the splitter does. In `"a b"` the first quote opens
// before a and the last closes at the end, so it is balanced. In `a "b c` the quote is never
// closed. `"""` is three quotes, one literal, and toggles nothing.
QStringList OnlinePrograms::splitParameters(const QString &parameters, bool *balanced)
{
    if (balanced) {
        // The quote state as the splitter walks it: three quotes in a row are one literal quote.
        int quotes = 0;
        bool inQuote = false;
        for (const QChar c : parameters) {
            if (c == QLatin1Char('"')) {
                if (++quotes == 3)
                    quotes = 0;
                continue;
            }
            if (quotes == 1)
                inQuote = !inQuote;
            quotes = 0;
        }
        if (quotes == 1)
            inQuote = !inQuote;
        *balanced = !inQuote;
    }
    // The split happens whether or not the quotes balance.
    return QProcess::splitCommand(parameters);
}

// A name without a slash is searched for on PATH. A path must name an executable regular file and
// comes back absolute; any miss gives an empty string.
QString OnlinePrograms::resolveProgram(const QString &path)
{
    if (path.isEmpty())
        return {};
    if (!path.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(path);
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return {};
    return info.absoluteFilePath();
}

// *error is written only when a pointer is given. SpawnProcess reports failure by returning 0.
bool OnlinePrograms::launch(const TPornireOnlineObj &entry, QString *error)
{
    const QString program = resolveProgram(entry.path);
    if (program.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: not an executable program").arg(entry.path);
        return false;
    }
    QString reason;
    const pid_t pid =
        pid_t(SpawnProcess(program, splitParameters(entry.parameters), {}, &reason, entry.path));
    if (pid == 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(entry.path, reason);
        return false;
    }
    // Our unreaped child: its pid stays ours until we reap it, so the pidfd names it.
    Child child{pid, ProcessHandle(pid), entry.path, nullptr};
    // A child gets a notifier only when its pidfd is valid; reap is reached only through that
    // notifier.
    if (const int pidfd = child.process.fd(); pidfd >= 0) {
        child.notifier = new QSocketNotifier(pidfd, QSocketNotifier::Read, this);
        connect(child.notifier, &QSocketNotifier::activated, this, [this, pidfd] { reap(pidfd); });
    }
    m_children.push_back(std::move(child));
    // The launch record starts as running; reap clears that flag.
    m_launched.push_back({entry.path, entry.parameters, pid, entry.closeOnDisconnect, true});
    return true;
}

// The previous launch records are cleared first. Programs that fail to start are skipped without a
// message, and the return value counts the ones started.
int OnlinePrograms::launchAll()
{
    m_launched.clear();
    int started = 0;
    for (const TPornireOnlineObj &e : load(filePath()))
        started += launch(e) ? 1 : 0;
    return started;
}

// The child is found by its pidfd. If reap reports it has not ended, it stays watched. The
// notifier is deleted later because this runs from its own activated signal.
void OnlinePrograms::reap(int pidfd)
{
    const auto it = std::find_if(m_children.begin(), m_children.end(),
                                 [pidfd](const Child &c) { return c.process.fd() == pidfd; });
    if (it == m_children.end())
        return;
    if (!it->process.reap())
        return; // not ended yet
    const pid_t pid = it->pid;
    it->notifier->setEnabled(false);
    it->notifier->deleteLater();
    m_children.erase(it);
    for (TProc &p : m_launched) {
        if (p.pid == pid)
            p.running = false;
    }
    // If the child was awaited by closeLaunched, it is removed from both parallel lists. When the
    // last one goes while the wait runs, the wait ends early with an empty list.
    const qsizetype i = m_closing.indexOf(pid);
    if (i >= 0) {
        m_closing.removeAt(i);
        m_closingNames.removeAt(i);
        if (m_closing.isEmpty() && m_closeWait.isActive()) {
            m_closeWait.stop();
            finishClose();
        }
    }
}

// Only running records marked closeOnDisconnect with a valid live handle get SIGTERM. Only pids
// that were signalled are awaited, each once. The records are cleared, so a second call signals
// nothing. With nothing to await, closeFinished is emitted empty at once.
void OnlinePrograms::closeLaunched(int waitMs)
{
    for (const TProc &p : m_launched) {
        if (!p.closeOnDisconnect || !p.running)
            continue;
        const auto it = std::find_if(m_children.begin(), m_children.end(),
                                     [&p](const Child &c) { return c.pid == p.pid; });
        if (it == m_children.end() || !it->process.isValid())
            continue;
        if (it->process.signal(SIGTERM) && !m_closing.contains(p.pid)) {
            m_closing.append(p.pid);
            m_closingNames.append(p.path);
        }
    }
    m_launched.clear();
    if (m_closing.isEmpty()) {
        emit closeFinished({});
        return;
    }
    m_closeWait.start(waitMs);
}

// On time-out this reports the names still running. When reached from reap, every list is already
// empty.
void OnlinePrograms::finishClose()
{
    const QStringList still = m_closingNames;
    m_closing.clear();
    m_closingNames.clear();
    emit closeFinished(still);
}
