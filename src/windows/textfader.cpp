#include "windows/textfader.h"

#include <QEvent>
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
    m_picture = QPixmap();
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
    const QString line = currentLine();
    const qreal ratio = devicePixelRatioF();
    if (m_picture.isNull() || m_pictureLine != line || m_picture.devicePixelRatio() != ratio) {
        m_picture = QPixmap(size() * ratio);
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::transparent);
        QPainter text(&m_picture);
        text.setFont(font());
        text.setPen(palette().color(QPalette::WindowText));
        text.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                      fontMetrics().elidedText(line, Qt::ElideRight, width()));
        m_pictureLine = line;
    }
    p.setOpacity(opacity);
    p.drawPixmap(0, 0, m_picture);
}

void TextFader::resizeEvent(QResizeEvent *)
{
    m_picture = QPixmap();
}

void TextFader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange)
        m_picture = QPixmap();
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
