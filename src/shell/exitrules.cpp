#include "shell/exitrules.h"

#include "common/messagebox.h"
#include "shell/shellconnections.h"
#include "shell/shelltexts.h"

ExitRules::Outcome ExitRules::closeQuery()
{
    if (!m_exitRequested)
        return Outcome::Minimize;
    // The session is ending: nobody is there to answer, so a dial is cancelled and a link hung
    // up without a question, and the program ends.
    if (m_systemEnding) {
        if (m_connections.isDialing())
            m_connections.cancelDialing();
        if (m_connections.isOnline())
            m_connections.hangUp();
        finish();
        return Outcome::Close;
    }
    if (m_connections.isDialing()) {
        refuse();
        MsgWarning(MainText("ID_DIALING"));
        return Outcome::RefusedDialing;
    }
    if (m_connections.isOnline()) {
        if (!AskWarning(MainText("ID_SURE_YOU_WANT_TO_EXIT"), false)) {
            refuse();
            return Outcome::Refused;
        }
        // The link stays up; what was metered so far is kept.
        m_connections.stopMeteringAndRecord();
    }
    finish();
    return Outcome::Close;
}

void ExitRules::refuse()
{
    // A refused close leaves no flag behind for a later one.
    m_exitRequested = false;
    m_systemEnding = false;
}

void ExitRules::finish()
{
    if (closeDatabase)
        closeDatabase();
    if (saveOptions)
        saveOptions(); // errors are the store's to swallow
}
