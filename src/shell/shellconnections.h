#pragma once

#include <QString>

// What the shell needs from the connection registry and the dialer. The dial-up layer plugs
// in its own implementation; until then the shell runs with an empty list.
class ShellConnections {
public:
    virtual ~ShellConnections() = default;

    // False while the list is being (re)loaded.
    virtual bool listReady() const = 0;
    virtual int count() const = 0;
    virtual QString name(int index) const = 0;
    virtual bool isOnline() const = 0;
    virtual bool isDialing() const = 0;
    // State of one entry, for its picture in the Connect menus.
    virtual bool isEntryOnline(int) const { return false; }
    virtual bool isEntryDialing(int) const { return false; }
    // Opens the dialing window on the connection; it dials at once when so configured.
    virtual void showDialWindow(int index) = 0;
    virtual void hangUp() = 0;
    virtual void cancelDialing() = 0;
    // Leaving the program while online: metering stops and the online period so far is
    // written to the database; the link stays up.
    virtual void stopMeteringAndRecord() = 0;
};

// The list before the dial-up layer exists: nothing to dial, never online.
class NoConnections : public ShellConnections {
public:
    bool listReady() const override { return true; }
    int count() const override { return 0; }
    QString name(int) const override { return {}; }
    bool isOnline() const override { return false; }
    bool isDialing() const override { return false; }
    void showDialWindow(int) override {}
    void hangUp() override {}
    void cancelDialing() override {}
    void stopMeteringAndRecord() override {}
};

// A dial request (command line, second instance, desktop shortcut) is carried out only while
// the list is ready and nobody is online, and only for an index inside the list.
bool acceptDialRequest(const ShellConnections &c, int index);
