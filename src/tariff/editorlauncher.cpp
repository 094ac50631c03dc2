#include "tariff/editorlauncher.h"

#include "common/paths.h"

#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
int openPidfd(qint64 pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    Q_UNUSED(pid);
    errno = ENOSYS;
    return -1;
#endif
}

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

EditorLauncher::~EditorLauncher()
{
    for (Watched &w : m_watched)
        if (w.pidfd >= 0)
            ::close(w.pidfd);
}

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
    w.pidfd = openPidfd(pid);
    if (w.pidfd >= 0) {
        w.notifier = new QSocketNotifier(w.pidfd, QSocketNotifier::Read, this);
        connect(w.notifier, &QSocketNotifier::activated, this, [this, pid] { ended(pid); });
    } else if (errno == ESRCH) {
        // Already gone (a start that failed at once): it ended.
        m_watched.push_back(w);
        QTimer::singleShot(0, this, [this, pid] { ended(pid); });
        return true;
    } else {
        if (!m_poll) {
            m_poll = new QTimer(this);
            m_poll->setInterval(1000);
            connect(m_poll, &QTimer::timeout, this, &EditorLauncher::poll);
        }
        m_poll->start();
    }
    m_watched.push_back(w);
    return true;
}

void EditorLauncher::ended(qint64 pid)
{
    for (auto it = m_watched.begin(); it != m_watched.end(); ++it) {
        if (it->pid != pid)
            continue;
        const QString path = it->path;
        if (it->notifier) {
            it->notifier->setEnabled(false);
            it->notifier->deleteLater();
        }
        if (it->pidfd >= 0)
            ::close(it->pidfd);
        m_watched.erase(it);
        emit finished(path);
        return;
    }
}

void EditorLauncher::poll()
{
    std::vector<qint64> gone;
    bool polled = false;
    for (const Watched &w : m_watched) {
        if (w.pidfd >= 0)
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
    if (info.absolutePath() != QFileInfo(Paths::planFolder()).absoluteFilePath() ||
        info.suffix().compare(QLatin1String("wp5"), Qt::CaseInsensitive) != 0)
        return {};
    return info.completeBaseName();
}
