#pragma once
#include <QColor>
#include <QWidget>

// A frameless translucent widget that fills itself with one colour at an opacity; the main window's dimming
// masks are made of it. The opacity property is what an animation drives.
class AlphaLayoutMaskWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
public:
    explicit AlphaLayoutMaskWidget(QWidget* parent = nullptr);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_backgroundColor = Qt::transparent;
    double m_opacity = 1.0;
};
