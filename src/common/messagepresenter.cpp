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
                                               });
    return table;
}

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
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

bool isQuestion(MsgKind kind)
{
    return kind == MsgKind::Question || kind == MsgKind::QuestionWarning;
}
} // namespace

std::unique_ptr<QMessageBox> CreateMessageBox(MsgKind kind, const QString &text, bool defaultYes,
                                              const QString &title, QWidget *parent)
{
    auto box =
        std::make_unique<QMessageBox>(iconOf(kind), title, text, QMessageBox::NoButton, parent);
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box->setTextFormat(Qt::PlainText);
    if (isQuestion(kind)) {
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

void InstallMessagePresenter(const QString &title)
{
    SetMessagePresenter([title](MsgKind kind, const QString &text, bool defaultYes) {
        const auto box =
            CreateMessageBox(kind, text, defaultYes, title, QApplication::activeWindow());
        box->exec();
        return isQuestion(kind) ? box->clickedButton() == box->button(QMessageBox::Yes)
                                : defaultYes;
    });
}
