#include "limits/infoform.h"

#include "common/retranslate.h"
#include "limits/limittexts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TInfoForm::TInfoForm(QWidget *parent) : LimitPopupWindow(true, parent), m_title(new QLabel(this))
{
    setObjectName(QStringLiteral("TInfoForm"));
    setFixedSize(279, 160);
    m_title->setObjectName(QStringLiteral("lbTitlu"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
    for (int i = 0; i < 3; ++i) {
        m_lines[i] = new QLabel(this);
        m_lines[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        layout->addWidget(m_lines[i], 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    auto *ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("btnOK"));
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    FollowLanguage(this, [ok] { ok->setText(LimitText("ID_OK")); });
}

void TInfoForm::ShowInfoPopup(const QString &title, const QString &line1, const QString &line2,
                              const QString &line3)
{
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
