#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Message boxes titled "Wirepenny", always on top. The domain calls these; the window layer
// installs the presenter that shows real dialogs. Without one (command-line programs, domain
// tests) texts go to the standard error stream and questions take their default answer.
enum class MsgKind { Info, Warning, Error, Question, QuestionWarning, SaveQuestion };

// The answers to "Save the changes?": Save, Don't save, Cancel.
enum class SaveAnswer { Save, Discard, Cancel };

void MsgInfo(const QString &text);
void MsgWarning(const QString &text);
void MsgError(const QString &text);
// Yes/No questions; true means Yes. The caller chooses the default button.
bool AskQuestion(const QString &text, bool defaultYes = true);
bool AskWarning(const QString &text, bool defaultYes = false);

// A warning question whose two buttons say what they do ("Save anyway" / "Cancel") where Yes
// and No would read ambiguously; true for `accept`. Escape answers `reject`.
bool AskWarningChoice(const QString &text, const QString &accept, const QString &reject,
                      bool defaultAccept = false);

// Save / Don't save / Cancel, for changes that would be lost; Escape answers Cancel.
SaveAnswer AskSaveChanges(const QString &text, SaveAnswer defaultAnswer = SaveAnswer::Save);

using MessagePresenter = std::function<bool(MsgKind kind, const QString &text, bool defaultYes)>;
void SetMessagePresenter(MessagePresenter presenter);
// Questions with named buttons; without one they are shown by the message presenter as Yes/No.
using ChoicePresenter = std::function<bool(MsgKind kind, const QString &text,
                                           const QString &accept, const QString &reject,
                                           bool defaultAccept)>;
void SetChoicePresenter(ChoicePresenter presenter);
using SaveQuestionPresenter =
    std::function<SaveAnswer(const QString &text, SaveAnswer defaultAnswer)>;
void SetSaveQuestionPresenter(SaveQuestionPresenter presenter);

// Test seam: while active, nothing is shown; every box is recorded and questions take the
// queued answers (then their defaults). Yes/No questions (named buttons too) and save questions
// have a queue each.
namespace MessageSeam {
struct Shown {
    MsgKind kind;
    QString text;
    QStringList buttons = {}; // the named buttons of a choice, accepting one first
};
void activate(QList<bool> answers = {});
void deactivate();
bool active();
void queueAnswer(bool yes);
void queueSaveAnswer(SaveAnswer answer);
const QList<Shown> &shown();
void clear();
} // namespace MessageSeam
