#pragma once
#include "NaClassType.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QSize>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

// Paints the newest video frame of one source (teacher, own preview, settings preview) inside a rounded
// rectangle; black while it holds no frame. Frames change owner: the widget takes the producer's malloc'd buffer
// and gives it back to FrameBuffers (which keeps it for the next frames or frees it) when the next frame arrives,
// on ClearVideoFrame and on destruction.
// A frame is converted once, on its first paint, and scaled once per frame or size into a picture of the widget's
// size (the converted frame itself when the sizes agree); paints in between only copy that picture. The widget is
// opaque: the four squares that hold the rounded corners show a copy of what lies under them, taken when the window
// is about to paint after this widget, an ancestor or another child along the way moved, was resized, shown, hidden,
// restacked or restyled, so that a new frame repaints nothing under the widget. A widget under the corners whose
// content changes without any of these is not seen.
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
    // A camera frame as the line delivers it: I420 on the maker's own line, RGB on the other line. The class's
    // videos and the device settings' preview both take their frames here.
    void DisplayVideoFrame(NaClassType line, char*& data, int width, int height, unsigned size);
    // Frees the frame without a repaint; the next paint is black.
    void ClearVideoFrame();
    void setBorderRound(QSize round);

    // Observations for tests and benchmarks.
    bool hasFrame() const { return m_yuv || m_rgb; }
    int paintCount() const { return m_paintCount; }
    int refusedCount() const { return m_refused; }
    int convertCount() const { return m_convertCount; } // frames converted into a picture
    int renderCount() const { return m_renderCount; } // pictures scaled and rounded into the widget's size
    int backdropCount() const { return m_backdropCount; } // copies taken of what lies under the corners
    int directPaintCount() const { return m_directCount; } // new frames scaled straight into the painted picture
    // The four squares that hold the rounded corners.
    QRegion cornerRegion() const;

    // True when a frame of these sides fits in size bytes of the format (bytesPerPixelTimes2: 3 for I420, 6 for RGB).
    static bool frameFits(int width, int height, unsigned size, int bytesPerPixelTimes2);
    // Converts an I420 picture into an RGB32 picture of its size (which out must have).
    static void convertYuvToRgb32(const unsigned char* yuv, int width, int height, QImage& out);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void releaseFrame();
    bool accept(char*& data, int width, int height, unsigned size, int bytesPerPixelTimes2);
    // Brings m_scaled and the corners up to date with the frame, the size and the roundness.
    void ensureRendered();
    void renderPicture();
    // True when the picture was also written into the paint's target.
    // yuv: the frame whose rows are converted into source as the scale comes to them (null: source is converted).
    bool scaleUp(const QImage& source, QImage& target, const unsigned char* yuv = nullptr);
    // Rows first to end (first even) of an I420 picture into out.
    static void convertRows(const unsigned char* yuv, int width, int height, QImage& out, int first, int end);
    uint32_t* paintTarget(QPainter& painter, const QPaintEvent* event, int& stride) const;
    void renderCorners();
    std::array<QRect, 4> cornerSquares() const; // empty when the corners are square
    void watchAncestors();
    // Marks the backdrop stale when a change of widget (this one, an ancestor or a child along the way) may alter it.
    void noteEvent(QWidget* widget, QEvent* event);
    void backdropChanged();
    void takeBackdrop();
    int cornerHeight() const;
    int cornerWidth() const;

    char* m_yuv = nullptr;
    char* m_rgb = nullptr;
    unsigned m_bufferBytes = 0; // the held buffer's size
    int m_width = 0;
    int m_height = 0;
    QSize m_round { 10, 10 };
    QImage m_picture; // the held frame as RGB32, reused while the frame size stays
    QImage m_scaled; // the picture (or black) at the widget's size
    // The up-scale's steps across a line, kept while the picture's and the widget's widths stay.
    struct ScaleSteps
    {
        int from = 0;
        int to = 0;
        std::vector<int> columns; // the left source pixel of each target pixel
        std::vector<uint16_t> weights; // per target pixel: 4 times the left weight, 4 times the right (of 256)
        std::vector<uint64_t> line; // one source line, interpolated between two rows, 16 bits a channel
        // With AVX2, per 8 target pixels: the left pixels' places from the first one's, and the right weights
        // (doubled) in the order of the unpacked pixels; the interpolated line in 8 bits a channel.
        std::vector<int32_t> groupLeft;
        std::vector<int16_t> groupWeights;
        std::vector<uint32_t> line8;
    };
    ScaleSteps m_steps;
    std::array<QImage, 4> m_corners; // the corner squares of m_scaled, rounded over the backdrop
    QImage m_mask; // the rounded rectangle's coverage at the widget's size
    QImage m_backdrop; // what lies under the widget, in the corner squares only
    QList<QPointer<QWidget>> m_watched; // the ancestors, then the other children along the way
    int m_ancestors = 0;
    bool m_pictureStale = false; // a frame came that m_picture does not show yet
    bool m_renderedStale = true; // m_scaled shows another frame, roundness or size
    bool m_cornersStale = true; // m_corners show another picture or backdrop
    bool m_backdropStale = true;
    bool m_takingBackdrop = false;
    // During a paint: where the widget's top-left pixel lies in the painter's picture, and its line length.
    uint32_t* m_paintTarget = nullptr;
    int m_paintTargetStride = 0;
    bool m_paintedDirectly = false;
    int m_paintCount = 0;
    int m_refused = 0;
    int m_convertCount = 0;
    int m_renderCount = 0;
    int m_backdropCount = 0;
    int m_directCount = 0;
};
