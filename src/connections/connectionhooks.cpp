#include "connections/connectionhooks.h"

ConnectionHooks &Hooks()
{
    static ConnectionHooks hooks;
    return hooks;
}

void ResetHooks()
{
    Hooks() = ConnectionHooks{};
}
