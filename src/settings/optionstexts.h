#pragma once

#include <QString>

// Captions and messages of the Options window and its period dialog, by identifier (the
// control's object name for captions).
QString OptionsText(const char *id);
QString OptionsText(const QString &id);
