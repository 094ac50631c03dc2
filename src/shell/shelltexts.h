#pragma once

#include <QString>

// Texts of the main window, its menus and its messages, in the active language.
QString MainText(const char *id);
// A text that goes with a number, in the form that fits it ("1 day", "2 days").
QString MainCount(const char *id, qint64 count);
