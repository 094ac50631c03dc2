/*
 * A scripted ShellConnections for shell tests: the fields set the state the overrides report, and
 * each action appends its text to calls, so a test can check what the shell asked for. Only entry
 * 0 counts as online, and only while online is set; dialStatus returns status only while dialing.
 */
#pragma once

#include "shell/shellconnections.h"

#include <QStringList>

// A connection list whose state the test sets; it records what the shell asks of it.
struct FakeConnections : ShellConnections {
    bool online = false;
    bool dialing = false;
    bool ready = true;
    // Four names give count() 4; name() uses value(), so an index outside the list returns an
    // empty string.
    QStringList names{QStringLiteral("Demo ISP"), QStringLiteral("Backup ISP"),
                      QStringLiteral("Work"), QStringLiteral("Night")};
    QString status; // the dial's progress line
    QStringList calls;

    bool listReady() const override { return ready; }
    int count() const override { return int(names.size()); }
    QString name(int i) const override { return names.value(i); }
    bool isOnline() const override { return online; }
    bool isDialing() const override { return dialing; }
    bool isEntryOnline(int i) const override { return online && i == 0; }
    void showDialWindow(int i) override { calls << QStringLiteral("dial %1").arg(i); }
    void hangUp() override { calls << QStringLiteral("hangUp"); }
    void cancelDialing() override { calls << QStringLiteral("cancel"); }
    QString dialStatus() const override { return dialing ? status : QString(); }
    void stopMeteringAndRecord() override { calls << QStringLiteral("record"); }
};
