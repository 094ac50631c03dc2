#pragma once

#include <QString>

// Texts of the tariff plan editor, in the active language.
QString EditorText(const char *id);
