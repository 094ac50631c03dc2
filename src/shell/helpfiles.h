#pragma once

#include "common/langtext.h"

#include <QString>
#include <QUrl>

// The help pages: one folder per language under the shared "Help" folder ("en", "ro"), an
// "index.html" in each and a page per part of the program, where every window has a section
// whose anchor is its class name ("tools.html#TTimeSyncForm").

// The folder of the pages in `language`; the English pages when that language has none; empty
// when no pages are installed at all.
QString HelpPagesFolder(Language language);

// The page and section that describe the window class `windowClass` as a file URL; the index
// when no page has a section for it; an empty URL when no pages are installed.
QUrl HelpTopicUrl(const QString &windowClass, Language language);
