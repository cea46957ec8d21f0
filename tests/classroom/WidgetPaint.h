#pragma once
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <ostream>

// The widget (and its children) painted onto a transparent image, without the window background.
inline QImage paintWidget(QWidget& widget)
{
    QImage out(widget.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    widget.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
}

// Stands in for the video under an overlay: one colour, changed for every frame.
class ColourBackdrop : public QWidget
{
public:
    QColor colour;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
};

inline void PrintTo(const QColor& c, std::ostream* os)
{
    *os << "rgba(" << c.red() << "," << c.green() << "," << c.blue() << "," << c.alpha() << ")";
}
