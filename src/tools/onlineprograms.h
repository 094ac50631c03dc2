#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <sys/types.h>
#include <vector>

class QSocketNotifier;

// A program the user wants started whenever a connection comes online.
struct TPornireOnlineObj {
    QString path;        // the executable; a name without "/" is looked up in PATH
    QString parameters;  // blanks separate arguments, double quotes group them
    int displayMode = 0; // 0 normal, 1 minimized, 2 maximized (kept; not applied on Linux)
    bool closeOnDisconnect = false;
};

// One program started at a connect.
struct TProc {
    QString path;
    QString parameters;
    pid_t pid = 0;
    bool closeOnDisconnect = false;
    bool running = true;
};

// The list of programs launched on connect ("WPAppLau.dat") and the programs it started. Each
// program is our own child in a session of its own, held by a pidfd from the moment it starts:
// its pid cannot be reused while we hold it unreaped, and it is reaped the moment it ends, so no
// zombie stays behind, whether it is closed at the disconnect or keeps running.
class OnlinePrograms : public QObject {
    Q_OBJECT
public:
    explicit OnlinePrograms(QObject *parent = nullptr);
    ~OnlinePrograms() override;

    static QString filePath(); // "WPAppLau.dat" in the settings folder
    // A missing or unreadable file is an empty list; at most 1000 entries.
    static QList<TPornireOnlineObj> load(const QString &path);
    // Atomic; false when the file could not be written (the old one then stays).
    static bool save(const QString &path, const QList<TPornireOnlineObj> &list);
    // The list row's text: the path, then the parameters in double quotes when there are any.
    static QString caption(const TPornireOnlineObj &entry);
    // The arguments of a parameter text, split as QProcess::splitCommand does (blanks separate,
    // double quotes group); `balanced` tells whether every quote was closed.
    static QStringList splitParameters(const QString &parameters, bool *balanced = nullptr);
    // The executable a path names (a bare name through PATH); empty when there is none.
    static QString resolveProgram(const QString &path);

    // The connect: forgets the previous records, reads the file, starts every entry in order;
    // an entry that cannot be started is skipped. Returns how many started.
    int launchAll();
    // Starts one program; false with the reason when it could not.
    bool launch(const TPornireOnlineObj &entry, QString *error = nullptr);
    // The disconnect: SIGTERM to each running record marked "close on disconnect", then one
    // shared wait of at most `waitMs` that blocks nothing; the records are emptied at once.
    // `closeFinished` reports the programs that still run when the wait ends.
    void closeLaunched(int waitMs = 2000);

    const std::vector<TProc> &launched() const { return m_launched; }
    // Children started and not ended yet (also those of earlier connections).
    int runningChildren() const { return int(m_children.size()); }
    bool closing() const { return m_closeWait.isActive(); }

signals:
    void closeFinished(const QStringList &stillRunning);

private:
    struct Child {
        pid_t pid = 0;
        int pidfd = -1;
        QString name;
        QSocketNotifier *notifier = nullptr;
    };
    void reap(int pidfd);
    void finishClose();

    std::vector<TProc> m_launched;
    std::vector<Child> m_children;
    QList<pid_t> m_closing; // signalled and not ended yet
    QStringList m_closingNames;
    QTimer m_closeWait;
};
