#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

class QLocalServer;
class QLocalSocket;
class SimulatedDialupService;

// Outside control of the simulated dial-up service, so that tests and demos can drive a running
// Wirepenny ("wirepenny-cli sim up NAME" and so on). One request per connection: the client
// sends the arguments as a JSON array on one line, the service answers with one JSON object
// {"ok": bool, "text": string} and closes.

// The socket of this user and this WIREPENNY_HOME (or settings folder): inside the user's
// runtime folder, or a private folder in the temporary folder when there is none. Empty when
// no private folder can be had.
QString SimControlSocketPath();

class SimControlServer : public QObject {
    Q_OBJECT
public:
    SimControlServer(SimulatedDialupService *service, QObject *parent = nullptr);
    ~SimControlServer() override;

    // Listens on SimControlSocketPath() for the same user only. A socket left behind by a
    // program that ended is replaced; one that still answers is left alone (false).
    bool listen();
    bool isListening() const;
    QString socketPath() const;

private:
    void accept();
    void serve(QLocalSocket *socket);

    SimulatedDialupService *m_service;
    QLocalServer *m_server;
};

// The server's answer to one request line: the JSON object, ending in a newline.
QByteArray SimControlAnswer(SimulatedDialupService &service, const QByteArray &line);

// Client side: runs one "sim" command (the arguments after "sim") against the running program.
// Prints the answer to `out`, or an error to `err`; returns 0 on success, 1 for a refused
// command, 2 when no program answers.
int RunSimCommand(const QStringList &args, QTextStream &out, QTextStream &err);
