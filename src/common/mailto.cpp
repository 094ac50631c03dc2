/*
 * Builds mailto URLs for messages to the maker, along with the system and subject texts that go in
 * them.
 */
#include "common/mailto.h"

#include "common/identity.h"

#include <QSysInfo>
#include <QUrl>

namespace {

QString encoded(const QString &text)
{
    // With no extra characters kept, toPercentEncoding leaves only the unreserved set.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QString MailtoUrl(const QString &address, const QString &subject, const QStringList &body)
{
    // The address keeps "@" unencoded; every other character outside the unreserved set is
    // encoded, as in the other fields.
    QString url = QStringLiteral("mailto:") +
                  QString::fromLatin1(QUrl::toPercentEncoding(address, QByteArrayLiteral("@"))) +
                  QStringLiteral("?Subject=") + encoded(subject);
    // An empty body adds no Body field; each line, the last included, ends in an encoded CRLF, so
    // ["a","b"] gives "&Body=a%0D%0Ab%0D%0A".
    if (!body.isEmpty()) {
        url += QStringLiteral("&Body=");
        for (const QString &line : body)
            url += encoded(line) + QStringLiteral("%0D%0A");
    }
    return url;
}

QString MailSystemText()
{
    return QSysInfo::prettyProductName() + QLatin1Char(' ') + QSysInfo::kernelVersion();
}

QString MakerMailSubject(const QString &kind, const QString &system)
{
    QString subject = Identity::versionString();
    // An empty kind adds nothing, not even the space.
    if (!kind.isEmpty())
        subject += QLatin1Char(' ') + kind;
    return subject + QStringLiteral("   OS ") + system;
}
