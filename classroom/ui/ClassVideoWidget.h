#pragma once
#include <QImage>
#include <QRegion>
#include <QSize>
#include <QWidget>

// Paints the newest video frame of one source (teacher, own preview, settings preview) inside a rounded
// rectangle; black while it holds no frame. Frames change owner: the widget takes the producer's malloc'd buffer
// and gives it back to FrameBuffers (which keeps it for the next frames or frees it) when the next frame arrives,
// on ClearVideoFrame and on destruction.
// A frame is converted once, on its first paint, and scaled once per frame or size into a picture of the widget's
// size (the converted frame itself when the sizes agree); paints in between only copy that picture. All but the
// four squares that hold the rounded corners belongs to an opaque child, so that a new frame repaints what lies
// under the widget only in those squares; the widget itself copies them with the corners cut out.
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
    int paintCount() const { return m_paintCount; } // paints of the opaque child
    int refusedCount() const { return m_refused; }
    int convertCount() const { return m_convertCount; } // frames converted into a picture
    int renderCount() const { return m_renderCount; } // pictures scaled and rounded into the widget's size
    // What the opaque child paints: all but the four squares that hold the rounded corners.
    QRegion opaqueRegion() const;

    // True when a frame of these sides fits in size bytes of the format (bytesPerPixelTimes2: 3 for I420, 6 for RGB).
    static bool frameFits(int width, int height, unsigned size, int bytesPerPixelTimes2);
    // Converts an I420 picture into an RGB32 picture of its size (which out must have).
    static void convertYuvToRgb32(const unsigned char* yuv, int width, int height, QImage& out);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Body;
    void releaseFrame();
    bool accept(char*& data, int width, int height, unsigned size, int bytesPerPixelTimes2);
    // Brings m_scaled and the corner bands up to date with the frame, the size and the roundness.
    void ensureRendered();
    void renderPicture();
    void placeBody();
    void repaintLater();
    int cornerHeight() const;
    int cornerWidth() const;

    char* m_yuv = nullptr;
    char* m_rgb = nullptr;
    unsigned m_bufferBytes = 0; // the held buffer's size
    int m_width = 0;
    int m_height = 0;
    QSize m_round { 10, 10 };
    Body* m_body;
    QImage m_picture; // the held frame as RGB32, reused while the frame size stays
    QImage m_scaled; // the picture (or black) at the widget's size: what the opaque child copies
    QImage m_top; // the top and bottom bands of m_scaled with the corners cut out: what this widget copies
    QImage m_bottom;
    QImage m_mask; // the rounded rectangle's coverage at the widget's size
    bool m_pictureStale = false; // a frame came that m_picture does not show yet
    bool m_renderedStale = true; // m_rendered shows another frame, roundness or size
    int m_paintCount = 0;
    int m_refused = 0;
    int m_convertCount = 0;
    int m_renderCount = 0;
};
