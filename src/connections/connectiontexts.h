#pragma once

#include <QString>
#include <initializer_list>

// Texts of the dialing window and of the registry and meter that speak through it, in the
// active language.
QString ConnText(const char *id);

// Fills the "%s" and "%d" places of a message in order (the messages are printf-style).
QString FillFormat(QString format, std::initializer_list<QString> values);
