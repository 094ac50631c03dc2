#pragma once

#include <QString>

// Texts of the main window, its menus and its messages, in the active language.
QString MainText(const char *id);
