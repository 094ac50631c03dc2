#include "shell/exitrules.h"

#include "common/messagebox.h"
#include "shell/shellconnections.h"
#include "shell/shelltexts.h"

ExitRules::Outcome ExitRules::closeQuery()
{
    if (!m_exitRequested)
        return Outcome::Minimize;
    if (m_connections.isDialing()) {
        m_exitRequested = false;
        MsgWarning(MainText("ID_DIALING"));
        return Outcome::RefusedDialing;
    }
    if (m_systemEnding) {
        if (m_connections.isOnline())
            m_connections.hangUp();
        finish();
        return Outcome::Close;
    }
    if (m_connections.isOnline()) {
        if (!AskWarning(MainText("ID_SURE_YOU_WANT_TO_EXIT"), false)) {
            m_exitRequested = false;
            return Outcome::Refused;
        }
        // The link stays up; what was metered so far is kept.
        m_connections.stopMeteringAndRecord();
    }
    finish();
    return Outcome::Close;
}

void ExitRules::finish()
{
    if (closeDatabase)
        closeDatabase();
    if (saveOptions)
        saveOptions(); // errors are the store's to swallow
}
