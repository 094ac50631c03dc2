#include "shell/helpfiles.h"

#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
QString languageFolder(Language language)
{
    return Paths::helpFolder() + QLatin1Char('/') +
           (language == Language::Romanian ? QStringLiteral("ro") : QStringLiteral("en"));
}

bool hasIndex(const QString &folder)
{
    return QFileInfo(folder + QStringLiteral("/index.html")).isFile();
}

// The page of `folder` holding an element with id `anchor`; empty when none does.
QString pageWithAnchor(const QString &folder, const QString &anchor)
{
    const QByteArray needle = "id=\"" + anchor.toUtf8() + '"';
    const QStringList pages =
        QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    for (const QString &page : pages) {
        QFile file(folder + QLatin1Char('/') + page);
        // Our pages are small; a page that is not keeps the reading bounded.
        if (file.open(QIODevice::ReadOnly) && file.read(1024 * 1024).contains(needle))
            return page;
    }
    return {};
}
} // namespace

QString HelpPagesFolder(Language language)
{
    const QString wanted = languageFolder(language);
    if (hasIndex(wanted))
        return wanted;
    const QString english = languageFolder(Language::English);
    return hasIndex(english) ? english : QString();
}

QUrl HelpTopicUrl(const QString &windowClass, Language language)
{
    const QString folder = HelpPagesFolder(language);
    if (folder.isEmpty())
        return {};
    // Class names are letters and digits; anything else finds no section.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    if (plain.match(windowClass).hasMatch()) {
        const QString page = pageWithAnchor(folder, windowClass);
        if (!page.isEmpty()) {
            QUrl url = QUrl::fromLocalFile(folder + QLatin1Char('/') + page);
            url.setFragment(windowClass);
            return url;
        }
    }
    return QUrl::fromLocalFile(folder + QStringLiteral("/index.html"));
}
