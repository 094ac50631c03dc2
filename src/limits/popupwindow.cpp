#include "limits/popupwindow.h"

#include "settings/settings.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

LimitPopupWindow::LimitPopupWindow(bool topMost, QWidget *parent)
    : QDialog(parent), m_fade(new QTimer(this))
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::FramelessWindowHint;
    if (topMost)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    connect(m_fade, &QTimer::timeout, this, &LimitPopupWindow::fadeStep);
}

void LimitPopupWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    auto &s = Settings();
    m_step = std::max(1, s.getInt(QStringLiteral("TreaptaFade")));
    if (s.getBool(QStringLiteral("EfectFade"))) {
        m_opacity = 0;
        setWindowOpacity(0);
        m_fade->start(std::max(1, s.getInt(QStringLiteral("DurataFade"))));
    } else {
        setWindowOpacity(1);
    }
}

void LimitPopupWindow::fadeStep()
{
    m_opacity = std::min(255, m_opacity + m_step);
    setWindowOpacity(m_opacity / 255.0);
    if (m_opacity >= 255)
        m_fade->stop();
}

void LimitPopupWindow::mousePressEvent(QMouseEvent *event)
{
    // Buttons take their own clicks; everything else starts a drag.
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void LimitPopupWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
    else
        m_dragging = false;
    QDialog::mouseMoveEvent(event);
}

void LimitPopupWindow::centre()
{
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

QVBoxLayout *LimitPopupWindow::buildMessageArea()
{
    m_title = new QLabel(this);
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
    return layout;
}
