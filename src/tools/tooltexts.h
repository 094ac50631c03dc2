#pragma once

#include <QString>

// Texts of the connection-time tools by identifier: the clock synchronizer (its window and its
// automatic mode, which speaks in the main window's status line).
QString ClockText(const char *id);
// A counted text of the clock synchronizer in the form `count` needs ("1 reply", "2 replies");
// its "%1" placeholders are left for the caller.
QString ClockCount(const char *id, qint64 count);
// The programs launched on connect: their list window and properties dialog.
QString ProgramsText(const char *id);
// Reminders: their list window, properties dialog and event window.
QString ReminderText(const char *id);
// The IP information window.
QString IpText(const char *id);
