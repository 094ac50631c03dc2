/*
 * Converts between the store's packed colour integers and QColor, and draws a framed box that
 * shows one colour. setColour repaints and emits colourChanged only when the colour differs. A
 * left-button release inside the box emits clicked.
 */
#include "settings/colourswatch.h"

#include <QMouseEvent>
#include <QPainter>

QColor ColourFromOption(int value)
{
    // Unpacks the low three bytes, e.g. 0x0080FF gives red 255, green 128, blue 0.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int OptionFromColour(const QColor &colour)
{
    return colour.red() + 256 * colour.green() + 65536 * colour.blue();
}

ColourSwatch::ColourSwatch(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMinimumSize(24, 16);
    setCursor(Qt::PointingHandCursor);
}

void ColourSwatch::setColour(const QColor &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
    emit colourChanged(colour);
}

void ColourSwatch::paintEvent(QPaintEvent *event)
{
    {
        // The painter is scoped so it is gone before the base class draws the frame over the fill.
        QPainter p(this);
        p.fillRect(contentsRect(), m_colour);
    }
    QFrame::paintEvent(event);
}

void ColourSwatch::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}
