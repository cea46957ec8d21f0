#pragma once
#include <QSlider>

class QLabel;

// Slider whose value shows in a small bubble above the handle while it is dragged.
class CustomMicVoiceSlider : public QSlider
{
    Q_OBJECT
public:
    explicit CustomMicVoiceSlider(QWidget* parent = nullptr);

    QLabel* bubble() const { return m_bubble; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_bubble;
};
