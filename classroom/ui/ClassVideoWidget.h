#pragma once
#include <QWidget>

// A video picture of the classroom. Least form until the real video widget arrives here: it takes the buffers
// over and releases them, and paints black.
class ClassVideoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ClassVideoWidget(QWidget* parent = nullptr);
    ~ClassVideoWidget() override;

    void DisplayVideoFrameYUV(char*& picture, int width, int height);
    void DisplayVideoFrameRGB(char*& picture, int width, int height);
    void ClearVideoFrame();

    int frameWidth() const { return m_width; }
    int frameHeight() const { return m_height; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void take(char*& picture, int width, int height);

    char* m_picture = nullptr;
    int m_width = 0;
    int m_height = 0;
};
