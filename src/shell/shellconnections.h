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
    // While dialing: the latest line of the dial's progress; empty when there is none.
    virtual QString dialStatus() const { return {}; }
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

// Forwards to the list in force: none until the dial-up layer is created, then that layer.
class ForwardConnections : public ShellConnections {
public:
    void setTarget(ShellConnections *target) { m_target = target ? target : &m_none; }
    ShellConnections *target() const { return m_target; }
    bool listReady() const override { return m_target->listReady(); }
    int count() const override { return m_target->count(); }
    QString name(int i) const override { return m_target->name(i); }
    bool isOnline() const override { return m_target->isOnline(); }
    bool isDialing() const override { return m_target->isDialing(); }
    bool isEntryOnline(int i) const override { return m_target->isEntryOnline(i); }
    bool isEntryDialing(int i) const override { return m_target->isEntryDialing(i); }
    void showDialWindow(int i) override { m_target->showDialWindow(i); }
    void hangUp() override { m_target->hangUp(); }
    void cancelDialing() override { m_target->cancelDialing(); }
    QString dialStatus() const override { return m_target->dialStatus(); }
    void stopMeteringAndRecord() override { m_target->stopMeteringAndRecord(); }

private:
    NoConnections m_none;
    ShellConnections *m_target = &m_none;
};

// A dial request (command line, second instance, desktop shortcut) is carried out only while
// the list is ready and nobody is online, and only for an index inside the list.
bool acceptDialRequest(const ShellConnections &c, int index);
