/*
 * Runs pppd as the dial-up service and turns its log into dial states. dial() starts pppd with its
 * log on stdout; onOutput() splits that output into lines; onLine() advances the link's state and
 * posts events; onFinished() reports how the process ended. Each dial lives in m_links under a
 * rising handle, and its Link either owns a QProcess or holds only the pid of a pppd adopted by
 * scanAdopted() from a pppN.pid file. Handlers look a link up again by handle after any call that
 * may erase it, because a pointer into m_links dies with its entry.
 */
#include "dialup/pppd/pppddialup.h"

#include "common/processhandle.h"
#include "dialup/pppd/ppplog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <unistd.h>
#include <vector>

namespace {
// The longest line passed on from pppd's output; a run of this many bytes without a newline is cut
// into a line.
constexpr qsizetype kMaxLine = 4096;
// scanAdopted() reads the run folder at most once per this many milliseconds.
constexpr qint64 kScanEveryMs = 1000;

// Destroying a QProcess ends its program, so the object of a pppd that must outlive us is never
// destroyed; kept here it stays reachable instead of looking lost.
void LeaveRunning(std::unique_ptr<QProcess> process)
{
    static std::vector<QProcess *> running;
    // Detached from any parent, so no QObject destruction deletes it either.
    process->setParent(nullptr);
    running.push_back(process.release());
}

QString userName()
{
    const QByteArray user = qgetenv("USER");
    // Falls back to the literal word USER, so the notice still reads as a command the user can
    // adapt.
    return user.isEmpty() ? QStringLiteral("USER") : QString::fromLocal8Bit(user);
}

// A line that might carry a secret never reaches the dial log.
bool mentionsSecret(const QString &line)
{
    return line.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
           line.contains(QLatin1String("secret"), Qt::CaseInsensitive);
}

// The arguments of a running process, empty when it is gone or not readable.
QStringList processArguments(qint64 pid)
{
    // The arguments are NUL-separated in this file; at most 64 KiB is read.
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList args;
    for (const QByteArray &a : f.read(64 * 1024).split('\0'))
        args.append(QString::fromLocal8Bit(a));
    return args;
}

bool processAlive(qint64 pid)
{
    // Signal 0 only tests whether the process exists; EPERM means it is alive but belongs to
    // another user.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Sends SIGTERM and waits up to `limitMs` for the process to end; true when it ended.
bool terminateProcess(qint64 pid, int limitMs)
{
    const ProcessHandle process(pid);
    if (process.isValid() || process.wasGone())
        return process.signal(SIGTERM) && process.waitForEnd(limitMs);
    // No pidfds on this kernel: by pid.
    if (::kill(pid_t(pid), SIGTERM) != 0)
        return errno == ESRCH;
    QElapsedTimer t;
    t.start();
    // Polls every 50 ms until the process is gone or the limit passes; the last check decides the
    // result.
    while (processAlive(pid) && t.elapsed() < limitMs)
        ::usleep(50 * 1000);
    return !processAlive(pid);
}
} // namespace

PppdDialupService::PppdDialupService(QObject *parent) : DialupService(parent), m_pppd(findPppd())
{
    // Read once here; entries() rereads the folder on every call.
    m_peers = ReadPppPeers(PppPeersDir(), &m_peersUnreadable);
}

PppdDialupService::~PppdDialupService()
{
    // Our pppd processes are left alone: the link stays up for the next start to adopt.
    for (auto &[handle, link] : m_links) {
        if (link.process) {
            // Disconnecting first keeps a later finished signal from reaching onFinished() on a
            // service being destroyed.
            link.process->disconnect(this);
            // Only a pppd that is still running is kept alive; a finished QProcess is destroyed
            // along with m_links.
            if (link.process->state() != QProcess::NotRunning)
                LeaveRunning(std::move(link.process));
        }
    }
}

QString PppdDialupService::findPppd()
{
    // Also a pppd we may not run (setuid root for group dip only): dialing then explains why.
    QStringList dirs =
        QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // These folders are searched after PATH, so a pppd found on PATH wins.
    dirs << QStringLiteral("/usr/sbin") << QStringLiteral("/sbin");
    for (const QString &dir : dirs) {
        const QFileInfo candidate(QDir(dir).filePath(QStringLiteral("pppd")));
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    return {};
}

bool PppdDialupService::peersExist()
{
    const QFileInfo dir(PppPeersDir());
    if (!dir.isDir())
        return false;
    if (!dir.isReadable())
        return true; // there, but only group dip may look
    // Otherwise the folder counts only if ReadPppPeers returns at least one peer.
    return !ReadPppPeers(PppPeersDir()).isEmpty();
}

QString PppdDialupService::dipNotice()
{
    return QStringLiteral("Only root and group dip may use pppd (installed setuid root). Ask an "
                          "administrator to run 'adduser %1 dip', then log in again.")
        .arg(userName());
}

QString PppdDialupService::runDir()
{
    const QByteArray dir = qgetenv("WIREPENNY_PPP_RUN");
    return dir.isEmpty() ? QStringLiteral("/run") : QString::fromLocal8Bit(dir);
}

QString PppdDialupService::description() const
{
    if (m_pppd.isEmpty())
        return QStringLiteral("pppd not installed");
    // The result is cached, and m_version is never empty after the first call, so pppd runs at
    // most once here.
    if (m_version.isEmpty()) {
        // "pppd version 2.4.9" on stderr; a pppd we may not run has no version for us.
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(m_pppd, {QStringLiteral("--version")});
        QString version;
        // Waits at most one second; a pppd that does not finish is killed, and the text falls back
        // to plain "pppd".
        if (p.waitForFinished(1000)) {
            static const QRegularExpression re(QStringLiteral("version\\s+(\\S+)"));
            const auto m = re.match(QString::fromLocal8Bit(p.readAll()));
            if (m.hasMatch())
                version = m.captured(1);
        } else {
            p.kill();
            p.waitForFinished(100);
        }
        const_cast<PppdDialupService *>(this)->m_version =
            version.isEmpty() ? QStringLiteral("pppd") : QStringLiteral("pppd ") + version;
    }
    return m_version;
}

QString PppdDialupService::notice() const
{
    if (m_pppd.isEmpty())
        return QStringLiteral("pppd is not installed (package ppp).");
    // A notice set by a failed dial takes precedence over the checks below; nothing in this class
    // clears it.
    if (!m_notice.isEmpty())
        return m_notice;
    // An unreadable peers folder and a pppd without execute permission both lead to the group dip
    // notice.
    if (m_peersUnreadable || !QFileInfo(m_pppd).isExecutable())
        return dipNotice();
    if (m_peers.isEmpty())
        return QStringLiteral("There is no peer in %1: an administrator sets one up (pppconfig, "
                              "or a file like /etc/ppp/peers/provider).")
            .arg(PppPeersDir());
    return {};
}

// ---- phone book -----------------------------------------------------------------------------

QStringList PppdDialupService::entries()
{
    // Rereading replaces m_peers, so any PppPeer pointer taken before this call no longer points
    // into the list.
    m_peers = ReadPppPeers(PppPeersDir(), &m_peersUnreadable);
    QStringList names;
    for (const PppPeer &p : m_peers) {
        names.append(p.name);
        if (!p.problem.isEmpty() && !m_reported.contains(p.fileName)) {
            m_reported.insert(p.fileName); // once, not at every plug-and-play check
            emit logLine(
                QStringLiteral("pppd: peer %1 cannot be read: %2").arg(p.fileName, p.problem));
        }
    }
    return names;
}

// Returns a pointer into m_peers that stays valid until the next entries() call; with duplicate
// names the first match wins.
const PppPeer *PppdDialupService::peer(const QString &name)
{
    for (const PppPeer &p : m_peers) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

bool PppdDialupService::readEntry(const QString &name, DialupEntry *entry)
{
    const PppPeer *p = peer(name);
    if (!p)
        return false;
    *entry = p->entry;
    return true;
}

bool PppdDialupService::readCredentials(const QString &name, DialupCredentials *credentials)
{
    const PppPeer *p = peer(name);
    if (!p)
        return false;
    credentials->userName = p->userName;
    credentials->password.clear(); // in root's secrets files
    return true;
}

QList<DialupDevice> PppdDialupService::devices()
{
    QList<DialupDevice> out;
    for (const PppPeer &p : m_peers) {
        // A peer without a device name is listed under its file name, so every peer yields a
        // device.
        const DialupDevice d{p.entry.deviceName.isEmpty() ? p.fileName : p.entry.deviceName,
                             p.entry.deviceType};
        bool seen = false;
        // Duplicates with the same name and type are dropped; for example, two peers on the same
        // serial device and type give one device.
        for (const DialupDevice &o : out)
            seen = seen || (o.name == d.name && o.type == d.type);
        if (!seen)
            out.append(d);
    }
    return out;
}

// ---- links ----------------------------------------------------------------------------------

PppdDialupService::Link *PppdDialupService::linkOf(DialHandle handle)
{
    const auto it = m_links.find(handle);
    // The pointer stays valid until that entry is erased from the map.
    return it == m_links.end() ? nullptr : &it->second;
}

void PppdDialupService::post(const Link &link, int number, bool error, const QString &text)
{
    DialStateEvent e;
    e.handle = link.handle;
    e.entryName = link.entryName;
    e.number = number;
    e.error = error;
    // An empty text is replaced by the standard text of the state or error number.
    e.text = text.isEmpty() ? RasStateText(number) : text;
    e.kind = DialEventKind::Dial;
    postStateEvent(e);
}

DialStart PppdDialupService::dial(const QString &entryName)
{
    DialStart start;
    const PppPeer *p = peer(entryName);
    if (!p) {
        // For an unknown entry no handle or link is created.
        start.error = RasError::EntryNotFound;
        start.errorText = RasStateText(start.error);
        return start;
    }
    // A missing or non-executable pppd fails before any link exists and is reported as
    // DeviceInUse; the not-allowed case also sets the notice that notice() returns.
    if (m_pppd.isEmpty() || !QFileInfo(m_pppd).isExecutable()) {
        start.error = RasError::DeviceInUse;
        start.errorText =
            RasFailureText(start.error, m_pppd.isEmpty() ? QStringLiteral("pppd: not installed")
                                                         : QStringLiteral("pppd: not allowed"));
        if (!m_pppd.isEmpty()) {
            m_notice = dipNotice();
            emit logLine(m_notice);
        }
        return start;
    }
    // Handles only grow, so the handle of an ended link is never handed out again.
    const DialHandle handle = ++m_lastHandle;
    Link &link = m_links[handle];
    link.handle = handle;
    link.entryName = p->name;
    link.process = std::make_unique<QProcess>();
    QProcess *proc = link.process.get();
    proc->setProcessChannelMode(QProcess::MergedChannels);
    QStringList args;
    // With an overridden peers folder, pppd gets the full file path, because "call" reads only
    // pppd's own peers folder.
    if (PppPeersDirOverridden())
        args << QStringLiteral("file") << QDir(PppPeersDir()).filePath(p->fileName);
    else
        args << QStringLiteral("call") << p->fileName;
    // nodetach keeps pppd a child, so QProcess sees it end; logfd 1 sends its log to stdout, which
    // is merged with stderr and parsed line by line.
    args << QStringLiteral("nodetach") << QStringLiteral("logfd") << QStringLiteral("1");
    // The lambdas capture the handle, not the Link, and look it up again, so a signal that arrives
    // after the link is erased does nothing.
    connect(proc, &QProcess::readyReadStandardOutput, this, [this, handle] { onOutput(handle); });
    connect(proc, &QProcess::finished, this, [this, handle](int code, QProcess::ExitStatus status) {
        onFinished(handle, code, status == QProcess::CrashExit);
    });
    connect(proc, &QProcess::errorOccurred, this, [this, handle](QProcess::ProcessError e) {
        // A pppd that cannot be started is reported like pppd's own permission exit, which also
        // sets the dip notice.
        if (e == QProcess::FailedToStart)
            onFinished(handle, kPppExitPermission, false);
    });
    proc->start(m_pppd, args);
    // OpenPort is posted at once; all later states come from the log.
    post(link, RasState::OpenPort, false);
    start.handle = handle;
    return start;
}

void PppdDialupService::onOutput(DialHandle handle)
{
    Link *link = linkOf(handle);
    if (!link || !link->process)
        return;
    link->pending += link->process->readAllStandardOutput();
    for (;;) {
        // For example, 5000 bytes without a newline give one 4096-byte line and keep 904 bytes; a
        // newline at index 10 gives a 10-byte line and removes 11 bytes, the newline included.
        qsizetype end = link->pending.indexOf('\n');
        qsizetype skip = 1;
        if (end < 0) {
            // A partial line shorter than the limit waits for more output.
            if (link->pending.size() < kMaxLine)
                break;
            end = kMaxLine; // an endless line is cut
            skip = 0;
        } else if (end > kMaxLine) {
            end = kMaxLine;
            skip = 0;
        }
        QString line = QString::fromUtf8(link->pending.constData(), end);
        // skip is 0 on a cut line, so the byte after the cut starts the next piece and nothing is
        // lost.
        link->pending.remove(0, end + skip);
        line.remove(QLatin1Char('\r'));
        onLine(*link, line);
        link = linkOf(handle); // a handler may have ended it
        if (!link)
            return;
    }
}

void PppdDialupService::onLine(Link &link, const QString &line)
{
    // Blank lines are neither logged nor parsed.
    if (line.trimmed().isEmpty())
        return;
    emit logLine(mentionsSecret(line) ? QStringLiteral("pppd: (a line about a secret, not shown)")
                                      : QStringLiteral("pppd: ") + line);
    // After a hang-up or an end, each line is still logged but no longer changes the state or
    // posts events.
    if (link.hangingUp || link.state == RasState::Disconnected)
        return;
    const PppLogLine parsed = ParsePppLogLine(line);
    switch (parsed.kind) {
    case PppLogLine::DeviceConnected:
        // A ppp-named value fills the interface name only when none is known yet; a later
        // Interface line always overwrites it.
        if (link.interfaceName.isEmpty() && parsed.value.startsWith(QLatin1String("ppp")))
            link.interfaceName = parsed.value;
        // Posted only while the state number is below DeviceConnected, so repeated lines post
        // once.
        if (link.state < RasState::DeviceConnected) {
            link.state = RasState::DeviceConnected;
            post(link, link.state, false);
        }
        break;
    case PppLogLine::Interface:
        link.interfaceName = parsed.value;
        break;
    case PppLogLine::Authenticated:
        link.state = RasState::Authenticated;
        post(link, link.state, false);
        break;
    case PppLogLine::AuthFailed:
        // The error is kept so that onFinished() does not report the same failure again when pppd
        // exits.
        link.error = RasError::AuthenticationFailed;
        post(link, link.error, true, RasFailureText(link.error, QStringLiteral("pppd: ") + line));
        break;
    case PppLogLine::LocalAddress:
        link.client = parsed.value;
        break;
    case PppLogLine::RemoteAddress:
        link.server = parsed.value;
        // The remote address marks the link up only once: the start time and counters are set on
        // the first such line.
        if (link.state != RasState::Connected) {
            link.state = RasState::Connected;
            link.upSinceMs = QDateTime::currentMSecsSinceEpoch();
            // Without an interface name, statistics() opens the counters later.
            if (!link.interfaceName.isEmpty())
                link.counters.open(link.interfaceName);
            post(link, link.state, false);
        }
        break;
    case PppLogLine::Speed:
        link.speed = parsed.number;
        break;
    case PppLogLine::ConnectFailed:
        link.connectFailure = parsed.value;
        break;
    case PppLogLine::Other:
        break;
    }
}

void PppdDialupService::onFinished(DialHandle handle, int exitStatus, bool crashed)
{
    Link *link = linkOf(handle);
    // A link that has already ended is ignored, so a second end report for the same process does
    // nothing.
    if (!link || link->state == RasState::Disconnected)
        return;
    // Output still buffered in the QProcess is read first, so the last lines are parsed before the
    // state ends.
    onOutput(handle);
    link = linkOf(handle);
    if (!link)
        return;
    // A trailing fragment without a newline is parsed as a final line.
    if (!link->pending.isEmpty()) {
        const QString rest = QString::fromUtf8(link->pending);
        link->pending.clear();
        onLine(*link, rest);
    }
    const bool wasOnline = link->state == RasState::Connected;
    // A hang-up by this service, or pppd's user-request exit status, ends the link without any
    // event.
    const bool ours = link->hangingUp || (!crashed && exitStatus == kPppExitUserRequest);
    // The state is set before any event, so a later onLine() or onFinished() for this link does
    // nothing.
    link->state = RasState::Disconnected;
    link->counters.close();
    if (ours)
        return;
    if (wasOnline) {
        // The line is gone: the watch on active connections records it.
        DialStateEvent e;
        e.handle = link->handle;
        e.entryName = link->entryName;
        e.number = RasState::Disconnected;
        e.text = RasStateText(e.number) + QStringLiteral(" [") +
                 PppExitWords(exitStatus, crashed, {}) + QLatin1Char(']');
        // Posted as a Status event rather than a dial failure, because the link had been up.
        e.kind = DialEventKind::Status;
        postStateEvent(e);
        return;
    }
    if (link->error == RasError::AuthenticationFailed)
        return; // already reported
    // The error comes from the exit status together with any connect failure text seen in the log.
    link->error = PppExitError(exitStatus, crashed, link->connectFailure);
    // A permission exit also sets the notice that notice() returns from now on.
    if (!crashed && exitStatus == kPppExitPermission) {
        m_notice = dipNotice();
        emit logLine(m_notice);
    }
    post(*link, link->error, true,
         RasFailureText(link->error, PppExitWords(exitStatus, crashed, link->connectFailure)));
}

bool PppdDialupService::hangUp(DialHandle handle, bool reportStates, int limitMs)
{
    Link *link = linkOf(handle);
    // An unknown handle counts as already hung up.
    if (!link)
        return true;
    link->hangingUp = true;
    bool done = true;
    if (link->process) {
        QProcess *proc = link->process.get();
        if (proc->state() != QProcess::NotRunning) {
            // Sends SIGTERM to our own pppd, then waits up to limitMs.
            proc->terminate();
            done = proc->waitForFinished(limitMs);
            if (!done)
                proc->disconnect(this);
        }
    } else if (link->pid > 0) {
        // An adopted pppd is ended by its pid.
        done = terminateProcess(link->pid, limitMs);
    }
    // The HangUp event is posted whether or not the process ended in time.
    if (reportStates) {
        DialStateEvent e;
        e.handle = handle;
        e.entryName = link->entryName;
        e.number = RasState::Disconnected;
        e.text = RasStateText(e.number);
        e.kind = DialEventKind::HangUp;
        postStateEvent(e);
    }
    // An adopted pppd that outlives the limit keeps its link with hangingUp set:
    // activeConnections() hides it, and scanAdopted() removes it once its pid is gone.
    if (done) {
        m_links.erase(handle);
    } else if (link->process) {
        // Still running after the limit: it is left to end on its own.
        link->process.release()->setParent(this);
        m_links.erase(handle);
    }
    return done;
}

HandleState PppdDialupService::state(DialHandle handle)
{
    HandleState s;
    if (const Link *link = linkOf(handle)) {
        s.state = link->state;
        s.error = link->error;
    }
    return s;
}

void PppdDialupService::scanAdopted()
{
    // The first call always scans, because m_lastScan starts invalid.
    if (m_lastScan.isValid() && m_lastScan.elapsed() < kScanEveryMs)
        return;
    m_lastScan.start();
    // Adopted links whose pppd ended are gone.
    for (auto it = m_links.begin(); it != m_links.end();) {
        // Links with a QProcess are left alone; only adopted links whose pid has died are removed.
        if (!it->second.process && !processAlive(it->second.pid))
            it = m_links.erase(it);
        else
            ++it;
    }
    // The glob also lets through names such as pppoe.pid; the anchored pattern keeps only pppN.pid
    // and captures the interface name.
    static const QRegularExpression pidFile(QStringLiteral("^(ppp[0-9]+)\\.pid$"));
    const QDir run(runDir());
    for (const QString &file : run.entryList({QStringLiteral("ppp*.pid")}, QDir::Files)) {
        const auto m = pidFile.match(file);
        if (!m.hasMatch())
            continue;
        QFile f(run.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // For example, ppp0.pid holding "1234" gives pid 1234 on interface ppp0; only the first
        // line is read, at most 32 bytes.
        const qint64 pid = f.readLine(32).trimmed().toLongLong();
        if (pid <= 0 || !processAlive(pid))
            continue;
        bool known = false;
        for (const auto &[h, l] : m_links)
            known = known || l.pid == pid || (l.process && l.process->processId() == pid);
        if (known)
            continue;
        const QStringList args = processArguments(pid);
        const qsizetype call = args.indexOf(QStringLiteral("call"));
        // Only a pppd started as "call NAME" is adopted; one run with "file PATH" is skipped.
        if (call < 0 || call + 1 >= args.size())
            continue;
        const QString fileName = args[call + 1];
        const PppPeer *p = nullptr;
        for (const PppPeer &candidate : m_peers)
            p = candidate.fileName == fileName ? &candidate : p;
        // A pppd whose peer is not in the phone book is not adopted.
        if (!p)
            continue;
        const DialHandle handle = ++m_lastHandle;
        Link &link = m_links[handle];
        link.handle = handle;
        link.entryName = p->name;
        link.pid = pid;
        link.state = RasState::Connected;
        link.interfaceName = m.captured(1);
        // The up time is taken from the pid file's modification time.
        link.upSinceMs = QFileInfo(f).lastModified().toMSecsSinceEpoch();
        link.counters.open(link.interfaceName);
        LinkAddresses a;
        // For an adopted pppd the addresses come from the interface, because its log is not read.
        if (InterfaceAddresses(link.interfaceName, &a)) {
            link.client = a.client;
            link.server = a.server;
        }
    }
}

QList<ActiveConnection> PppdDialupService::activeConnections()
{
    // Scanning here makes links started elsewhere appear and dead adopted links disappear, at most
    // once a second.
    scanAdopted();
    QList<ActiveConnection> out;
    for (const auto &[handle, link] : m_links) {
        if (link.state != RasState::Disconnected && !link.hangingUp)
            out.append({link.entryName, handle});
    }
    return out;
}

bool PppdDialupService::addresses(DialHandle handle, LinkAddresses *addresses)
{
    const Link *link = linkOf(handle);
    // There are no addresses until the local address is known; a missing remote address is
    // reported as 0.0.0.0.
    if (!link || link->client.isEmpty())
        return false;
    addresses->client = link->client;
    addresses->server = link->server.isEmpty() ? QStringLiteral("0.0.0.0") : link->server;
    return true;
}

bool PppdDialupService::statistics(DialHandle handle, LinkStatistics *statistics)
{
    Link *link = linkOf(handle);
    // Statistics exist only while the link is Connected.
    if (!link || link->state != RasState::Connected)
        return false;
    quint64 sent = 0;
    quint64 received = 0;
    // A new pppN starts at zero: its counters need no baseline.
    if (!link->counters.isOpen() && !link->interfaceName.isEmpty())
        link->counters.open(link->interfaceName);
    // If the counters still cannot be opened, the byte fields keep whatever the caller passed in,
    // and only speed and duration are filled.
    if (link->counters.isOpen()) {
        if (!link->counters.read(&sent, &received))
            return false; // the interface went away: counters unchanged
        statistics->bytesSent = sent;
        statistics->bytesReceived = received;
    }
    statistics->connectSpeed = link->speed;
    // Clamped at zero, so a wall clock set back never gives a negative duration; the duration is
    // zero when the start time is unknown.
    statistics->connectDurationMs =
        link->upSinceMs > 0
            ? std::max<qint64>(0, QDateTime::currentMSecsSinceEpoch() - link->upSinceMs)
            : 0;
    return true;
}
