#pragma once

#include "connections/connection.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The connections of the phone book, in the service's order; the index of a connection is the
// number carried by the Connect menus, dial requests and desktop shortcuts. Each connection owns
// its plan meter, loaded with the plan assigned to it in "WPCon.dat".
class TConnections {
public:
    TConnections();
    ~TConnections();
    TConnections(const TConnections &) = delete;
    TConnections &operator=(const TConnections &) = delete;

    int Count() const { return int(m_items.size()); }
    // The placeholder connection for an index outside the list.
    TConnection &Items(int index);
    // Exact, case-sensitive; the last match; else the placeholder connection.
    TConnection &FindByName(const QString &name);
    int IndexOfName(const QString &name) const;

    // Rebuilds the list from the phone book. Connections online or being dialed keep their
    // object and all their state.
    void Reload();
    // Every connection's plan name into "WPCon.dat"; errors are ignored.
    void SaveAssignments() const;

    // Plug-and-play checks: a connection without a usable plan gets the default one (one per
    // run); a new phone-book entry gets the default plan and a desktop shortcut, a deleted one
    // loses its shortcut.
    void CheckPlanAssignments();
    void CheckNewOrLostConnections();

    static TConnection &Placeholder();

private:
    QStringList enumerate() const;

    std::vector<std::unique_ptr<TConnection>> m_items;
};

// The plan assigned to an entry in "WPCon.dat", empty when none.
QString AssignedPlanOf(const QString &entryName);
QString ConnectionAssignmentsPath(); // "WPCon.dat" by the per-user rule

// The one list of the program, installed by the dialing window when it creates it. It also
// becomes what the statistics and the invoicing calendar ask about plans and the live connection.
void SetConnectionList(TConnections *list);
void InstallRegistryPlans(bool installed);
TConnections *ConnectionList();
// False while Reload runs; dial requests are ignored meanwhile.
bool ListReady();

// Shared queries; before the list exists they answer false or the placeholder connection.
bool IsOnline();
bool IsDialing();
bool IsMetered();
TConnection &CurrentConnection();
TConnection &MeteredConnection();
// While the dialing window is visible and nothing dials: the connection selected in it;
// otherwise the first one dialing; otherwise the placeholder connection.
TConnection &DialTarget();
// The dialing window tells which entry is selected while it is visible (nullopt when hidden).
void SetDialWindowSelection(std::function<std::optional<QString>()> selection);
