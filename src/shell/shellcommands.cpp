/*
 * Creates the program's commands as QActions looked up by name, the menu bar and three popup menus
 * that share those actions, and keeps their captions, checks and enabled state current. Every
 * action starts disabled; it becomes usable once setHandler gives it a handler, setEnabledRule may
 * narrow it further, and updateStates recomputes all of this when a menu is about to show and
 * after each handler, rule or connection list change. Connect submenus, one in File and one in
 * each of the main and tray popups, are filled from ShellConnections by rebuildConnectMenus and
 * report choices through onConnectChosen. The three graph actions are exclusive and report through
 * onGraphModeChosen. retranslate sets every caption from MainText and runs again on each language
 * change.
 */
#include "shell/shellcommands.h"

#include "common/langtext.h"
#include "shell/displayrules.h"
#include "shell/shellconnections.h"
#include "shell/shellpictures.h"
#include "shell/shelltexts.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {
// Commands that only translate their caption from the table under their own name.
const char *const kPlain[] = {
    "acDeconectare",  "acMinimizare",  "acManagerConexiuni", "acManagerTarife",
    "acIesire",       "acDB",          "acStatistica",       "acProgramePornireOnline",
    "acOptiuni",      "acLangEnglish", "acLangRomana",       "acSincronizare",
    "acEditorTarife", "acReminder",    "acAjutor",           "acCeEsteNou",
    "acUpdate",       "acScrieBug",    "acScrieFeature",     "acDespre",
    "acPrimaPornire", "popShow"};
// The index in this table is the graph mode number used by onGraphModeChosen, setGraphMode and
// graphMode.
const char *const kGraph[] = {"popGraphBoth", "popGraphSend", "popGraphReceive"};
} // namespace

ShellCommands::ShellCommands(QWidget *mainWindow, QMenuBar *menuBar, ShellConnections &connections)
    : QObject(mainWindow), m_window(mainWindow), m_menuBar(menuBar), m_connections(connections)
{
    add("acDeconectare");
    add("acMinimizare", QKeySequence(Qt::Key_Escape));
    add("acManagerConexiuni");
    add("acManagerTarife");
    add("acPrimaPornire");
    add("acIesire", QKeySequence(Qt::ALT | Qt::Key_X));
    add("acOS");
    add("acDB", QKeySequence(Qt::CTRL | Qt::Key_D));
    add("acStatistica", QKeySequence(Qt::CTRL | Qt::Key_S));
    add("acProgramePornireOnline");
    add("acOptiuni", QKeySequence(Qt::CTRL | Qt::Key_O));
    add("acLangEnglish")->setCheckable(true);
    add("acLangRomana")->setCheckable(true);
    // The group keeps at most one language checked; retranslate checks the one for the current
    // language.
    auto *langGroup = new QActionGroup(this);
    langGroup->addAction(action("acLangEnglish"));
    langGroup->addAction(action("acLangRomana"));
    add("acSincronizare");
    add("acEditorTarife");
    add("acReminder");
    add("acAjutor", QKeySequence(Qt::Key_F1));
    add("acCeEsteNou");
    add("acUpdate");
    add("acScrieBug");
    add("acScrieFeature");
    add("acDespre");
    add("popShow");
    m_graphGroup = new QActionGroup(this);
    for (int i = 0; i < 3; ++i) {
        QAction *a = add(kGraph[i]);
        a->setCheckable(true);
        m_graphGroup->addAction(a);
        // i is captured by value, so each action reports its own mode.
        connect(a, &QAction::triggered, this, [this, i] {
            if (onGraphModeChosen)
                onGraphModeChosen(i);
        });
    }
    // Mode 0 is checked at start.
    action(kGraph[0])->setChecked(true);

    // Shortcuts work in the main window whether or not a menu is open.
    for (QAction *a : std::as_const(m_actions))
        if (!a->shortcut().isEmpty())
            m_window->addAction(a);

    // Menu bar: File, View, Tools, Help.
    QMenu *file = m_menuBar->addMenu(QString());
    QMenu *view = m_menuBar->addMenu(QString());
    QMenu *tools = m_menuBar->addMenu(QString());
    QMenu *help = m_menuBar->addMenu(QString());
    file->setObjectName(QStringLiteral("mnuProgram"));
    view->setObjectName(QStringLiteral("mnuVizualizare"));
    tools->setObjectName(QStringLiteral("mnuUtilitare"));
    help->setObjectName(QStringLiteral("mnuAjutor"));
    // The order matches the title keys in retranslate.
    m_topMenus = {file, view, tools, help};

    // First entry of File; its title comes from retranslate and its entries from
    // rebuildConnectMenus.
    m_connectMenus.append(file->addMenu(QString()));
    file->addAction(action("acDeconectare"));
    file->addAction(action("acMinimizare"));
    file->addSeparator();
    file->addAction(action("acManagerConexiuni"));
    file->addAction(action("acManagerTarife"));
    file->addAction(action("acPrimaPornire"));
    file->addSeparator();
    file->addAction(action("acIesire"));

    // The same QAction objects go into several menus, so enabling or checking one updates every
    // menu that shows it.
    const auto fillView = [this](QMenu *m) {
        m->addAction(action("acOS"));
        m->addAction(action("acDB"));
        m->addAction(action("acStatistica"));
        m->addAction(action("acProgramePornireOnline"));
        m->addAction(action("acOptiuni"));
        QMenu *lang = m->addMenu(QString());
        lang->addAction(action("acLangEnglish"));
        lang->addAction(action("acLangRomana"));
        // Recorded so retranslate can title every copy of View and Language.
        m_viewMenus.append(m);
        m_languageMenus.append(lang);
    };
    const auto fillTools = [this](QMenu *m) {
        m->addAction(action("acSincronizare"));
        m->addAction(action("acEditorTarife"));
        m->addAction(action("acReminder"));
        m_toolsMenus.append(m);
    };
    fillView(view);
    fillTools(tools);

    help->addAction(action("acAjutor"));
    help->addAction(action("acCeEsteNou"));
    help->addAction(action("acUpdate"));
    m_writeMenu = help->addMenu(QString());
    m_writeMenu->addAction(action("acScrieBug"));
    m_writeMenu->addAction(action("acScrieFeature"));
    help->addSeparator();
    help->addAction(action("acDespre"));

    // Parented to the main window, so they are deleted with it.
    m_mainPopup = new QMenu(m_window);
    m_mainPopup->setObjectName(QStringLiteral("MainPopup"));
    // Only the tray popup gets popShow.
    fillPopup(m_mainPopup, false);
    m_trayPopup = new QMenu(m_window);
    m_trayPopup->setObjectName(QStringLiteral("TrayPopup"));
    fillPopup(m_trayPopup, true);
    m_graphPopup = new QMenu(m_window);
    m_graphPopup->setObjectName(QStringLiteral("GraphPopup"));
    // The graph popup has no aboutToShow refresh: its actions are enabled unconditionally in
    // updateStates.
    for (const char *g : kGraph)
        m_graphPopup->addAction(action(g));

    // A menu refresh is a full one (quick false), so rules that look at the disk run too.
    const auto refresh = [this] { updateStates(); };
    for (QMenu *m : {file, view, tools, help, m_mainPopup, m_trayPopup})
        connect(m, &QMenu::aboutToShow, this, refresh);

    connect(&LanguageSwitch::instance(), &LanguageSwitch::changed, this, [this] { retranslate(); });
    retranslate();
    rebuildConnectMenus();
    updateStates();
}

QAction *ShellCommands::add(const char *name, const QKeySequence &shortcut)
{
    auto *a = new QAction(this);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(shortcut);
    // Window-wide shortcuts fire only for actions added to that window, which the constructor does
    // for each action with a shortcut.
    a->setShortcutContext(Qt::WindowShortcut);
    // Stays disabled until a handler exists and updateStates runs.
    a->setEnabled(false);
    const QByteArray key(name);
    // The handler is looked up at trigger time, so one set or replaced later takes effect without
    // reconnecting; a name with no handler does nothing.
    connect(a, &QAction::triggered, this, [this, key] {
        if (const auto handler = m_handlers.value(key))
            handler();
    });
    m_actions.insert(key, a);
    return a;
}

QAction *ShellCommands::action(const char *name) const
{
    // Null for a name never added; every caller here passes a name added in the constructor.
    return m_actions.value(QByteArray(name));
}

void ShellCommands::setHandler(const char *name, std::function<void()> handler)
{
    // Replaces any earlier handler of the same name.
    m_handlers.insert(QByteArray(name), std::move(handler));
    updateStates();
}

void ShellCommands::setEnabledRule(const char *name, std::function<bool()> rule, bool looksAtDisk)
{
    // looksAtDisk marks rules that quick updates skip, reusing their last result.
    m_rules.insert(QByteArray(name), Rule{std::move(rule), looksAtDisk});
    updateStates();
}

void ShellCommands::fillPopup(QMenu *menu, bool withShow)
{
    // Each popup gets its own connect submenu, recorded so rebuildConnectMenus fills it and
    // retranslate titles it.
    m_connectMenus.append(menu->addMenu(QString()));
    menu->addAction(action("acDeconectare"));
    if (withShow)
        menu->addAction(action("popShow"));
    menu->addAction(action("acMinimizare"));
    menu->addSeparator();
    QMenu *view = menu->addMenu(QString());
    QMenu *tools = menu->addMenu(QString());
    // View and Tools of the popups carry the same entries as the menu bar.
    m_viewMenus.append(view);
    m_toolsMenus.append(tools);
    view->addAction(action("acOS"));
    view->addAction(action("acDB"));
    view->addAction(action("acStatistica"));
    view->addAction(action("acProgramePornireOnline"));
    view->addAction(action("acOptiuni"));
    QMenu *lang = view->addMenu(QString());
    lang->addAction(action("acLangEnglish"));
    lang->addAction(action("acLangRomana"));
    m_languageMenus.append(lang);
    tools->addAction(action("acSincronizare"));
    tools->addAction(action("acEditorTarife"));
    tools->addAction(action("acReminder"));
    menu->addSeparator();
    menu->addAction(action("acManagerConexiuni"));
    menu->addAction(action("acManagerTarife"));
    menu->addSeparator();
    menu->addAction(action("acIesire"));
}

void ShellCommands::rebuildConnectMenus()
{
    // While the list is not ready n is 0 and the submenus are left empty.
    const int n = m_connections.listReady() ? m_connections.count() : 0;
    for (QMenu *menu : std::as_const(m_connectMenus)) {
        // clear() deletes the entries this menu owns, and with them their triggered connections.
        menu->clear();
        for (int i = 0; i < n; ++i) {
            QAction *entry = menu->addAction(m_connections.name(i));
            // The connection index, read back by updateStates to pick each entry's icon.
            entry->setData(i);
            connect(entry, &QAction::triggered, this, [this, i] {
                if (onConnectChosen)
                    onConnectChosen(i);
            });
        }
    }
    updateStates();
}

void ShellCommands::updateStates(bool quick)
{
    // An action is enabled only with a handler, a passing rule when one exists, and the extra
    // checks for Disconnect and Minimize below.
    const bool online = m_connections.isOnline();
    const bool dialing = m_connections.isDialing();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const QByteArray &name = it.key();
        if (name.startsWith("popGraph"))
            continue;
        bool enabled = m_handlers.contains(name);
        if (const auto rule = m_rules.find(name); rule != m_rules.end()) {
            // With quick set, disk rules keep their stored last value; every other rule is tested
            // again and its result stored.
            if (!quick || !rule->looksAtDisk)
                rule->last = rule->test();
            enabled = enabled && rule->last;
        }
        // Example: handler set and rule true, but no connection online or dialing, so Disconnect
        // stays disabled.
        if (name == "acDeconectare")
            enabled = enabled && (online || dialing);
        else if (name == "acMinimizare")
            enabled = enabled && m_window->isVisible();
        it.value()->setEnabled(enabled);
    }
    for (const char *g : kGraph)
        action(g)->setEnabled(true);
    const int n = m_connections.listReady() ? m_connections.count() : 0;
    for (QMenu *menu : std::as_const(m_connectMenus)) {
        // Disabled when there are no connections or no onConnectChosen to report to.
        menu->setEnabled(n > 0 && bool(onConnectChosen));
        const QList<QAction *> entries = menu->actions();
        for (QAction *entry : entries) {
            const int i = entry->data().toInt();
            const int image =
                connectEntryImage(m_connections.isEntryOnline(i), m_connections.isEntryDialing(i));
            // The icon is only replaced when the image number changes; the null-icon test covers a
            // first pass whose number happens to equal the unset property's 0.
            if (entry->property("image").toInt() != image || entry->icon().isNull()) {
                entry->setProperty("image", image);
                entry->setIcon(ShellPictures::icon(image));
            }
        }
    }
}

void ShellCommands::setGraphMode(int mode)
{
    // The mode is clamped: 5 selects 2, −1 selects 0.
    if (QAction *a = action(kGraph[qBound(0, mode, 2)]))
        a->setChecked(true);
}

int ShellCommands::graphMode() const
{
    // The group allows one checked action; with none checked the result is 0.
    for (int i = 0; i < 3; ++i)
        if (action(kGraph[i])->isChecked())
            return i;
    return 0;
}

void ShellCommands::setOnlineStatusVisible(bool visible)
{
    // Stored so retranslate can restore the right caption.
    m_onlineStatusVisible = visible;
    action("acOS")->setText(MainText(visible ? "ID_HIDE_ONLINE_STATUS" : "ID_SHOW_ONLINE_STATUS"));
}

void ShellCommands::retranslate()
{
    // Each of these actions' captions is keyed by its own name.
    for (const char *name : kPlain)
        action(name)->setText(MainText(name));
    for (const char *name : kGraph)
        action(name)->setText(MainText(name));
    setOnlineStatusVisible(m_onlineStatusVisible);
    const char *top[] = {"ID_MENU_PROGRAM", "ID_MENU_VIEW", "ID_MENU_TOOLS", "ID_MENU_HELP"};
    for (int i = 0; i < 4; ++i)
        m_topMenus[i]->setTitle(MainText(top[i]));
    for (QMenu *m : std::as_const(m_connectMenus))
        m->setTitle(MainText("acConectare"));
    for (QMenu *m : std::as_const(m_viewMenus))
        m->setTitle(MainText("ID_MENU_VIEW"));
    for (QMenu *m : std::as_const(m_toolsMenus))
        m->setTitle(MainText("ID_MENU_TOOLS"));
    for (QMenu *m : std::as_const(m_languageMenus))
        m->setTitle(MainText("ID_MENU_LANGUAGE"));
    m_writeMenu->setTitle(MainText("ID_MENU_WRITE"));
    // setChecked emits toggled, not triggered, so no language handler runs here; the group
    // unchecks the other language.
    const bool romana = LanguageSwitch::current() == Language::Romanian;
    action(romana ? "acLangRomana" : "acLangEnglish")->setChecked(true);
}
