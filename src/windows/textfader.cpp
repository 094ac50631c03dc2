#include "windows/textfader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

namespace {
// 5 steps of 100 ms in, a 6 s hold without any timer event, 5 steps out. Few steps keep the
// cost of a shown window low (each step repaints the line).
constexpr int kFadeSteps = 5;
constexpr int kStepMs = 100;
constexpr int kHoldMs = 6000;
constexpr int kCycle = 2 * kFadeSteps + 1; // the hold is one step
} // namespace

TextFader::TextFader(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(fontMetrics().height() + 4);
}

void TextFader::setLines(const QStringList &lines)
{
    m_lines = lines;
    if (m_index >= m_lines.size())
        m_index = 0;
    updateTimer();
    update();
}

void TextFader::setHeld(bool held)
{
    m_held = held;
    updateTimer();
}

void TextFader::updateTimer()
{
    // Fades only while on screen: a program hidden in the tray spends nothing on it.
    const bool wanted = !m_held && isVisible() && m_lines.size() > 1;
    if (wanted && !m_timer) {
        m_timer = startTimer(m_step == kFadeSteps ? kHoldMs : kStepMs);
    } else if (!wanted && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void TextFader::showEvent(QShowEvent *)
{
    updateTimer();
}

void TextFader::hideEvent(QHideEvent *)
{
    updateTimer();
}

void TextFader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    qreal opacity = 1.0;
    if (m_lines.size() > 1) {
        if (m_step < kFadeSteps)
            opacity = qreal(m_step + 1) / kFadeSteps;
        else if (m_step > kFadeSteps)
            opacity = qreal(kCycle - m_step) / kFadeSteps;
    }
    p.setOpacity(opacity);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(currentLine(), Qt::ElideRight, width()));
}

void TextFader::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // keeps its clicks: no dragging from here
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void TextFader::timerEvent(QTimerEvent *)
{
    if (++m_step >= kCycle) {
        m_step = 0;
        if (!m_lines.isEmpty())
            m_index = (m_index + 1) % int(m_lines.size());
    }
    // Into and out of the hold the timer changes pace.
    if (m_step == kFadeSteps || m_step == kFadeSteps + 1) {
        killTimer(m_timer);
        m_timer = startTimer(m_step == kFadeSteps ? kHoldMs : kStepMs);
    }
    update();
}
