#pragma once

#include <QString>

// Texts of the connection manager, the assignment window and the connection properties, each
// window its own table, in the active language.
QString ManagerText(const char *id);
QString AssignText(const char *id);
QString PropsText(const char *id);
