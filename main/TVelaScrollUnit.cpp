#include "main/TVelaScrollUnit.h"

#include "platform/delphi.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

TVelaScroll::TVelaScroll(QWidget *parent) : QWidget(parent)
{
    // No background of its own: the parent's painting shows through.
    setAttribute(Qt::WA_NoSystemBackground);
}

void TVelaScroll::setMin(int value)
{
    if (value > m_max)
        throw std::runtime_error("VelaScrollBar: Min > Max");
    m_min = value;
    update();
}

void TVelaScroll::setMax(int value)
{
    if (value < m_min)
        throw std::runtime_error("VelaScrollBar: Max < Min");
    m_max = value;
    update();
}

void TVelaScroll::setPosition(int value)
{
    if (value > m_max)
        throw std::runtime_error("VelaScrollBar: Position > Max");
    if (value < m_min)
        throw std::runtime_error("VelaScrollBar: Position < Min");
    m_position = value;
    update();
}

void TVelaScroll::setThumb(const QImage &image)
{
    m_thumb = image;
    update();
}

void TVelaScroll::setDrawLine(bool on)
{
    m_drawLine = on;
    update();
}

void TVelaScroll::setLineColor(const QColor &color)
{
    m_lineColor = color;
    update();
}

int TVelaScroll::PositionToPixel(int value) const
{
    if (m_min == m_max || track() <= 0)
        return 0;
    const double perStep = double(track()) / (double(m_max) - double(m_min));
    return int(qlt::bankersRound(perStep * (double(value) - double(m_min))));
}

int TVelaScroll::PixelToPosition(int x) const
{
    // A slider no wider than its thumb has nowhere to move the thumb to.
    if (track() <= 0)
        return m_min;
    // Counted from Min, so that this is the inverse of PositionToPixel.
    const double steps = double(m_max) - double(m_min);
    const double offset = std::clamp(steps / double(track()) * double(x), 0.0, steps);
    return m_min + int(qlt::bankersRound(offset));
}

void TVelaScroll::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_lineColor);
    if (m_drawLine)
        painter.drawLine(0, height() / 2, width(), height() / 2);
    if (m_thumb.isNull()) {
        if (m_position != 0 && m_max != 0) {
            const int x = std::clamp(PositionToPixel(m_position), 0, std::max(width() - 1, 0));
            painter.drawLine(x, 0, x, height() - 1);
        }
        return;
    }
    const int place = Dragging() ? m_dragPosition : PositionToPixel(m_position);
    painter.drawImage(std::clamp(place, 0, std::max(track(), 0)), 0, m_thumb);
}

void TVelaScroll::dragTo(int mouseX)
{
    // The thumb is centred on the mouse; the position is the one whose place
    // is where the thumb is drawn, so a click on the thumb keeps its value.
    const int old = m_position;
    m_dragPosition = mouseX - thumbWidth() / 2;
    m_position = PixelToPosition(m_dragPosition);
    update();
    if (m_position != old)
        emit scrolled();
}

void TVelaScroll::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    m_clickArmed = true;
    m_dragState = 2;
    dragTo(event->position().toPoint().x());
}

void TVelaScroll::mouseMoveEvent(QMouseEvent *event)
{
    if (Dragging() && m_max != 0)
        dragTo(event->position().toPoint().x());
}

void TVelaScroll::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    m_dragState = 0;
    update();
    if (m_clickArmed) {
        m_clickArmed = false;
        if (rect().contains(event->position().toPoint()))
            emit clicked();
    }
}
