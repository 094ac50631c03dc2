#pragma once

#include <QString>

// Messages of the connection database, by identifier, in the active language.
QString DbText(const char *id);
