#pragma once

#include "common/processhandle.h"

#include <QObject>
#include <QString>
#include <vector>

class QSocketNotifier;
class QTimer;

// Starts the tariff plan editor and tells when each editor it started ends. The editor runs
// detached, not as our child: it outlives the window that started it and this program, so a
// plan being edited is never killed with them. Its end is watched through a pidfd, or by a
// liveness check every second where the system has none.
class EditorLauncher : public QObject {
    Q_OBJECT
public:
    explicit EditorLauncher(QObject *parent = nullptr);
    ~EditorLauncher() override;

    // Starts the editor on `planPath` (empty: a new plan), passed as one argument. False with
    // `error` set when it cannot be started.
    bool launch(const QString &planPath, QString *error = nullptr);
    // Editors started and not yet ended.
    int running() const { return int(m_watched.size()); }

    // Tests: the program to start instead of Paths::editorProgram().
    void setProgram(const QString &program) { m_program = program; }

signals:
    // An editor started on `planPath` (empty for a new plan) has ended.
    void finished(const QString &planPath);

private:
    struct Watched {
        qint64 pid = 0;
        ProcessHandle process;
        QString path;
        QSocketNotifier *notifier = nullptr;
    };
    void ended(qint64 pid);
    void poll();

    QString m_program;
    std::vector<Watched> m_watched;
    QTimer *m_poll = nullptr;
};

// The plan name of a file in the user's plan folder ("/…/Tariffs/Home.wp5" -> "Home"); empty
// for any other file.
QString PlanNameOfFile(const QString &path);
