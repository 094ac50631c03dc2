#include "windows/textfader.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

namespace {
// A 6 s hold, then 4 steps of 100 ms blend the line into the next one. One cross-fade instead
// of a fade out and a fade in, and few steps: every step wakes the program and paints.
constexpr int kFadeSteps = 4;
constexpr int kStepMs = 100;
constexpr int kHoldMs = 6000;
} // namespace

TextFader::TextFader(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(fontMetrics().height() + 4);
}

void TextFader::setLines(const QStringList &lines)
{
    m_lines = lines;
    m_pictures.clear();
    if (m_index >= m_lines.size())
        m_index = 0;
    m_previous = m_index;
    m_step = 0;
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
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
        m_timer = startTimer(m_step == 0 ? kHoldMs : kStepMs);
    } else if (!wanted && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void TextFader::restartTimer()
{
    killTimer(m_timer);
    m_timer = startTimer(m_step == 0 ? kHoldMs : kStepMs);
}

void TextFader::showEvent(QShowEvent *)
{
    updateTimer();
}

void TextFader::hideEvent(QHideEvent *)
{
    updateTimer();
}

const QPixmap &TextFader::picture(int index)
{
    const qreal ratio = devicePixelRatioF();
    if (m_pictures.size() != m_lines.size())
        m_pictures = QList<QPixmap>(m_lines.size());
    QPixmap &pm = m_pictures[index];
    if (pm.isNull() || pm.devicePixelRatio() != ratio) {
        pm = QPixmap(size() * ratio);
        pm.setDevicePixelRatio(ratio);
        pm.fill(Qt::transparent);
        QPainter text(&pm);
        text.setFont(font());
        text.setPen(palette().color(QPalette::WindowText));
        text.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                      fontMetrics().elidedText(m_lines.at(index), Qt::ElideRight, width()));
    }
    return pm;
}

void TextFader::paintEvent(QPaintEvent *)
{
    if (m_lines.isEmpty())
        return;
    QPainter p(this);
    if (m_step > 0) {
        const qreal share = qreal(m_step) / kFadeSteps;
        p.setOpacity(1.0 - share);
        p.drawPixmap(0, 0, picture(m_previous));
        p.setOpacity(share);
    }
    p.drawPixmap(0, 0, picture(m_index));
}

void TextFader::resizeEvent(QResizeEvent *)
{
    m_pictures.clear();
}

void TextFader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange)
        m_pictures.clear();
    QWidget::changeEvent(event);
}

void TextFader::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // keeps its clicks: no dragging from here
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void TextFader::timerEvent(QTimerEvent *)
{
    if (m_lines.size() < 2)
        return;
    if (m_step == 0) {
        // The hold is over: the next line starts to blend in.
        m_previous = m_index;
        m_index = (m_index + 1) % int(m_lines.size());
        m_step = 1;
        restartTimer();
    } else if (++m_step == kFadeSteps) {
        m_step = 0;
        restartTimer();
    }
    update();
}
