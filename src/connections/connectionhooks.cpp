/*
 * Keeps one program-wide set of hooks, made on first use. ResetHooks replaces it with an empty
 * set. RefreshAfterOffline calls its four offline hooks in a fixed order and skips any that are
 * empty.
 */
#include "connections/connectionhooks.h"

#include "common/clock.h"

ConnectionHooks &Hooks()
{
    static ConnectionHooks hooks;
    return hooks;
}

void ResetHooks()
{
    Hooks() = ConnectionHooks{};
}

void RefreshAfterOffline()
{
    auto &hooks = Hooks();
    if (hooks.recomputeStatistics)
        hooks.recomputeStatistics(Clock::now());
    if (hooks.resetDisplay)
        hooks.resetDisplay();
    if (hooks.refreshAllocatedCost)
        hooks.refreshAllocatedCost();
    if (hooks.updateMenuImages)
        hooks.updateMenuImages();
}
