#pragma once

#include <QString>
#include <QStringList>

// Names of phone-book entries made from what a backend lists (a profile id, a file name): they
// must be safe as keys of the connection settings and unique, because the program finds
// connections by name.

// Trimmed, control characters and "[", "]", "=", ";" replaced by "_"; "_" when nothing is left.
QString CleanEntryName(const QString &raw);

// The names for `raw` (in that order), cleaned; a name that occurs more than once gets " [TAG]"
// with the first 8 hex digits of its item's `tags` entry (a UUID, a hash).
QStringList UniqueEntryNames(const QStringList &raw, const QStringList &tags);

// Phone-book order: by name, ignoring case, as the user's language sorts; equal names by their
// exact text, so the order never depends on the order they were listed in.
bool EntryNameLess(const QString &a, const QString &b);
