#pragma once

#include <QString>
#include <QStringList>

// A "mailto:" address with a subject and an optional body. Every UTF-8 byte of the subject and
// the body outside the unreserved characters (letters, digits, "-", ".", "_", "~") is
// percent-encoded, so "&", "#", "%", "?" or a line break in a text can neither add nor cut a
// field; each body line ends with "%0D%0A".
QString MailtoUrl(const QString &address, const QString &subject, const QStringList &body = {});

// The system as a mail to the maker names it: distribution name and kernel version.
QString MailSystemText();

// The subject of a mail to the maker: "Wirepenny 1.2.3" + (" " + `kind`, when given) +
// "   OS " + `system`.
QString MakerMailSubject(const QString &kind, const QString &system = MailSystemText());
