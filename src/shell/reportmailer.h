#pragma once

#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

// Mail to the maker by SMTP (libcurl). Port 465 speaks TLS from the first byte; any other port
// (587 when none is given) must offer STARTTLS, or nothing is sent: no password and no message
// ever cross the network in the clear.

// "host", "host:port", "[v6 address]:port"; nothing when the text is no such thing.
struct SmtpServer {
    QString host;
    int port = 587;
    bool implicitTls() const { return port == 465; }
    QString url() const; // "smtp://host:587", "smtps://host:465"
};
std::optional<SmtpServer> ParseSmtpServer(const QString &text);

// A user name to log in with: often a mail address, but a plain login ("jdoe") too. One word of
// printable characters; it names the keyring entry and goes to the server as it is.
bool IsSmtpUserName(const QString &user);

struct ReportMail {
    SmtpServer server;
    QString user; // empty: the server takes mail without a login
    QString password;
    QString from;
    QString to;
    QString subject;
    QString body;
    QDateTime date = QDateTime::currentDateTime();
};

struct MailResult {
    bool ok = false;
    bool loginRefused = false; // the server turned the user name or password down
    bool cancelled = false;
    QString error; // libcurl's words, for the failure message
};

// Sends the mail and waits for the end (15 s to connect, 60 s in all). Runs on any thread; a
// set `cancel` ends the transfer at the next progress call.
MailResult SendMail(const ReportMail &mail, const std::atomic_bool *cancel = nullptr);

// The window layer runs the sending on a worker thread behind a modal progress window;
// without one it runs right here.
using MailRunner = std::function<MailResult(const ReportMail &)>;
void SetMailRunner(MailRunner runner);
MailResult RunMail(const ReportMail &mail);

// Tests: a file of certificates to trust instead of the system's (a throwaway test CA).
void SetMailCaFile(const QString &path);

// Secrets kept by the desktop's keyring. `read`: true with the secret when found; false and
// `available` false when there is no keyring to ask.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual bool read(const QString &key, QString *secret, bool *available) = 0;
    virtual bool write(const QString &key, const QString &secret) = 0;
    virtual void remove(const QString &key) = 0;
};
// The keyring (QtKeychain, service "Wirepenny"; never a file in its place).
SecretStore &KeyringStore();
// Tests put their own store here; nullptr brings the keyring back.
void SetSecretStore(SecretStore *store);

// The password of `user` at `host` ("smtp:user@host" in the keyring). Missing: asked (masked)
// and, when the keyring works, stored there; with no keyring it is kept in this process's
// memory only. Nothing when the user cancels.
std::optional<QString> SmtpPassword(const QString &user, const QString &host);
// After the server refused it: asked again next time.
void ForgetSmtpPassword(const QString &user, const QString &host);
