/*
 * Draws a QLabel as a link. Hover and visited flags pick the underline and the palette colour in
 * restyle; a mouse release, Return, Enter or Space emits activated.
 */
#include "windows/linklabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

LinkLabel::LinkLabel(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Plain text, so an address is never taken as markup.
    setTextFormat(Qt::PlainText);
    restyle();
}

void LinkLabel::markVisited()
{
    m_visited = true;
    restyle();
}

void LinkLabel::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    restyle();
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_visited = false;
    restyle();
    QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left release inside the label counts, so pressing and then dragging off cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit activated();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit activated();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void LinkLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // restyle sets "restyling" while it changes the palette, so the PaletteChange it causes does
    // not call restyle again.
    if (event->type() == QEvent::PaletteChange && !property("restyling").toBool())
        restyle();
}

void LinkLabel::restyle()
{
    // Palette colours, so the link reads on light and dark themes alike.
    setProperty("restyling", true);
    QFont f = font();
    f.setUnderline(!m_hovered);
    setFont(f);
    QPalette p = palette();
    // Colours come from a default-constructed palette, not from the label's own, whose WindowText
    // restyle overwrites.
    const QPalette app = QPalette();
    p.setColor(QPalette::WindowText, app.color(m_visited ? QPalette::LinkVisited : QPalette::Link));
    setPalette(p);
    setProperty("restyling", false);
}

void LinkLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    // QLabel draws no focus frame, so one is drawn over the text while the label has focus.
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}
