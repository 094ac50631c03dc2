#pragma once

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QWidget;
class ShellConnections;

// The command set of the main window, shared by the menu bar, the main popup and the tray
// popup. A command runs its handler; a command whose window has not been built has no handler
// and stays disabled.
class ShellCommands : public QObject {
    Q_OBJECT
public:
    ShellCommands(QWidget *mainWindow, QMenuBar *menuBar, ShellConnections &connections);

    // Actions by object name ("acIesire", "popShow", ...).
    QAction *action(const char *name) const;
    QMenu *mainPopup() const { return m_mainPopup; }
    QMenu *trayPopup() const { return m_trayPopup; }
    QMenu *graphPopup() const { return m_graphPopup; }
    QList<QMenu *> connectMenus() const { return m_connectMenus; }

    void setHandler(const char *name, std::function<void()> handler);
    // Extra condition on top of "has a handler" (e.g. Exit while the clock is being set). A rule
    // that looks at the disk is asked only by full updates.
    void setEnabledRule(const char *name, std::function<bool()> rule, bool looksAtDisk = false);
    // Connect entries: chosen entry i.
    std::function<void(int)> onConnectChosen;
    // Graph popup: chosen mode 0..2.
    std::function<void(int)> onGraphModeChosen;

    // Rebuilds the three Connect sub-menus from the connection list.
    void rebuildConnectMenus();
    // Enabled states and entry images, run on menu opening and connection changes, and every
    // display tick while the window shows (its shortcuts need them): those are quick updates,
    // where rules that look at the disk keep their last answer.
    void updateStates(bool quick = false);
    void setGraphMode(int mode);
    int graphMode() const;
    void setOnlineStatusVisible(bool visible);

private:
    QAction *add(const char *name, const QKeySequence &shortcut = {});
    void retranslate();
    void fillPopup(QMenu *menu, bool withShow);

    QWidget *m_window;
    QMenuBar *m_menuBar;
    ShellConnections &m_connections;
    QHash<QByteArray, QAction *> m_actions;
    QHash<QByteArray, std::function<void()>> m_handlers;
    struct Rule {
        std::function<bool()> test;
        bool looksAtDisk = false;
        bool last = true;
    };
    QHash<QByteArray, Rule> m_rules;
    QList<QMenu *> m_connectMenus;
    QList<QMenu *> m_topMenus;
    QList<QMenu *> m_viewMenus;
    QList<QMenu *> m_toolsMenus;
    QList<QMenu *> m_languageMenus;
    QMenu *m_writeMenu = nullptr;
    QMenu *m_mainPopup = nullptr;
    QMenu *m_trayPopup = nullptr;
    QMenu *m_graphPopup = nullptr;
    QActionGroup *m_graphGroup = nullptr;
    bool m_onlineStatusVisible = false;
};
