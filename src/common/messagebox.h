#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Message boxes titled "Wirepenny", always on top. The domain calls these; the window layer
// installs the presenter that shows real dialogs. Without one (command-line programs, domain
// tests) texts go to the standard error stream and questions take their default answer.
enum class MsgKind { Info, Warning, Error, Question, QuestionWarning };

void MsgInfo(const QString &text);
void MsgWarning(const QString &text);
void MsgError(const QString &text);
// Yes/No questions; true means Yes. The caller chooses the default button.
bool AskQuestion(const QString &text, bool defaultYes = true);
bool AskWarning(const QString &text, bool defaultYes = false);

using MessagePresenter = std::function<bool(MsgKind kind, const QString &text, bool defaultYes)>;
void SetMessagePresenter(MessagePresenter presenter);

// Test seam: while active, nothing is shown; every box is recorded and questions take the
// queued answers (then their defaults).
namespace MessageSeam {
struct Shown {
    MsgKind kind;
    QString text;
};
void activate(QList<bool> answers = {});
void deactivate();
bool active();
void queueAnswer(bool yes);
const QList<Shown> &shown();
void clear();
} // namespace MessageSeam
