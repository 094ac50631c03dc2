/*
 * Checks the help pages shipped under data/Help in the source tree for English and Romanian: both
 * languages hold the same UTF-8 pages, every link is relative and resolves down to its anchor,
 * every window class named in the sources owns exactly one section per language, and HelpTopicUrl
 * finds it or falls back. Small helpers read files, list pages and gather id attributes. Tests
 * point HelpTopicUrl at a data folder through the WIREPENNY_DATA_DIR environment variable and put
 * it back to the source data afterwards.
 */
#include "shell/helpfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// WIREPENNY_SOURCE_DIR must be defined when the test is built.
const QString kSource = QStringLiteral(WIREPENNY_SOURCE_DIR);
const QStringList kLanguages{QStringLiteral("en"), QStringLiteral("ro")};

QString helpFolder(const QString &language)
{
    return kSource + QStringLiteral("/data/Help/") + language;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file yields an empty array, which the link test treats as
    // unresolved.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList pages(const QString &language)
{
    // Sorted by name, so the two languages' lists compare directly.
    return QDir(helpFolder(language))
        .entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

QSet<QString> idsOf(const QByteArray &html)
{
    QSet<QString> ids;
    // Captures each id attribute's value; the set merges repeats within one page.
    static const QRegularExpression id(QStringLiteral("\\bid=\"([^\"]+)\""));
    for (auto it = id.globalMatch(QString::fromUtf8(html)); it.hasNext();)
        ids.insert(it.next().captured(1));
    return ids;
}

// Every window class of the programs: the names our windows carry as object names.
QStringList windowClasses()
{
    QSet<QString> classes;
    // Matches a quoted literal such as "TTimeSyncForm" or "TWirepennyMF": T, a letter, then
    // letters or digits, ending in Form or MF.
    static const QRegularExpression name(QStringLiteral("\"(T[A-Za-z][A-Za-z0-9]*(?:Form|MF))\""));
    // Every .cpp and .h file under src, in all subfolders, is scanned.
    QDirIterator it(kSource + QStringLiteral("/src"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString text = QString::fromUtf8(readAll(it.next()));
        for (auto m = name.globalMatch(text); m.hasNext();)
            classes.insert(m.next().captured(1));
    }
    // Sorting keeps the order of failure reports stable between runs.
    QStringList sorted(classes.begin(), classes.end());
    sorted.sort();
    return sorted;
}

TEST(HelpPages, BothLanguagesHoldTheSamePagesInUtf8)
{
    ASSERT_TRUE(pages(QStringLiteral("en")).contains(QStringLiteral("index.html")));
    EXPECT_EQ(pages(QStringLiteral("en")), pages(QStringLiteral("ro")));
    for (const QString &language : kLanguages) {
        for (const QString &page : pages(language)) {
            const QByteArray html = readAll(helpFolder(language) + QLatin1Char('/') + page);
            // Decoding the whole page sets the decoder's error flag on any invalid UTF-8; the
            // decoded text is thrown away.
            QStringDecoder utf8(QStringDecoder::Utf8);
            (void)QString(utf8(html));
            EXPECT_FALSE(utf8.hasError()) << language.toStdString() << '/' << page.toStdString();
            EXPECT_TRUE(html.contains("<meta charset=\"utf-8\">")) << page.toStdString();
            EXPECT_TRUE(html.contains(QByteArray("<html lang=\"" + language.toUtf8() + "\">")))
                << language.toStdString() << '/' << page.toStdString();
        }
    }
}

TEST(HelpPages, EveryLinkIsRelativeAndResolves)
{
    static const QRegularExpression href(QStringLiteral("\\bhref=\"([^\"]*)\""));
    for (const QString &language : kLanguages) {
        const QString folder = helpFolder(language);
        for (const QString &page : pages(language)) {
            const QString text = QString::fromUtf8(readAll(folder + QLatin1Char('/') + page));
            for (auto it = href.globalMatch(text); it.hasNext();) {
                const QString link = it.next().captured(1);
                const std::string where =
                    language.toStdString() + '/' + page.toStdString() + ": " + link.toStdString();
                const QUrl url(link);
                // A link with a scheme, or one starting with a slash, fails here.
                ASSERT_TRUE(url.isRelative() && !link.startsWith(QLatin1Char('/'))) << where;
                // A fragment-only link such as "#x" has an empty path and points into the same
                // page.
                const QString target = url.path().isEmpty() ? page : url.path();
                const QByteArray html = readAll(folder + QLatin1Char('/') + target);
                ASSERT_FALSE(html.isEmpty()) << where;
                if (url.hasFragment()) {
                    // The anchor must match an id on the target page.
                    EXPECT_TRUE(idsOf(html).contains(url.fragment())) << where;
                }
            }
        }
    }
}

TEST(HelpPages, EveryWindowHasOneSectionInEachLanguage)
{
    const QStringList classes = windowClasses();
    // A sanity floor: the search finds the program's windows, not nothing.
    ASSERT_GT(classes.size(), 30);
    ASSERT_TRUE(classes.contains(QStringLiteral("TTimeSyncForm")));
    qputenv("WIREPENNY_DATA_DIR", QFile::encodeName(kSource + QStringLiteral("/data")));
    for (const QString &language : kLanguages) {
        // Maps each id to its page so an id found on two pages of one language fails.
        QHash<QString, QString> owner; // id -> page
        for (const QString &page : pages(language)) {
            for (const QString &id :
                 idsOf(readAll(helpFolder(language) + QLatin1Char('/') + page))) {
                EXPECT_FALSE(owner.contains(id))
                    << language.toStdString() << ": id " << id.toStdString() << " in "
                    << owner.value(id).toStdString() << " and " << page.toStdString();
                owner.insert(id, page);
            }
        }
        const Language lang =
            language == QLatin1String("ro") ? Language::Romanian : Language::English;
        for (const QString &cls : classes) {
            // Each window class must appear as an id, and HelpTopicUrl must give the owning page's
            // local file with the class as the fragment.
            ASSERT_TRUE(owner.contains(cls)) << language.toStdString() << ": " << cls.toStdString();
            const QUrl url = HelpTopicUrl(cls, lang);
            EXPECT_EQ(url.toLocalFile(),
                      helpFolder(language) + QLatin1Char('/') + owner.value(cls));
            EXPECT_EQ(url.fragment(), cls);
        }
    }
}

TEST(HelpPages, TopicFallsBackToTheIndexAndToEnglish)
{
    qputenv("WIREPENNY_DATA_DIR", QFile::encodeName(kSource + QStringLiteral("/data")));
    // An empty name, an unknown class, a name carrying quotes and one with a parent path all lead
    // to the Romanian index with no fragment.
    for (const QString &unknown : {QString(), QStringLiteral("TNoSuchForm"),
                                   QStringLiteral("contents\" id=\"x"), QStringLiteral("../x")}) {
        const QUrl url = HelpTopicUrl(unknown, Language::Romanian);
        EXPECT_EQ(url.toLocalFile(),
                  helpFolder(QStringLiteral("ro")) + QStringLiteral("/index.html"))
            << unknown.toStdString();
        EXPECT_FALSE(url.hasFragment());
    }

    // Only English installed: the Romanian request gets the English page.
    QTemporaryDir data;
    ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("Help/en"))));
    // The Romanian folder exists but is empty, so the request below falls back to the English
    // tools.html and keeps the fragment.
    ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("Help/ro"))));
    ASSERT_TRUE(QFile::copy(helpFolder(QStringLiteral("en")) + QStringLiteral("/index.html"),
                            data.filePath(QStringLiteral("Help/en/index.html"))));
    ASSERT_TRUE(QFile::copy(helpFolder(QStringLiteral("en")) + QStringLiteral("/tools.html"),
                            data.filePath(QStringLiteral("Help/en/tools.html"))));
    qputenv("WIREPENNY_DATA_DIR", QFile::encodeName(data.path()));
    QUrl url = HelpTopicUrl(QStringLiteral("TTimeSyncForm"), Language::Romanian);
    EXPECT_EQ(url.toLocalFile(), data.filePath(QStringLiteral("Help/en/tools.html")));
    EXPECT_EQ(url.fragment(), QStringLiteral("TTimeSyncForm"));

    // Nothing installed: no URL, so the caller can offer the download.
    QTemporaryDir empty;
    // With no help installed, both calls return empty results.
    qputenv("WIREPENNY_DATA_DIR", QFile::encodeName(empty.path()));
    EXPECT_TRUE(HelpTopicUrl(QStringLiteral("TTimeSyncForm"), Language::English).isEmpty());
    EXPECT_TRUE(HelpPagesFolder(Language::Romanian).isEmpty());
    // Restores the source data folder for any test that runs later.
    qputenv("WIREPENNY_DATA_DIR", QFile::encodeName(kSource + QStringLiteral("/data")));
}

} // namespace
