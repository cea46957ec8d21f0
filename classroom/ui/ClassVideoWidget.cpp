#include "ClassVideoWidget.h"

#include "CLocalLog.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>

namespace {

inline unsigned char clampColour(double value)
{
    const int v = static_cast<int>(value);
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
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
}

void ClassVideoWidget::setBorderRound(QSize round)
{
    m_round = round;
    update();
}

void ClassVideoWidget::convertYuvToRgb(const unsigned char* yuv, int width, int height, unsigned char* rgb)
{
    const unsigned char* lumaPlane = yuv;
    const unsigned char* uPlane = yuv + width * height;
    const unsigned char* vPlane = uPlane + (width * height) / 4;
    const int chromaWidth = width / 2;
    for (int row = 0; row < height; ++row) {
        const unsigned char* luma = lumaPlane + row * width;
        const unsigned char* u = uPlane + (row / 2) * chromaWidth;
        const unsigned char* v = vPlane + (row / 2) * chromaWidth;
        unsigned char* out = rgb + static_cast<ptrdiff_t>(row) * width * 3;
        for (int col = 0; col < width; col += 2) {
            const double cu = u[col / 2] - 128;
            const double cv = v[col / 2] - 128;
            const double dr = 1.370705 * cv;
            const double dg = -0.698001 * cv - 0.703125 * cu;
            const double db = 1.732446 * cu;
            for (int k = 0; k < 2; ++k) {
                const double y = luma[col + k];
                out[0] = clampColour(y + dr);
                out[1] = clampColour(y + dg);
                out[2] = clampColour(y + db);
                out += 3;
            }
        }
    }
}

void ClassVideoWidget::paintEvent(QPaintEvent* event)
{
    ++m_paintCount;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    const QRect whole = rect();
    QPainterPath path;
    path.addRoundedRect(whole, m_round.width(), m_round.height(), Qt::RelativeSize);
    painter.setClipPath(path);
    if (m_rgb) {
        const QImage picture(
            reinterpret_cast<const uchar*>(m_rgb), m_width, m_height, m_width * 3, QImage::Format_RGB888);
        painter.drawImage(whole, picture);
    } else if (m_yuv) {
        if (m_converted.width() != m_width || m_converted.height() != m_height)
            m_converted = QImage(m_width, m_height, QImage::Format_RGB888);
        convertYuvToRgb(reinterpret_cast<const unsigned char*>(m_yuv), m_width, m_height, m_converted.bits());
        painter.drawImage(whole, m_converted);
    } else {
        painter.setPen(Qt::transparent);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRect(QPoint(0, 0), size()), m_round.width(), m_round.height(), Qt::RelativeSize);
    }
}
