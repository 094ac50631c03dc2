#pragma once

#include "settings/askpassword.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The password prompt ("Insert password"): a masked box, the tries or countdown line, OK and
// Cancel. Enter acts as OK; Esc and the close box cancel. Made for one request and freed after.
class TAsk4PassForm : public QDialog {
    Q_OBJECT
public:
    TAsk4PassForm(PasswordPrompt &prompt, QWidget *parent = nullptr);

    QLineEdit *passwordBox() const { return m_edit; }
    QLabel *statusLine() const { return m_status; }
    // One second of the countdown (the form's own timer calls it; tests too).
    void tick();

protected:
    void reject() override;

private:
    void okClicked();
    void finishIfDone();

    PasswordPrompt &m_prompt;
    QLineEdit *m_edit;
    QLabel *m_status;
    QTimer *m_timer;
};

// Makes AskPassword show this prompt modally.
void InstallPasswordPresenter();
