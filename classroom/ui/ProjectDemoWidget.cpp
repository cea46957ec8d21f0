#include "ProjectDemoWidget.h"

#include "ClassroomUiResources.h"
#include "ResourceNames.h"

#include <QFileInfo>
#include <QImageReader>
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

const QPixmap& ProjectDemoWidget::picture()
{
    const QFileInfo file(m_path);
    const QDateTime stamp = file.exists() ? file.lastModified() : QDateTime();
    const qint64 bytes = file.exists() ? file.size() : -1;
    if (m_path != m_picturePath || stamp != m_pictureStamp || bytes != m_pictureBytes) {
        m_picture = m_path.isEmpty() || bytes < 0 ? QPixmap() : QPixmap(m_path);
        m_picturePath = m_path;
        m_pictureStamp = stamp;
        m_pictureBytes = bytes;
    }
    return m_picture;
}

void ProjectDemoWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, width(), height()), 5, 5, Qt::RelativeSize);
    painter.setClipPath(clip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPixmap& shown = picture();
    // An unreadable picture gives no ratio: the target is the whole area.
    const QSize size = shown.isNull() ? QSize(0, 0) : shown.size();
    const QRect target = targetRect(size, m_width, m_height);
    painter.drawPixmap(QRect(0, 0, m_width, m_height), m_blackboard);
    if (!shown.isNull())
        painter.drawPixmap(target, shown);
}
