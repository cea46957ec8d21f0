#pragma once
#include <QWidget>

// A skin progress page over the whole classroom screen; it paints the percentage.
class ThemeProgressPage : public QWidget
{
    Q_OBJECT
public:
    explicit ThemeProgressPage(QWidget* parent);

    void setProgressValue(int value);
    int progressValue() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_progress = 0;
};
