/*
 * Decides whether an update information file names a newer release by reading its release date and
 * comparing it with this program's own. UpdateCheck fetches that file in the background and
 * records when a check succeeded. It reports the outcome through the status bar, a question and
 * the finished signal. install() lets the connect sequence start automatic checks through a hook,
 * which the destructor clears.
 */
#include "shell/updatecheck.h"

#include "common/clock.h"
#include "common/endpoints.h"
#include "common/httpfetch.h"
#include "common/identity.h"
#include "common/inifile.h"
#include "common/launch.h"
#include "common/messagebox.h"
#include "connections/connectionhooks.h"
#include "connections/connectiontexts.h"
#include "settings/settings.h"
#include "shell/shelltexts.h"

#include <QRegularExpression>
#include <QUrl>

QDate ParseReleaseDate(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{4})\\.(\\d{1,2})\\.(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return {};
    // A matched but impossible date such as "2007.13.5" yields an invalid QDate.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QDate LatestReleaseDate(const QByteArray &updateFile)
{
    const std::unique_ptr<IniFile> ini = IniFile::fromBytes(updateFile);
    if (!ini->readable())
        return {};
    return ParseReleaseDate(
        ini->readString(QStringLiteral("Wirepenny"), QStringLiteral("Release date")));
}

bool UpdateIsNewer(const QByteArray &updateFile, const QDate &ours)
{
    const QDate latest = LatestReleaseDate(updateFile);
    // When our own date is invalid, no file is ever reported as newer.
    return latest.isValid() && ours.isValid() && latest > ours;
}

UpdateCheck::UpdateCheck(QObject *parent) : QObject(parent), m_fetch(new HttpFetch(this))
{
}

UpdateCheck::~UpdateCheck()
{
    if (m_installed)
        Hooks().checkForUpdate = nullptr;
}

void UpdateCheck::install()
{
    m_installed = true;
    Hooks().checkForUpdate = [this] { check(false); };
}

void UpdateCheck::check(bool manual)
{
    if (m_running)
        return;
    m_running = true;
    const auto status = [](const QString &text) {
        if (Hooks().statusBar)
            Hooks().statusBar(text);
    };
    if (manual)
        status(ConnText("ID_CHECK_FOR_A_NEW_VERSION"));
    const QUrl url(Settings().getString(QStringLiteral("URLVersiuneNoua")));
    m_fetch->get(url, [this, manual, status](const HttpFetch::Result &result) {
        // Cleared before any signal is emitted, so a slot of finished can start the next check.
        m_running = false;
        if (!result.ok) {
            if (manual)
                status(MainText("ID_UPDATE_CHECK_FAILED").arg(result.error));
            emit finished(Outcome::Failed);
            return;
        }
        // Stored only after a successful fetch, even when the file holds no usable date.
        Settings().setDateTime(QStringLiteral("UltimaVerificareVersiuneNoua"), Clock::now());
        if (UpdateIsNewer(result.body, Identity::releaseDate())) {
            emit finished(Outcome::Newer);
            if (AskQuestion(MainText("ID_NEW_VERSION_AVAILABLE"), true))
                OpenDocument(Endpoints::downloadPage(), false);
            return;
        }
        // Shown for automatic checks too, and also when the file names no usable date.
        status(MainText("ID_YOU_HAVE_THE_LATEST_VERSION_INSTALLED"));
        emit finished(Outcome::Latest);
    });
}
