#pragma once

#include <functional>

class ShellConnections;

// The close query of the main window: every attempt to close it comes here.
class ExitRules {
public:
    enum class Outcome {
        Minimize,       // plain close (Alt+F4, window manager): hide to the tray instead
        RefusedDialing, // a dial is under way
        Refused,        // the user answered No
        Close,          // the program ends
    };

    explicit ExitRules(ShellConnections &connections) : m_connections(connections) {}

    // Steps run when the close goes ahead: close the database, save the options.
    std::function<void()> closeDatabase;
    std::function<void()> saveOptions;

    bool exitRequested() const { return m_exitRequested; }
    bool systemEnding() const { return m_systemEnding; }
    // The Exit command.
    void requestExit() { m_exitRequested = true; }
    // The session ends (logout, shutdown, SIGTERM): no questions, a dial is cancelled, an online
    // link is hung up.
    void requestSystemEnd()
    {
        m_exitRequested = true;
        m_systemEnding = true;
    }

    // Decides and, when the close goes ahead, carries out the closing steps.
    Outcome closeQuery();

private:
    void refuse();
    void finish();

    ShellConnections &m_connections;
    bool m_exitRequested = false;
    bool m_systemEnding = false;
};
