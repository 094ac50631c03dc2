/*
 * Carries out renames and deletions of phone-book entries through the service held in Hooks(), and
 * reads and applies the connection manager's plans and desktop launchers. Each entry change first
 * checks that the backend supports it and that the entry is neither online nor being dialed, then
 * asks the service, and only after the service agrees brings the global connection list, its saved
 * assignments and the connect menus into step.
 */
#include "connections/entryops.h"

#include "common/clock.h"
#include "connections/connection.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "connections/shortcuts.h"
#include "dialup/dialupservice.h"
#include "tariff/tarif.h"

bool EntryInUse(const QString &name)
{
    // The program's own list is checked first; the placeholder it returns for an unknown name
    // never counts as in use.
    if (TConnections *list = ConnectionList()) {
        const TConnection &c = list->FindByName(name);
        if (!c.IsPlaceholder() && (c.Online || c.Dialing))
            return true;
    }
    // Dialed by another program: the service still lists it as active.
    if (DialupService *service = Hooks().service)
        for (const ActiveConnection &a : service->activeConnections())
            if (a.entryName == name)
                return true;
    return false;
}

EntryChange RenameEntry(const QString &oldName, const QString &newName)
{
    DialupService *service = Hooks().service;
    if (!service || !service->canRenameEntries())
        return EntryChange::Unsupported;
    // This runs before EntryInUse, so renaming to the same name returns Done at once, even for an
    // entry that is online.
    if (newName == oldName)
        return EntryChange::Done;
    if (EntryInUse(oldName))
        return EntryChange::InUse;
    if (!service->validateNewName(newName))
        return EntryChange::InvalidName;
    if (!service->renameEntry(oldName, newName))
        return EntryChange::Refused;
    if (TConnections *list = ConnectionList()) {
        TConnection &c = list->FindByName(oldName);
        if (!c.IsPlaceholder()) {
            // The launcher is removed under the old name and made again under the new one, so
            // these steps must stay on either side of the name change.
            const bool launcher = HasDesktopShortcut(c);
            if (launcher)
                DeleteDesktopShortcut(c);
            c.EntryName = newName;
            if (launcher)
                CreateDesktopShortcut(c);
            list->SaveAssignments();
        }
        // The phone book again: its order may follow the names.
        list->Reload();
    }
    if (Hooks().rebuildConnectMenus)
        Hooks().rebuildConnectMenus();
    return EntryChange::Done;
}

EntryChange DeleteEntry(const QString &name)
{
    DialupService *service = Hooks().service;
    if (!service || !service->canDeleteEntries())
        return EntryChange::Unsupported;
    if (EntryInUse(name))
        return EntryChange::InUse;
    // An entry already gone from the phone book is not ours to delete again.
    if (!service->entries().contains(name))
        return EntryChange::Refused;
    if (!service->deleteEntry(name))
        return EntryChange::Refused;
    if (TConnections *list = ConnectionList())
        list->CheckNewOrLostConnections();
    return EntryChange::Done;
}

QList<TManagerConexiuniObj> ManagerRows()
{
    QList<TManagerConexiuniObj> rows;
    TConnections *list = ConnectionList();
    for (int i = 0; list && i < list->Count(); ++i) {
        const TConnection &c = list->Items(i);
        // A connection without a tariff gives an empty plan.
        rows.append(
            {c.EntryName, c.Tariff ? c.Tariff->PlanName() : QString(), HasDesktopShortcut(c)});
    }
    return rows;
}

int ApplyManagerRows(const QList<TManagerConexiuniObj> &rows)
{
    TConnections *list = ConnectionList();
    if (!list)
        return 0;
    int applied = 0;
    // By name: the watch ticker may have reloaded the list while the manager was open.
    for (const TManagerConexiuniObj &row : rows) {
        // For example, three rows, one of them naming an entry deleted meanwhile, apply two and
        // return 2.
        const int i = list->IndexOfName(row.name);
        if (i < 0)
            continue;
        TConnection &c = list->Items(i);
        if (c.Tariff)
            c.Tariff->AssignPlan(row.plan);
        if (row.shortcut)
            CreateDesktopShortcut(c);
        else
            DeleteDesktopShortcut(c);
        ++applied;
    }
    // Saved once after the loop, even when no row was applied.
    list->SaveAssignments();
    // Money texts and allowances follow the plans now assigned.
    ConnectionHooks &h = Hooks();
    // Each hook runs only when the shell has set it.
    if (h.recomputeStatistics)
        h.recomputeStatistics(Clock::now());
    if (h.refreshAllocatedCost)
        h.refreshAllocatedCost();
    if (h.rebuildConnectMenus)
        h.rebuildConnectMenus();
    return applied;
}
