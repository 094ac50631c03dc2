/*
 * Shows a PasswordPrompt as a modal dialog. OK passes the typed text to submit(), and in countdown
 * mode a one-second timer calls tick(); after either step, finishIfDone closes the dialog with
 * accept or reject once the prompt is no longer open. Cancel, Esc and the close box reach
 * reject(), which cancels the prompt first. InstallPasswordPresenter registers a presenter that
 * builds the dialog for one prompt and runs it to the end.
 */
#include "settings/ask4passform.h"

#include "common/retranslate.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TAsk4PassForm::TAsk4PassForm(PasswordPrompt &prompt, QWidget *parent)
    : QDialog(parent), m_prompt(prompt), m_edit(new QLineEdit(this)), m_status(new QLabel(this)),
      m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("TAsk4PassForm"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("lbParola"));
    caption->setBuddy(m_edit);
    m_edit->setObjectName(QStringLiteral("edParola"));
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setMinimumWidth(240);
    m_status->setObjectName(QStringLiteral("lbStatus"));
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QDialogButtonBox::Ok);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    ok->setObjectName(QStringLiteral("btnOK"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    ok->setDefault(true);
    layout->addWidget(caption);
    layout->addWidget(m_edit);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, &TAsk4PassForm::okClicked);
    connect(cancel, &QPushButton::clicked, this, &TAsk4PassForm::reject);
    // All visible texts are set in this callback, including the status line, which is read from
    // the prompt's current count.
    FollowLanguage(this, [this, caption, ok, cancel] {
        setWindowTitle(PasswordText("TAsk4PassForm"));
        caption->setText(PasswordText("lbParola"));
        ok->setText(PasswordText("btnOK"));
        cancel->setText(PasswordText("btnCancel"));
        m_status->setText(m_prompt.statusText());
    });
    // Only countdown mode runs the timer; in tries mode the prompt waits for input with no time
    // limit.
    if (m_prompt.mode() == PasswordMode::Countdown) {
        m_timer->setInterval(1000);
        connect(m_timer, &QTimer::timeout, this, &TAsk4PassForm::tick);
        m_timer->start();
    }
    m_edit->setFocus();
}

void TAsk4PassForm::okClicked()
{
    const QString typed = m_edit->text();
    // The text is taken and the box cleared before the check, so a wrong try leaves nothing to
    // edit.
    m_edit->clear();
    // The hash check takes a moment; the prompt shows it is busy meanwhile.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_prompt.submit(typed);
    QApplication::restoreOverrideCursor();
    m_status->setText(m_prompt.statusText());
    finishIfDone();
    // Focus returns to the box only while more input can change the outcome.
    if (m_prompt.open())
        m_edit->setFocus();
}

void TAsk4PassForm::tick()
{
    m_prompt.tick();
    m_status->setText(m_prompt.statusText());
    finishIfDone();
}

void TAsk4PassForm::finishIfDone()
{
    if (m_prompt.open())
        return;
    m_timer->stop();
    // QDialog's own slots are called here, so the overridden reject, which cancels, does not run
    // for a prompt that has already ended.
    if (m_prompt.state() == PasswordPrompt::State::Passed)
        QDialog::accept();
    else
        QDialog::reject();
}

void TAsk4PassForm::reject()
{
    // The prompt is failed before the dialog closes, so the presenter sees a final state rather
    // than Open.
    m_prompt.cancel();
    m_timer->stop();
    QDialog::reject();
}

void InstallPasswordPresenter()
{
    SetPasswordPresenter([](PasswordPrompt &prompt) {
        TAsk4PassForm form(prompt, QApplication::activeWindow());
        // cancel() changes only an open prompt, so after a normal finish it leaves Passed or
        // Failed as it is.
        form.exec();
        // A dialog closed some other way (application quitting) counts as a failure.
        prompt.cancel();
    });
}
