#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class QLocalServer;
class QLocalSocket;

// Messages a running instance accepts from other processes: a second instance asking it to
// dial, the stopper asking it to end.
inline constexpr int WM_DIAL_CONNECTION = 0x401;
inline constexpr int WM_CLOSE_REQUEST = 0x403;

struct ShellMessage {
    int message = 0;
    int param = 0;
    bool operator==(const ShellMessage &) const = default;
};

// One message per line: the message number in hexadecimal ("0x401") or decimal, then its
// parameter when it has one ("0x401 3\n", "0x403\n"). Anything else is not a message.
QByteArray formatShellMessage(const ShellMessage &m);
std::optional<ShellMessage> parseShellMessage(const QByteArray &line);

// The single-instance rule over a local socket. The socket name carries the window class name
// the other programs look for, made unique per user and per data home so two users (or two
// test homes) never see each other. Only the owning user may connect.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit InstanceChannel(const QString &windowClass, QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Full socket name for a window class, as the other programs compute it.
    static QString serverName(const QString &windowClass);

    // True when an instance answers on the name.
    static bool isRunning(const QString &windowClass, int timeoutMs = 1000);
    // Delivers one message to the running instance; false when nobody answers.
    static bool send(const QString &windowClass, const ShellMessage &m, int timeoutMs = 1000);

    // Becomes the running instance. False when another instance answers already. A socket left
    // behind by a crashed instance (nobody answers) is removed first.
    bool listen();
    bool isListening() const;
    QString name() const { return m_name; }

signals:
    void dialRequested(int index);
    void closeRequested();

private:
    void acceptPending();
    void readFrom(QLocalSocket *socket);
    void dispatch(const QByteArray &line);

    QString m_name;
    QLocalServer *m_server = nullptr;
};
