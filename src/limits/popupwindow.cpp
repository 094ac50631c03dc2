/*
 * Builds the frameless popup base of the limit windows: window flags, fade-in, dragging, centring
 * and a shared message layout that subclasses fill.
 */
#include "limits/popupwindow.h"

#include "windows/fadein.h"
#include "windows/placement.h"
#include "windows/windowdrag.h"

#include <QLabel>
#include <QVBoxLayout>

LimitPopupWindow::LimitPopupWindow(bool topMost, QWidget *parent) : QDialog(parent)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::FramelessWindowHint;
    // Staying on top is chosen per window; the other flags are the same for every popup.
    if (topMost)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    m_fade = FadeIn::attach(this);
    WindowDrag::install(this);
}

void LimitPopupWindow::centre()
{
    CentreWindow(this);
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
    // The stretch goes last, so the lines sit at the top and any buttons a subclass adds
    // afterwards end up at the bottom.
    layout->addStretch();
    return layout;
}
