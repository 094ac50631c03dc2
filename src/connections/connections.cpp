/*
 * Keeps the list of phone-book connections and the program-wide pointer to it, plus the queries
 * that search that pointer. Reload rebuilds the list from the dial-up service's entries. It first
 * ends any in-use connection that is gone, then carries over the objects still online or dialing.
 * The plug-and-play checks compare the service against the list, call Reload, then fix plan
 * assignments in "WPCon.dat", desktop shortcuts and menus, and show a tray balloon. Every lookup
 * that misses returns the one shared placeholder connection, so callers test IsPlaceholder instead
 * of null.
 */
#include "connections/connections.h"

#include "common/inifile.h"
#include "common/paths.h"
#include "connections/connectionhooks.h"
#include "connections/connectiontexts.h"
#include "connections/shortcuts.h"
#include "tariff/planfile.h"
#include "tariff/tarif.h"

namespace {
const QString kSection = QStringLiteral("Conexiuni");

// The installed list, null until SetConnectionList is called and again after the installed list is
// destroyed.
TConnections *&theList()
{
    static TConnections *list = nullptr;
    return list;
}

// True except while Reload waits for the service's entry list.
bool &listReady()
{
    static bool ready = true;
    return ready;
}

std::function<std::optional<QString>()> &dialWindowSelection()
{
    static std::function<std::optional<QString>()> selection;
    return selection;
}

// Formats "<text>: <entry name>" as a balloon title.
QString titled(const char *id, const QString &name)
{
    return FillFormat(QStringLiteral("%s: %s"), {ConnText(id), name});
}

// Every balloon from this file stays 10 seconds and plays a sound. Nothing is shown when the hook
// is empty.
void balloon(BalloonKind kind, const QString &title, const QStringList &lines)
{
    if (Hooks().balloon)
        Hooks().balloon(kind, title, lines, 10, true);
}

QStringList defaultPlanLines()
{
    return {ConnText("ID_CONN_SET_WITH_DEFAULT_TARIFF_PLAN1"), QString(),
            ConnText("ID_CONN_SET_WITH_DEFAULT_TARIFF_PLAN2"),
            ConnText("ID_CONN_SET_WITH_DEFAULT_TARIFF_PLAN3")};
}

void menusChanged()
{
    if (Hooks().rebuildConnectMenus)
        Hooks().rebuildConnectMenus();
    if (Hooks().refreshAllocatedCost)
        Hooks().refreshAllocatedCost();
}
} // namespace

QString ConnectionAssignmentsPath()
{
    return SettingsFilePath(QStringLiteral("WPCon.dat"));
}

QString AssignedPlanOf(const QString &entryName)
{
    // An empty name returns at once without opening the file, so the placeholder never gets a
    // plan.
    if (entryName.isEmpty())
        return {};
    return IniFile(ConnectionAssignmentsPath()).readNamed(kSection, entryName);
}

TConnections::TConnections() = default;

TConnections::~TConnections()
{
    // Only the installed list clears the pointer, which also uninstalls the registry plans.
    // Destroying any other list leaves the installed one in place.
    if (theList() == this)
        SetConnectionList(nullptr);
}

TConnection &TConnections::Placeholder()
{
    // A single shared object that is returned for every miss. Anything written to it is seen by
    // every later miss.
    static TConnection placeholder;
    return placeholder;
}

TConnection &TConnections::Items(int index)
{
    if (index < 0 || index >= Count())
        return Placeholder();
    return *m_items[size_t(index)];
}

int TConnections::IndexOfName(const QString &name) const
{
    // Searches from the end, so with duplicate names the last one wins. Returns -1 when nothing
    // matches.
    for (int i = Count() - 1; i >= 0; --i) {
        if (m_items[size_t(i)]->EntryName == name)
            return i;
    }
    return -1;
}

TConnection &TConnections::FindByName(const QString &name)
{
    return Items(IndexOfName(name));
}

QStringList TConnections::enumerate() const
{
    DialupService *service = Hooks().service;
    return service ? service->entries() : QStringList();
}

void TConnections::Reload()
{
    auto &hooks = Hooks();
    if (hooks.trayHint)
        hooks.trayHint(FillFormat(QStringLiteral("%s - %s"), {QStringLiteral("Wirepenny"),
                                                              ConnText("ID_LOADING_CONNECTIONS")}));
    // Kept false only around the service call, so dial requests made during the enumeration are
    // ignored.
    listReady() = false;
    const QStringList names = enumerate();
    listReady() = true;
    if (hooks.trayHint)
        hooks.trayHint(QStringLiteral("Wirepenny"));
    if (hooks.hideBalloon)
        hooks.hideBalloon();

    // A connection in use whose entry is gone ends first, while the list still holds it: online,
    // as a lost line (its record, the offline actions); dialing, hung up.
    QStringList gone;
    // The names are gathered first and each one looked up again, so no loop over m_items is
    // running while EndLostLine or the hang-up hook runs.
    for (const auto &c : m_items) {
        if ((c->Online || c->Dialing) && !names.contains(c->EntryName))
            gone.append(c->EntryName);
    }
    for (const QString &name : gone) {
        TConnection &c = FindByName(name);
        if (c.Online)
            c.EndLostLine();
        else if (c.Dialing && hooks.hangUp)
            hooks.hangUp(c, false, -1);
    }

    // Connections in use keep their object; a dial in progress must not lose its handle.
    std::vector<std::unique_ptr<TConnection>> kept;
    // Moving an object out leaves its slot null, and clear() then destroys only the idle
    // connections.
    for (auto &c : m_items) {
        if (c->Online || c->Dialing)
            kept.push_back(std::move(c));
    }
    m_items.clear();
    m_items.reserve(size_t(names.size()));
    for (const QString &name : names) {
        const auto it = std::find_if(kept.begin(), kept.end(),
                                     [&](const auto &c) { return c && c->EntryName == name; });
        if (it != kept.end())
            m_items.push_back(std::move(*it));
        else
            m_items.push_back(std::make_unique<TConnection>(name));
    }
    RefreshDesktopShortcuts(*this);
}

void TConnections::SaveAssignments() const
{
    IniFile ini(ConnectionAssignmentsPath());
    for (const auto &c : m_items)
        ini.writeNamed(kSection, c->EntryName, c->Tariff ? c->Tariff->PlanName() : QString());
    ini.save();
}

void TConnections::CheckPlanAssignments()
{
    const QString d = DefaultPlanName();
    TConnection *fix = nullptr;
    // At most one connection is fixed per call: the first whose plan is not loaded or no longer
    // exists. A connection already on the default name is skipped even when that plan fails to
    // load.
    for (const auto &c : m_items) {
        const QString plan = c->Tariff->PlanName();
        if (c->Tariff->Loaded() && PlanExists(plan))
            continue;
        if (plan == d)
            continue; // the default itself cannot be loaded: no endless reassignment
        fix = c.get();
        break;
    }
    if (!fix)
        return;
    fix->Tariff->AssignPlan(d);
    SaveAssignments();
    const QString title = titled("ID_CONN_UNSET", fix->EntryName);
    // The default plan loaded: a warning telling that the default was set. It also failed: an
    // error balloon.
    if (fix->Tariff->Loaded())
        balloon(BalloonKind::Warning, title, defaultPlanLines());
    else
        balloon(BalloonKind::Error, title,
                {ConnText("ID_CONN_SET_ERROR1"), QString(), ConnText("ID_CONN_SET_ERROR2")});
}

void TConnections::CheckNewOrLostConnections()
{
    const QStringList names = enumerate();
    // Only the counts are compared, so equal counts end the check at once.
    if (names.size() == Count())
        return;
    if (names.size() > Count()) {
        QString added;
        for (const QString &n : names) {
            if (IndexOfName(n) < 0) {
                // Only the first name missing from the list is taken. Its object is looked up
                // again after Reload, which replaced the list.
                added = n;
                break;
            }
        }
        Reload();
        TConnection &c = FindByName(added);
        // The placeholder here means the added name is not in the rebuilt list, and nothing more
        // is done.
        if (c.IsPlaceholder())
            return;
        // An entry created again under an old name finds its plan in "WPCon.dat"; only one
        // without a usable plan gets the default.
        const bool ownPlan = c.Tariff->Loaded() && PlanExists(c.Tariff->PlanName());
        if (!ownPlan)
            c.Tariff->AssignPlan(DefaultPlanName());
        CreateDesktopShortcut(c);
        SaveAssignments();
        menusChanged();
        const QStringList lines =
            ownPlan ? QStringList{FillFormat(QStringLiteral("%s: %s"),
                                             {ConnText("ID_TARIFF_PLAN"), c.Tariff->PlanName()})}
                    : defaultPlanLines();
        if (Hooks().balloon)
            Hooks().balloon(BalloonKind::Info, titled("ID_CONN_FOUND", added), lines, 10, true);
        return;
    }
    QString lost;
    for (const auto &c : m_items) {
        if (!names.contains(c->EntryName)) {
            lost = c->EntryName;
            // The shortcut is deleted while the object still exists, before Reload destroys it.
            // Only the first missing entry is named in the balloon.
            DeleteDesktopShortcut(*c);
            break;
        }
    }
    Reload();
    menusChanged();
    if (!lost.isEmpty())
        balloon(BalloonKind::Warning, titled("ID_CONN_LOST", lost),
                {ConnText("ID_CONN_LOST_ERROR")});
}

void SetConnectionList(TConnections *list)
{
    theList() = list;
    // Installing a list turns the registry plans on, and passing null turns them off.
    InstallRegistryPlans(list != nullptr);
}

TConnections *ConnectionList()
{
    return theList();
}

bool ListReady()
{
    return listReady();
}

namespace {
// Returns the first connection in list order that matches the test. With no list or no match it
// returns the placeholder.
template <typename Pred> TConnection &firstWhere(Pred pred)
{
    TConnections *list = theList();
    if (list) {
        for (int i = 0; i < list->Count(); ++i) {
            if (pred(list->Items(i)))
                return list->Items(i);
        }
    }
    return TConnections::Placeholder();
}
} // namespace

bool IsOnline()
{
    return !firstWhere([](const TConnection &c) { return c.Online; }).IsPlaceholder();
}

bool IsDialing()
{
    return !firstWhere([](const TConnection &c) { return c.Dialing; }).IsPlaceholder();
}

bool IsMetered()
{
    return !MeteredConnection().IsPlaceholder();
}

TConnection &CurrentConnection()
{
    return firstWhere([](const TConnection &c) { return c.Online; });
}

TConnection &MeteredConnection()
{
    // Metered means the connection's plan meter is running, whether or not the connection is
    // online.
    return firstWhere([](const TConnection &c) { return c.Tariff && c.Tariff->Running(); });
}

TConnection &DialTarget()
{
    TConnections *list = theList();
    if (!list)
        return TConnections::Placeholder();
    // The selection is asked only when a selection source is set and no connection is dialing. If
    // it answers nullopt, the search below also finds nothing dialing and returns the placeholder.
    if (dialWindowSelection() && !IsDialing()) {
        if (const auto selected = dialWindowSelection()())
            return list->FindByName(*selected);
    }
    return firstWhere([](const TConnection &c) { return c.Dialing; });
}

void SetDialWindowSelection(std::function<std::optional<QString>()> selection)
{
    dialWindowSelection() = std::move(selection);
}
