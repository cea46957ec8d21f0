#pragma once
#include <QImage>
#include <QSize>
#include <QWidget>

// Paints the newest video frame of one source (teacher, own preview, settings preview) inside a rounded
// rectangle; black while it holds no frame. Frames change owner: the widget takes the producer's malloc'd buffer
// and frees it when the next frame arrives, on ClearVideoFrame and on destruction.
class ClassVideoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ClassVideoWidget(QWidget* parent = nullptr);
    ~ClassVideoWidget() override;

    // Take the buffer over (data becomes null). size is the buffer's byte count: a frame shorter than its
    // format needs, or whose sides are not positive and even, or whose width is no multiple of 4, is freed
    // unshown and the held picture stays.
    void DisplayVideoFrameYUV(char*& data, int width, int height, unsigned size);
    void DisplayVideoFrameRGB(char*& data, int width, int height, unsigned size);
    // Frees the frame without a repaint; the next paint is black.
    void ClearVideoFrame();
    void setBorderRound(QSize round);

    // Observations for tests and benchmarks.
    bool hasFrame() const { return m_yuv || m_rgb; }
    int paintCount() const { return m_paintCount; }
    int refusedCount() const { return m_refused; }

    // True when a frame of these sides fits in size bytes of the format (bytesPerPixelTimes2: 3 for I420, 6 for RGB).
    static bool frameFits(int width, int height, unsigned size, int bytesPerPixelTimes2);
    // Converts an I420 picture into RGB888 rows of width * 3 bytes.
    static void convertYuvToRgb(const unsigned char* yuv, int width, int height, unsigned char* rgb);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void releaseFrame();
    bool accept(char*& data, int width, int height, unsigned size, int bytesPerPixelTimes2);

    char* m_yuv = nullptr;
    int m_yuvSize = 0;
    char* m_rgb = nullptr;
    int m_rgbSize = 0;
    int m_width = 0;
    int m_height = 0;
    QSize m_round { 10, 10 };
    QImage m_converted; // the YUV frame's RGB picture, reused across paints of one size
    int m_paintCount = 0;
    int m_refused = 0;
};
