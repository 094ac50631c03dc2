#pragma once

#include <QString>
#include <functional>

// The password prompt of the guarded actions, as the domain sees it. The window layer installs
// a presenter that shows the prompt modally and feeds it the user's input and a one-second
// timer; tests drive a prompt by hand.
enum class PasswordMode {
    Tries,     // start-up, deleting records, showing a dial-up password: three tries
    Countdown, // going online: retry freely until "VDisconnectIfPassWrong" seconds ran out
};

class PasswordPrompt {
public:
    enum class State { Open, Passed, Failed };

    // `seconds` is the countdown's length (countdown mode only).
    PasswordPrompt(PasswordMode mode, int seconds);

    PasswordMode mode() const { return m_mode; }
    State state() const { return m_state; }
    bool open() const { return m_state == State::Open; }
    int triesLeft() const { return m_tries; }
    int secondsLeft() const { return m_seconds; }
    // "You have %d tries remaining" / "Disconnect in %d seconds", in the active language.
    QString statusText() const;

    // OK or Enter with the typed text. A wrong text costs a try in tries mode; the third
    // wrong one fails the prompt.
    State submit(const QString &typed);
    // One second of the countdown; at 0 (or below) the prompt fails. No effect in tries mode.
    State tick();
    // Cancel, Esc or the close box.
    State cancel();

private:
    PasswordMode m_mode;
    State m_state = State::Open;
    int m_tries = 3;
    int m_seconds = 0;
};

// Runs the prompt until it is no longer open (a modal dialog). Its return value is ignored:
// the prompt's state is the answer.
using PasswordPresenter = std::function<void(PasswordPrompt &prompt)>;
void SetPasswordPresenter(PasswordPresenter presenter);

// True only when the right password was typed. A second request while a prompt is open is
// refused at once. Without a presenter (command-line programs) nothing can be asked: refused.
bool AskPassword(PasswordMode mode);
bool PasswordPromptShowing();

// The guards. Each asks only when its option is on.
// Going online: "PassOnConnect", then always ("PassOnConnect1") or inside a listed period
// ("PassOnConnect2"); countdown mode. False: the caller hangs up with reason 3.
bool ConnectAllowed();
// Whether going online needs the password right now (same rule, without asking).
bool ConnectNeedsPassword();
// Start-up ("PassOnRun"), deleting database records ("PassOnDeleteDBRecs"), showing a
// dial-up password ("PassOnShowConnectionPass"); tries mode.
bool StartAllowed();
bool DeleteRecordsAllowed();
bool ShowConnectionPasswordAllowed();

// Texts of the prompt and the Security page, by identifier.
QString PasswordText(const char *id);
