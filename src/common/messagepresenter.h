#pragma once

#include "common/messagebox.h"

#include <QMessageBox>
#include <memory>

// The dialog behind MsgInfo ... AskWarning: titled `title`, above every other window, with the
// icon of its kind; questions get Yes and No with the caller's default, Esc answering No.
std::unique_ptr<QMessageBox> CreateMessageBox(MsgKind kind, const QString &text, bool defaultYes,
                                              const QString &title = QStringLiteral("Wirepenny"),
                                              QWidget *parent = nullptr);

// The box behind AskWarningChoice: a question of `kind` whose buttons read `accept` and
// `reject`, Escape answering `reject`.
std::unique_ptr<QMessageBox> CreateChoiceBox(MsgKind kind, const QString &text,
                                             const QString &accept, const QString &reject,
                                             bool defaultAccept,
                                             const QString &title = QStringLiteral("Wirepenny"),
                                             QWidget *parent = nullptr);

// The box behind AskSaveChanges: Save, Don't save and Cancel, Escape answering Cancel.
std::unique_ptr<QMessageBox>
CreateSaveQuestionBox(const QString &text, SaveAnswer defaultAnswer,
                      const QString &title = QStringLiteral("Wirepenny"),
                      QWidget *parent = nullptr);
// The answer a closed save question gave.
SaveAnswer SaveAnswerOf(const QMessageBox &box);

// The text of a shared answer button ("ID_OK", "ID_YES", "ID_NO", "ID_CANCEL", ...) in the active
// language, for the other dialogs that carry such buttons.
QString AnswerText(const char *id);

// Makes the message functions show real dialogs, modal over the active window.
void InstallMessagePresenter(const QString &title = QStringLiteral("Wirepenny"));
