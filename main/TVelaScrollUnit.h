#pragma once
// A horizontal slider drawn as a thumb picture over its parent's background,
// so that it looks transparent on a skinned window.
#include <QColor>
#include <QImage>
#include <QWidget>

class QPainter;

class TVelaScroll : public QWidget {
    Q_OBJECT
public:
    explicit TVelaScroll(QWidget *parent = nullptr);

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Position() const { return m_position; }
    // Each throws std::runtime_error and changes nothing when the value does
    // not fit the other bounds. Setting the position fires no scrolled().
    void setMin(int value);
    void setMax(int value);
    void setPosition(int value);

    // The thumb picture; when empty a vertical line marks the position.
    const QImage &Thumb() const { return m_thumb; }
    void setThumb(const QImage &image);
    // A line through the middle, drawn in LineColor().
    bool DrawLine() const { return m_drawLine; }
    void setDrawLine(bool on);
    QColor LineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color);

    // Left x of the thumb for a value, and the value for a thumb's left x.
    int PositionToPixel(int value) const;
    int PixelToPosition(int x) const;

    // True from a left-button press on the slider until its release.
    bool Dragging() const { return m_dragState == 2; }
    // Left x of the thumb while dragging.
    int DragPosition() const { return m_dragPosition; }

signals:
    // The user moved the position.
    void scrolled();
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int thumbWidth() const { return m_thumb.isNull() ? 0 : m_thumb.width(); }
    // Room the thumb's left edge can travel over.
    int track() const { return width() - thumbWidth(); }
    void dragTo(int mouseX);

    int m_min = 0;
    int m_max = 1;
    int m_position = 1;
    QImage m_thumb;
    bool m_drawLine = false;
    QColor m_lineColor = Qt::black;
    int m_dragPosition = 0;
    int m_dragState = 0;
    bool m_clickArmed = false;
};
