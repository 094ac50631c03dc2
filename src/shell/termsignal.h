#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM (and SIGHUP when the terminal goes away) is our "the system is ending" message: the
// handler only writes a byte to a pipe; the event loop turns it into a signal on the UI thread.
class TermSignal : public QObject {
    Q_OBJECT
public:
    explicit TermSignal(QObject *parent = nullptr);
    ~TermSignal() override;

signals:
    void received(int signalNumber);

private:
    void drain();
    QSocketNotifier *m_notifier = nullptr;
};
