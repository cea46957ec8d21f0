#pragma once
#include <QProgressBar>

// The microphone level as five stacked bars: lit from the bottom up to the value, dim above it.
class QVolumeProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit QVolumeProgressBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
