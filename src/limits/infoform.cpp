/*
 * Shows the rule messages that need no countdown: a fixed-size window with the shared message area
 * and an OK button that closes it. It is shown without blocking.
 */
#include "limits/infoform.h"

#include "common/retranslate.h"
#include "limits/limittexts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TInfoForm::TInfoForm(QWidget *parent) : LimitPopupWindow(true, parent)
{
    setObjectName(QStringLiteral("TInfoForm"));
    setFixedSize(279, 160);
    QVBoxLayout *layout = buildMessageArea();
    auto *ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("btnOK"));
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    FollowLanguage(this, [ok] { ok->setText(LimitText("ID_OK")); });
}

void TInfoForm::ShowInfoPopup(const QString &title, const QString &line1, const QString &line2,
                              const QString &line3)
{
    // A message that arrives while one is showing is dropped, so the first stays until it is
    // closed.
    if (isVisible())
        return;
    m_title->setText(title);
    m_lines[0]->setText(line1);
    m_lines[1]->setText(line2);
    m_lines[2]->setText(line3);
    centre();
    show();
    raise();
    activateWindow();
}
