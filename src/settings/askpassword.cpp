/*
 * Runs the password check as a small state machine: a PasswordPrompt starts Open and moves once to
 * Passed or Failed through submit, tick or cancel. AskPassword builds a prompt, refuses a second
 * one while g_showing is set, and hands it to the installed presenter, which drives it until it
 * ends. The guard functions read their options from Settings and call AskPassword only when asking
 * is needed.
 */
#include "settings/askpassword.h"

#include "common/clock.h"
#include "common/langtext.h"
#include "settings/password.h"
#include "settings/passwordperiods.h"
#include "settings/settings.h"

namespace {
// ID_NO_TRIES and ID_DISCONNECT_IN are read through counted() with a number; the other entries are
// read through text().
const LangTable &texts()
{
    // clang-format off
    static const LangTable t("TAsk4PassForm", {
        {"TAsk4PassForm", "Insert password", "Introduceti parola"},
        {"lbParola", "Password:", "Parola:"},
        {"btnOK", "OK", "OK"},
        {"btnCancel", "Cancel", "Anuleaza"},
        {"ID_NO_TRIES", "You have %d try remaining|You have %d tries remaining",
         "Mai aveti %d incercare|Mai aveti %d incercari|Mai aveti %d de incercari"},
        {"ID_DISCONNECT_IN", "Disconnect in %d second|Disconnect in %d seconds",
         "Deconectare in %d secunda|Deconectare in %d secunde|Deconectare in %d de secunde"},
        {"ID_WRONG_PASSWORD", "Wrong password", "Parola gresita"},
    });
    // clang-format on
    return t;
}

PasswordPresenter &presenter()
{
    static PasswordPresenter p;
    return p;
}

// Set only while a presenter runs inside AskPassword; it makes nested requests fail at once.
bool g_showing = false;

bool option(const char *name)
{
    return Settings().getBool(QString::fromLatin1(name));
}
} // namespace

QString PasswordText(const char *id)
{
    return texts().text(id);
}

PasswordPrompt::PasswordPrompt(PasswordMode mode, int seconds) : m_mode(mode), m_seconds(seconds)
{
    // A countdown of zero or less fails at once, so AskPassword returns false without showing
    // anything.
    if (m_mode == PasswordMode::Countdown && m_seconds <= 0)
        m_state = State::Failed;
}

QString PasswordPrompt::statusText() const
{
    if (m_mode == PasswordMode::Tries)
        return texts().counted("ID_NO_TRIES", m_tries);
    // Clamped so that a count that went below zero is shown as 0.
    return texts().counted("ID_DISCONNECT_IN", qMax(0, m_seconds));
}

PasswordPrompt::State PasswordPrompt::submit(const QString &typed)
{
    if (m_state != State::Open)
        return m_state;
    // The right text passes in either mode. In countdown mode a wrong text costs nothing, and only
    // the timer can fail the prompt.
    if (CheckPassword(typed)) {
        m_state = State::Passed;
    } else if (m_mode == PasswordMode::Tries && --m_tries <= 0) {
        m_state = State::Failed;
    }
    return m_state;
}

PasswordPrompt::State PasswordPrompt::tick()
{
    // With 60 seconds, the 60th tick reaches 0 and fails the prompt; ticks after the end change
    // nothing.
    if (m_state == State::Open && m_mode == PasswordMode::Countdown && --m_seconds <= 0)
        m_state = State::Failed;
    return m_state;
}

PasswordPrompt::State PasswordPrompt::cancel()
{
    if (m_state == State::Open)
        m_state = State::Failed;
    return m_state;
}

void SetPasswordPresenter(PasswordPresenter p)
{
    presenter() = std::move(p);
}

bool PasswordPromptShowing()
{
    return g_showing;
}

bool AskPassword(PasswordMode mode)
{
    if (g_showing || !presenter())
        return false;
    // Tries mode has no countdown, so its seconds stay 0 and the constructor's check does not
    // apply.
    const int seconds = mode == PasswordMode::Countdown
                            ? Settings().getInt(QStringLiteral("VDisconnectIfPassWrong"))
                            : 0;
    PasswordPrompt prompt(mode, seconds);
    if (!prompt.open())
        return false;
    g_showing = true;
    // The destructor clears the flag on every way out of this function, including an exception
    // from the presenter.
    struct Reset {
        ~Reset() { g_showing = false; }
    } reset;
    // A presenter copy: the prompt may outlive a presenter replaced meanwhile.
    const PasswordPresenter run = presenter();
    run(prompt);
    return prompt.state() == PasswordPrompt::State::Passed;
}

bool ConnectNeedsPassword()
{
    if (!option("PassOnConnect"))
        return false;
    if (option("PassOnConnect1"))
        return true;
    // The options are checked in order: with PassOnConnect1 on, PassOnConnect2 is never read.
    return option("PassOnConnect2") && AnyPeriodCovers(PasswordPeriods(), dt::timeOf(Clock::now()));
}

bool ConnectAllowed()
{
    // Short-circuits, so the prompt appears only when ConnectNeedsPassword says it is required.
    return !ConnectNeedsPassword() || AskPassword(PasswordMode::Countdown);
}

bool StartAllowed()
{
    return !option("PassOnRun") || AskPassword(PasswordMode::Tries);
}

bool DeleteRecordsAllowed()
{
    return !option("PassOnDeleteDBRecs") || AskPassword(PasswordMode::Tries);
}

bool ShowConnectionPasswordAllowed()
{
    return !option("PassOnShowConnectionPass") || AskPassword(PasswordMode::Tries);
}
