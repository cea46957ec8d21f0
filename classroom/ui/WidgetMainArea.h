#pragma once
#include <QColor>
#include <QRect>
#include <QWidget>

// A rounded highlight frame that the classroom screen draws around an area (pen 4, corner radius 21, the
// rectangle grown by 2 pixels). The frame colour is a skin setting.
class WidgetMainArea : public QWidget
{
    Q_OBJECT
public:
    explicit WidgetMainArea(QWidget* parent = nullptr);

    // Stored without repainting.
    void setRoundedRect(QRect rect) { m_roundedRect = rect; }
    QRect roundedRect() const { return m_roundedRect; }
    void setFrameColor(const QColor& colour) { m_frameColor = colour; }
    QColor frameColor() const { return m_frameColor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_roundedRect;
    QColor m_frameColor = defaultFrameColor();

    static QColor defaultFrameColor()
    {
        QColor colour(121, 115, 197);
        colour.setAlphaF(0.7);
        return colour;
    }
};
