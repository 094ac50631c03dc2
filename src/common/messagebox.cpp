/*
 * Routes every message box and question the same way: a test seam first, then an installed
 * presenter, then the standard error stream with the default answer. The seam state and the three
 * presenters are function-local statics, set by the Set* functions and by MessageSeam.
 * Named-button and save questions have their own presenters but share the seam's record.
 */
#include "common/messagebox.h"

#include <cstdio>

namespace {
// answers serves Yes/No and named-button questions and saveAnswers serves save questions; shown
// records every box in call order.
struct SeamState {
    bool active = false;
    QList<bool> answers;
    QList<SaveAnswer> saveAnswers;
    QList<MessageSeam::Shown> shown;
};

SeamState &seam()
{
    static SeamState s;
    return s;
}

MessagePresenter &presenter()
{
    static MessagePresenter p;
    return p;
}

ChoicePresenter &choicePresenter()
{
    static ChoicePresenter p;
    return p;
}

SaveQuestionPresenter &savePresenter()
{
    static SaveQuestionPresenter p;
    return p;
}

bool present(MsgKind kind, const QString &text, bool defaultYes)
{
    if (seam().active) {
        seam().shown.append({kind, text});
        // Only questions take a queued answer; an OK box in between must not eat one.
        const bool question = kind == MsgKind::Question || kind == MsgKind::QuestionWarning;
        return !question || seam().answers.isEmpty() ? defaultYes : seam().answers.takeFirst();
    }
    if (presenter())
        return presenter()(kind, text, defaultYes);
    // With no presenter, boxes that are not questions return true and questions their default, so
    // command-line runs never wait for input.
    std::fprintf(stderr, "Wirepenny: %s\n", qPrintable(text));
    return defaultYes;
}
} // namespace

void MsgInfo(const QString &text)
{
    present(MsgKind::Info, text, true);
}

void MsgWarning(const QString &text)
{
    present(MsgKind::Warning, text, true);
}

void MsgError(const QString &text)
{
    present(MsgKind::Error, text, true);
}

bool AskQuestion(const QString &text, bool defaultYes)
{
    return present(MsgKind::Question, text, defaultYes);
}

bool AskWarning(const QString &text, bool defaultYes)
{
    return present(MsgKind::QuestionWarning, text, defaultYes);
}

bool AskWarningChoice(const QString &text, const QString &accept, const QString &reject,
                      bool defaultAccept)
{
    // Records both button names, accept first, and draws from the same queue as the Yes/No
    // questions.
    if (seam().active) {
        seam().shown.append({MsgKind::QuestionWarning, text, {accept, reject}});
        return seam().answers.isEmpty() ? defaultAccept : seam().answers.takeFirst();
    }
    if (choicePresenter())
        return choicePresenter()(MsgKind::QuestionWarning, text, accept, reject, defaultAccept);
    // Without a choice presenter, the message presenter shows it with Yes and No, and the named
    // buttons are not passed on.
    return present(MsgKind::QuestionWarning, text, defaultAccept);
}

SaveAnswer AskSaveChanges(const QString &text, SaveAnswer defaultAnswer)
{
    if (seam().active) {
        seam().shown.append({MsgKind::SaveQuestion, text});
        return seam().saveAnswers.isEmpty() ? defaultAnswer : seam().saveAnswers.takeFirst();
    }
    if (savePresenter())
        return savePresenter()(text, defaultAnswer);
    std::fprintf(stderr, "Wirepenny: %s\n", qPrintable(text));
    return defaultAnswer;
}

void SetMessagePresenter(MessagePresenter p)
{
    presenter() = std::move(p);
}

void SetChoicePresenter(ChoicePresenter p)
{
    choicePresenter() = std::move(p);
}

void SetSaveQuestionPresenter(SaveQuestionPresenter p)
{
    savePresenter() = std::move(p);
}

namespace MessageSeam {
void activate(QList<bool> answers)
{
    // Starts a fresh record: boxes shown earlier and queued save answers are dropped.
    seam() = SeamState{true, std::move(answers), {}, {}};
}

void deactivate()
{
    // Back to inactive, with both queues and the record emptied.
    seam() = SeamState{};
}

bool active()
{
    return seam().active;
}

void queueAnswer(bool yes)
{
    seam().answers.append(yes);
}

void queueSaveAnswer(SaveAnswer answer)
{
    seam().saveAnswers.append(answer);
}

const QList<Shown> &shown()
{
    return seam().shown;
}

void clear()
{
    // Empties only the record; queued answers and the active flag stay.
    seam().shown.clear();
}
} // namespace MessageSeam
