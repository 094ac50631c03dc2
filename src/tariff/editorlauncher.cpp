/*
 * Starts the tariff plan editor as a detached process and keeps one Watched entry per started
 * editor until it ends, then emits finished with the plan path it was started on. An entry is
 * watched by a socket notifier on its process handle's descriptor when the handle is valid,
 * otherwise by one shared one-second poll timer. Both paths end in ended(), which removes the
 * entry before emitting.
 */
#include "tariff/editorlauncher.h"

#include "common/paths.h"

#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {
// Signal 0 only tests for existence; EPERM means the process exists but belongs to another user.
bool alive(qint64 pid)
{
    // The editor is not our child: nobody reaps it here, and a zombie (our own start helper's
    // child reparented to init) is gone the moment init reaps it.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}
} // namespace

EditorLauncher::EditorLauncher(QObject *parent) : QObject(parent)
{
}

EditorLauncher::~EditorLauncher() = default;

bool EditorLauncher::launch(const QString &planPath, QString *error)
{
    const QString program = m_program.isEmpty() ? Paths::editorProgram() : m_program;
    if (program.isEmpty()) {
        if (error)
            *error = QStringLiteral("The tariff plan editor (wirepenny-te) is not installed "
                                    "beside this program.");
        return false;
    }
    QProcess process;
    process.setProgram(program);
    // An empty path passes no argument at all rather than an empty one.
    process.setArguments(planPath.isEmpty() ? QStringList() : QStringList{planPath});
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        if (error)
            *error = process.errorString();
        return false;
    }
    Watched w;
    w.pid = pid;
    w.path = planPath;
    w.process = ProcessHandle(pid);
    if (w.process.isValid()) {
        w.notifier = new QSocketNotifier(w.process.fd(), QSocketNotifier::Read, this);
        connect(w.notifier, &QSocketNotifier::activated, this, [this, pid] { ended(pid); });
    } else if (w.process.wasGone()) {
        // Already gone (a start that failed at once): it ended.
        m_watched.push_back(std::move(w));
        // Queued, so finished comes only after launch has returned true; the entry is pushed first
        // so ended() finds it.
        QTimer::singleShot(0, this, [this, pid] { ended(pid); });
        return true;
    } else {
        // One timer serves every entry without a valid handle; it is created on first need and
        // stopped by poll() once no such entry remains.
        if (!m_poll) {
            m_poll = new QTimer(this);
            m_poll->setInterval(1000);
            connect(m_poll, &QTimer::timeout, this, &EditorLauncher::poll);
        }
        m_poll->start();
    }
    m_watched.push_back(std::move(w));
    return true;
}

void EditorLauncher::ended(qint64 pid)
{
    for (auto it = m_watched.begin(); it != m_watched.end(); ++it) {
        if (it->pid != pid)
            continue;
        const QString path = it->path;
        if (it->notifier) {
            // Disabled and deleted later, not at once, because ended may be running inside this
            // notifier's own activated signal.
            it->notifier->setEnabled(false);
            it->notifier->deleteLater();
        }
        m_watched.erase(it);
        emit finished(path);
        return;
    }
}

void EditorLauncher::poll()
{
    // Dead pids are collected first because ended() erases from m_watched, which would break the
    // loop over it.
    std::vector<qint64> gone;
    bool polled = false;
    for (const Watched &w : m_watched) {
        if (w.process.isValid())
            continue;
        polled = true;
        if (!alive(w.pid))
            gone.push_back(w.pid);
    }
    for (qint64 pid : gone)
        ended(pid);
    if (!polled && m_poll)
        m_poll->stop();
}

QString PlanNameOfFile(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    // The file's folder must be the plan folder itself, not a subfolder, and the suffix wp5
    // matches in any case; completeBaseName keeps inner dots, so "A.b.wp5" gives "A.b".
    if (info.absolutePath() != QFileInfo(Paths::planFolder()).absoluteFilePath() ||
        info.suffix().compare(QLatin1String("wp5"), Qt::CaseInsensitive) != 0)
        return {};
    return info.completeBaseName();
}
