/*
 * Decides whether an outside dial request may go ahead now.
 */
#include "shell/shellconnections.h"

bool acceptDialRequest(const ShellConnections &c, int index)
{
    return c.listReady() && !c.isOnline() && index >= 0 && index < c.count();
}
