/*
 * Tests MailtoUrl and MakerMailSubject. MailtoUrl percent-encodes every byte outside the
 * unreserved set, including the UTF-8 bytes of non-ASCII letters. It ends each body line with
 * %0D%0A and leaves out the Body field when the body list is empty. MakerMailSubject joins the
 * version, the kind and the system text.
 */
#include "common/identity.h"
#include "common/mailto.h"

#include <gtest/gtest.h>

TEST(Mailto, EveryByteOutsideTheUnreservedSetIsEncoded)
{
    struct Case {
        QString subject;
        QStringList body;
        const char *expected;
    };
    const Case cases[] = {
        // The classic subject: only blanks to encode.
        {QStringLiteral("Wirepenny 5.8.7 Bug   OS 5.1.2600 Service Pack 2"),
         {},
         "mailto:support@example.org?Subject="
         "Wirepenny%205.8.7%20Bug%20%20%20OS%205.1.2600%20Service%20Pack%202"},
        // Characters that would add, cut or end a field.
        {QStringLiteral("a&Body=x#y%z?w"),
         {},
         "mailto:support@example.org?Subject=a%26Body%3Dx%23y%25z%3Fw"},
        {QStringLiteral("ăî"), {}, "mailto:support@example.org?Subject=%C4%83%C3%AE"},
        // A line break inside a body line stays inside the body.
        {QStringLiteral("s"),
         {QStringLiteral("one\r\nCc: x@y"), QStringLiteral("two & three")},
         "mailto:support@example.org?Subject=s&Body=one%0D%0ACc%3A%20x%40y%0D%0A"
         "two%20%26%20three%0D%0A"},
    };
    // The expected URLs are pure ASCII, so reading them as Latin-1 gives the exact characters.
    for (const Case &c : cases)
        EXPECT_EQ(MailtoUrl(QStringLiteral("support@example.org"), c.subject, c.body),
                  QString::fromLatin1(c.expected))
            << c.subject.toStdString();
}

TEST(Mailto, MakerSubjectNamesVersionKindAndSystem)
{
    const QString version = Identity::versionString();
    EXPECT_EQ(MakerMailSubject(QStringLiteral("Bug"), QStringLiteral("Debian 12 6.1.0")),
              version + QStringLiteral(" Bug   OS Debian 12 6.1.0"));
    // With an empty kind, the single blank before the kind is dropped, leaving exactly three
    // blanks before "OS".
    EXPECT_EQ(MakerMailSubject(QString(), QStringLiteral("X")),
              version + QStringLiteral("   OS X"));
    // Only checks that the system description is not blank; its exact text depends on the host.
    EXPECT_FALSE(MailSystemText().trimmed().isEmpty());
}
