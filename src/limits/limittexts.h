#pragma once

#include <QString>

// Texts of the limit rules, the countdown and the allowance windows, by identifier.
QString LimitText(const char *id);
