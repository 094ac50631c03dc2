/*
 * Builds the real Qt dialogs behind the message functions and installs them as the three
 * presenters. Every box shows plain text, stays on top and takes its button captions from the
 * "MessageBox" language table, so they follow the active language. CreateChoiceBox reuses
 * CreateMessageBox and relabels its Yes and No buttons. Save questions have their own builder,
 * whose answer SaveAnswerOf reads back. InstallMessagePresenter wraps each builder in a lambda
 * that runs the box modally over the active window and turns the clicked button into the answer.
 */
#include "common/messagepresenter.h"

#include "common/langtext.h"

#include <QApplication>
#include <QPushButton>

namespace {
const LangTable &texts()
{
    static const LangTable table("MessageBox", {
                                                   {"ID_OK", "OK", "OK"},
                                                   {"ID_YES", "&Yes", "&Da"},
                                                   {"ID_NO", "&No", "&Nu"},
                                                   {"ID_SAVE", "&Save", "&Salveaza"},
                                                   {"ID_DONT_SAVE", "Do&n't save", "N&u salva"},
                                                   {"ID_CANCEL", "Cancel", "Anuleaza"},
                                               });
    return table;
}

// Warning questions get the warning icon, plain and save questions the question icon; NoIcon is
// reached only for a value outside the enumeration.
QMessageBox::Icon iconOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Info:
        return QMessageBox::Information;
    case MsgKind::Warning:
    case MsgKind::QuestionWarning:
        return QMessageBox::Warning;
    case MsgKind::Error:
        return QMessageBox::Critical;
    case MsgKind::Question:
    case MsgKind::SaveQuestion:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Save questions are left out: they have three buttons and their own builder.
bool isQuestion(MsgKind kind)
{
    return kind == MsgKind::Question || kind == MsgKind::QuestionWarning;
}
} // namespace

// Reads the same table as the box captions, so buttons in other dialogs match them.
QString AnswerText(const char *id)
{
    return texts().text(id);
}

std::unique_ptr<QMessageBox> CreateMessageBox(MsgKind kind, const QString &text, bool defaultYes,
                                              const QString &title, QWidget *parent)
{
    // A save question reached through this path maps Yes to Save and No to Cancel, so Discard is
    // never its default.
    if (kind == MsgKind::SaveQuestion)
        return CreateSaveQuestionBox(text, defaultYes ? SaveAnswer::Save : SaveAnswer::Cancel,
                                     title, parent);
    auto box =
        std::make_unique<QMessageBox>(iconOf(kind), title, text, QMessageBox::NoButton, parent);
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Plain text keeps any markup-like characters in a message from being rendered.
    box->setTextFormat(Qt::PlainText);
    if (isQuestion(kind)) {
        // The standard Yes and No roles stay behind the translated captions, so callers can
        // compare clickedButton with button(QMessageBox::Yes), and CreateChoiceBox can find both
        // buttons to relabel.
        QPushButton *yes = box->addButton(QMessageBox::Yes);
        QPushButton *no = box->addButton(QMessageBox::No);
        yes->setText(texts().text("ID_YES"));
        no->setText(texts().text("ID_NO"));
        box->setDefaultButton(defaultYes ? yes : no);
        box->setEscapeButton(no);
    } else {
        QPushButton *ok = box->addButton(QMessageBox::Ok);
        ok->setText(texts().text("ID_OK"));
        box->setDefaultButton(ok);
    }
    return box;
}

std::unique_ptr<QMessageBox> CreateChoiceBox(MsgKind kind, const QString &text,
                                             const QString &accept, const QString &reject,
                                             bool defaultAccept, const QString &title,
                                             QWidget *parent)
{
    // Any kind that is not a Yes/No question becomes a plain question, so the Yes and No buttons
    // that the next two lines relabel always exist.
    auto box = CreateMessageBox(isQuestion(kind) ? kind : MsgKind::Question, text, defaultAccept,
                                title, parent);
    box->button(QMessageBox::Yes)->setText(accept);
    box->button(QMessageBox::No)->setText(reject);
    return box;
}

std::unique_ptr<QMessageBox> CreateSaveQuestionBox(const QString &text, SaveAnswer defaultAnswer,
                                                   const QString &title, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, title, text,
                                             QMessageBox::NoButton, parent);
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box->setTextFormat(Qt::PlainText);
    QPushButton *save = box->addButton(QMessageBox::Save);
    QPushButton *discard = box->addButton(QMessageBox::Discard);
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    save->setText(texts().text("ID_SAVE"));
    discard->setText(texts().text("ID_DONT_SAVE"));
    cancel->setText(texts().text("ID_CANCEL"));
    box->setDefaultButton(defaultAnswer == SaveAnswer::Save      ? save
                          : defaultAnswer == SaveAnswer::Discard ? discard
                                                                 : cancel);
    box->setEscapeButton(cancel);
    return box;
}

SaveAnswer SaveAnswerOf(const QMessageBox &box)
{
    // Null when no button was clicked; that, and any button other than Save and Discard, counts as
    // Cancel.
    const QAbstractButton *clicked = box.clickedButton();
    if (clicked && clicked == box.button(QMessageBox::Save))
        return SaveAnswer::Save;
    if (clicked && clicked == box.button(QMessageBox::Discard))
        return SaveAnswer::Discard;
    return SaveAnswer::Cancel;
}

void InstallMessagePresenter(const QString &title)
{
    // Each presenter copies the title and looks up the active window only when it is asked, so the
    // box is parented to whatever window is in front at that moment; the box is deleted when the
    // lambda returns.
    SetSaveQuestionPresenter([title](const QString &text, SaveAnswer defaultAnswer) {
        const auto box =
            CreateSaveQuestionBox(text, defaultAnswer, title, QApplication::activeWindow());
        box->exec();
        return SaveAnswerOf(*box);
    });
    SetChoicePresenter([title](MsgKind kind, const QString &text, const QString &accept,
                               const QString &reject, bool defaultAccept) {
        const auto box = CreateChoiceBox(kind, text, accept, reject, defaultAccept, title,
                                         QApplication::activeWindow());
        box->exec();
        // Escape lands on the reject button, so only a click on accept returns true.
        return box->clickedButton() == box->button(QMessageBox::Yes);
    });
    SetMessagePresenter([title](MsgKind kind, const QString &text, bool defaultYes) {
        const auto box =
            CreateMessageBox(kind, text, defaultYes, title, QApplication::activeWindow());
        box->exec();
        // Info, warning and error boxes have only OK, so they return the caller's default.
        return isQuestion(kind) ? box->clickedButton() == box->button(QMessageBox::Yes)
                                : defaultYes;
    });
}
