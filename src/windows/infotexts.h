#pragma once

#include <QString>

// Texts of the What's New and About windows in the active language.
QString WhatsNewText(const char *id);
QString AboutText(const char *id);
