/*
 * Draws a picture over a blackboard and decodes it lazily, during painting. The setters only
 * record a path and an area; the next paintEvent() calls preparePicture(), which compares them and
 * the file's state with those of the last attempt. While nothing has changed, the kept pixmap is
 * drawn again.
 */
#include "ProjectDemoWidget.h"

#include "ClassroomUiResources.h"
#include "ImageLimits.h"
#include "ResourceNames.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

ProjectDemoWidget::ProjectDemoWidget(QWidget* parent)
    : QWidget(parent)
{
    ClassroomUiResources::init();
    m_blackboard = QPixmap(QString::fromLatin1(ResourceNames::Blackboard));
}

void ProjectDemoWidget::setPPTWidgetWH(int w, int h)
{
    m_width = w;
    m_height = h;
}

void ProjectDemoWidget::setPPTName(QString path)
{
    m_path = std::move(path);
}

// The ratio is compared with 4:3, so the fit relies on an area of that shape. In 800 x 600, a 1000
// x 500 picture has ratio 2 and lands at (0, 100) with 800 x 400. A size of 0 x 0 divides to NaN,
// which fails both comparisons and leaves the whole area.
QRect ProjectDemoWidget::targetRect(const QSize& picture, int areaWidth, int areaHeight)
{
    const float r = static_cast<float>(picture.width()) / static_cast<float>(picture.height());
    const float fourThirds = 4.0f / 3.0f;
    int w = areaWidth;
    int h = areaHeight;
    if (r < fourThirds) {
        h = areaHeight;
        w = static_cast<int>(r * areaHeight);
    } else if (r > fourThirds) {
        w = areaWidth;
        h = static_cast<int>(areaWidth / r);
    }
    return QRect((areaWidth - w) / 2, (areaHeight - h) / 2, w, h);
}

void ProjectDemoWidget::preparePicture()
{
    const QFileInfo file(m_path);
    const QDateTime stamp = file.exists() ? file.lastModified() : QDateTime();
    const qint64 bytes = file.exists() ? file.size() : -1;
    const QSize area(m_width, m_height);
    // Time and size are part of the key so that a file replaced under the same path, or one that
    // appears later, is decoded at the next paint.
    if (m_path == m_picturePath && stamp == m_pictureStamp && bytes == m_pictureBytes && area == m_pictureArea)
        return;
    // The key is stored before the attempt, so a failed picture is not tried again at each paint,
    // only after a change.
    m_picturePath = m_path;
    m_pictureStamp = stamp;
    m_pictureBytes = bytes;
    m_pictureArea = area;
    m_picture = QPixmap();
    // An unreadable picture gives no ratio: the target is the whole area.
    m_pictureRect = targetRect(QSize(0, 0), m_width, m_height);
    if (m_path.isEmpty() || bytes <= 0 || area.isEmpty())
        return;
    const QSize source = ImageLimits::headerSize(m_path);
    if (!source.isValid() || source.isEmpty() || ImageLimits::tooLarge(source))
        return;
    // Decoding straight to the drawn size saves scaling at each paint.
    const QRect target = targetRect(source, m_width, m_height);
    const QImage image = ImageLimits::read(m_path, target.size());
    ++m_pictureDecodes;
    if (image.isNull())
        return;
    m_picture = QPixmap::fromImage(image);
    m_pictureRect = target;
}

void ProjectDemoWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, width(), height()), 5, 5, Qt::RelativeSize);
    painter.setClipPath(clip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    preparePicture();
    painter.drawPixmap(QRect(0, 0, m_width, m_height), m_blackboard);
    if (!m_picture.isNull())
        painter.drawPixmap(m_pictureRect, m_picture);
}
