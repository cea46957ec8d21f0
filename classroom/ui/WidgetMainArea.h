#pragma once
#include <QColor>
#include <QRect>
#include <QWidget>

// The main area of the classroom: it paints a rounded frame around the chat box. Least form until the real main
// area arrives here.
class WidgetMainArea : public QWidget
{
    Q_OBJECT
public:
    explicit WidgetMainArea(QWidget* parent = nullptr);

    void setRoundedRect(QRect rect);
    QRect roundedRect() const { return m_rect; }

    // Colour of the frame; the skin writes it.
    QColor m_frameColor = QColor(121, 115, 197, 178);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_rect;
};
