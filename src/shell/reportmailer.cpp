/*
 * Sends a report by SMTP through libcurl, which is loaded on first use, and keeps the SMTP
 * password in the desktop keyring or, when no keyring answers, in this process's memory.
 * ParseSmtpServer and IsSmtpUserName check user text before it reaches a URL or a keyring key.
 * RunMail hands a ReportMail to the runner set by SetMailRunner, or else to SendMail, which builds
 * the TLS options, headers and a quoted-printable body on one easy handle and frees them all after
 * the transfer. SmtpPassword looks in memory, then the store, then asks the user, and
 * ForgetSmtpPassword clears both places. The runner, CA file, store override and memory passwords
 * are file-wide state.
 */
#include "shell/reportmailer.h"

#include "common/dialogs.h"
#include "shell/shelltexts.h"

#include <QEventLoop>
#include <QHash>
#include <QLibrary>
#include <QLocale>
#include <QMutex>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <curl/curl.h>
#include <qt6keychain/keychain.h>
#include <type_traits>

namespace {

// Empty until SetMailRunner is called; RunMail then sends on the calling thread.
MailRunner g_runner;
// Empty means libcurl's default trust store; only SetMailCaFile changes it.
QString g_caFile;
// Null means secrets() falls back to KeyringStore().
SecretStore *g_store = nullptr;
// Passwords given while no keyring answered: this process only.
QHash<QString, QString> g_memoryPasswords;

QString passwordKey(const QString &user, const QString &host)
{
    return QStringLiteral("smtp:") + user + QLatin1Char('@') + host;
}

// Mail headers carry no line breaks of their own.
QByteArray headerValue(const QString &text)
{
    // Each CR and LF becomes a space, so a subject "Crash\nin view" goes out as "Crash in view" on
    // one header line.
    QString value = text;
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value.toUtf8();
}

// libcurl calls this during the transfer; returning 1 aborts it with CURLE_ABORTED_BY_CALLBACK,
// which SendMail reports as cancelled. A null flag never cancels.
int progressCallback(void *flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *cancel = static_cast<const std::atomic_bool *>(flag);
    return cancel != nullptr && cancel->load() ? 1 : 0;
}

// The keyring through QtKeychain, waited for in a local event loop.
class Keyring final : public SecretStore {
public:
    // A missing entry still counts as a working keyring (available true), so SmtpPassword can
    // store the typed password there; a timeout or any other job error makes it unavailable.
    bool read(const QString &key, QString *secret, bool *available) override
    {
        auto *job = new QKeychain::ReadPasswordJob(QStringLiteral("Wirepenny"));
        job->setKey(key);
        if (!run(job)) {
            *available = false;
            return false;
        }
        *available = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
        const bool found = job->error() == QKeychain::NoError;
        if (found)
            *secret = job->textData();
        return found;
    }
    // False on timeout or any job error; SmtpPassword then keeps the password in memory instead.
    bool write(const QString &key, const QString &secret) override
    {
        auto *job = new QKeychain::WritePasswordJob(QStringLiteral("Wirepenny"));
        job->setKey(key);
        job->setTextData(secret);
        return run(job) && job->error() == QKeychain::NoError;
    }
    // Timeouts and errors are ignored; the memory copy is removed by the caller either way.
    void remove(const QString &key) override
    {
        auto *job = new QKeychain::DeletePasswordJob(QStringLiteral("Wirepenny"));
        job->setKey(key);
        run(job);
    }

private:
    // True when the job finished (then it is deleted with the next event loop pass); false when
    // the keyring did not answer in time (the job deletes itself whenever it ends).
    static bool run(QKeychain::Job *job)
    {
        // Never a file in the keyring's place.
        job->setInsecureFallback(false);
        // The job has to outlive its finished signal so that error() and textData() can still be
        // read after run returns; deletion is arranged by hand below.
        job->setAutoDelete(false);
        // Becomes null if the job is destroyed while the loop waits, so no connection is made
        // below to a freed object.
        QPointer<QKeychain::Job> guard(job);
        QEventLoop loop;
        bool finished = false;
        // The lambda captures locals by reference, but its context is the loop, so the connection
        // ends when the loop is destroyed at the end of run and a late finished signal cannot
        // reach them.
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
            finished = true;
            loop.quit();
        });
        // A keyring that is being unlocked asks the user; one that never answers is none.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        job->start();
        // When finished was already emitted inside start(), quit ran before exec, and entering the
        // loop now would wait the full two minutes.
        if (!finished)
            loop.exec();
        if (finished) {
            // deleteLater, not delete, because the caller reads job->error() after run returns.
            job->deleteLater();
        } else if (guard) {
            // On timeout the job is still running; it is deleted when it finally finishes.
            QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        }
        return finished;
    }
};

SecretStore &secrets()
{
    return g_store != nullptr ? *g_store : KeyringStore();
}

} // namespace

QString SmtpServer::url() const
{
    const QString shownHost =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return (implicitTls() ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + shownHost +
           QLatin1Char(':') + QString::number(port);
}

// Examples: "mail.example.org" keeps port 587; "mail.example.org:465" gives 465; "[::1]:25" gives
// host "::1", port 25; "[::1" and "::1" give nothing.
std::optional<SmtpServer> ParseSmtpServer(const QString &text)
{
    const QString value = text.trimmed();
    SmtpServer server;
    QString portText;
    if (value.startsWith(QLatin1Char('['))) {
        const qsizetype close = value.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        server.host = value.mid(1, close - 1);
        const QString rest = value.mid(close + 1);
        if (!rest.isEmpty()) {
            // Text after ']' must be ":port"; "[::1]x" is refused.
            if (!rest.startsWith(QLatin1Char(':')))
                return std::nullopt;
            portText = rest.mid(1);
        }
    } else {
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        // Only the first colon splits, so "a:b:c" leaves port text "b:c", which toInt then
        // refuses.
        server.host = colon < 0 ? value : value.left(colon);
        if (colon >= 0)
            portText = value.mid(colon + 1);
    }
    // Host names and addresses only: nothing that could change the URL around them.
    static const auto hostChar = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
               c == QLatin1Char('.') || c == QLatin1Char(':');
    };
    // An empty host such as from ":25", or any character besides letters, digits, '-', '.', ':' (a
    // '/', '@' or space), refuses the whole text.
    if (server.host.isEmpty() || !std::all_of(server.host.begin(), server.host.end(), hostChar))
        return std::nullopt;
    if (!value.startsWith(QLatin1Char('[')) && server.host.contains(QLatin1Char(':')))
        return std::nullopt;
    // A null port text means no port was given and 587 stays.
    if (!portText.isNull()) {
        bool ok = false;
        server.port = portText.toInt(&ok);
        // toInt accepts a leading '+', so "+25" is refused here; "0" and "70000" fail the range
        // check.
        if (!ok || server.port < 1 || server.port > 65535 || portText.startsWith(QLatin1Char('+')))
            return std::nullopt;
    }
    return server;
}

bool IsSmtpUserName(const QString &user)
{
    return !user.isEmpty() && user.size() <= 254 &&
           std::all_of(user.begin(), user.end(),
                       [](QChar c) { return c.isPrint() && !c.isSpace(); });
}

namespace {

// libcurl, loaded when the first report is mailed. Linked at start it would bring its TLS,
// LDAP, SSH and Kerberos libraries into every running program (several megabytes of memory,
// their start-up code run at each start) for a message sent now and then.
struct CurlApi {
    // Each pointer has the exact type of the libcurl function, so every call through it is checked
    // against curl.h at compile time.
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_mime_init) mime_init = nullptr;
    decltype(&curl_mime_addpart) mime_addpart = nullptr;
    decltype(&curl_mime_data) mime_data = nullptr;
    decltype(&curl_mime_type) mime_type = nullptr;
    decltype(&curl_mime_encoder) mime_encoder = nullptr;
    decltype(&curl_mime_free) mime_free = nullptr;
    QString error; // why it could not be loaded; empty when it was
};

CurlApi loadCurl()
{
    // On failure error is set and the pointers may be partly null, so callers test error alone.
    CurlApi api;
    // Kept loaded for the rest of the run.
    static QLibrary library(QStringLiteral("curl"), 4);
    if (!library.load()) {
        api.error = QStringLiteral("libcurl could not be loaded: %1").arg(library.errorString());
        return api;
    }
    bool complete = true;
    // resolve returns null for a missing symbol; a single null turns complete false for good.
    const auto bind = [&complete](auto &function, const char *name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
        complete = complete && function != nullptr;
    };
    bind(api.global_init, "curl_global_init");
    bind(api.easy_init, "curl_easy_init");
    bind(api.easy_setopt, "curl_easy_setopt");
    bind(api.easy_perform, "curl_easy_perform");
    bind(api.easy_strerror, "curl_easy_strerror");
    bind(api.easy_cleanup, "curl_easy_cleanup");
    bind(api.slist_append, "curl_slist_append");
    bind(api.slist_free_all, "curl_slist_free_all");
    bind(api.mime_init, "curl_mime_init");
    bind(api.mime_addpart, "curl_mime_addpart");
    bind(api.mime_data, "curl_mime_data");
    bind(api.mime_type, "curl_mime_type");
    bind(api.mime_encoder, "curl_mime_encoder");
    bind(api.mime_free, "curl_mime_free");
    if (!complete) {
        api.error = QStringLiteral("libcurl is too old to send mail (no MIME functions)");
        return api;
    }
    // Runs once per process because Curl() caches this result; its return value is not checked.
    api.global_init(CURL_GLOBAL_DEFAULT);
    return api;
}

const CurlApi &Curl()
{
    // A local static is initialized once even when threads call at the same time; a load failure
    // is cached too, so the library is not tried again in this run.
    static const CurlApi api = loadCurl();
    return api;
}

} // namespace

MailResult SendMail(const ReportMail &mail, const std::atomic_bool *cancel)
{
    MailResult result;
    const CurlApi &api = Curl();
    if (!api.error.isEmpty()) {
        result.error = api.error;
        return result;
    }
    CURL *curl = api.easy_init();
    if (curl == nullptr) {
        result.error = QStringLiteral("libcurl could not start");
        return result;
    }
    // libcurl writes its detailed message here; zeroing it makes an empty first byte mean nothing
    // was written.
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray url = mail.server.url().toUtf8();
    const QByteArray from = '<' + mail.from.toUtf8() + '>';
    const QByteArray to = '<' + mail.to.toUtf8() + '>';
    const QByteArray user = mail.user.toUtf8();
    const QByteArray password = mail.password.toUtf8();
    const QByteArray caFile = g_caFile.toLocal8Bit();
    const QByteArray body = mail.body.toUtf8();

    api.easy_setopt(curl, CURLOPT_URL, url.constData());
    // Restricting to smtp and smtps keeps the handle from using any other protocol.
    api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // STARTTLS or nothing: without it the server never sees the login or the report.
    api.easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // Checks the certificate chain; 2 below also requires the certificate to match the host name.
    api.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        api.easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    api.easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    // Timeouts must not rely on signals, since the window layer runs SendMail on a worker thread.
    api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // No user name means no login at all, and the password is not set.
    if (!user.isEmpty()) {
        api.easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        api.easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    api.easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_slist *recipients = api.slist_append(nullptr, to.constData());
    api.easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    // Progress calls are off unless this is 0; without them cancel never takes effect.
    api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progressCallback);
    api.easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic_bool *>(cancel));

    // Offset in minutes: UTC+2 gives 120 and "+0200"; UTC−5:30 gives −330 and "-0530".
    const int offset = mail.date.offsetFromUtc() / 60;
    const QByteArray date =
        "Date: " +
        QLocale::c().toString(mail.date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
        (offset < 0 ? '-' : '+') +
        QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0') +
        QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0');
    // From and To reuse the bracketed addresses; only the subject is free text and goes through
    // headerValue.
    const QByteArray headerLines[] = {
        date,
        "From: " + from,
        "To: " + to,
        "Subject: " + headerValue(mail.subject),
    };
    curl_slist *headers = nullptr;
    for (const QByteArray &line : headerLines)
        headers = api.slist_append(headers, line.constData());
    // For SMTP, libcurl sends this list as the message's header lines.
    api.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    curl_mime *mime = api.mime_init(curl);
    curl_mimepart *part = api.mime_addpart(mime);
    api.mime_data(part, body.constData(), static_cast<size_t>(body.size()));
    api.mime_type(part, "text/plain; charset=utf-8");
    // Long lines and non-ASCII text travel safely through every relay.
    api.mime_encoder(part, "quoted-printable");
    api.easy_setopt(curl, CURLOPT_MIMEPOST, mime);

    const CURLcode code = api.easy_perform(curl);
    result.ok = code == CURLE_OK;
    // The caller uses this to forget the stored password so it is asked again.
    result.loginRefused = code == CURLE_LOGIN_DENIED;
    result.cancelled = code == CURLE_ABORTED_BY_CALLBACK;
    if (!result.ok)
        result.error =
            QString::fromUtf8(errorText[0] != '\0' ? errorText : api.easy_strerror(code));

    api.mime_free(mime);
    api.slist_free_all(headers);
    api.slist_free_all(recipients);
    api.easy_cleanup(curl);
    return result;
}

void SetMailRunner(MailRunner runner)
{
    g_runner = std::move(runner);
}

MailResult RunMail(const ReportMail &mail)
{
    // An empty runner means sending right here, blocking the calling thread until SendMail ends.
    return g_runner ? g_runner(mail) : SendMail(mail);
}

void SetMailCaFile(const QString &path)
{
    g_caFile = path;
}

SecretStore &KeyringStore()
{
    // One keyring object for the whole run.
    static Keyring keyring;
    return keyring;
}

void SetSecretStore(SecretStore *store)
{
    g_store = store;
    // Memory passwords are dropped so those typed under one store are not seen under another.
    g_memoryPasswords.clear();
}

std::optional<QString> SmtpPassword(const QString &user, const QString &host)
{
    const QString key = passwordKey(user, host);
    // Memory first: it holds passwords typed this run while no keyring worked.
    if (const auto kept = g_memoryPasswords.constFind(key); kept != g_memoryPasswords.constEnd())
        return *kept;
    QString secret;
    bool available = false;
    if (secrets().read(key, &secret, &available))
        return secret;
    // The last argument asks for masked input.
    const std::optional<QString> typed =
        AskText(MainText("ID_SEND_BUG_REPORT"), MainText("ID_SMTP_PASSWORD").arg(user, host),
                QString(), true);
    if (!typed)
        return std::nullopt;
    // With no keyring the write is not even tried; a failed write also falls back to memory.
    if (!available || !secrets().write(key, *typed))
        g_memoryPasswords.insert(key, *typed);
    return typed;
}

void ForgetSmtpPassword(const QString &user, const QString &host)
{
    const QString key = passwordKey(user, host);
    // Both places are cleared so the next SmtpPassword asks the user.
    g_memoryPasswords.remove(key);
    secrets().remove(key);
}
