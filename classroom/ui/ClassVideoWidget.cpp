#include "ClassVideoWidget.h"

#include "CLocalLog.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QtMath>

#include <cstdlib>

namespace {

// The colour coefficients in 1/2^20: for every chroma byte (and pair of them for green) the term floors to the
// same whole number as the exact decimal coefficient would. With Y a whole number, floor(Y + x) is Y + floor(x),
// and a value below zero ends at 0 whether truncated or floored.
constexpr int kShift = 20;
constexpr int kRedV = 1437288; // 1.370705
constexpr int kGreenV = 731907; // 0.698001
constexpr int kGreenU = 737280; // 0.703125
constexpr int kBlueU = 1816601; // 1.732446

inline unsigned clamp(int v)
{
    return static_cast<unsigned>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

} // namespace

ClassVideoWidget::ClassVideoWidget(QWidget* parent)
    : QWidget(parent)
{
    update();
}

ClassVideoWidget::~ClassVideoWidget()
{
    releaseFrame();
}

bool ClassVideoWidget::frameFits(int width, int height, unsigned size, int bytesPerPixelTimes2)
{
    if (width <= 0 || height <= 0 || width % 4 != 0 || height % 2 != 0)
        return false;
    const qint64 needed = static_cast<qint64>(width) * height * bytesPerPixelTimes2 / 2;
    return needed <= static_cast<qint64>(size);
}

void ClassVideoWidget::releaseFrame()
{
    std::free(m_yuv);
    std::free(m_rgb);
    m_yuv = nullptr;
    m_rgb = nullptr;
    m_yuvSize = 0;
    m_rgbSize = 0;
}

bool ClassVideoWidget::accept(char*& data, int width, int height, unsigned size, int bytesPerPixelTimes2)
{
    char* taken = data;
    data = nullptr;
    if (!taken)
        return false;
    if (!frameFits(width, height, size, bytesPerPixelTimes2)) {
        std::free(taken);
        if (m_refused++ == 0)
            CLocalLog::ShareInstance()->log("ClassVideoWidget: frame refused: %dx%d, %u bytes", width, height, size);
        return false;
    }
    releaseFrame();
    m_width = width;
    m_height = height;
    const int bytes = static_cast<int>(static_cast<qint64>(width) * height * bytesPerPixelTimes2 / 2);
    if (bytesPerPixelTimes2 == 3) {
        m_yuv = taken;
        m_yuvSize = bytes;
    } else {
        m_rgb = taken;
        m_rgbSize = bytes;
    }
    m_pictureStale = true;
    m_renderedStale = true;
    update();
    return true;
}

void ClassVideoWidget::DisplayVideoFrameYUV(char*& data, int width, int height, unsigned size)
{
    accept(data, width, height, size, 3);
}

void ClassVideoWidget::DisplayVideoFrameRGB(char*& data, int width, int height, unsigned size)
{
    accept(data, width, height, size, 6);
}

void ClassVideoWidget::ClearVideoFrame()
{
    releaseFrame();
    m_width = 0;
    m_height = 0;
    m_pictureStale = false;
    m_renderedStale = true;
}

void ClassVideoWidget::setBorderRound(QSize round)
{
    m_round = round;
    m_mask = QImage();
    m_renderedStale = true;
    update();
}

void ClassVideoWidget::convertYuvToRgb32(const unsigned char* yuv, int width, int height, QImage& out)
{
    // red = Y + 1.370705 (V - 128), green = Y - 0.698001 (V - 128) - 0.703125 (U - 128),
    // blue = Y + 1.732446 (U - 128), each truncated and clamped to 0..255.
    const unsigned char* lumaPlane = yuv;
    const unsigned char* uPlane = yuv + width * height;
    const unsigned char* vPlane = uPlane + (width * height) / 4;
    const int chromaWidth = width / 2;
    uchar* bits = out.bits();
    const int stride = out.bytesPerLine();
    for (int row = 0; row < height; ++row) {
        const unsigned char* luma = lumaPlane + row * width;
        const unsigned char* u = uPlane + (row / 2) * chromaWidth;
        const unsigned char* v = vPlane + (row / 2) * chromaWidth;
        QRgb* line = reinterpret_cast<QRgb*>(bits + static_cast<ptrdiff_t>(row) * stride);
        for (int col = 0; col < chromaWidth; ++col) {
            const int cu = u[col] - 128;
            const int cv = v[col] - 128;
            const int dr = (kRedV * cv) >> kShift; // arithmetic shifts: floors
            const int dg = -(kGreenV * cv + kGreenU * cu) >> kShift;
            const int db = (kBlueU * cu) >> kShift;
            for (int k = 0; k < 2; ++k) {
                const int y = luma[2 * col + k];
                line[2 * col + k] = 0xff000000u | clamp(y + dr) << 16 | clamp(y + dg) << 8 | clamp(y + db);
            }
        }
    }
}

void ClassVideoWidget::renderPicture()
{
    ++m_renderCount;
    if (m_pictureStale) {
        m_pictureStale = false;
        ++m_convertCount;
        if (m_picture.width() != m_width || m_picture.height() != m_height)
            m_picture = QImage(m_width, m_height, QImage::Format_RGB32);
        if (m_yuv) {
            convertYuvToRgb32(reinterpret_cast<const unsigned char*>(m_yuv), m_width, m_height, m_picture);
        } else {
            const auto* in = reinterpret_cast<const unsigned char*>(m_rgb);
            for (int row = 0; row < m_height; ++row) {
                auto* line = reinterpret_cast<QRgb*>(m_picture.scanLine(row));
                for (int col = 0; col < m_width; ++col, in += 3)
                    line[col] = qRgb(in[0], in[1], in[2]);
            }
        }
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    const QRect whole = rect();
    const int rx = qMin(m_round.width(), 100);
    const int ry = qMin(m_round.height(), 100);
    if (m_mask.size() != pixels || m_mask.devicePixelRatioF() != ratio) {
        m_mask = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_mask.setDevicePixelRatio(ratio);
        m_mask.fill(Qt::transparent);
        QPainter painter(&m_mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(whole, rx, ry, Qt::RelativeSize);
        painter.fillPath(path, Qt::white);
    }
    if (m_rendered.size() != pixels || m_rendered.devicePixelRatioF() != ratio) {
        m_rendered = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_rendered.setDevicePixelRatio(ratio);
    }
    QPainter painter(&m_rendered);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (hasFrame()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(whole, m_picture);
    } else {
        painter.fillRect(whole, Qt::black);
    }
    // Only the corners differ from the full rectangle: the coverage is applied there alone.
    const int cw = rx > 0 ? qCeil(whole.width() * rx / 200.0) + 1 : 0;
    const int ch = ry > 0 ? qCeil(whole.height() * ry / 200.0) + 1 : 0;
    if (cw > 0 && ch > 0) {
        QRegion corners;
        corners += QRect(0, 0, cw, ch);
        corners += QRect(whole.width() - cw, 0, cw, ch);
        corners += QRect(0, whole.height() - ch, cw, ch);
        corners += QRect(whole.width() - cw, whole.height() - ch, cw, ch);
        painter.setClipRegion(corners);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, m_mask);
    }
}

void ClassVideoWidget::paintEvent(QPaintEvent*)
{
    ++m_paintCount;
    if (m_renderedStale || m_rendered.size() != size() * devicePixelRatioF()) {
        m_renderedStale = false;
        renderPicture();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_rendered);
}
