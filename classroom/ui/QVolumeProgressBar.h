#pragma once
#include <QImage>
#include <QWidget>

// The microphone level as five stacked bars: lit from the bottom up to the value, dim above it.
// A new value is painted with the next paint of the window, never at once (it sits over the video).
class QVolumeProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit QVolumeProgressBar(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    // A value outside the range is ignored.
    void setValue(int value);
    // Below the range: all bars dim.
    void reset();
    int value() const { return m_value; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int renderCount() const { return m_renderCount; } // bars drawn into the picture, for tests

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_minimum = 0;
    int m_maximum = 100;
    int m_value = -1;
    // The bars as last drawn, for that many lit bars: the video under them changes at every frame, they seldom.
    QImage m_picture;
    int m_pictureLit = -1;
    int m_renderCount = 0;
};
